/*
 * Cuts a string at a character and splits it at sets of delimiters. The four cutting methods look
 * the character up, return a copy of the whole string when it is absent, and otherwise one side
 * without the character. The two tokenizers scan a view of the string and differ in where a token
 * begins: at its run, or at the delimiters before it.
 */
#include "platform/StringExt.h"

#include <string_view>

namespace {

// Null picks the default set; an empty set leaves a non-empty text as one token.
std::string_view Delimiters(const char* delimiters) {
    return delimiters ? delimiters : CStringExt::kDefaultDelimiters;
}

} // namespace

CStringExt CStringExt::AfterFirst(char ch) const {
    const int at = Find(ch);
    return at < 0 ? *this : CStringExt(Mid(at + 1));
}

CStringExt CStringExt::BeforeFirst(char ch) const {
    const int at = Find(ch);
    return at < 0 ? *this : CStringExt(Left(at));
}

// For "a=b=c" and '=' this gives "c", where AfterFirst gives "b=c".
CStringExt CStringExt::AfterLast(char ch) const {
    const int at = ReverseFind(ch);
    return at < 0 ? *this : CStringExt(Mid(at + 1));
}

CStringExt CStringExt::BeforeLast(char ch) const {
    const int at = ReverseFind(ch);
    return at < 0 ? *this : CStringExt(Left(at));
}

int CStringExt::ReverseFindString(std::string_view text) const {
    // rfind would report an empty text as found at the end.
    if (text.empty())
        return -1;
    const auto at = View().rfind(text);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

void CStringExt::Tokenize(CStringArray& tokens, const char* delimiters) const {
    tokens.RemoveAll();
    const std::string_view text = View();
    const std::string_view delims = Delimiters(delimiters);
    std::size_t start = text.find_first_not_of(delims);
    while (start != std::string_view::npos) {
        const std::size_t end = text.find_first_of(delims, start);
        // For a last token end is npos, and the oversized length makes substr run to the end.
        tokens.Add(CString(text.substr(start, end - start)));
        start = end == std::string_view::npos ? end : text.find_first_not_of(delims, end);
    }
}

void CStringExt::TokenizeWithLeadingDelimiters(CStringArray& tokens, const char* delimiters) const {
    tokens.RemoveAll();
    const std::string_view text = View();
    const std::string_view delims = Delimiters(delimiters);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t run = text.find_first_not_of(delims, from);
        if (run == std::string_view::npos)
            break; // trailing delimiters give no token
        const std::size_t end = text.find_first_of(delims, run);
        tokens.Add(CString(text.substr(from, end - from)));
        // Resuming on the delimiter itself makes it the next token's prefix: ",a,,b," gives ",a"
        // and ",,b".
        from = end == std::string_view::npos ? text.size() : end;
    }
}
