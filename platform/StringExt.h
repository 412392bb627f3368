// The program's string: the class library's string with the cutting and splitting the
// network, find and recognition code use. Windows-1252 text compared byte for byte.
#pragma once

#include "platform/String.h"
#include "platform/StringArray.h"

class CStringExt : public CString {
public:
    CStringExt() = default;
    CStringExt(const char* text) : CString(text) {}
    CStringExt(const CString& text) : CString(text) {}
    CStringExt(const CStringExt&) = default;
    CStringExt& operator=(const CStringExt&) = default;
    CStringExt& operator=(const CString& text) {
        CString::operator=(text);
        return *this;
    }

    // The part after (before) the first (last) ch; the whole string when ch does not occur.
    CStringExt AfterFirst(char ch) const;
    CStringExt BeforeFirst(char ch) const;
    CStringExt AfterLast(char ch) const;
    CStringExt BeforeLast(char ch) const;

    // Index of the last ch, -1 when absent.
    int ReverseFindChar(char ch) const { return ReverseFind(ch); }
    // Index where the last occurrence of text starts; occurrences may overlap. -1 when text
    // is absent or empty.
    int ReverseFindString(std::string_view text) const;

    // The delimiters when none are given: space, newline, carriage return, tab.
    static constexpr const char* kDefaultDelimiters = " \n\r\t";

    // Empties tokens, then adds every maximal run of non-delimiters in order; no empty entries.
    void Tokenize(CStringArray& tokens, const char* delimiters = nullptr) const;
    // As Tokenize, but each token keeps the delimiters in front of it (the first token the
    // string's leading ones); delimiters after the last run give no token.
    void TokenizeWithLeadingDelimiters(CStringArray& tokens,
                                       const char* delimiters = nullptr) const;
};
