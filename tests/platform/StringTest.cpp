/*
 * Tests the basic string class: taking parts, searching, changing and comparing case, formatting,
 * trimming and appending.
 */
#include "platform/String.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringTest, PartsAreClippedToTheString) {
    const CString text("abcdef");
    EXPECT_EQ(text.Left(2), CString("ab"));
    EXPECT_EQ(text.Left(99), text);
    // A negative count gives an empty string. Counts and starts beyond the end are clipped, so
    // Mid(4, 9) returns the two characters that are left.
    EXPECT_EQ(text.Left(-1), CString());
    EXPECT_EQ(text.Right(2), CString("ef"));
    EXPECT_EQ(text.Right(99), text);
    EXPECT_EQ(text.Mid(4), CString("ef"));
    EXPECT_EQ(text.Mid(9), CString());
    EXPECT_EQ(text.Mid(1, 3), CString("bcd"));
    EXPECT_EQ(text.Mid(4, 9), CString("ef"));
    EXPECT_EQ(CString('x', 3), CString("xxx"));
}

TEST(CStringTest, FindsCharactersAndText) {
    const CString text("a.b.c");
    EXPECT_EQ(text.Find('.'), 1);
    // The result counts from the start of the string, not from the position where the search
    // began.
    EXPECT_EQ(text.Find('.', 2), 3);
    EXPECT_EQ(text.Find('z'), -1);
    EXPECT_EQ(text.Find("b.c"), 2);
    // Start 9 lies past the five characters, so even an empty text is not found.
    EXPECT_EQ(text.Find("", 9), -1);
    EXPECT_EQ(text.ReverseFind('.'), 3);
    EXPECT_EQ(text.ReverseFind('z'), -1);
}

TEST(CStringTest, CaseFollowsTheCodePage) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would become part of \xdf.
    CString text("Stra\xdf"
                 "e \xe9t\xe9 \xff\x9a");
    text.MakeUpper();
    // Capitals are not at one fixed distance: 0xe9 becomes 0xc9, but 0xff becomes 0x9f and 0x9a
    // becomes 0x8a, so clearing the ASCII case bit would not do.
    EXPECT_EQ(text, CString("STRA\xdf"
                            "E \xc9T\xc9 \x9f\x8a")); // sharp s has no capital
    text.MakeLower();
    EXPECT_EQ(text, CString("stra\xdf"
                            "e \xe9t\xe9 \xff\x9a"));
    EXPECT_EQ(CString("\xc9t\xc9").CompareNoCase("\xe9T\xe9"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("B").Compare("a"), 0); // byte order
}

TEST(CStringTest, FormatTrimAndAppend) {
    CString text;
    text.Format("RGB(%d,%d,%d)", 255, 0, 128);
    EXPECT_EQ(text, CString("RGB(255,0,128)"));
    CString padded(" \t word \r\n");
    padded.TrimLeft();
    padded.TrimRight();
    EXPECT_EQ(padded, CString("word"));
    padded += ',';
    padded += CString("more");
    EXPECT_EQ(padded + '!', CString("word,more!"));
    // Adding '!' above made a new string; padded itself still holds the nine characters of
    // "word,more".
    EXPECT_EQ(padded.GetLength(), 9);
}

} // namespace
