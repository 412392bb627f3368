/*
 * Splits profile text into lines, finds a key by section and name, and edits or adds single lines.
 * Get and Set both rest on FindKey, which reports the section's header, its last non-blank line
 * and the key's line if there is one; Set uses these to choose between replacing, inserting and
 * appending. Text joins the lines with a plain newline, so CRLF input comes back with LF endings
 * and an unterminated last line gains one.
 */
#include "platform/ProfileText.h"

#include "platform/String.h"

#include <algorithm>
#include <cstdint>

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return CString(a).CompareNoCase(b) == 0;
}

// The name of a "[section]" line; nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return std::nullopt;
    // The first ']' closes the name and the rest of the line is ignored: "[a] x" gives "a".
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    return !trimmed.empty() && trimmed.front() == ';';
}

// The key of a "key=value" line; nothing for other lines.
std::optional<std::string_view> KeyName(std::string_view line) {
    // Without this test ";a=1" would count as a key named ";a".
    if (IsComment(line))
        return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return key;
}

} // namespace

CProfileText::CProfileText(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_lines.emplace_back(line);
        // A final newline leaves nothing to split, so "a\nb\n" gives two lines and no empty third.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

std::optional<CProfileText::Found> CProfileText::FindKey(std::string_view section,
                                                         std::string_view key) const {
    std::optional<Found> found;
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view line = m_lines[i];
        if (const auto name = SectionName(line)) {
            if (found)
                break; // only the first matching section counts
            inSection = SameName(*name, section);
            // lastLine starts at the header, so a section with no lines gets its first key
            // directly below it.
            if (inSection)
                found = Found{i, i, std::nullopt};
            continue;
        }
        // Blank lines do not move lastLine, which keeps the gap before the next section below an
        // added key. Past this test found is set, because inSection turns true only together with
        // it.
        if (!inSection || Trim(line).empty())
            continue;
        found->lastLine = i;
        if (const auto name = KeyName(line); name && !found->keyLine && SameName(*name, key))
            found->keyLine = i;
    }
    return found;
}

std::optional<std::string> CProfileText::Get(std::string_view section, std::string_view key) const {
    const auto found = FindKey(section, key);
    if (!found || !found->keyLine)
        return std::nullopt;
    const std::string_view line = m_lines[*found->keyLine];
    // Cuts at the first '=', so "a=b=c" gives "b=c".
    return std::string(Trim(line.substr(line.find('=') + 1)));
}

void CProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(Trim(key)) + "=" + std::string(Trim(value));
    const auto found = FindKey(section, key);
    if (found && found->keyLine) {
        m_lines[*found->keyLine] = std::move(entry);
        return;
    }
    if (found) {
        // With the header at 0, a key at 1, a blank at 2 and the next section at 3, lastLine is 1
        // and the entry goes in at 2.
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(found->lastLine + 1),
                       std::move(entry));
        return;
    }
    // Separates the new section with one blank line, unless the text is empty or already ends in a
    // blank one.
    if (!m_lines.empty() && !Trim(m_lines.back()).empty())
        m_lines.emplace_back();
    m_lines.push_back("[" + std::string(Trim(section)) + "]");
    m_lines.push_back(std::move(entry));
}

std::string CProfileText::Text() const {
    std::string text;
    for (const std::string& line : m_lines)
        text += line + "\n";
    return text;
}

int CProfileText::ParseInt(std::string_view value, int fallback) {
    value = Trim(value);
    const bool negative = !value.empty() && value.front() == '-';
    if (negative)
        value.remove_prefix(1);
    // The digit must follow the sign directly, so "- 5" and "+5" give the fallback.
    if (value.empty() || value.front() < '0' || value.front() > '9')
        return fallback;
    std::int64_t magnitude = 0;
    for (const char ch : value) {
        if (ch < '0' || ch > '9')
            break;
        // Capping at 2^31 on each digit keeps the multiplication within 64 bits however long the
        // number is.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (ch - '0'), std::int64_t{1} << 31);
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    // A magnitude of 2147483648 is held at 2147483647 when positive but fits exactly when
    // negative.
    return static_cast<int>(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}
