/*
 * Asks the installed browser for a computer name and passes it on only if it satisfies
 * IsComputerName. The installed pointer is borrowed, so a browser must be removed before it is
 * destroyed.
 */
#include "platform/BrowseForComputer.h"

#include <algorithm>
#include <cstring>

namespace {

CComputerBrowser* Installed = nullptr;

} // namespace

CComputerBrowser* SetComputerBrowser(CComputerBrowser* browser) {
    CComputerBrowser* previous = Installed;
    Installed = browser;
    return previous;
}

bool IsComputerName(const std::string& name) {
    if (name.empty() || name.size() >= kComputerNameBuffer)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes above 0x7F would be negative and wrongly count as control
        // characters.
        const auto code = static_cast<unsigned char>(c);
        return c == '\\' || code < 0x20 || code == 0x7F;
    });
}

int BrowseForComputer(HWND owner, char (&name)[kComputerNameBuffer]) {
    if (!Installed)
        return 0;
    std::string picked;
    if (Installed->Browse(owner, picked) != 0 || !IsComputerName(picked))
        return 0;
    // The check above limits the name to 15 characters, so the copy with its NUL fits the buffer.
    std::memcpy(name, picked.c_str(), picked.size() + 1);
    return 1;
}

int CScriptedComputerBrowser::Browse(HWND, std::string& name) {
    ++m_calls;
    if (m_answers.empty())
        return 1;
    name = std::move(m_answers.front());
    m_answers.pop_front();
    return name.empty() ? 1 : 0;
}
