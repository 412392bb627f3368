// The network driver's computer-browse dialog, through which the network-DDE transport lets
// the user pick a computer by name. The installed browser stands for the driver; without one
// there is nothing to browse.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <deque>
#include <string>

inline constexpr int kComputerNameBuffer = 16; // 15 characters and the end

class CComputerBrowser {
public:
    virtual ~CComputerBrowser() = default;
    // Asks for a computer name over owner; answers 0 with the name, anything else when the
    // user cancelled.
    virtual int Browse(HWND owner, std::string& name) = 0;
};

// Installs a browser and answers the one it replaces; null removes it.
CComputerBrowser* SetComputerBrowser(CComputerBrowser* browser);

// A name the driver takes: 1 to 15 characters, no backslash and no control character.
bool IsComputerName(const std::string& name);

// 1 with name (NUL-terminated, at most 15 characters) when the user picked a computer; 0
// without a browser, when the user cancelled, or when the answer is no computer name (name
// is then left as it was).
int BrowseForComputer(HWND owner, char (&name)[kComputerNameBuffer]);

// Test double: answers the scripted names in turn (an empty string cancels), then cancels;
// installed for its lifetime.
class CScriptedComputerBrowser final : public CComputerBrowser {
public:
    CScriptedComputerBrowser() : m_previous(SetComputerBrowser(this)) {}
    ~CScriptedComputerBrowser() override { SetComputerBrowser(m_previous); }
    CScriptedComputerBrowser(const CScriptedComputerBrowser&) = delete;
    CScriptedComputerBrowser& operator=(const CScriptedComputerBrowser&) = delete;

    void Answer(std::string name) { m_answers.push_back(std::move(name)); }
    int Browse(HWND owner, std::string& name) override;
    int Calls() const { return m_calls; }

private:
    CComputerBrowser* m_previous;
    std::deque<std::string> m_answers;
    int m_calls = 0;
};
