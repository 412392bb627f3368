/*
 * Runs tables of coordinates through the functions that fit lines to a page and snap points onto
 * them. Pages are stacked along one y axis, with ruled lines at top + k * lineSpacing from each
 * page's start. NormalizedBottom adjusts the bottom margin so that whole lines fill the area;
 * SnapDownToLine moves y down to a line, SnapToHalfLine rounds it first, and SnapToLine also pulls
 * x onto a nearby side margin.
 */
#include "document/PageGrid.h"

#include <gtest/gtest.h>

namespace {

// The halving is integer division: a spacing of 500 gives 250, but a spacing of 1 gives 0, leaving
// no half line to round to.
PageMetricsValues Page(std::int16_t height, std::int16_t top, std::int16_t bottom,
                       std::int16_t spacing) {
    PageMetricsValues page;
    page.height = height;
    page.top = top;
    page.bottom = bottom;
    page.lineSpacing = spacing;
    page.halfLine = page.halfLineSnap = static_cast<std::int16_t>(spacing / 2);
    return page;
}

TEST(NormalizedBottomTest, MakesTheWritingAreaWholeLines) {
    // For example, 11000 - 1000 - 1000 = 9000 is 12.86 lines of 700; 13 lines take 9100, so the
    // bottom shrinks to 900.
    const struct {
        std::int16_t height, top, bottom, spacing, expected;
    } cases[] = {
        {11000, 750, 750, 500, 750},   // the default page already is
        {11000, 1000, 1000, 700, 900}, // 13 lines
        {11000, 1000, 1200, 700, 900}, // 8800 rounds up to 13 lines
        {11000, 10800, 0, 500, 200},   // negative at first: one line more
        {2000, 750, 750, 500, 750},    {11000, 750, 750, 0, 750}, // no spacing: unchanged
        {0, 750, 750, 500, 750},                                  // no height: unchanged
        {11000, 750, 750, 1, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.height << "/" << c.top << "/" << c.bottom << "/" << c.spacing);
        const std::int16_t bottom = NormalizedBottom(c.height, c.top, c.bottom, c.spacing);
        EXPECT_EQ(bottom, c.expected);
        // A spacing of 0 would divide by zero in the remainder below.
        if (c.height > 0 && c.spacing > 0) {
            EXPECT_EQ((c.height - c.top - bottom) % c.spacing, 0);
        }
    }
}

TEST(SnapDownToLineTest, MovesDownOntoTheLinesOfItsPage) {
    // Lines run from 750 to 750 + 19 * 500 = 10250, so 10251 moves on to the next page's 11000 +
    // 750. Negative y needs its page number rounded down: -10000 is offset 1000 on the page
    // starting at -11000. The far-down row stops at the 32-bit maximum instead of overflowing.
    const PageMetricsValues standard = Page(11000, 750, 750, 500);
    const struct {
        const char* what;
        PageMetricsValues page;
        std::int32_t y, expected;
    } cases[] = {
        {"between lines", standard, 11000 + 800, 11000 + 1250},
        {"above the first line", standard, 11000 + 100, 11000 + 750},
        {"on a line", standard, 11000 + 1250, 11000 + 1250},
        {"the page start", standard, 0, 750},
        {"the last ruled line", standard, 10250, 10250},
        {"below the last ruled line", standard, 10251, 11750},
        {"in the bottom margin", standard, 10900, 11750},
        {"the next page's top margin line stays", standard, 11750, 11750},
        {"negative: the page above", standard, -100, -11000 + 11750},
        {"negative: mid page", standard, -10000, -11000 + 1250},
        {"spacing 1", Page(11000, 750, 750, 1), 5000, 5000},
        {"height 0", Page(0, 750, 750, 500), 1234, 1234},
        {"spacing 0", Page(11000, 750, 750, 0), 1234, 1234},
        {"far down", standard, 0x7fffff00, 0x7fffffff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LPoint snapped = SnapDownToLine({17, c.y}, c.page);
        EXPECT_EQ(snapped.x, 17);
        EXPECT_EQ(snapped.y, c.expected);
        EXPECT_EQ(SnapDownToLine(snapped, c.page).y, snapped.y); // snapping again stays
    }
}

TEST(SnapToHalfLineTest, RoundsToHalfLinesThenSnapsDown) {
    // With a half line of 250, 1400 rounds to 1500 and then drops to 1750. -200 rounds to -250, in
    // the bottom margin of the page above, and so lands on 750. Height 0 turns off only the
    // snapping, not the rounding.
    const struct {
        const char* what;
        PageMetricsValues page;
        std::int32_t y, expected;
    } cases[] = {
        {"rounds down onto a line", Page(11000, 750, 750, 500), 1300, 1250},
        {"rounds up between lines", Page(11000, 750, 750, 500), 1400, 1750},
        {"rounds to the half line, then down", Page(11000, 750, 750, 500), 1100, 1250},
        {"negative y rounds to the nearest", Page(11000, 750, 750, 500), -200, -11000 + 11750},
        {"spacing 1: no half-line rounding", Page(11000, 750, 750, 1), 5000, 5000},
        {"height 0", Page(0, 750, 750, 500), 1300, 1250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SnapToHalfLine({0, c.y}, c.page).y, c.expected);
    }
}

TEST(SnapToLineTest, CatchesTheMarginsWithinAQuarterLine) {
    PageMetricsValues page = Page(11000, 750, 750, 500);
    page.left = 1000;
    page.width = 8500;
    page.right = 150;
    // The reach is 500 / 4 = 125, inclusive, around the left margin at 1000 and the right one at
    // 8500 - 150 = 8350.
    const struct {
        std::int32_t x, expectedX;
    } cases[] = {
        {1125, 1000}, {875, 1000}, {1126, 1126}, {8350 + 125, 8350}, {8350 - 126, 8224},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const LPoint snapped = SnapToLine({c.x, 1300}, page);
        EXPECT_EQ(snapped.x, c.expectedX);
        // Half-line rounding comes first here too; snapping 1300 straight down would give 1750.
        EXPECT_EQ(snapped.y, 1250);
    }
}

} // namespace
