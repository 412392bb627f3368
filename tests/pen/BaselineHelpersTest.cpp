// The geometry helpers of the baseline estimator, as tables of cases.
#include "TestWordContext.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using namespace InkGrouping;
using SyntheticInk::TestWordContext;

// Separates strokes in the point lists. A y of -1 makes the mark, so ink points here keep y at
// zero or above.
constexpr InkPoint kUp{0, -1};

// The answer is an index into the points. Neighbours that share the largest distance give (first +
// last) / 2, rounded down: a run over 1..4 gives 2, one over 1..5 gives 3. An equal point after a
// nearer one does not displace the first, and with nothing off the chord the range's first index
// comes back.
TEST(FarthestFromChordTest, TiesTakeTheMiddleOfARun) {
    struct Case {
        const char* name;
        std::vector<InkPoint> points; // chord from the first to the last
        int expected;
    };
    const Case cases[] = {
        {"one farthest", {{0, 0}, {10, 5}, {20, 9}, {30, 5}, {40, 0}}, 2},
        {"run of two", {{0, 0}, {10, 9}, {20, 9}, {30, 0}}, 1},
        {"run of three", {{0, 0}, {10, 9}, {20, 9}, {30, 9}, {40, 0}}, 2},
        {"run of four", {{0, 0}, {10, 9}, {20, 9}, {30, 9}, {40, 9}, {50, 0}}, 2},
        {"run of five", {{0, 0}, {10, 9}, {20, 9}, {30, 9}, {40, 9}, {50, 9}, {60, 0}}, 3},
        {"a separate equal point", {{0, 0}, {10, 9}, {20, 3}, {30, 9}, {40, 0}}, 1},
        {"on the chord", {{0, 0}, {10, 0}, {20, 0}}, 0},
    };
    for (const Case& c : cases) {
        TestWordContext word(c.points, 2);
        EXPECT_EQ(FarthestFromChord(word.context, 0, static_cast<int>(c.points.size()) - 1),
                  c.expected)
            << c.name;
    }
    // A pen-up mark ends a run: the equal point after it starts none.
    TestWordContext split({{0, 0}, {10, 9}, kUp, {30, 9}, {40, 9}, {50, 0}}, 2);
    // Points 1, 3 and 4 are equally far. Taken as one run they would give 2, so the 1 shows that
    // the mark closed the run.
    EXPECT_EQ(FarthestFromChord(split.context, 0, 5), 1);
}

// A far outlier barely moves the result: 1, 2, 100 gives 2, where the plain mean is 34. It is not
// the median either, as 4, 10, 14, 16 gives 11 and not 12. An empty list answers 1, as in MeanOf.
TEST(CentralValueTest, BalancesTheValues) {
    struct Case {
        std::vector<std::int16_t> values;
        int expected;
    };
    const Case cases[] = {
        {{4, 10, 14, 16}, 11}, {{1, 2, 100}, 2}, {{}, 1},         {{7}, 7},
        {{5, 5, 5, 100}, 5},   {{10, 20}, 15},   {{0, 0, 90}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentralValue(c.values.data(), static_cast<int>(c.values.size())), c.expected);
}

TEST(MeanOfTest, TruncatesAndAnswersOneForNoValues) {
    const std::int16_t values[] = {1, 2, 4, 32767, 32767};
    EXPECT_EQ(MeanOf(values, 3), 2);
    // The values add up to 65541, a fifth of which is 13108.2. A 16-bit sum would wrap to 5 and
    // give 1.
    EXPECT_EQ(MeanOf(values, 5), 13108); // the sum is taken in 32 bits
    EXPECT_EQ(MeanOf(values, 0), 1);
    EXPECT_EQ(MeanOf(values, -3), 1);
}

// Ends belong to their segments, so a shared end counts, while parallel segments answer 0 even
// when they overlap. In "short of each other" the lines do meet, at (5, 0), but the first segment
// stops at x 4.
TEST(SegmentsCrossTest, TouchingCountsParallelNever) {
    struct Case {
        const char* name;
        int a[8];
        int expected;
    };
    // Each row holds both ends of the first segment, then both of the second. In the last row the
    // differences are 65535, and their products pass a signed 32-bit integer.
    const Case cases[] = {
        {"crossing", {0, 0, 10, 10, 0, 10, 10, 0}, 1},
        {"apart", {0, 0, 10, 0, 0, 5, 10, 5}, 0},
        {"touching at an end", {0, 0, 10, 0, 10, 0, 10, 10}, 1},
        {"end on the other's middle", {0, 0, 10, 0, 5, 0, 5, 8}, 1},
        {"short of each other", {0, 0, 4, 0, 5, -5, 5, 5}, 0},
        {"collinear overlapping", {0, 0, 10, 0, 5, 0, 15, 0}, 0},
        {"far apart in 16 bits", {-32768, -32768, 32767, 32767, -32768, 32767, 32767, -32768}, 1},
    };
    for (const Case& c : cases) {
        const int* v = c.a;
        EXPECT_EQ(SegmentsCross(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.expected)
            << c.name;
    }
}

// The point is where the unbounded lines meet, so it is filled in even when the result is 0: the
// segment from (0, 0) to (2, 2) still yields (5, 5). Lines without a single meeting point give
// 32767 for both coordinates.
TEST(LineIntersectionTest, PointAndWhetherItLiesOnTheFirstSegment) {
    struct Case {
        const char* name;
        int a[8];
        int result, x, y;
    };
    const Case cases[] = {
        {"inside", {0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
        {"beyond the first segment", {0, 0, 2, 2, 0, 10, 10, 0}, 0, 5, 5},
        {"touching its end", {0, 0, 5, 5, 0, 10, 10, 0}, 1, 5, 5},
        {"parallel", {0, 0, 10, 0, 0, 5, 10, 5}, 0, 32767, 32767},
        {"collinear", {0, 0, 10, 0, 20, 0, 30, 0}, 0, 32767, 32767},
    };
    for (const Case& c : cases) {
        const int* v = c.a;
        std::int16_t x = 0, y = 0;
        EXPECT_EQ(LineIntersection(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], &x, &y),
                  c.result)
            << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

// Only the directions of the two segments count, so they need not share a point. A zero length has
// no direction and answers 0, which avoids a division by zero.
TEST(AngleCosine100Test, HundredTimesTheCosine) {
    struct Case {
        int a[8];
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 10, 0, 0, 0, 30, 0}, 100},
        {{0, 0, 10, 0, 0, 0, -30, 0}, -100},
        {{0, 0, 10, 0, 0, 0, 0, 7}, 0},
        {{0, 0, 10, 10, 0, 0, 10, 0}, 70},
        {{0, 0, 0, 0, 0, 0, 10, 0}, 0}, // a zero length
        // Far-apart points: squares beyond 32 bits.
        {{-32768, 0, 32767, 0, 32767, -32768, -32768, -32768}, -100},
        {{-32768, -32768, 32767, 32767, 0, 0, 32767, 0}, 70},
    };
    for (const Case& c : cases) {
        const int* v = c.a;
        EXPECT_NEAR(AngleCosine100(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.expected, 1);
    }
}

// Negative values answer 0. The root is rounded, as 255 gives 16, and is held at 32767: 1 << 30 is
// 32768 squared, one more than a signed 16-bit answer can carry.
TEST(IntSqrtLongTest, RootsAcrossThe32BitRange) {
    struct Case {
        std::int32_t value;
        int expected;
    };
    const Case cases[] = {
        {-1, 0},          {INT32_MIN, 0},      {0, 0},           {1, 1},
        {255, 16},        {32767, 181},        {32768, 181},     {1000000, 1000},
        {1 << 28, 16384}, {1073676289, 32767}, {1 << 30, 32767}, {INT32_MAX, 32767},
    };
    // Up to 32767 the root must be exact. Above that an error of one part in 64 plus one is
    // allowed, so 1000000 may give 984 to 1016.
    for (const Case& c : cases)
        EXPECT_NEAR(IntSqrtLong(c.value), c.expected, c.value > 32767 ? c.expected / 64 + 1 : 0)
            << c.value;
    EXPECT_EQ(IntSqrtLong(INT32_MAX), 32767); // overflows the 16-bit root
}

TEST(CompareSignTest, MinusOneZeroOne) {
    EXPECT_EQ(CompareSign(1, 2), -1);
    EXPECT_EQ(CompareSign(2, 2), 0);
    // INT_MAX - INT_MIN overflows an int, so the sign cannot be taken from a difference.
    EXPECT_EQ(CompareSign(INT_MAX, INT_MIN), 1);
}

TEST(IsSmallBoxTest, BothSidesBelowAThird) {
    EXPECT_EQ(IsSmallBox({0, 0, 9, 9}, 30), 1); // limit (30 + 1) / 3 = 10
    EXPECT_EQ(IsSmallBox({0, 0, 10, 9}, 30), 0);
    EXPECT_EQ(IsSmallBox({0, 0, 9, 10}, 30), 0);
}

TEST(PointBoxTest, SkipsPenUpsAndAnswersTheEmptyBox) {
    TestWordContext word({kUp, {5, 9}, {2, 30}, kUp, {40, 1}, kUp}, 2);
    const PointBoxValue box = PointBox(word.context, 0, 3);
    EXPECT_EQ(box.minX, 2);
    EXPECT_EQ(box.minY, 9);
    EXPECT_EQ(box.maxX, 5);
    EXPECT_EQ(box.maxY, 30);
    // The range holds only a pen-up. The minimum x stays at its largest value and the maximum y at
    // 0, an inverted box that real ink cannot produce.
    const PointBoxValue empty = PointBox(word.context, 3, 3);
    EXPECT_EQ(empty.minX, 32767);
    EXPECT_EQ(empty.maxY, 0);
}

TEST(FlatRunMiddleTest, MiddleOfTheRunBoundedByTheLimit) {
    const std::int16_t values[] = {5, 3, 3, 3, 3, 7, 3};
    const std::int16_t mask[] = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(FlatRunMiddle(1, 10, values, mask, 7), 2); // run 1..4
    EXPECT_EQ(FlatRunMiddle(1, 1, values, mask, 7), 1);
    EXPECT_EQ(FlatRunMiddle(6, 10, values, mask, 7), 6); // stops at the array's end
    const std::int16_t cut[] = {0, 0, 0, -1, 0, 0, 0};
    EXPECT_EQ(FlatRunMiddle(1, 10, values, cut, 7), 1); // the pen-up ends the run at 3
}

TEST(TopmostPointTest, ExtremesOverARangeWithPenUps) {
    TestWordContext word({kUp, {0, 50}, {1, 20}, {2, 20}, {3, 20}, {4, 80}, kUp, {6, 10}, kUp}, 2);
    // y grows downwards, so the top is the smallest y. Points 2 to 4 share y 20, and the middle
    // one is the answer.
    EXPECT_EQ(TopmostPoint(word.context, 1, 5), 3);
    EXPECT_EQ(LowestPoint(word.context, 1, 5), 5);
    EXPECT_EQ(TopmostPoint(word.context, 0, 8), 7);
    EXPECT_EQ(TopmostPoint(word.context, 6, 6), -1);
    const std::int16_t entries[] = {-1, 4, 2, 2, 9, -1};
    // Entries of -1 are passed over, or index 0 would win. The equal pair at 2 and 3 gives 2.
    EXPECT_EQ(SmallestEntry(0, 5, entries, 6), 2);
    EXPECT_EQ(LargestEntry(0, 5, entries, 6), 4);
    EXPECT_EQ(SmallestEntry(0, 0, entries, 6), -1);
}

TEST(LineDistanceSquaredTest, ToTheLineOrToAPoint) {
    EXPECT_EQ(LineDistanceSquared(0, 0, 10, 0, 5, 7), 49);
    EXPECT_EQ(LineDistanceSquared(3, 4, 3, 4, 0, 0), 25); // A = B: to A
    // The point lies far beyond B, yet only the distance to the unbounded line counts: 6 squared
    // is 36.
    EXPECT_EQ(LineDistanceSquared(0, 0, 0, 10, 6, 99), 36);
    EXPECT_EQ(LineDistanceSquared(-32768, 0, -32768, 1, 32767, 0), INT32_MAX); // beyond 32 bits
}

TEST(IsStraightTest, StraightAndSteep) {
    TestWordContext bent({kUp, {0, 0}, {50, 10}, {100, 0}, kUp}, 2);
    // The bulge of 10 times the chord of 100 makes the 1000, and the chord squared the 10000. In
    // effect the bulge times the factor may not exceed the chord's length, so a larger factor is
    // stricter.
    EXPECT_EQ(IsStraight(bent.context, 1, 3, 5), 1);  // 1000 x 5 <= 10000
    EXPECT_EQ(IsStraight(bent.context, 1, 3, 11), 0); // 1000 x 11 > 10000
    TestWordContext steep({kUp, {0, 0}, {1, 50}, {2, 100}, kUp}, 2);
    EXPECT_EQ(IsStraightSteep(steep.context, 1, 3, 5), 1);
    EXPECT_EQ(IsStraightSteep(bent.context, 1, 3, 5), 0);
    TestWordContext dot({kUp, {4, 4}, {4, 4}, kUp}, 2);
    // With both points equal the inequality would read 0 <= 0 and hold, so this case needs its own
    // refusal.
    EXPECT_EQ(IsStraight(dot.context, 1, 2, 5), 0); // an empty chord
}

TEST(ExtremumEdgeXTest, InterpolatesIn32Bits) {
    // A top whose level lies 300 below it on a flank 200 wide: (300 - 0) x 200 passes 16 bits.
    TestWordContext word({kUp, {0, 1000}, {1000, 0}, {1200, 1000}, kUp}, 300);
    FindExtrema(word.context);
    ExtremumNode* top = nullptr;
    for (ExtremumNode* n : word.Nodes())
        if (n->kind == kNodeTop)
            top = n;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->key, 2);
    // The left flank moves one in x for each one in y, so 300 below the top it is at 1000 - 300.
    // The right one is at 1000 + 300 x 200 / 1000 = 1060.
    EXPECT_EQ(ExtremumEdgeX(word.context, top, kLeftSide), 700);
    EXPECT_EQ(ExtremumEdgeX(word.context, top, kRightSide), 1060);
    EXPECT_EQ(ExtremumEdgeY(word.context, top, kRightSide), 300);
}

TEST(MeanOfOthersTest, LeavesOutTwoRecords) {
    RecordList list{};
    for (int i = 0; i < 4; ++i)
        list.records[list.n++] = {
            0, static_cast<std::int16_t>(i), static_cast<std::int16_t>(10 * i), 0, 0, nullptr};
    // The given record and the one before it are left out, so (0 + 30) / 2 is 15. With two records
    // and index 1 nothing remains, and the answer is 1.
    EXPECT_EQ(MeanOfOthers(list, 2), 15); // records 0 and 3
    list.n = 2;
    EXPECT_EQ(MeanOfOthers(list, 1), 1);
}

TEST(MarkByDistanceTest, RemovesRecordsOnTheWrongSideOrTooNear) {
    RecordList list{};
    const std::int16_t base[] = {100, 100, 100, 100};
    // Upper list against the baseline at 100: below it, just above it, and two well above.
    const std::int16_t ys[] = {110, 98, 40, 42};
    for (int i = 0; i < 4; ++i)
        list.records[list.n++] = {
            0, static_cast<std::int16_t>(10 * i), ys[i], static_cast<std::int16_t>(i), 0, nullptr};
    // With y growing downwards the records lie -10, 2, 60 and 58 above the baseline. The last two
    // survive and move to the front in their old order.
    MarkByDistance(list, base, kUpperKind, 60, 60);
    ASSERT_EQ(list.n, 2);
    EXPECT_EQ(list.records[0].y, 40);
    EXPECT_EQ(list.records[1].y, 42);
}

} // namespace
