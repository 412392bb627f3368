// The class library's string: 8-bit text in the program's code page, Windows-1252.
// A value type; indexes are 0-based and a length never counts a terminator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(std::string_view text) : m_text(text) {}
    CString(char ch, int repeat) : m_text(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    ~CString() = default;

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // index must lie inside the string.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    const char* c_str() const { return m_text.c_str(); }
    std::string_view View() const { return m_text; }
    const std::string& Std() const { return m_text; }

    CString& operator+=(const CString& text) {
        m_text += text.m_text;
        return *this;
    }
    CString& operator+=(char ch) {
        m_text += ch;
        return *this;
    }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, char b) { return a += b; }

    friend bool operator==(const CString&, const CString&) = default;
    friend auto operator<=>(const CString& a, const CString& b) { return a.m_text <=> b.m_text; }

    // Byte-wise comparison: negative, 0 or positive.
    int Compare(std::string_view other) const;
    // As Compare, with letters of the code page folded to one case.
    int CompareNoCase(std::string_view other) const;

    // Parts; counts are clipped to the string.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Index of the first occurrence (at or after start), -1 when absent.
    int Find(char ch, int start = 0) const;
    int Find(std::string_view text, int start = 0) const;
    // Index of the last occurrence of ch, -1 when absent.
    int ReverseFind(char ch) const;

    // Case mapping of the code page's letters.
    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();

    // printf-style formatting; replaces the contents.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::string m_text;
};

// Case mapping of one Windows-1252 character; other characters are returned unchanged.
char AnsiToUpper(char ch);
char AnsiToLower(char ch);
// The Windows character test on Windows-1252: the digits and every letter of the code page
// (those with a case mapping above, and the ordinal indicators, micro sign and f hook).
bool IsCharAlphaNumeric(char ch);
