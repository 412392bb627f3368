/*
 * Checks the 32-bit rectangle, point and size types: how they widen 16-bit values, wrap on
 * overflow, tell empty from null, and combine. The union and intersection tests are table-driven
 * and share RectOpCase, which holds two inputs, the expected answer and the expected rectangle.
 */
#include "model/LRect.h"

#include <gtest/gtest.h>

namespace {

TEST(LSizeTest, PackedWordIsZeroExtended) {
    // The low word becomes the width and the high word the height. Sign extension would give
    // -32768 and -1 instead.
    const LSize size(MAKELONG(0x8000, 0xffff));
    EXPECT_EQ(size, LSize(32768, 65535));
}

TEST(LPointTest, WindowPointIsSignExtendedAndArithmeticWraps) {
    EXPECT_EQ(LPoint(POINT{-5, 7}), LPoint(-5, 7));
    EXPECT_EQ(LPoint(10, 20) - LPoint(3, 25), LSize(7, -5));
    EXPECT_EQ(LPoint(10, 20) + LSize(1, 2), LPoint(11, 22));
    LPoint p(Largest32, 0);
    p.Offset(1, -1);
    EXPECT_EQ(p, LPoint(INT32_MIN, -1));
}

TEST(LRectTest, EmptyLRectIsReversedButNotEmpty) {
    // Reversed edges can give a small positive width because the subtraction wraps: -0x7fffffff -
    // 0x7fffffff is 2 in 32 bits.
    EXPECT_EQ(EmptyLRect.Width(), 2);
    EXPECT_EQ(EmptyLRect.Height(), 2);
    EXPECT_FALSE(EmptyLRect.IsRectEmpty());
    EXPECT_FALSE(EmptyLRect.IsRectNull());
    // Reversed edges alone do not make a rectangle empty; equal ones do, as in the next check.
    EXPECT_FALSE(LRect(10, 10, 0, 0).IsRectEmpty());
    EXPECT_TRUE(LRect(5, 0, 5, 10).IsRectEmpty());
    EXPECT_TRUE(LRect().IsRectNull());
}

TEST(LRectTest, PtInRectIsHalfOpen) {
    const LRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.PtInRect({0, 0}));
    EXPECT_TRUE(r.PtInRect({9, 9}));
    EXPECT_FALSE(r.PtInRect({10, 5}));
    EXPECT_FALSE(r.PtInRect({5, 10}));
    EXPECT_FALSE(r.PtInRect({-1, 5}));
}

TEST(LRectTest, CornersAreViewsInPlace) {
    LRect r(1, 2, 3, 4);
    EXPECT_EQ(LPoint(r.TopLeft()), LPoint(1, 2));
    r.TopLeft() = LPoint(-1, -2);
    // The corner is changed through the reference: (3, 4) + (10, 20) gives (13, 24).
    r.BottomRight() += LSize(10, 20);
    EXPECT_EQ(r, LRect(-1, -2, 13, 24));
}

TEST(LRectTest, OffsetInflateNormalizeAndPointSize) {
    LRect r(0, 0, 10, 20);
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, LRect(5, -5, 15, 15));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, LRect(4, -7, 16, 17));
    r.SetRect(10, 20, 0, 5);
    r.NormalizeRect();
    EXPECT_EQ(r, LRect(0, 5, 10, 20));
    r.SetFromPointSize({3, 4}, {5, 6});
    EXPECT_EQ(r, LRect(3, 4, 8, 10));
}

void PrintTo(const LRect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// The friend PrintTo is found by GoogleTest through the argument's type, so a failing case shows
// its two inputs.
struct RectOpCase {
    LRect a, b;
    BOOL answer;
    LRect result;
    friend void PrintTo(const RectOpCase& t, std::ostream* out) {
        PrintTo(t.a, out);
        *out << " with ";
        PrintTo(t.b, out);
    }
};

class UnionRectTest : public ::testing::TestWithParam<RectOpCase> {};

TEST_P(UnionRectTest, IgnoresEmptyRectangles) {
    const RectOpCase& t = GetParam();
    // Starts with values no case expects, so a FALSE answer must still overwrite the result.
    LRect result(99, 99, 99, 99);
    EXPECT_EQ(result.UnionRect(t.a, t.b), t.answer);
    EXPECT_EQ(result, t.result);
}

// One step inside the extreme coordinates, so that comparisons against the reversed EmptyLRect are
// tried near the limits.
constexpr LRect kFar(-0x7ffffffe, -0x7ffffffe, 0x7ffffffe, 0x7ffffffe);

// The reversed rectangle and those without width or height are left out of the union; two of the
// latter give FALSE and a null rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnionRectTest,
    ::testing::Values(
        RectOpCase{EmptyLRect, LRect(5, 5, 8, 8), TRUE, LRect(5, 5, 8, 8)},
        RectOpCase{LRect(-100, -50, 300, 7), EmptyLRect, TRUE, LRect(-100, -50, 300, 7)},
        RectOpCase{EmptyLRect, kFar, TRUE, kFar},
        RectOpCase{LRect(0, 0, 0, 10), LRect(5, 5, 8, 8), TRUE, LRect(5, 5, 8, 8)},
        RectOpCase{LRect(0, 0, 0, 10), LRect(1, 1, 5, 1), FALSE, LRect()},
        RectOpCase{LRect(0, 0, 4, 4), LRect(2, -2, 10, 3), TRUE, LRect(0, -2, 10, 4)}));

class IntersectRectTest : public ::testing::TestWithParam<RectOpCase> {};

TEST_P(IntersectRectTest, TouchingRectanglesDoNotIntersect) {
    const RectOpCase& t = GetParam();
    LRect result(99, 99, 99, 99);
    EXPECT_EQ(result.IntersectRect(t.a, t.b), t.answer);
    EXPECT_EQ(result, t.result);
}

// A shared edge at x = 10 has no area and gives FALSE, while an overlap from 9 to 10 gives a 1 by
// 1 result.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectRectTest,
    ::testing::Values(RectOpCase{EmptyLRect, LRect(5, 5, 8, 8), FALSE, LRect()},
                      RectOpCase{EmptyLRect, kFar, FALSE, LRect()},
                      RectOpCase{LRect(0, 0, 10, 10), LRect(10, 0, 20, 10), FALSE, LRect()},
                      RectOpCase{LRect(0, 0, 10, 10), LRect(9, 9, 20, 20), TRUE,
                                 LRect(9, 9, 10, 10)},
                      RectOpCase{LRect(0, 0, 10, 10), LRect(10, 10, 0, 0), FALSE, LRect()}));

} // namespace
