/*
 * Exercises the profile parser and editor purely in memory, with no file involved. Text goes in
 * through the constructor, is queried with Get or changed with Set, and comes back from Text for
 * comparison as a whole. Integer parsing is checked separately as a static function.
 */
#include "platform/ProfileText.h"

#include <gtest/gtest.h>

namespace {

// The lines end in CR LF, and "Tool" appears twice in different case, so line-end handling and the
// choice between duplicates can both be seen.
constexpr const char* kFile = "; Tandrel settings\r\n"
                              "[Windows Position]\r\n"
                              "Main Window = 10,20,630,470\r\n"
                              "\r\n"
                              "[default tool]\r\n"
                              "Tool color=RGB(0, 0, 255)\r\n"
                              "a stray line\r\n"
                              "TOOL=pen\r\n"
                              "Tool=brush\r\n"
                              "[Fonts]\r\n"
                              ";Default font=old\r\n";

TEST(CProfileTextTest, ReadsNamesWithoutCaseAndValuesAsWritten) {
    const CProfileText profile(kFile);
    EXPECT_EQ(profile.Get("windows position", "main window"), "10,20,630,470");
    EXPECT_EQ(profile.Get("Default Tool", "Tool color"), "RGB(0, 0, 255)");
    EXPECT_EQ(profile.Get("Default tool", "Tool"), "pen");         // the first of two
    EXPECT_EQ(profile.Get("Fonts", "Default font"), std::nullopt); // a comment
    EXPECT_EQ(profile.Get("Default tool", "a stray line"), std::nullopt);
    EXPECT_EQ(profile.Get("Missing", "Tool"), std::nullopt);
    EXPECT_EQ(CProfileText().Get("Page", "Page top"), std::nullopt);
}

// Text answers with plain newlines whatever came in. Set changes only the first of two matching
// keys, so "TOOL=pen" becomes "Tool=brush" and the second line stays. The commented-out font is
// not taken for the key, so a new line is added after it.
TEST(CProfileTextTest, WritesOneKeyAndKeepsEverythingElse) {
    CProfileText profile(kFile);
    profile.Set("DEFAULT TOOL", "Tool", "brush");
    profile.Set("Default tool", "Tool width", " 3 ");
    profile.Set("Fonts", "Default font", "-333, 0, 0, 0, 400, 0, 0, 0, 0, 4, 0, 1, 1, Courier New");
    profile.Set("Scale", "Scale", "100");
    EXPECT_EQ(profile.Text(),
              "; Tandrel settings\n"
              "[Windows Position]\n"
              "Main Window = 10,20,630,470\n"
              "\n"
              "[default tool]\n"
              "Tool color=RGB(0, 0, 255)\n"
              "a stray line\n"
              "Tool=brush\n"
              "Tool=brush\n"
              "Tool width=3\n"
              "[Fonts]\n"
              ";Default font=old\n"
              "Default font=-333, 0, 0, 0, 400, 0, 0, 0, 0, 4, 0, 1, 1, Courier New\n"
              "\n"
              "[Scale]\n"
              "Scale=100\n");
    // The edited text must parse again to the same value, here trimmed from " 3 " to "3".
    EXPECT_EQ(CProfileText(profile.Text()).Get("default tool", "tool width"), "3");
}

// Leading space and a minus sign are accepted, a plus sign is not. Parsing stops at the first
// non-digit, no digits at all gives the fallback of 7, and values beyond the int range stop at its
// nearest end.
TEST(CProfileTextTest, ParsesSignedDecimalsOrAnswersTheFallback) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"100", 100},
                 {" -5", -5},
                 {"12abc", 12},
                 {"abc", 7},
                 {"", 7},
                 {"-", 7},
                 {"+3", 7},
                 {"99999999999", INT32_MAX},
                 {"-2147483648", INT32_MIN},
                 {"-99999999999", INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(CProfileText::ParseInt(c.text, 7), c.value) << '"' << c.text << '"';
}

} // namespace
