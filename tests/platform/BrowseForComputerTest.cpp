// The computer browse through the installed browser: the answers it gives and the names it
// refuses.
#include "platform/BrowseForComputer.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowseForComputerTest, AnswersThePickedNameOrZero) {
    char name[kComputerNameBuffer] = "before";
    EXPECT_EQ(BrowseForComputer(HWND(), name), 0); // no browser
    CScriptedComputerBrowser browser;
    browser.Answer("STATION7");
    browser.Answer("");
    browser.Answer("a\\b");
    EXPECT_EQ(BrowseForComputer(HWND(), name), 1);
    EXPECT_STREQ(name, "STATION7");
    EXPECT_EQ(BrowseForComputer(HWND(), name), 0); // cancelled
    EXPECT_EQ(BrowseForComputer(HWND(), name), 0); // no computer name
    EXPECT_EQ(BrowseForComputer(HWND(), name), 0); // nothing more scripted
    EXPECT_STREQ(name, "STATION7");
    EXPECT_EQ(browser.Calls(), 4);
}

TEST(BrowseForComputerTest, IsComputerName) {
    const struct {
        const char* name;
        bool valid;
    } rows[] = {
        {"PC", true},       {"FIFTEEN-CHARS15", true}, {"SIXTEEN-CHARS-16", false},
        {"", false},        {"a\\b", false},           {"tab\there", false},
        {"del\x7f", false}, {"with space", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsComputerName(row.name), row.valid) << row.name;
}

} // namespace
