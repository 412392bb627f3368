/*
 * Keeps profile strings in a map under lowercased section and key pairs, so a read finds what was
 * written whatever the case of the names.
 */
#include "platform/ProfileStrings.h"

#include <cctype>
#include <string>

namespace {

std::string Folded(const CString& text) {
    std::string folded = text.Std();
    // tolower is undefined for negative values other than EOF, so the char passes through unsigned
    // char first.
    for (char& ch : folded)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return folded;
}

} // namespace

std::pair<std::string, std::string> CMemoryProfileStrings::KeyOf(const CString& section,
                                                                 const CString& key) {
    return {Folded(section), Folded(key)};
}

CString CMemoryProfileStrings::GetProfileString(const CString& section, const CString& key,
                                                const CString& defaultValue) {
    const auto found = m_values.find(KeyOf(section, key));
    return found == m_values.end() ? defaultValue : found->second;
}

void CMemoryProfileStrings::WriteProfileString(const CString& section, const CString& key,
                                               const CString& value) {
    // Counts calls, including one that stores the value already there.
    ++m_writes;
    m_values[KeyOf(section, key)] = value;
}
