/*
 * Feeds page settings to AcceptPageSettings, which returns either a complete PageSetup or an empty
 * optional. The tests start from settings that match the built-in page and change few fields or
 * none, so a refusal can be traced to the changed value. The current setup, passed as second
 * argument, supplies the half line, which is not derived from the settings read.
 */
#include "document/PageSetup.h"

#include <gtest/gtest.h>

namespace {

PageSettingsRead Defaults() {
    return {0, 11000, 8500, 750, 750, 1000, 150, 375, 375, 0, 500};
}

TEST(PageSetupTest, DefaultsAreTheBuiltInPage) {
    const PageSetup setup;
    EXPECT_EQ(setup.height, 11000);
    EXPECT_EQ(setup.width, 8500);
    EXPECT_EQ(setup.lineSpacing, 500);
    EXPECT_EQ(setup.halfLine, 250);
    EXPECT_EQ(AcceptPageSettings(Defaults(), PageSetup{}), PageSetup{});
}

TEST(PageSetupTest, AcceptsOrRefusesTheSetAsAWhole) {
    // Two limits are tried from both sides: 750 + 750 + 500 = 2000 is the least height with room
    // for one line, and 1000 + 150 = 1150 is exactly half of a width of 2300.
    const struct {
        const char* what;
        void (*change)(PageSettingsRead&);
        bool accepted;
    } cases[] = {
        {"footer of -5", [](PageSettingsRead& r) { r.footer = -5; }, true},
        {"left of 0", [](PageSettingsRead& r) { r.left = 0; }, false},
        {"a missing gutter", [](PageSettingsRead& r) { r.gutter = -1; }, false},
        {"a missing scheme", [](PageSettingsRead& r) { r.colorScheme = -1; }, false},
        {"a negative scheme", [](PageSettingsRead& r) { r.colorScheme = -2; }, false},
        {"line spacing of 0", [](PageSettingsRead& r) { r.lineSpacing = 0; }, false},
        {"height beyond 16 bits", [](PageSettingsRead& r) { r.height = 70000; }, false},
        {"header beyond 16 bits", [](PageSettingsRead& r) { r.header = -40000; }, false},
        {"lines exactly fill the page", [](PageSettingsRead& r) { r.height = 2000; }, true},
        {"no room for a line", [](PageSettingsRead& r) { r.height = 1999; }, false},
        {"margins exactly half the width", [](PageSettingsRead& r) { r.width = 2300; }, true},
        {"margins wider than half", [](PageSettingsRead& r) { r.width = 2299; }, false},
    };
    for (const auto& c : cases) {
        PageSettingsRead read = Defaults();
        c.change(read);
        EXPECT_EQ(AcceptPageSettings(read, PageSetup{}).has_value(), c.accepted) << c.what;
    }
}

TEST(PageSetupTest, SchemeAboveThreeBecomesThreeAndTheHalfLineStays) {
    PageSettingsRead read = Defaults();
    read.colorScheme = 7;
    // 9500 / 400 is not a whole number of lines, yet the set is accepted. Half of 400 would be
    // 200, but the current 123 is kept.
    read.lineSpacing = 400;
    PageSetup current;
    current.halfLine = 123;
    const auto setup = AcceptPageSettings(read, current);
    // Ends the test on a refusal, because the lines below dereference the optional.
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->colorScheme, 3);
    EXPECT_EQ(setup->lineSpacing, 400);
    EXPECT_EQ(setup->halfLine, 123);
}

} // namespace
