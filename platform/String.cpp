/*
 * Implements CString over std::string, whose unsigned sizes meet the int indexes and counts of the
 * interface here. GetAt and SetAt assert their index, while the part-taking methods and Find clip
 * theirs, so a negative or oversized number gives a shorter or empty part. Case mapping is a fixed
 * Windows-1252 table, independent of the C locale; the letter test, CompareNoCase and the case
 * changes build on it.
 */
#include "platform/String.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Brings a signed count or index into 0..limit. The sign is tested before the cast: -1 as
// std::size_t would be huge and come out as limit.
std::size_t Clip(int value, std::size_t limit) {
    if (value <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(value), limit);
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

} // namespace

bool IsCharAlphaNumeric(char ch) {
    // Where char is signed, bytes from 0x80 are negative and would match none of the cases below.
    const auto code = static_cast<unsigned char>(ch);
    if ((code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
        (code >= 'A' && code <= 'Z'))
        return true;
    switch (code) {
    // These letters have no case partner in the code page, so the mapping test in the default
    // branch would miss them.
    case 0x83: // f hook
    case 0xaa: // feminine ordinal
    case 0xb5: // micro sign
    case 0xba: // masculine ordinal
    case 0xdf: // sharp s
        return true;
    default:
        // 0xe9 maps to 0xc9 and so is a letter; 0xd7 and 0xf7 map to themselves and are not.
        return AnsiToUpper(ch) != ch || AnsiToLower(ch) != ch;
    }
}

char AnsiToUpper(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 'a' && code <= 'z')
        return static_cast<char>(code - 0x20);
    // The accented rows lie 0x20 apart; 0xf7 is the division sign. 0xff is left to the switch, as
    // subtracting 0x20 would give 0xdf, the sharp s.
    if (code >= 0xe0 && code <= 0xfe && code != 0xf7)
        return static_cast<char>(code - 0x20);
    switch (code) {
    case 0x9a:
        return static_cast<char>(0x8a); // s caron
    case 0x9c:
        return static_cast<char>(0x8c); // oe
    case 0x9e:
        return static_cast<char>(0x8e); // z caron
    case 0xff:
        return static_cast<char>(0x9f); // y diaeresis
    default:
        return ch;
    }
}

char AnsiToLower(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 'A' && code <= 'Z')
        return static_cast<char>(code + 0x20);
    // 0xd7 is the multiplication sign, and 0xdf, the sharp s, stays outside the range.
    if (code >= 0xc0 && code <= 0xde && code != 0xd7)
        return static_cast<char>(code + 0x20);
    switch (code) {
    case 0x8a:
        return static_cast<char>(0x9a);
    case 0x8c:
        return static_cast<char>(0x9c);
    case 0x8e:
        return static_cast<char>(0x9e);
    case 0x9f:
        return static_cast<char>(0xff);
    default:
        return ch;
    }
}

char CString::GetAt(int index) const {
    ASSERT(index >= 0 && index < GetLength());
    return m_text[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    ASSERT(index >= 0 && index < GetLength());
    m_text[static_cast<std::size_t>(index)] = ch;
}

int CString::Compare(std::string_view other) const {
    const int order = std::string_view(m_text).compare(other);
    // Only the sign of the library's result is defined, so it is reduced to -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Folding to lower case fixes the order against punctuation: '_' (0x5f) sorts before 'a' and 'A'
// alike.
int CString::CompareNoCase(std::string_view other) const {
    const std::size_t common = std::min(m_text.size(), other.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(AnsiToLower(m_text[i]));
        const auto b = static_cast<unsigned char>(AnsiToLower(other[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    // The common part is equal, so the shorter string sorts first: "ab" before "ABC".
    if (m_text.size() == other.size())
        return 0;
    return m_text.size() < other.size() ? -1 : 1;
}

CString CString::Left(int count) const {
    return CString(m_text.substr(0, Clip(count, m_text.size())));
}

CString CString::Right(int count) const {
    // Right(5) of "abc" clips to 3 and starts at 0; unclipped, the subtraction below would wrap.
    const std::size_t n = Clip(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Mid(int first) const {
    return CString(m_text.substr(Clip(first, m_text.size())));
}

CString CString::Mid(int first, int count) const {
    const std::size_t start = Clip(first, m_text.size());
    // The count is clipped to what follows start: Mid(2, 9) of "abcd" gives "cd", and Mid(7, 1)
    // starts at 4 and is empty.
    return CString(m_text.substr(start, Clip(count, m_text.size() - start)));
}

int CString::Find(char ch, int start) const {
    const auto at = m_text.find(ch, Clip(start, m_text.size()));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(std::string_view text, int start) const {
    // Clipping alone would let an empty text match at the end for a start beyond it. In "abc" it
    // is found at 3 from start 3, but not from start 4.
    if (start > GetLength())
        return -1;
    const auto at = m_text.find(text, Clip(start, m_text.size()));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const auto at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CString::MakeUpper() {
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AnsiToUpper);
}

void CString::MakeLower() {
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), AnsiToLower);
}

void CString::TrimLeft() {
    const auto first = std::find_if_not(m_text.begin(), m_text.end(), IsBlank);
    m_text.erase(m_text.begin(), first);
}

void CString::TrimRight() {
    while (!m_text.empty() && IsBlank(m_text.back()))
        m_text.pop_back();
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up its va_list, so the measuring pass takes a copy and args stays fresh for
    // the writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        m_text.clear();
    } else {
        // One more for the terminator that vsnprintf writes, dropped again by pop_back. Building
        // aside keeps m_text readable meanwhile, so an argument may point into this very string.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.pop_back();
        m_text = std::move(text);
    }
    va_end(args);
}
