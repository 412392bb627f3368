// Drawing in document units: the calls the mapper makes, and what they leave on an image.
#include "model/CoordMapper.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
// A point with this value in both coordinates is no position but the break between two pieces of a
// stroke.
constexpr POINT kGap{NoValue16, NoValue16};

// One document unit a pixel, origin at device 0.
CCoordMapper UnitMapper() {
    const RECT device{0, 0, 1000, 1000};
    const LRect logical{0, 0, 1000, 1000};
    return CCoordMapper(&device, &logical);
}

// The offsets are added to every point, so 5,6 with 100,200 lands on 105,206. Each call records
// into a new context, whose current position is 0,0.
Calls Draw(const CCoordMapper& mapper, std::vector<POINT> points, std::int32_t ox = 0,
           std::int32_t oy = 0) {
    CRecordingDC dc;
    mapper.DrawPolyline(dc, points, ox, oy);
    return dc.DrawingCalls();
}

// A lone pixel: a one-pixel line through the raster operation, the position put back.
Calls Dot(int x, int y) {
    // LineTo leaves out its end pixel, so a line to x + 1 paints x alone. The closing MoveTo 0,0
    // is right because the context is new and Polyline does not move the current position; after
    // other moves the expected text would differ.
    return {"MoveTo " + std::to_string(x) + "," + std::to_string(y),
            "LineTo " + std::to_string(x + 1) + "," + std::to_string(y), "MoveTo 0,0"};
}

Calls Concat(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DrawPolylineTest, FlushesAtEveryGapAndDrawsLonePointsAsDots) {
    const CCoordMapper mapper = UnitMapper();
    EXPECT_EQ(Draw(mapper, {{10, 10}, kGap, {20, 20}, {30, 25}}),
              Concat(Dot(10, 10), {"Polyline 20,20 30,25"}));
    EXPECT_EQ(Draw(mapper, {{5, 6}}, 100, 200), Dot(105, 206));
    // A gap at the end closes the second piece and starts no empty one, so no third call follows.
    // Strokes that are empty or all gaps draw nothing at all.
    EXPECT_EQ(Draw(mapper, {{1, 1}, {2, 2}, kGap, {3, 3}, {4, 4}, kGap}),
              (Calls{"Polyline 1,1 2,2", "Polyline 3,3 4,4"}));
    EXPECT_EQ(Draw(mapper, {}), Calls{});
    EXPECT_EQ(Draw(mapper, {kGap, kGap}), Calls{});
}

TEST(DrawPolylineTest, CollapsesPointsOnThePixelStoredLast) {
    const RECT device{0, 0, 100, 100};
    const LRect logical{0, 0, 1000, 1000}; // ten units a pixel
    const CCoordMapper mapper(&device, &logical);
    // Coordinates are rounded to the nearest pixel, not cut off: 48 and 52 both land on 5. The
    // first three points share pixel 0,0 and collapse into one. In the last case 101,99 falls on
    // 10,10, the pixel stored before the gap, so it is dropped and 300,100 remains as a lone
    // point.
    EXPECT_EQ(Draw(mapper, {{0, 0}, {2, 3}, {4, 1}, {50, 50}, {52, 48}, {100, 0}}),
              (Calls{"Polyline 0,0 5,5 10,0"}));
    // A piece on one pixel is a dot.
    EXPECT_EQ(Draw(mapper, {{200, 200}, {201, 202}, {203, 199}}), Dot(20, 20));
    // The pixel stored last is remembered across a gap.
    EXPECT_EQ(Draw(mapper, {{0, 0}, {100, 100}, kGap, {101, 99}, {300, 100}}),
              Concat({"Polyline 0,0 10,10"}, Dot(30, 10)));
}

TEST(DrawPolylineTest, SegmentsLeavingTheDeviceRangeAreDrawnWhereTheyLand) {
    // Where a segment crosses x 32767 its y is interpolated. Going out from 30000,0 to 40000,10 it
    // is 2767 / 10000 * 10, about 3; coming back from 40000,10 to 30000,20 it is 10 + 7.2, about
    // 17. The stroke therefore breaks into two polylines. On the left side the cut is at -32766.
    const CCoordMapper mapper = UnitMapper();
    // From x 30000 to 40000 and back: the part beyond 32767 is left out, nothing streaks
    // to the far left.
    EXPECT_EQ(Draw(mapper, {{0, 0}, {10000, 10}, {0, 20}}, 30000, 0),
              (Calls{"Polyline 30000,0 32767,3", "Polyline 32767,17 30000,20"}));
    // A segment across the whole range, and one wholly beyond it.
    EXPECT_EQ(Draw(mapper, {{0, 0}, {30000, 0}, {32000, 0}}, -40000, 5),
              (Calls{"Polyline -32766,5 -10000,5 -8000,5"}));
    // Neither a segment nor a dot beyond the range may be pulled to the edge, where it would leave
    // a false mark.
    EXPECT_EQ(Draw(mapper, {{0, 0}, {1000, 1000}}, 40000, 0), Calls{});
    EXPECT_EQ(Draw(mapper, {{0, 0}}, 40000, 0), Calls{});
}

TEST(DrawPolylineTest, LinesAndFramesClipInsteadOfWrapping) {
    const CCoordMapper mapper = UnitMapper();
    CRecordingDC dc;
    mapper.MoveTo(dc, 30000, 10);
    // The end point asked for, 40000,10, has to be remembered, not the clipped 32767,10. The line
    // to 40000,20 makes no call, and the next one comes back into range at 32767,20, which needs a
    // MoveTo of its own. Starting from the clipped point would draw a slanted line.
    mapper.LineTo(dc, 40000, 10);
    mapper.LineTo(dc, 40000, 20); // wholly beyond the range
    mapper.LineTo(dc, 30000, 20);
    mapper.LineTo(dc, 30000, 10);
    EXPECT_EQ(dc.DrawingCalls(), (Calls{"MoveTo 30000,10", "LineTo 32767,10", "MoveTo 32767,20",
                                        "LineTo 30000,20", "LineTo 30000,10"}));

    dc.Clear();
    mapper.DrawLogRectFrame(dc, {100, 100, 200, 150});
    EXPECT_EQ(dc.DrawingCalls(), (Calls{"MoveTo 100,100", "LineTo 200,100", "LineTo 200,150",
                                        "LineTo 100,150", "LineTo 100,100"}));

    dc.Clear();
    // The right side at 50000 disappears, and the top and bottom edges stop at 32767. The frame
    // stays open there instead of getting a false side at the limit.
    mapper.DrawLogRectFrame(dc, {32000, 0, 50000, 10});
    EXPECT_EQ(dc.DrawingCalls(), (Calls{"MoveTo 32000,0", "LineTo 32767,0", "MoveTo 32767,10",
                                        "LineTo 32000,10", "LineTo 32000,0"}));
}

TEST(DrawPolylineTest, LineToFollowsAContextMovedByOthers) {
    const CCoordMapper mapper = UnitMapper();
    CRecordingDC dc;
    mapper.MoveTo(dc, 10, 10);
    // This move bypasses the mapper. The line that follows must start at 50,50, so a position
    // remembered from the mapper's own MoveTo may not override the context's.
    dc.MoveTo(50, 50);
    mapper.LineTo(dc, 60, 60);
    EXPECT_EQ(dc.DrawingCalls(), (Calls{"MoveTo 10,10", "MoveTo 50,50", "LineTo 60,60"}));
}

TEST(DrawPolylineTest, FillLogRectIncludesTheFarEdgesAndHoldsOffRangeSidesAtTheEdge) {
    const CCoordMapper mapper = UnitMapper();
    const CBrush brush(RGB(255, 0, 0));
    CRecordingDC dc;
    // FillRect leaves out the right and bottom edges, so 30,40 becomes 31,41 to include them. In
    // the second call the bottom 5 becomes 6 in the same way, while 90000 is held at 32767 and
    // -50000 at -32768.
    mapper.FillLogRect(dc, {10, 20, 30, 40}, brush);
    mapper.FillLogRect(dc, {32000, -50000, 90000, 5}, brush);
    EXPECT_EQ(dc.DrawingCalls(), (Calls{"FillRect 10,20,31,41 solid #ff0000",
                                        "FillRect 32000,-32768,32767,6 solid #ff0000"}));
}

TEST(DrawPolylineTest, NotXorStrokeDrawnTwiceLeavesTheImageAsItWas) {
    const RECT device{0, 0, 64, 48};
    const LRect logical{0, 0, 640, 480};
    const CCoordMapper mapper(&device, &logical);
    // At ten units a pixel the stroke is a dot at 5,5, a line of four points and a dot at 50,6, so
    // both ways of drawing are exercised.
    const std::vector<POINT> stroke{{50, 50},   kGap,      {100, 100}, {300, 120},
                                    {310, 400}, {20, 300}, kGap,       {500, 60}};
    const QImage original = PatternImage();
    QImage image = original;
    {
        CQtDC dc(image);
        CPen pen(PS_SOLID, 1, RGB(200, 30, 90));
        dc.SelectObject(&pen);
        dc.SetROP2(R2_NOTXORPEN);
        mapper.DrawPolyline(dc, stroke, 0, 0);
    }
    // The lone points went through the raster operation.
    for (const QPoint at : {QPoint(5, 5), QPoint(50, 6)}) {
        const QRgb before = original.pixel(at);
        // R2_NOTXORPEN gives the inverse of pen XOR destination, which undoes itself when applied
        // again. The mask removes the alpha byte, which the inversion would otherwise set wrongly
        // in the expected value.
        const QRgb expected = ~(qRgb(200, 30, 90) ^ before) & 0xffffff;
        EXPECT_EQ(image.pixel(at) & 0xffffff, expected) << at.x() << "," << at.y();
    }
    EXPECT_NE(image, original);
    {
        CQtDC dc(image);
        CPen pen(PS_SOLID, 1, RGB(200, 30, 90));
        dc.SelectObject(&pen);
        dc.SetROP2(R2_NOTXORPEN);
        // The second pass must touch the same pixels as the first, the dots included, or the
        // difference stays visible.
        mapper.DrawPolyline(dc, stroke, 0, 0);
    }
    EXPECT_EQ(image, original);
}

} // namespace
