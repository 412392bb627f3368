/*
 * Tests the extended string class: cutting at a separator, searching from the end, splitting into
 * tokens, and assigning from a plain CString. Tables of cases carry much of the work, and Tokens
 * turns a token array into standard strings so that a whole result is compared at once.
 */
#include "platform/StringExt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One text and separator with the four expected parts. The separator cut at is in neither part,
// but its other occurrences stay.
struct CutCase {
    const char* text;
    char ch;
    const char* afterFirst;
    const char* beforeFirst;
    const char* afterLast;
    const char* beforeLast;
};

TEST(CStringExtTest, CutsAtTheFirstAndLastOccurrence) {
    // Two backslashes tell the pairs apart: the first one splits off "C:", the last one
    // "MEMO.QVX". Without the separator all four calls return the whole text, so a caller cannot
    // tell from the result that it was absent.
    const CutCase cases[] = {
        {"C:\\NOTES\\MEMO.QVX", '\\', "NOTES\\MEMO.QVX", "C:", "MEMO.QVX", "C:\\NOTES"},
        {"no-separator", '\\', "no-separator", "no-separator", "no-separator", "no-separator"},
        {"host:1878", ':', "1878", "host", "1878", "host"},
        {":", ':', "", "", "", ""},
        {"", ':', "", "", "", ""},
    };
    for (const CutCase& c : cases) {
        const CStringExt text(c.text);
        EXPECT_EQ(text.AfterFirst(c.ch), CString(c.afterFirst)) << c.text;
        EXPECT_EQ(text.BeforeFirst(c.ch), CString(c.beforeFirst)) << c.text;
        EXPECT_EQ(text.AfterLast(c.ch), CString(c.afterLast)) << c.text;
        EXPECT_EQ(text.BeforeLast(c.ch), CString(c.beforeLast)) << c.text;
    }
}

TEST(CStringExtTest, ReverseFindsCharactersAndOverlappingText) {
    // In "aaa" the text "aa" matches at 0 and at 1, and the answer is 1; a search that skipped
    // past each match would stop at 0. An empty search text, or one longer than the text, gives
    // -1.
    const struct {
        const char* text;
        const char* search;
        int at;
    } cases[] = {
        {"aaa", "aa", 1}, {"abcabc", "abc", 3}, {"abc", "abcd", -1},
        {"abc", "", -1},  {"", "a", -1},        {"xyz", "z", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStringExt(c.text).ReverseFindString(c.search), c.at)
            << c.text << " / " << c.search;
    EXPECT_EQ(CStringExt("a.b.c").ReverseFindChar('.'), 3);
    EXPECT_EQ(CStringExt("abc").ReverseFindChar('.'), -1);
}

std::vector<std::string> Tokens(const CStringArray& tokens) {
    std::vector<std::string> out;
    for (const CString& token : tokens)
        out.push_back(token.Std());
    return out;
}

// Null delimiters stand for white space; the cases use blank, tab, carriage return and line feed.
struct TokenCase {
    const char* text;
    const char* delimiters;
    std::vector<std::string> plain;
    std::vector<std::string> withLeading;
};

TEST(CStringExtTest, TokenizesIntoRunsWithOrWithoutTheirLeadingDelimiters) {
    // A run of delimiters counts as one break, so "x,,y" has no empty token. The second form keeps
    // the run in front of its token, as in ",,y", but a run with no token after it is dropped: "a
    // b " gives "a" and " b".
    const TokenCase cases[] = {
        {"a  b", nullptr, {"a", "b"}, {"a", "  b"}},
        {"  a", nullptr, {"a"}, {"  a"}},
        {"a b ", nullptr, {"a", "b"}, {"a", " b"}},
        {"one\r\ntwo\tthree", nullptr, {"one", "two", "three"}, {"one", "\r\ntwo", "\tthree"}},
        {"", nullptr, {}, {}},
        {" \t ", nullptr, {}, {}},
        {"x,,y", ",", {"x", "y"}, {"x", ",,y"}},
        {"a b", ",", {"a b"}, {"a b"}},
    };
    for (const TokenCase& c : cases) {
        CStringArray tokens;
        // Each call has to empty the array first. The stale entry checks this for Tokenize, and
        // the plain tokens still in the array check it for the second call.
        tokens.Add("stale");
        CStringExt(c.text).Tokenize(tokens, c.delimiters);
        EXPECT_EQ(Tokens(tokens), c.plain) << '"' << c.text << '"';
        CStringExt(c.text).TokenizeWithLeadingDelimiters(tokens, c.delimiters);
        EXPECT_EQ(Tokens(tokens), c.withLeading) << '"' << c.text << '"';
    }
}

TEST(CStringExtTest, AssignmentFromAStringAnswersTheTarget) {
    CStringExt text;
    // Binding the result to a reference and comparing addresses shows that the assignment returns
    // the target and not a copy.
    CStringExt& same = (text = CString("abc"));
    EXPECT_EQ(&same, &text);
    EXPECT_EQ(text, CString("abc"));
    const CStringExt copy(text);
    EXPECT_EQ(copy.BeforeFirst('c'), CString("ab"));
}

} // namespace
