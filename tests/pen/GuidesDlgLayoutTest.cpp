// The word-guides dialog's arithmetic without a window: the layout at two sizes and two fonts,
// the markers' places and clamps, the results, the minimum size and the frame zones.
#include "pen/GuidesDlgLayout.h"

#include <gtest/gtest.h>

namespace {

// One client rectangle and font with every rectangle expected from them, all in client
// coordinates.
struct LayoutCase {
    RECT client;
    GuidesFont font;
    RECT cancel, ok, drawing;
    // On the left, right and bottom the strip lies outermost and the track between it and the
    // drawing: a margin of 2, the strip, a gap of 2, the track of 8 and a gap of 8. With a strip
    // of 15 the drawing starts 2 + 15 + 2 + 8 + 8 = 35 from the edge; with one of 22 it starts 42
    // from it.
    RECT baseStrip, baseTrack, xStrip, xTrack, cutStrip, cutTrack;
};

// w = h = character height + 2; c = widest character.
const LayoutCase kLayouts[] = {
    // w = h = 15, c = 9.
    {{0, 0, 400, 300},
     {13, 9},
     {8, 8, 66, 27},
     {74, 8, 132, 27},
     {35, 40, 365, 265},
     {383, 40, 398, 265},
     {373, 40, 381, 265},
     {2, 40, 17, 265},
     {19, 40, 27, 265},
     {35, 283, 365, 298},
     {35, 273, 365, 281}},
    // w = h = 22, c = 14, on a client rectangle that does not start at 0.
    {{10, 20, 610, 520},
     {20, 14},
     {18, 28, 106, 54},
     {114, 28, 202, 54},
     {52, 60, 568, 478},
     {586, 60, 608, 478},
     {576, 60, 584, 478},
     {12, 60, 34, 478},
     {36, 60, 44, 478},
     {52, 496, 568, 518},
     {52, 486, 568, 494}},
};

TEST(GuidesDlgLayoutTest, LaysOutEveryRectangleFromTheClientAndTheFont) {
    for (const LayoutCase& c : kLayouts) {
        GuidesDlgLayout layout;
        layout.LayOut(c.client, c.font, true);
        EXPECT_EQ(layout.cancel, c.cancel);
        EXPECT_EQ(layout.ok, c.ok);
        EXPECT_EQ(layout.drawing, c.drawing);
        EXPECT_EQ(layout.baseLine.strip, c.baseStrip);
        EXPECT_EQ(layout.baseLine.track, c.baseTrack);
        EXPECT_EQ(layout.xHeight.strip, c.xStrip);
        EXPECT_EQ(layout.xHeight.track, c.xTrack);
        EXPECT_EQ(layout.cut.strip, c.cutStrip);
        EXPECT_EQ(layout.cut.track, c.cutTrack);

        // A word of one stroke: no cut marker.
        layout.LayOut(c.client, c.font, false);
        // The same object is laid out again on purpose: the cut rectangles left by the first call
        // must be emptied, not just ignored.
        EXPECT_FALSE(layout.hasCut);
        EXPECT_EQ(layout.cut.strip, RECT{});
        EXPECT_EQ(layout.cut.track, RECT{});
    }
}

TEST(GuidesDlgLayoutTest, MarkersStandWhereTheWordsGuidesAreAndKeepInside) {
    GuidesDlgLayout layout;
    layout.LayOut({0, 0, 400, 300}, {13, 9}, true);
    const LRect bounds(3000, 5000, 3900, 5450); // 900 wide: the area is 1500 wide
    // The area reaches 300 past the word on both sides, from 3000 - 300 = 2700 to 3900 + 300 =
    // 4200, and keeps the word's height.
    EXPECT_EQ(GuidesDlgLayout::WordArea(bounds), LRect(2700, 5000, 4200, 5450));
    CCoordMapper mapper(&layout.drawing, nullptr);
    mapper.SetLogicalRect(GuidesDlgLayout::WordArea(bounds));
    layout.PlaceMarkers(mapper, bounds, 300, 120);

    // The base line is given from the top of the word, 5000 + 300 = 5300, and the x-height upward
    // from the base line, 5300 - 120 = 5180. The cut marker starts at the word's right edge.
    const POINT base = mapper.LogToDevPoint(LPoint{0, 5300});
    const POINT xh = mapper.LogToDevPoint(LPoint{0, 5180});
    const POINT right = mapper.LogToDevPoint(LPoint{3900, 0});
    // Each marker is centred across its track: 377 is midway between 373 and 381, 23 between 19
    // and 27, and 277 between 273 and 281. Only the other coordinate comes from the mapper.
    EXPECT_EQ(layout.baseLine.position, (POINT{377, base.y}));
    EXPECT_EQ(layout.xHeight.position, (POINT{23, xh.y}));
    EXPECT_EQ(layout.cut.position, (POINT{right.x, 277}));
    // The square reaches 6 pixels to each side of the position, so it is wider than the track of
    // 8.
    EXPECT_EQ(layout.baseLine.square, (RECT{371, static_cast<std::int16_t>(base.y - 6), 383,
                                            static_cast<std::int16_t>(base.y + 6)}));
    EXPECT_EQ(layout.MarkerAt(layout.xHeight.position), &layout.xHeight);
    EXPECT_EQ(layout.MarkerAt(POINT{200, 150}), nullptr);

    // Clamps: 4 pixels inside the drawing rectangle (40 to 265, 35 to 365).
    EXPECT_EQ(layout.Clamp(layout.baseLine, POINT{377, 0}).y, 44);
    // A marker is held only along its own track: the base line in y, from 40 + 4 = 44 to 265 - 4 =
    // 261, and the cut in x, from 35 + 4 = 39 to 365 - 4 = 361.
    EXPECT_EQ(layout.Clamp(layout.baseLine, POINT{377, 2000}).y, 261);
    EXPECT_EQ(layout.Clamp(layout.cut, POINT{0, 277}).x, 39);
    EXPECT_EQ(layout.Clamp(layout.cut, POINT{-900, 277}).x, 39);
    EXPECT_EQ(layout.Clamp(layout.cut, POINT{9000, 277}).x, 361);

    // Nothing moved: nothing changes.
    GuidesDlgLayout::Results results = layout.Compute(mapper, bounds, 300);
    // A guide whose marker stayed put is reported as unchanged instead of being converted back
    // from pixels, which could shift it by a rounding error.
    EXPECT_EQ(results.baseLine, kGuideUnchanged);
    EXPECT_EQ(results.xHeight, kGuideUnchanged);
    EXPECT_EQ(results.cut, kGuideUnchanged);

    // Only the x-height marker moved: only the x-height changes.
    layout.xHeight.position.y = static_cast<std::int16_t>(layout.xHeight.position.y - 10);
    results = layout.Compute(mapper, bounds, 300);
    EXPECT_EQ(results.baseLine, kGuideUnchanged);
    EXPECT_EQ(results.cut, kGuideUnchanged);
    // The base line was not moved, so the x-height is measured from its original place at 5300,
    // not from its marker. Moving the marker 10 pixels up must make it larger than 120.
    EXPECT_EQ(results.xHeight, 5000 + 300 - mapper.DevToLogPoint(layout.xHeight.position).y);
    EXPECT_GT(results.xHeight, 120);

    layout.baseLine.position.y = static_cast<std::int16_t>(layout.baseLine.position.y + 5);
    layout.cut.position.x = static_cast<std::int16_t>(layout.cut.position.x - 30);
    results = layout.Compute(mapper, bounds, 300);
    // The base line is answered relative to the top of the word, but the cut as a logical x that
    // is not relative to the word. Moving the cut 30 pixels to the left therefore gives less than
    // 3900.
    EXPECT_EQ(results.baseLine, mapper.DevToLogPoint(layout.baseLine.position).y - 5000);
    EXPECT_EQ(results.cut, mapper.DevToLogPoint(layout.cut.position).x);
    EXPECT_LT(results.cut, 3900);
}

TEST(GuidesDlgLayoutTest, TheMinimumSizeKeepsTheDrawingRoomy) {
    // The font of 1 by 1 is the extreme case, where text adds almost nothing to the minimum.
    for (const GuidesFont font : {GuidesFont{13, 9}, GuidesFont{20, 14}, GuidesFont{1, 1}}) {
        const SIZE minimum = GuidesMinimumClientSize(font);
        GuidesDlgLayout layout;
        layout.LayOut({0, 0, minimum.cx, minimum.cy}, font, true);
        // The height comes out at exactly the minimum, while the width may be larger.
        EXPECT_GE(layout.drawing.right - layout.drawing.left, kGuidesMinDrawing);
        EXPECT_EQ(layout.drawing.bottom - layout.drawing.top, kGuidesMinDrawing);
        EXPECT_LE(layout.ok.right, minimum.cx);
        EXPECT_LT(layout.cut.track.bottom, layout.cut.strip.top);
    }
}

TEST(GuidesDlgLayoutTest, FrameZonesMoveAndResize) {
    GuidesDlgLayout layout;
    const RECT window{0, 0, 400, 300};
    // The window starts at 0 and serves as the client rectangle too, so the points below can be
    // compared directly with the first case of kLayouts.
    layout.LayOut(window, {13, 9}, true);
    const struct {
        // The frame is 2 pixels wide: (1, 1) still resizes, while (2, 2) is already caption. The
        // caption ends at y = 29, and the buttons inside that band count as client so that they
        // can be clicked. Below it the points just inside the frame, such as (2, 150), are client
        // as well.
        POINT point;
        GuidesFrameZone zone;
    } cases[] = {
        {{0, 0}, GuidesFrameZone::TopLeft},      {{1, 1}, GuidesFrameZone::TopLeft},
        {{399, 0}, GuidesFrameZone::TopRight},   {{398, 1}, GuidesFrameZone::TopRight},
        {{0, 299}, GuidesFrameZone::BottomLeft}, {{399, 299}, GuidesFrameZone::BottomRight},
        {{200, 0}, GuidesFrameZone::Top},        {{200, 298}, GuidesFrameZone::Bottom},
        {{0, 150}, GuidesFrameZone::Left},       {{399, 150}, GuidesFrameZone::Right},
        {{2, 2}, GuidesFrameZone::Caption},      {{200, 29}, GuidesFrameZone::Caption},
        {{397, 20}, GuidesFrameZone::Caption},   {{200, 30}, GuidesFrameZone::Client},
        {{200, 2}, GuidesFrameZone::Caption},    {{20, 20}, GuidesFrameZone::Client},   // Cancel
        {{100, 8}, GuidesFrameZone::Client},     {{200, 150}, GuidesFrameZone::Client}, // OK
        {{2, 150}, GuidesFrameZone::Client},     {{397, 297}, GuidesFrameZone::Client},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuidesHitTest(c.point, window, layout), c.zone) << c.point.x << ", " << c.point.y;
}

} // namespace
