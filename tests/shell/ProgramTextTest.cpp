/*
 * Checks the two text conversions against Windows code page 1252: single bytes must give the
 * expected UTF-16 unit and come back unchanged, and a character outside the page must become a
 * question mark.
 */
#include "shell/ProgramText.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramTextTest, TheCodePageGoesToQtAndBack) {
    struct Case {
        const char* bytes;
        char16_t first;
    };
    const Case cases[] = {
        {"A", u'A'},         {"\x80", u'\u20AC'}, {"\x9F", u'\u0178'},
        {"\xE9", u'\u00E9'}, {"\x81", u'\u0081'}, // unassigned: kept as its control character
    };
    for (const Case& c : cases) {
        const QString text = ToQString(c.bytes);
        ASSERT_EQ(text.size(), 1) << c.bytes;
        EXPECT_EQ(text.front().unicode(), c.first);
        EXPECT_EQ(FromQString(text), CString(c.bytes));
    }
    EXPECT_EQ(FromQString(QStringLiteral("a\u4E2Db")), CString("a?b"));
}

} // namespace
