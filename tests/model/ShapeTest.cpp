// Rectangles, ellipses, lines and the tracker: hit tests, the drawing grid, resizing, the
// rubber bands and drawing.
#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/Ellipse.h"
#include "model/Line.h"
#include "model/Rectangle.h"
#include "model/Tracker.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands for a squared distance that does not fit 32 bits. It is one below Largest32, from which a
// search for the nearest shape starts, so it still counts as nearer.
constexpr std::int32_t Far = Largest32 - 1;

// The default page: grid origin (1000, 750), steps 250.
class ShapeFixture : public ::testing::Test {
protected:
    // PageMetrics is global, so a test may change it and the destructor puts it back. The
    // initializer of m_savedMetrics runs before this body, so it copies the values from before the
    // reset.
    ShapeFixture() { PageMetrics = PageMetricsValues{}; }
    ~ShapeFixture() override { PageMetrics = m_savedMetrics; }

    // One page area showing logical (0, 0, 640, 480) at 1:1.
    CCoordMapperList& Mappers() {
        // Filled on first use and not again, so repeated calls in a test work on the same single
        // area.
        if (m_mappers.IsEmpty())
            m_mappers.Add(RECT{0, 0, 640, 480}, LRect{0, 0, 640, 480});
        return m_mappers;
    }
    CCoordMapper& Mapper() { return *static_cast<CCoordMapper*>(Mappers().GetHead()); }

    CFakeDocument m_document;
    PageMetricsValues m_savedMetrics = PageMetrics;
    CCoordMapperList m_mappers;
};

// The bounds are written straight through the returned reference, so ExtendFrame has to follow to
// bring the frame in line with them.
template <class Shape>
std::unique_ptr<Shape> Make(LRect bounds) {
    auto shape = std::make_unique<Shape>();
    shape->GetBoundsRect() = bounds;
    shape->ExtendFrame();
    return shape;
}

// The points stay absolute until NormalizePoints makes them offsets from the corner of the bounds:
// (1000, 750) to (2000, 1250) becomes (0, 0) to (1000, 500). The result of EndRubberBand is
// ignored, so a line of length 0 can be made too.
std::unique_ptr<CLine> MakeLine(LPoint start, LPoint end) {
    auto line = std::make_unique<CLine>();
    line->SetPoints(start, end);
    line->EndRubberBand();
    line->NormalizePoints();
    return line;
}

// Leaves out the pen and mode changes that Calls() also records, so a test can compare the figure
// alone.
std::vector<std::string> Drawn(CRecordingDC& dc) {
    return dc.DrawingCalls();
}

// --- Hit tests ---------------------------------------------------------------------------------

class CRectangleTest : public ShapeFixture {};
class CEllipseTest : public ShapeFixture {};
class CLineTest : public ShapeFixture {};
class CTrackerTest : public ShapeFixture {};

// Code -1 is a miss, 0 the outline, and a positive code a handle or a line end. The tolerance of
// 10 is inclusive: (10, -10) lies exactly 10 from the line and still hits. The end squares leave
// out their right and bottom edges, so around (0, 0) they run from -10 to 9.
TEST_F(CRectangleTest, HitTestsOfTheThreeShapes) {
    const LRect box{0, 0, 1000, 500};
    auto rectangle = Make<CRectangle>(box);
    auto ellipse = Make<CEllipse>(box);
    auto flat = Make<CEllipse>(LRect{0, 0, 0, 500});
    auto line = MakeLine({0, 0}, {1000, 0});
    auto dot = MakeLine({40, 40}, {40, 40});
    const struct {
        const char* what;
        CRectObList* shape;
        LPoint point;
        std::int16_t code;
        // The square of the distance to the outline: 3 units off the edge give 9. For the far
        // points the square would overflow 32 bits, so Far is expected.
        std::int32_t distance; // -1: not checked
    } cases[] = {
        {"rectangle edge", rectangle.get(), {300, 3}, 0, 9},
        {"rectangle top handle", rectangle.get(), {500, 3}, 2, 9},
        {"rectangle handle", rectangle.get(), {998, 250}, 6 - 2, -1},
        {"inside rectangle", rectangle.get(), {500, 250}, -1, -1},
        {"inside ellipse", ellipse.get(), {500, 150}, -1, -1},
        {"ellipse outline top", ellipse.get(), {500, 2}, 0, 4},
        {"ellipse outline side", ellipse.get(), {1004, 250}, 0, 16},
        {"ellipse centre", ellipse.get(), {500, 250}, -1, 250 * 250},
        {"ellipse of width 0", flat.get(), {0, 250}, -1, -1},
        {"on the line", line.get(), {500, 4}, 0, 16},
        {"beyond the end", line.get(), {1020, 0}, -1, -1},
        {"start square, left-top edge in", line.get(), {-10, -10}, 1, -1},
        {"start square, right edge out", line.get(), {10, -10}, 0, 100},
        {"end square, left edge in", line.get(), {990, 9}, 2, -1},
        {"end square, bottom edge out", line.get(), {1009, 10}, -1, -1},
        {"line of length 0", dot.get(), {40, 40}, -1, -1},
        {"far from the rectangle", rectangle.get(), {2000000000, -2000000000}, -1, Far},
        {"far from the ellipse", ellipse.get(), {2000000000, -2000000000}, -1, Far},
        {"far from the line", line.get(), {500, -2000000000}, -1, Far},
    };
    for (const auto& c : cases) {
        std::int32_t distance = -1;
        EXPECT_EQ(c.shape->HitTest(c.point, distance, 10), c.code) << c.what;
        // The code is also kept in the shape. RedrawChanged has no argument for the handle, so the
        // drags below make a hit test first.
        EXPECT_EQ(c.shape->GetLastHit(), c.code) << c.what;
        if (c.distance >= 0) {
            EXPECT_EQ(distance, c.distance) << c.what;
        }
    }
}

// The corner of the box lies well off the curve, so it misses until selection brings in the
// handles. At (500, 2) the handle then wins over the outline, which gave 0 above.
TEST_F(CEllipseTest, SelectedEllipseAnswersItsHandles) {
    auto ellipse = Make<CEllipse>({0, 0, 1000, 500});
    std::int32_t distance = 0;
    EXPECT_EQ(ellipse->HitTest({1000, 500}, distance, 10), -1);
    ellipse->SetSelected(TRUE);
    EXPECT_EQ(ellipse->HitTest({1000, 500}, distance, 10), 5);
    EXPECT_EQ(ellipse->HitTest({500, 2}, distance, 10), 2);
}

TEST_F(CRectangleTest, FindContainerAtTakesTheBodyAndTheNearest) {
    auto rectangle = Make<CRectangle>({0, 0, 1000, 500});
    CRectObList* leaf = nullptr;
    CRectObList* container = nullptr;
    std::int32_t best = Largest32;
    // Inside, away from the edges: the retry with the body test finds it.
    EXPECT_EQ(rectangle->FindContainerAt({500, 250}, 10, best, leaf, container), 1);
    EXPECT_EQ(leaf, rectangle.get());
    // best is passed by reference and was lowered by the first call. The same point is no nearer
    // than that, so it is refused.
    EXPECT_EQ(rectangle->FindContainerAt({500, 250}, 10, best, leaf, container), 0);
    EXPECT_EQ(rectangle->FindContainerAt({3000, 3000}, 10, best, leaf, container), 0);
}

// --- The drawing grid --------------------------------------------------------------------------

TEST_F(CRectangleTest, DrawingGrid) {
    CRectangle shape;
    // Rounding counts from the grid origin, and a half step goes away from it: 1124 falls back to
    // 1000, 1125 goes on to 1250 and 875 down to 750. Below zero it works alike: -130 is 4.52
    // steps under 1000, so 5 steps give -250.
    const struct {
        LPoint in;
        LPoint out;
    } points[] = {
        {{1124, 874}, {1000, 750}}, {{1125, 875}, {1250, 1000}}, {{876, 626}, {1000, 750}},
        {{875, 625}, {750, 500}},   {{-130, 10}, {-250, 0}},     {{1000, 750}, {1000, 750}},
    };
    for (const auto& p : points) {
        LPoint out;
        shape.SnapPointToGrid(out, p.in);
        EXPECT_EQ(out, p.out) << p.in.x << "," << p.in.y;
    }
    LSize offset;
    shape.SnapMoveOffset(offset, {-125, 124});
    EXPECT_EQ(offset, LSize(-250, 0));

    // A ruler drag sets the vertical step to 0: y stays, x still snaps.
    PageMetrics.halfLineSnap = 0;
    LPoint out;
    shape.SnapPointToGrid(out, {1130, 777});
    EXPECT_EQ(out, LPoint(1250, 777));
    shape.SnapMoveOffset(offset, {130, 77});
    EXPECT_EQ(offset, LSize(250, 77));
    // halfLineSnap is still 0, so y would stay anyway. What changes is x: with a negative halfLine
    // it keeps 1130 instead of going to 1250.
    PageMetrics.halfLine = -4;
    shape.SnapPointToGrid(out, {1130, 777});
    EXPECT_EQ(out, LPoint(1130, 777));
}

TEST_F(CRectangleTest, MoveByKeepsTheRemainderUntilItRoundsToAStep) {
    auto rectangle = Make<CRectangle>({0, 0, 1000, 500});
    rectangle->MoveBy({100, 0});
    EXPECT_EQ(rectangle->GetBoundsRect(), LRect(0, 0, 1000, 500));
    rectangle->MoveBy({24, 0});
    EXPECT_EQ(rectangle->GetBoundsRect(), LRect(0, 0, 1000, 500));
    // The moves add up to 100 + 24 + 1 = 125, half a step, so the shape goes 250 and 125 - 250 =
    // -125 is carried on. Vertically -300 gives a step of -250 and leaves -50.
    rectangle->MoveBy({1, -300});
    EXPECT_EQ(rectangle->GetBoundsRect(), LRect(250, -250, 1250, 250));
    EXPECT_EQ(rectangle->GetFrameRect(), rectangle->GetBoundsRect());
    EXPECT_EQ(rectangle->GetMoveOffset(), LSize(-125, -50));
}

// --- Resizing ----------------------------------------------------------------------------------

// A handle drag steps by whole grid steps, also when the margins are no multiple of a step.
TEST_F(CRectangleTest, HandleDragMovesInGridSteps) {
    // Counted from 1100, the corner at 2000 lies 3.6 steps out. Snapping the corner itself would
    // pull it to 2100; rounding the offset instead keeps it whole steps away from 2000.
    PageMetrics.left = 1100;
    PageMetrics.top = 760;
    auto rectangle = Make<CRectangle>({1000, 1000, 2000, 2000});
    std::int32_t distance = 0;
    ASSERT_EQ(rectangle->HitTest({2000, 2000}, distance, 10), 5);
    CRecordingDC dc;
    rectangle->RedrawChanged({10, 10}, &dc, &Mappers());
    EXPECT_EQ(rectangle->GetBoundsRect(), LRect(1000, 1000, 2000, 2000));
    // The first drag was too short but is not lost: 10 + 120 = 130 rounds to 250, where 120 alone
    // would give 0. Vertically 10 - 300 = -290 gives -250.
    rectangle->RedrawChanged({120, -300}, &dc, &Mappers());
    EXPECT_EQ(rectangle->GetBoundsRect(), LRect(1000, 1000, 2250, 1750));
}

TEST_F(CRectangleTest, ScaleToAnchors) {
    const LRect from{0, 0, 1000, 1000};
    const LRect to{0, 0, 2000, 500};
    // The factors are 2 across and 0.5 down. About (1000, 1000) the left edge goes to 1000 - 500 *
    // 2 = 0 and the top to 1000 - 500 * 0.5 = 750; about (0, 0) they go to 1000 and 250.
    auto reference = Make<CRectangle>({500, 500, 1000, 1000});
    const struct {
        WORD flags;
        LRect bounds;
    } cases[] = {
        // The bottom-right anchor (1000, 1000) for no flag or both.
        {0, {0, 750, 1000, 1000}},
        {ResizeDescription::Horizontal | ResizeDescription::LeadingEdge, {0, 750, 1000, 1000}},
        // The top-left anchor (0, 0) for exactly one.
        {ResizeDescription::Horizontal, {1000, 250, 2000, 500}},
        {ResizeDescription::LeadingEdge, {1000, 250, 2000, 500}},
    };
    for (const auto& c : cases) {
        CRectangle shape;
        LSize correction{7, 8};
        const ResizeDescription resize{from, to, c.flags};
        EXPECT_EQ(shape.ScaleTo(resize, reference.get(), correction), 1);
        EXPECT_EQ(shape.GetBoundsRect(), c.bounds) << c.flags;
        EXPECT_EQ(correction, LSize(7, 8));
    }
}

TEST_F(CLineTest, ScaleToScalesTheEndsAndMakesThemRelative) {
    auto reference = MakeLine({1000, 1000}, {2000, 1500});
    CLine line;
    LSize correction;
    const ResizeDescription resize{
        {1000, 1000, 2000, 1500}, {1000, 1000, 3000, 2000}, ResizeDescription::Horizontal};
    line.ScaleTo(resize, reference.get(), correction);
    EXPECT_EQ(line.GetBoundsRect(), LRect(1000, 1000, 3000, 2000));
    EXPECT_EQ(line.GetStart(), LPoint(0, 0));
    EXPECT_EQ(line.GetEnd(), LPoint(2000, 1000));

    // A vertical line alone: the selection has no width, and x is kept.
    auto vertical = MakeLine({1500, 1000}, {1500, 2000});
    CLine scaled;
    // A width of 0 gives no factor for x. With flags 0 the anchor is the bottom of the old
    // selection, y = 2000, so the top goes to 2000 - 1000 * 2 = 0, outside the new rectangle.
    const ResizeDescription tall{{1500, 1000, 1500, 2000}, {1500, 1000, 1500, 3000}, 0};
    scaled.ScaleTo(tall, vertical.get(), correction);
    EXPECT_EQ(scaled.GetBoundsRect(), LRect(1500, 0, 1500, 2000));
    EXPECT_EQ(scaled.GetEnd().x, scaled.GetStart().x);
}

TEST_F(CRectangleTest, ApplyResizeSnapsBothCorners) {
    auto rectangle = Make<CRectangle>({1010, 760, 1990, 1240});
    EXPECT_EQ(rectangle->ApplyResize({}), 1);
    EXPECT_EQ(rectangle->GetBoundsRect(), LRect(1000, 750, 2000, 1250));
    // A line reports success as well but keeps its ends unsnapped, unlike the rectangle with the
    // same corners.
    auto line = MakeLine({1010, 760}, {1990, 1240});
    EXPECT_EQ(line->ApplyResize({}), 1);
    EXPECT_EQ(line->GetBoundsRect(), LRect(1010, 760, 1990, 1240));
}

// --- Rubber bands ------------------------------------------------------------------------------

TEST_F(CRectangleTest, RubberBandWithoutMovingIsNotPlaced) {
    CRecordingDC dc;
    CRectangle rectangle;
    rectangle.BeginTrack({1010, 760});
    rectangle.TrackTo(&dc, &Mappers(), {1020, 770}); // snaps to the start
    EXPECT_EQ(rectangle.EndTrack(), 0);
    EXPECT_TRUE(Drawn(dc).empty());

    CEllipse ellipse;
    ellipse.BeginRubberBand({1010, 760});
    EXPECT_EQ(ellipse.EndRubberBand(), 0);
    ellipse.BeginRubberBand({1010, 760});
    ellipse.TrackRubberBand(&dc, &Mappers(), {1260, 1010});
    EXPECT_EQ(ellipse.EndRubberBand(), 1);
    EXPECT_EQ(ellipse.GetBoundsRect(), LRect(1000, 750, 1250, 1000));

    CLine line;
    line.BeginRubberBand({1010, 760});
    // This snaps back to the start, so the line has no length and is refused. The start point
    // survives that, and the next call goes on without a new BeginRubberBand.
    line.TrackRubberBand(&dc, &Mappers(), {1100, 800});
    EXPECT_EQ(line.EndRubberBand(), 0);
    line.TrackRubberBand(&dc, &Mappers(), {760, 1240});
    EXPECT_EQ(line.EndRubberBand(), 1);
    EXPECT_EQ(line.GetBoundsRect(), LRect(750, 750, 1000, 1250));
    EXPECT_EQ(line.GetStart(), LPoint(1000, 750)); // still absolute
}

TEST_F(CRectangleTest, RubberBandOnTheRecordingSurface) {
    CRecordingDC dc;
    CRectangle rectangle;
    rectangle.BeginTrack({1000, 750});
    dc.Clear();
    const LRect visible{1000, 750, 1640, 1230};
    // The view starts at (1000, 750), hence pixels 0 to 250. Mode 10 is R2_NOTXORPEN, which a
    // second drawing undoes, and mode 13 is R2_COPYPEN. No erasing comes first, because the band
    // was still empty.
    m_mappers.Add(RECT{0, 0, 640, 480}, visible);
    rectangle.TrackTo(&dc, &m_mappers, {1250, 1000});
    EXPECT_EQ(dc.Calls(),
              (std::vector<std::string>{"ROP2 10", "Pen 0 1 #000000", "MoveTo 0,0", "LineTo 250,0",
                                        "LineTo 250,250", "LineTo 0,250", "LineTo 0,0",
                                        "Pen 0 0 #000000", "ROP2 13"}));
}

TEST_F(CLineTest, EndDragMovesOneEnd) {
    auto line = MakeLine({1000, 750}, {2000, 1250});
    CRecordingDC dc;
    std::int32_t distance = 0;
    ASSERT_EQ(line->HitTest({2000, 1250}, distance, 10), 2);
    line->RedrawChanged({100, 0}, &dc, &Mappers());
    EXPECT_EQ(line->GetBoundsRect(), LRect(1000, 750, 2000, 1250));
    EXPECT_TRUE(dc.Calls().empty());
    // The 100 from the drag before still counts: 100 + 50 = 150 rounds to 250. The end rises to
    // the height of the start, and bounds of height 0 are valid for a line.
    line->RedrawChanged({50, -500}, &dc, &Mappers());
    EXPECT_EQ(line->GetBoundsRect(), LRect(1000, 750, 2250, 750));
    EXPECT_EQ(line->GetStart(), LPoint(0, 0));
    EXPECT_EQ(line->GetEnd(), LPoint(1250, 0));

    // Past the start: the bounds normalise and the points stay on their ends.
    ASSERT_EQ(line->HitTest({1000, 750}, distance, 10), 1);
    line->RedrawChanged({2500, 500}, &dc, &Mappers());
    EXPECT_EQ(line->GetBoundsRect(), LRect(2250, 750, 3500, 1250));
    EXPECT_EQ(line->GetStart(), LPoint(1250, 500));
    EXPECT_EQ(line->GetEnd(), LPoint(0, 0));
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

TEST_F(CTrackerTest, FreeRubberBandAndTheNoPointValue) {
    CTracker tracker;
    EXPECT_FALSE(tracker.IsKindOf(RUNTIME_CLASS(CRectangle)));
    EXPECT_TRUE(tracker.IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(CRectangle().IsKindOf(RUNTIME_CLASS(CShape)));

    CRecordingDC dc;
    tracker.BeginTrack({13, 17});
    // Tracking to the start itself makes an empty band, for which not even a pen change is
    // recorded.
    tracker.TrackTo(&dc, &Mappers(), {13, 17});
    EXPECT_TRUE(dc.Calls().empty());
    tracker.TrackTo(&dc, &Mappers(), {101, 203});
    EXPECT_EQ(tracker.GetBoundsRect(), LRect(13, 17, 101, 203));
    const std::size_t drawn = Drawn(dc).size();
    EXPECT_EQ(drawn, 5u);
    tracker.TrackTo(&dc, &Mappers(), NoTrackPoint);
    EXPECT_EQ(tracker.GetBoundsRect(), LRect(13, 17, 101, 203));
    EXPECT_EQ(Drawn(dc).size(), 2 * drawn); // erased once, not drawn again
    EXPECT_EQ(tracker.EndTrack(), 1);

    const LPoint at{5, 6};
    tracker.SetPoint(&at);
    EXPECT_EQ(tracker.GetBoundsRect(), LRect(5, 6, 5, 6));
    tracker.GetBoundsRect() = {1, 2, 3, 4};
    // Null collapses the bounds to their own top left corner, here (1, 2), instead of to a given
    // point.
    tracker.SetPoint(nullptr);
    EXPECT_EQ(tracker.GetBoundsRect(), LRect(1, 2, 1, 2));
}

// --- Drawing -----------------------------------------------------------------------------------

TEST_F(CLineTest, PenRuleAndDegenerateLines) {
    auto rectangle = Make<CRectangle>({10, 10, 100, 100});
    rectangle->SetPenWidth(0);
    CRecordingDC dc;
    rectangle->Draw(&dc, &Mapper());
    EXPECT_EQ(dc.Calls().front(), "Pen 0 1 #000000");

    // Width 5 is 50 units: 50 pixels here, 1 pixel at a tiny zoom, 1 pixel as feedback.
    rectangle->SetPenWidth(5);
    rectangle->SetColor(RGB(255, 0, 0));
    dc.Clear();
    rectangle->Draw(&dc, &Mapper());
    EXPECT_EQ(dc.Calls().front(), "Pen 0 50 #ff0000");
    CCoordMapper tiny(nullptr, nullptr);
    tiny.SetLogicalRect({0, 0, 1000000, 1000000});
    tiny.Recalc(FALSE);
    dc.Clear();
    rectangle->Draw(&dc, &tiny);
    EXPECT_EQ(dc.Calls().front(), "Pen 0 1 #ff0000");
    dc.Clear();
    dc.SetROP2(R2_NOTXORPEN);
    rectangle->Draw(&dc, &Mapper());
    // Index 1, because the test's own SetROP2 call was recorded first.
    EXPECT_EQ(dc.Calls()[1], "Pen 0 1 #ff0000");
    dc.SetROP2(R2_COPYPEN);

    // These bounds have height 0, so an emptiness check on them would wrongly drop the line. It is
    // the length that counts: the dot below draws nothing.
    auto horizontal = MakeLine({10, 50}, {200, 50});
    dc.Clear();
    horizontal->Draw(&dc, &Mapper());
    EXPECT_EQ(Drawn(dc), (std::vector<std::string>{"MoveTo 10,50", "LineTo 200,50"}));
    auto dot = MakeLine({10, 50}, {10, 50});
    dc.Clear();
    dot->Draw(&dc, &Mapper());
    EXPECT_TRUE(Drawn(dc).empty());

    {
        // While this object lives, pens fail, and drawing must then give up instead of using
        // whatever pen is selected.
        ScopedPenFailure noPens;
        dc.Clear();
        horizontal->Draw(&dc, &Mapper());
        EXPECT_TRUE(Drawn(dc).empty());
    }
}

TEST_F(CEllipseTest, EllipseBeyondTheDeviceRangeIsDrawnAsClippedSegments) {
    auto ellipse = Make<CEllipse>({-100000, 0, 100000, 400});
    CRecordingDC dc;
    ellipse->Draw(&dc, &Mapper());
    const auto calls = Drawn(dc);
    // Without this the loop would pass on an empty list.
    ASSERT_FALSE(calls.empty());
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("Ellipse"), std::string::npos) << call;
    auto small = Make<CEllipse>({10, 20, 110, 70});
    dc.Clear();
    small->Draw(&dc, &Mapper());
    EXPECT_EQ(Drawn(dc), (std::vector<std::string>{"Ellipse 10,20,110,70"}));
}

// Drawing each rubber band and erasing it, and a line's selection marks twice, leaves every
// pixel as it was.
TEST_F(CLineTest, FeedbackDrawnTwiceRestoresThePicture) {
    const QImage original = PatternImage(200, 150);
    QImage image = original;
    CCoordMapperList mappers;
    mappers.Add(RECT{0, 0, 200, 150}, LRect{900, 700, 1700, 1300});
    {
        CQtDC dc(image);
        CRectangle rectangle;
        rectangle.BeginTrack({1000, 750});
        rectangle.TrackTo(&dc, &mappers, {1500, 1250});
        rectangle.TrackTo(&dc, &mappers, {1250, 1000});
        // Going back to the start leaves an empty band: the old one is erased and no new one
        // drawn. The tracker does the same through NoTrackPoint.
        rectangle.TrackTo(&dc, &mappers, {1000, 750});
        CEllipse ellipse;
        ellipse.BeginRubberBand({1000, 750});
        ellipse.TrackRubberBand(&dc, &mappers, {1500, 1250});
        ellipse.TrackRubberBand(&dc, &mappers, {1000, 750});
        CLine line;
        line.BeginRubberBand({1000, 750});
        line.TrackRubberBand(&dc, &mappers, {1500, 1000});
        line.TrackRubberBand(&dc, &mappers, {1000, 750});
        CTracker tracker;
        tracker.BeginTrack({950, 720});
        tracker.TrackTo(&dc, &mappers, {1333, 1111});
        tracker.TrackTo(&dc, &mappers, NoTrackPoint);
    }
    EXPECT_EQ(image, original);

    auto line = MakeLine({1000, 750}, {1500, 1000});
    line->SetSelected(TRUE);
    QImage marked = original;
    {
        CQtDC dc(marked);
        auto* mapper = static_cast<CCoordMapper*>(mappers.GetHead());
        line->DrawSelection(&dc, mapper);
        // Shows that the first call did mark the picture; two calls that draw nothing would pass
        // the final comparison too.
        EXPECT_NE(dc.Image(), original);
        line->DrawSelection(&dc, mapper);
    }
    EXPECT_EQ(marked, original);
}

TEST_F(CLineTest, CloneCopyShapeAndHints) {
    auto line = MakeLine({1000, 750}, {2000, 1250});
    line->SetPenWidth(9);
    std::unique_ptr<CRectObList> clone(line->Clone());
    auto* copy = dynamic_cast<CLine*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBoundsRect(), line->GetBoundsRect());
    EXPECT_EQ(copy->GetEnd(), line->GetEnd());
    // Clone takes over the geometry but not the pen, which is 1 here; CopyShape brings the width
    // as well.
    EXPECT_EQ(copy->GetPenWidth(), 1);
    copy->CopyShape(*line);
    EXPECT_EQ(copy->GetPenWidth(), 9);
    EXPECT_EQ(line->GetRedrawMargin(), 5);
    CObList hints;
    line->CollectHints(&hints);
    EXPECT_EQ(hints.GetCount(), 1);
    // CObList does not delete its elements, so the collected hints are freed here.
    while (!hints.IsEmpty())
        delete hints.RemoveHead();
    EXPECT_EQ(line->SetBold(1), 1);
    EXPECT_EQ(line->IsEmpty(), 0);
}

} // namespace
