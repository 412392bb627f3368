// How the correction boxes wrap in a narrow view.
#include "shell/CorrectionStrip.h"

#include <gtest/gtest.h>

namespace {

TEST(CorrectionStripTest, CorrectionBoxesWrapToAnEvenCountAndNeverDivideByZero) {
    struct Row {
        const char* name;
        int boxes, boxWidth, drawWidth;
        CorrectionStrip strip;
    };
    // The widths include 4 pixels beyond the boxes: 11 * 19 + 4 = 213 holds all eleven in one row,
    // where an odd count may stay. At 100, (100 - 4) / 19 gives 5, lowered to the even 4, so 11
    // boxes take 3 rows. The count across never drops below 2, hence 6 rows.
    const Row rows[] = {
        {"five letters that fit: one row", 11, 19, 400, {11, 1}},
        {"exactly fitting", 11, 19, 11 * 19 + 4, {11, 1}},
        {"a narrow view: an even count per row", 11, 19, 100, {4, 3}},
        {"an odd fit made even", 11, 19, 5 * 19 + 4, {4, 3}},
        {"narrower than two boxes", 11, 19, 30, {2, 6}},
        {"no width at all", 11, 19, 0, {2, 6}},
        {"a box of no pixels counts as one", 11, 0, 8, {4, 3}},
        {"a box of no pixels that fits", 11, 0, 400, {11, 1}},
    };
    for (const Row& row : rows) {
        const CorrectionStrip strip = FitCorrectionStrip(row.boxes, row.boxWidth, row.drawWidth);
        EXPECT_EQ(strip.across, row.strip.across) << row.name;
        EXPECT_EQ(strip.down, row.strip.down) << row.name;
    }
}

} // namespace
