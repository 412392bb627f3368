// Direction codes, turns, distances, crossings and the pass transforms of the gesture recogniser.
#include "pen/gesture/GestureGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace Gesture;

// A vector in the first quadrant (counter-clockwise from straight up): `a` towards the next
// axis, `b` along the leading one, and the sector it falls in.
struct SectorCase {
    int a;
    int b;
    int sector;
};

// The sector boundaries as the fixed-point sines and cosines place them; a boundary belongs to
// the sector above it.
constexpr SectorCase kSectorCases[] = {
    {0, 100, 0},   {2587, 9659, 0}, {2588, 9659, 1}, {4999, 8660, 1}, {5000, 8660, 2}, {99, 100, 2},
    {100, 100, 3}, {8660, 5001, 3}, {8660, 5000, 4}, {9659, 2589, 4}, {9659, 2588, 5}, {100, 1, 5},
};

TEST(DirectionCodeTest, EverySectorBoundaryInEveryQuadrant) {
    for (const SectorCase& c : kSectorCases) {
        // The same vector turned a quarter counter-clockwise (on the screen) at a time.
        const int dx[4] = {-c.a, -c.b, c.a, c.b};
        const int dy[4] = {-c.b, c.a, c.b, -c.a};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(DirectionCode(0, 0, dx[q], dy[q]), 6 * q + c.sector)
                << "a=" << c.a << " b=" << c.b << " quadrant " << q;
    }
}

TEST(DirectionCodeTest, AxesAndOffsetOrigin) {
    EXPECT_EQ(DirectionCode(500, 500, 500, 400), 0);  // up
    EXPECT_EQ(DirectionCode(500, 500, 400, 500), 6);  // left
    EXPECT_EQ(DirectionCode(500, 500, 500, 600), 12); // down
    EXPECT_EQ(DirectionCode(500, 500, 600, 500), 18); // right
    EXPECT_EQ(DirectionCode(7, 7, 7, 7), 0);
    EXPECT_EQ(DirectionCode(-32768, 32767, 32767, -32768), 21);
}

TEST(SignedTurnTest, ReducesToHalfACircle) {
    struct Case {
        int a, b, turn;
    };
    constexpr Case cases[] = {{0, 12, 12}, {12, 0, -12}, {0, 13, -11}, {13, 0, 11}, {23, 1, 2},
                              {1, 23, -2}, {5, 5, 0},    {20, 4, 8},   {4, 20, -8}, {0, 23, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(SignedTurn(c.a, c.b), c.turn) << c.a << " -> " << c.b;
        EXPECT_EQ(CyclicDistance(c.a, c.b), std::abs(c.turn));
    }
}

TEST(TransformForPassTest, InversesLeadBackToTheReferencePoints) {
    const GestureTransform base{0, 3, 180, GestureRect{0, 0, 260, 190}};
    const GesturePointXY points[] = {{0, 0}, {17, 150}, {260, 190}, {-5, 40}, {133, 7}};
    for (const GesturePointXY p : points) {
        GestureTransform t = base;
        // Passes 1 and 2 build on the points of the pass before; 3 to 5 on the reference.
        t.pass = 1;
        const GesturePointXY p1 = TransformForPass(t, p);
        EXPECT_EQ(p1.x, p.y);
        EXPECT_EQ(p1.y, p.x);
        EXPECT_EQ(InverseToReference(t, p1).x, p.x);
        EXPECT_EQ(InverseToReference(t, p1).y, p.y);
        t.pass = 2;
        const GesturePointXY p2 = TransformForPass(t, p1);
        EXPECT_EQ(p2.y, 3 + 180 - p1.y);
        EXPECT_EQ(InverseToReference(t, p2).x, p.x);
        EXPECT_EQ(InverseToReference(t, p2).y, p.y);
        for (int pass = 3; pass <= 5; ++pass) {
            t.pass = pass;
            const GesturePointXY q = InverseToReference(t, TransformForPass(t, p));
            EXPECT_EQ(q.x, p.x) << "pass " << pass;
            EXPECT_EQ(q.y, p.y) << "pass " << pass;
        }
    }
    GestureTransform t = base;
    t.pass = 4;
    EXPECT_EQ(TransformForPass(t, {17, 150}).y, 40);
    t.pass = 5;
    EXPECT_EQ(TransformForPass(t, {17, 150}).x, 150);
    EXPECT_EQ(TransformForPass(t, {17, 150}).y, 243);
}

TEST(SegmentCrossingTest, CrossingTouchingParallelAndApart) {
    struct Case {
        GesturePointXY a, b, c, d;
        bool crosses;
        GesturePointXY at;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {{0, 0}, {10, 0}, {5, 0}, {5, 9}, true, {5, 0}},            // touching counts
        {{0, 0}, {10, 0}, {0, 3}, {10, 3}, false, {32767, 32767}},  // parallel
        {{0, 0}, {10, 0}, {20, 0}, {30, 0}, false, {32767, 32767}}, // on one line
        {{0, 0}, {10, 10}, {11, 0}, {20, -9}, false, {32767, 32767}},
        {{0, 0}, {3, 1}, {0, 1}, {3, 0}, true, {2, 1}}, // (1.5, 0.5) rounds away from zero
        // Orientations near 2^32: their product passes 64 bits, their signs do not.
        {{-32768, -32768}, {32767, 32767}, {-32768, 32767}, {32767, -32768}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        GesturePointXY at{};
        EXPECT_EQ(SegmentCrossing(c.a, c.b, c.c, c.d, &at), c.crosses);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

TEST(SquaredLineDistanceTest, MeasuresFromTheEndOfAChordOfNoLength) {
    EXPECT_EQ(SquaredLineDistance({0, 0}, {10, 0}, {4, 3}), 9);
    EXPECT_EQ(SquaredLineDistance({5, 5}, {5, 5}, {8, 9}), 25);
    // A long flat chord: the cross product squared passes 64 bits before the division.
    EXPECT_EQ(SquaredLineDistance({-32768, -32768}, {32767, -32768}, {0, 32767}), 65535LL * 65535);
    EXPECT_EQ(SquaredLength({-32768, -32768}, {32767, 32767}), 2LL * 65535 * 65535);
}

} // namespace
