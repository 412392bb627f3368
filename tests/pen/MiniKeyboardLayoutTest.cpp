// The small keyboard's keys and layouts.
#include "pen/MiniKeyboardLayout.h"

#include <gtest/gtest.h>

namespace {

// Keys are numbered along the rows: 0 to 13, 14 to 25, 26 to 36, 37 to 46, then the Caps key, 47.
// With k = 16 the step is 17, so key 13 starts at 2 + 13 x 17 = 223 and key 46 at 35 + 9 x 17 =
// 188. The Caps key fills the space before the last row and ends one pixel short of it.
TEST(MiniKeyboardLayoutTest, KeyRectanglesForTwoTextHeights) {
    const struct {
        int textHeight;
        int key;
        RECT rect;
    } cases[] = {
        // k = 16: rows at y 2, 19, 36, 53; row starts 2, 19, 27, 35.
        {10, 0, {2, 2, 18, 18}},
        {10, 13, {223, 2, 239, 18}},
        {10, 14, {19, 19, 35, 35}},
        {10, 25, {206, 19, 222, 35}},
        {10, 26, {27, 36, 43, 52}},
        {10, 36, {197, 36, 213, 52}},
        {10, 37, {35, 53, 51, 69}},
        {10, 46, {188, 53, 204, 69}},
        {10, 47, {2, 53, 34, 69}},
        // k = 21: halves truncate, (21 + 1) / 2 = 11.
        {15, 0, {2, 2, 23, 23}},
        {15, 14, {24, 24, 45, 45}},
        {15, 26, {35, 46, 56, 67}},
        {15, 37, {46, 68, 67, 89}},
        {15, 47, {2, 68, 45, 89}},
    };
    for (const auto& c : cases) {
        const auto keys = MiniKeyRects(MiniKeySize(c.textHeight));
        EXPECT_EQ(keys[static_cast<std::size_t>(c.key)], c.rect)
            << "text height " << c.textHeight << " key " << c.key;
    }
    // The last row ends at 69, which leaves 3 pixels below it for this height.
    EXPECT_EQ(MiniKeyboardHeight(10), 72);
    // Every key fits above the window's bottom line.
    for (const int textHeight : {0, 10, 15, 40})
        for (const RECT& key : MiniKeyRects(MiniKeySize(textHeight)))
            EXPECT_LT(key.bottom, MiniKeyboardHeight(textHeight) - 1);
}

TEST(MiniKeyboardLayoutTest, KeysUnderPointsAndTheirCharacters) {
    const auto keys = MiniKeyRects(16);
    // Left and top edges belong to a key, right and bottom edges do not: key 0 covers x 2 to 17.
    EXPECT_EQ(MiniKeyAt(keys, {2, 2}), 0);
    EXPECT_EQ(MiniKeyAt(keys, {18, 2}), -1); // the gap between keys
    EXPECT_EQ(MiniKeyAt(keys, {20, 20}), 14);
    EXPECT_EQ(MiniKeyAt(keys, {10, 60}), kMiniCapsKey);
    EXPECT_EQ(MiniKeyAt(keys, {1000, 1000}), -1);
    EXPECT_EQ(MiniKeyChar(14, false), 'q');
    EXPECT_EQ(MiniKeyChar(14, true), 'Q');
    EXPECT_EQ(MiniKeyChar(13, false), '\\');
    EXPECT_EQ(MiniKeyChar(7, true), '&');
    EXPECT_EQ(MiniKeyChar(36, true), '"');
    EXPECT_EQ(MiniKeyChar(kMiniCapsKey, false), 0);
    // The -1 that MiniKeyAt answers for a gap can be passed straight on and gives no character.
    EXPECT_EQ(MiniKeyChar(-1, false), 0);
}

} // namespace
