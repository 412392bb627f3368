// The stages of one pass of the gesture recogniser: extremes, vertices, primitives, runs,
// segment entries, kinds and the refinement.
#include "GestureInk.h"

#include <gtest/gtest.h>

namespace {

using namespace Gesture;
using namespace GestureInk;

// Counts the primitives drawn with the pen down, leaving out the pen-up links between strokes, so
// a test can tell a split primitive from a second stroke.
int StrokePrimitives(const GestureAnalysis& a) {
    int n = 0;
    for (int k = 0; k < a.primitiveCount; ++k)
        n += a.primitives[k].primitiveClass != kClassPenUp;
    return n;
}

TEST(ApproximatePolylineTest, StraightStrokeIsOneLine) {
    PassHarness h(Ink({{{10, 10}, {90, 160}}}));
    ASSERT_TRUE(h.Analyse());
    ASSERT_EQ(h.analysis.vertexCount, 2);
    ASSERT_EQ(h.analysis.primitiveCount, 1);
    const GesturePrimitive& p = h.analysis.primitives[0];
    // One line entry gives 300 and 301, as in the first row of kKindCases. The class is falling
    // because y grows downward and the stroke goes from 10 to 160.
    EXPECT_EQ(p.kind, 300);
    EXPECT_EQ(p.subKind, 301);
    EXPECT_EQ(p.primitiveClass, kClassFalling);
    EXPECT_EQ(h.analysis.runCount, 1);
    EXPECT_EQ(h.analysis.segmentCount, 1);
    EXPECT_EQ(h.analysis.vertices[0].flags & kVertexStrokeFirst, kVertexStrokeFirst);
    // The last vertex has no section after it, so its outgoing direction holds a marker instead of
    // a direction code.
    EXPECT_EQ(h.analysis.vertices[1].outDirection, kLastVertexDirection);
}

TEST(ApproximatePolylineTest, WobbleBelowTheThresholdIsOneSection) {
    // Two tall strokes make the typical height 150 and the threshold 21; the wave between them
    // rises and falls by 12 only.
    Polyline wave;
    // Thirteen points from x = 300 to 540, with y alternating between 100 and 112. Each swing of
    // 12 stays under the threshold of 21, so none of them may start a new primitive.
    for (int x = 0; x <= 240; x += 20)
        wave.push_back({300.0 + x, 100.0 + ((x / 20) % 2 ? 12 : 0)});
    PassHarness h(Ink({{{10, 10}, {10, 160}}, wave, {{600, 10}, {600, 160}}}, 7, 0));
    ASSERT_TRUE(h.Analyse());
    EXPECT_EQ(h.context.typicalHeight, 150);
    // One run for each stroke. The middle one must begin and end with the same primitive, which
    // shows that the wave was not cut up.
    ASSERT_EQ(h.analysis.runCount, 3);
    const GestureRun& middle = h.analysis.runs[1];
    EXPECT_EQ(middle.firstPrimitive, middle.lastPrimitive);
}

TEST(BuildStructureTest, TwoStrokesAreJoinedByOnePenUpLink) {
    // The two heights lie on either side of a change of scale: 100 is analysed at scale 1 and 500
    // at scale 2. The structure must come out the same for both.
    for (const double height : {100.0, 500.0}) {
        PassHarness h(Ink({{{10, 10}, {10, 10 + height}}, {{60, 10}, {60, 10 + height}}}));
        ASSERT_TRUE(h.Analyse()) << height;
        EXPECT_EQ(h.scale, height >= 400 ? 2 : 1);
        ASSERT_EQ(h.analysis.primitiveCount, 3) << height;
        const GesturePrimitive& link = h.analysis.primitives[1];
        EXPECT_EQ(link.primitiveClass, kClassPenUp);
        // Vertices 0 and 1 belong to the first stroke and 2 and 3 to the second, so the link runs
        // from 1 to 2. It has no segment entry of its own, which the -1 marks.
        EXPECT_EQ(link.firstVertex, 1);
        EXPECT_EQ(link.lastVertex, 2);
        EXPECT_EQ(link.firstSegment, -1);
        EXPECT_EQ(h.analysis.runCount, 2);
        // The next and previous chains stop at a pen lift: they join primitives within a stroke
        // and do not pass through the link.
        EXPECT_EQ(h.analysis.primitives[0].next, -1);
        EXPECT_EQ(h.analysis.primitives[2].previous, -1);
        EXPECT_EQ(h.analysis.indexCount, 2);
    }
}

// A zigzag of `pieces` pieces whose every corner is an extreme, and so a vertex.
std::vector<std::uint32_t> Zigzag(int pieces) {
    // Packed by hand instead of through Ink, so there are no points between the corners and no
    // jitter. With y alternating between 10 and 60, `pieces` pieces give pieces + 1 vertices.
    std::vector<std::uint32_t> entries{kGestureSeparator};
    for (int i = 0; i <= pieces; ++i)
        entries.push_back(MakeGestureEntry(static_cast<std::int16_t>(10 * i),
                                           static_cast<std::int16_t>(i % 2 ? 60 : 10)));
    entries.push_back(kGestureSeparator);
    return entries;
}

// Stops before the structures are built, so that the limit on vertices can be tested without
// running into the limit on primitives.
bool MarkAndApproximate(PassHarness& h) {
    return MarkExtremes(h.context, kExtremeDivisor, &h.context.typicalHeight) &&
           ApproximatePolyline(h.context, kPolylineTolerance);
}

TEST(ApproximatePolylineTest, MoreThan200VerticesFailThePass) {
    // 199 pieces have 200 corners, the most that fit; 200 pieces have 201 and fail. A failed pass
    // leaves a count of 0, not a partly filled table.
    PassHarness fits(Zigzag(199));
    ASSERT_TRUE(MarkAndApproximate(fits));
    EXPECT_EQ(fits.analysis.vertexCount, 200);
    PassHarness over(Zigzag(200));
    EXPECT_FALSE(MarkAndApproximate(over));
    EXPECT_EQ(over.analysis.vertexCount, 0);
    // 199 sections make more primitives than the table holds.
    EXPECT_FALSE(fits.Analyse());
    EXPECT_EQ(fits.analysis.primitiveCount, 0);
}

TEST(ApproximatePolylineTest, LongShallowArcKeepsOneChord) {
    // 3,000 wide and 350 high: the tolerance test and the cross product squared pass 32 bits.
    for (const double size : {1.0, 0.1}) {
        // A quarter of the unit circle from (0, 1) to (1, 0). The factor of 1 leaves it unchanged.
        const Polyline arc = Scaled(Arc(0, 0, 1, 90, 0, 60), 1, 0, 0);
        Polyline wide;
        // The axes are swapped and stretched: at full size the stroke runs from (3010, 10) to (10,
        // 360), at a tenth from (310, 10) to (10, 45). The larger one must still load at scale 1,
        // so that its full coordinates reach the arithmetic.
        for (const Pt& p : arc)
            wide.push_back({10 + 3000 * size * p.y, 10 + 350 * size * p.x});
        PassHarness h(Ink({wide}, 7 * size + 3));
        ASSERT_TRUE(h.Analyse()) << size;
        EXPECT_EQ(h.scale, 1);
        EXPECT_EQ(h.analysis.vertexCount, 2) << size;
    }
}

TEST(ApproximatePolylineTest, RestingPenAndClosedStrokeRunClean) {
    // Repeated points make chords of no length; so does a stroke that ends where it began.
    std::vector<std::uint32_t> resting{kGestureSeparator};
    // Twenty equal points, then a jump of 70 down and twenty-one equal points: the pen rests at
    // both ends of one straight stroke.
    for (int i = 0; i < 20; ++i)
        resting.push_back(MakeGestureEntry(50, 50));
    resting.push_back(MakeGestureEntry(50, 120));
    for (int i = 0; i < 20; ++i)
        resting.push_back(MakeGestureEntry(50, 120));
    resting.push_back(kGestureSeparator);
    PassHarness h(resting);
    EXPECT_TRUE(h.AnalyseAndRefine());
    EXPECT_EQ(Recognize(resting).code, 0);

    const auto closed = Ink({{{10, 10}, {110, 10}, {60, 120}, {10, 10}}});
    PassHarness c(closed);
    EXPECT_TRUE(c.AnalyseAndRefine());
    const std::int16_t code = Recognize(closed).code;
    // Only the range of the answer is checked. What matters here is that a stroke whose ends meet
    // gets through every stage.
    EXPECT_GE(code, 0);
    EXPECT_LE(code, 14);
}

TEST(MarkExtremesTest, MoreThan100StrokesFail) {
    std::vector<Polyline> dashes;
    // Upright dashes 5 apart and 10 high. Without jitter the typical height is exactly 10, which
    // the last check relies on.
    for (int i = 0; i < 101; ++i)
        dashes.push_back({{10.0 + 5 * i, 10}, {10.0 + 5 * i, 20}});
    const auto over = Ink(dashes, 7, 0);
    PassHarness h(over);
    int height = -1;
    EXPECT_FALSE(MarkExtremes(h.context, kExtremeDivisor, &height));
    EXPECT_EQ(Recognize(over).code, 0);
    // Removing one dash leaves 100 strokes, the most that are accepted.
    dashes.pop_back();
    PassHarness fits(Ink(dashes, 7, 0));
    EXPECT_TRUE(MarkExtremes(fits.context, kExtremeDivisor, &height));
    EXPECT_EQ(height, 10);
}

// Hand-made primitive of four vertices whose segment entries are given.
struct KindCase {
    // How many elements of type and turn are used; the rest of each array is left at zero.
    int entries; // 1 to 3
    std::int16_t type[3];
    std::int16_t turn[3];
    int kind;
    int subKind;
};

// One entry gives 300 for a line and 400 for an arc. Two arcs that turn the same way give 700;
// turning opposite ways they give 500, as a line with an arc does. A point, or three entries,
// falls to 1400 with sub-kind 0. Two lines are missing here because their sub-kind depends on the
// vertices; the next test covers them.
constexpr KindCase kKindCases[] = {
    {1, {kSegmentLine}, {0}, 300, 301},
    {1, {kSegmentArc}, {-1}, 400, 402},
    {1, {kSegmentArc}, {1}, 400, 401},
    {1, {kSegmentPoint}, {0}, 1400, 0},
    {2, {kSegmentLine, kSegmentArc}, {0, 1}, 500, 501}, // s = -(+1)
    {2, {kSegmentLine, kSegmentArc}, {0, -1}, 500, 502},
    {2, {kSegmentArc, kSegmentLine}, {-1, 0}, 500, 501}, // s = the arc's turn
    {2, {kSegmentArc, kSegmentLine}, {1, 0}, 500, 502},
    {2, {kSegmentArc, kSegmentArc}, {-1, -1}, 700, 701},
    {2, {kSegmentArc, kSegmentArc}, {1, 1}, 700, 702},
    {2, {kSegmentArc, kSegmentArc}, {-1, 1}, 500, 501},
    {2, {kSegmentArc, kSegmentArc}, {1, -1}, 500, 502},
    {3, {kSegmentLine, kSegmentArc, kSegmentLine}, {0, 1, 0}, 1400, 0},
};

TEST(AssignKindsTest, KindsFromTheSegmentEntries) {
    for (const KindCase& c : kKindCases) {
        // A new analysis for each row, so nothing carries over from the row before. The tables are
        // sized for the longest row: three entries over four vertices.
        GestureAnalysis a;
        ASSERT_TRUE(a.vertices.Allocate(4));
        ASSERT_TRUE(a.primitives.Allocate(1));
        ASSERT_TRUE(a.segments.Allocate(3));
        const GestureVertex corners[4] = {{0, 0, 0, 0, 0, 0, 0, 1},
                                          {0, 0, 0, 0, 0, 10, 0, 1},
                                          {0, 0, 0, 0, 0, 10, 10, 1},
                                          {0, 0, 0, 0, 0, 20, 10, 1}};
        for (int i = 0; i < 4; ++i)
            a.vertices[i] = corners[i];
        a.vertexCount = 4;
        a.primitiveCount = 1;
        a.primitives[0] = {};
        a.primitives[0].primitiveClass = kClassFalling;
        a.primitives[0].lastVertex = 3;
        a.primitives[0].firstSegment = 0;
        a.primitives[0].lastSegment = static_cast<std::int16_t>(c.entries - 1);
        // Entry e runs from vertex e to vertex e + 1, so neighbouring entries share a vertex.
        for (int e = 0; e < c.entries; ++e)
            a.segments[e] = {0,
                             static_cast<std::int16_t>(e),
                             static_cast<std::int16_t>(e + 1),
                             c.type[e],
                             c.turn[e],
                             0,
                             0};
        a.segmentCount = c.entries;
        AssignKinds(a);
        // c refers into kKindCases, so the pointer difference is the row number.
        EXPECT_EQ(a.primitives[0].kind, c.kind) << "case " << (&c - kKindCases);
        EXPECT_EQ(a.primitives[0].subKind, c.subKind) << "case " << (&c - kKindCases);
    }
}

TEST(AssignKindsTest, TwoLinesTakeTheTurnAtTheirJoint) {
    // Right then down turns clockwise on the screen (602); right then up counter-clockwise (601).
    for (const int down : {1, -1}) {
        GestureAnalysis a;
        ASSERT_TRUE(a.vertices.Allocate(3));
        ASSERT_TRUE(a.primitives.Allocate(1));
        ASSERT_TRUE(a.segments.Allocate(2));
        // Only the coordinates that differ from zero are set; the test relies on newly allocated
        // entries being zero, which puts vertex 0 at (0, 0).
        a.vertices[1].x = 10;
        a.vertices[2].x = 10;
        a.vertices[2].y = static_cast<std::int16_t>(10 * down);
        a.vertexCount = 3;
        a.primitiveCount = 1;
        a.primitives[0].primitiveClass = kClassFalling;
        a.primitives[0].lastSegment = 1;
        a.segments[0] = {0, 0, 1, kSegmentLine, 0, 0, 0};
        a.segments[1] = {0, 1, 2, kSegmentLine, 0, 0, 0};
        a.segmentCount = 2;
        AssignKinds(a);
        EXPECT_EQ(a.primitives[0].kind, 600);
        // The first line is (10, 0) and the second (0, 10) or (0, -10), so their cross product is
        // 100 or -100. As y grows downward, the positive one is the clockwise turn and gives 602.
        EXPECT_EQ(a.primitives[0].subKind, down == 1 ? 602 : 601);
    }
}

TEST(RefinePassTest, LeadInBarIsSplitOff) {
    // A long level bar, then a fall down to the left: one primitive until the refinement.
    PassHarness h(Ink({{{10, 10}, {130, 13}, {70, 160}}}));
    ASSERT_TRUE(h.Analyse());
    ASSERT_EQ(StrokePrimitives(h.analysis), 1);
    ASSERT_TRUE(RefinePass(h.context));
    ASSERT_EQ(StrokePrimitives(h.analysis), 2);
    const GesturePrimitive& bar = h.analysis.primitives[0];
    EXPECT_EQ(bar.kind, 300);
    // The split must land on the corner at x = 130; the margin of 3 allows for the jitter and the
    // spacing of the points.
    EXPECT_NEAR(h.analysis.vertices[bar.lastVertex].x, 130, 3);
    // After the split the new neighbours must point at each other, the run must cover both, and
    // each must have its own segment entry.
    EXPECT_EQ(h.analysis.primitives[0].next, 1);
    EXPECT_EQ(h.analysis.primitives[1].previous, 0);
    EXPECT_EQ(h.analysis.runs[0].firstPrimitive, 0);
    EXPECT_EQ(h.analysis.runs[0].lastPrimitive, 1);
    EXPECT_EQ(h.analysis.segmentCount, 2);
}

TEST(ReferenceHeightTest, MedianOfTheRunsOrTheTypicalHeight) {
    // With no runs there is no median to take, so the height passed in comes back.
    GestureAnalysis none;
    EXPECT_EQ(ReferenceHeight(none, 42), 42);

    PassHarness h(Ink({{{10, 10}, {10, 50}}, {{60, 10}, {60, 150}}, {{110, 10}, {110, 90}}}, 7, 0));
    ASSERT_TRUE(h.Analyse());
    // The runs are 40, 140 and 80 high. Their median is 80, while the mean would be about 87; the
    // 7 passed in must be ignored because there are runs.
    EXPECT_EQ(ReferenceHeight(h.analysis, 7), 80);
}

} // namespace
