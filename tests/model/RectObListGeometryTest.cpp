// Where objects are and what the pen touches; moving, resizing and the structure operations.
#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/RectObList.h"
#include "platform/MemoryState.h"
#include "platform/MessageBox.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/model/FakeDocument.h"
#include "tests/model/ObjectTrees.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The page metrics of a test, put back afterwards.
class CRectObListGeometry : public ::testing::Test {
protected:
    // Restoring in the destructor also covers a test that stops early at a failed ASSERT, so
    // changed metrics can't leak into the next test.
    ~CRectObListGeometry() override { PageMetrics = m_saved; }

    CFakeDocument m_document;

private:
    // Copied while the fixture is constructed, before the test body can write to the global.
    // GoogleTest builds a new fixture for each test, so each one saves the values it started with.
    PageMetricsValues m_saved = PageMetrics;
};

// Gives bounds and frame the same rectangle, so the box answers queries that read either one. The
// caller owns the box; here the boxes go into a list whose children the test deletes with
// DisposeChildren.
CRectObList* Box(const LRect& rect) {
    auto* box = new CRectObList;
    box->GetBoundsRect() = rect;
    box->SetFrameRect(rect);
    return box;
}

// The expected code is -1 for a miss, 0 for the body and 1 to 8 for a handle. Handles run
// clockwise from the top left corner: 2 is the top middle, 4 the right middle and 6 the bottom
// middle.
struct HitCase {
    bool selected;
    LPoint point;
    std::int16_t code;
    std::int32_t distance; // -1: not checked
};

// A selected object is touched on its border, and the distance is the square of the gap to the
// edge: (500, 1040) lies 40 below the bottom, giving 1600. An unselected one is touched anywhere
// inside, with the squared distance to the centre: (0, 0) gives 500 * 500 twice, 500000. The left
// and top edges belong to the inside, but the point on the right edge is a miss.
TEST_F(CRectObListGeometry, HitTestOfSelectedAndUnselectedObjects) {
    const HitCase cases[] = {
        {true, {500, 500}, -1, -1},
        {true, {250, 30}, 0, 900},
        {true, {500, 30}, 2, 900},
        {true, {20, 20}, 1, 400},
        {true, {1000, 500}, 4, 0},
        {true, {500, 1040}, 6, 1600},
        {true, {1060, 500}, -1, 3600},
        // Equally far from a horizontal and a vertical edge: the vertical edge decides.
        {true, {30, 30}, 1, 900},
        {true, {-40, 700}, 0, 1600},
        {false, {500, 500}, 0, 0},
        {false, {1000, 500}, -1, 250000},
        {false, {0, 0}, 0, 500000},
    };
    for (const HitCase& c : cases) {
        // A new object for each case, so a hit code stored by the previous case can't satisfy the
        // GetLastHit check.
        CRectObList object;
        object.GetBoundsRect() = LRect(0, 0, 1000, 1000);
        object.SetSelected(c.selected);
        // A value no case expects, so an output that was never written fails the comparison.
        std::int32_t distance = -7;
        const std::int16_t code = object.HitTest(c.point, distance, 50);
        EXPECT_EQ(code, c.code) << c.point.x << "," << c.point.y << " selected " << c.selected;
        // The result is also stored in the object, and a miss overwrites it with -1.
        EXPECT_EQ(object.GetLastHit(), c.code);
        if (c.distance >= 0) {
            EXPECT_EQ(distance, c.distance) << c.point.x << "," << c.point.y;
        }
    }
}

// Squared distances outgrow 32 bits quickly, so they are capped at 0x7ffffffe. That is one less
// than the largest signed value, so a search that starts from the largest value and looks for
// something smaller still accepts the farthest hit.
TEST_F(CRectObListGeometry, FarDistancesAreClampedBelowTheSearchStart) {
    std::int32_t distance = 0;
    // The centre is at x = 100000, so the horizontal difference is 99900 and its square about 9.98
    // billion, well past the 32-bit limit of about 2.15 billion.
    EXPECT_EQ(CRectObList::HitTestBody(LRect(0, 0, 200000, 10), {100, 5}, distance), 0);
    EXPECT_EQ(distance, 0x7ffffffe);
    EXPECT_EQ(CRectObList::HitTestBody(LRect(-0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff),
                                       {0x7ffffffe, -0x7ffffffe}, distance),
              0);
    EXPECT_EQ(distance, 0x7ffffffe);

    // Differences of nearly 2^32 across the whole coordinate range.
    EXPECT_EQ(
        CRectObList::HitTestBody(LRect(0x7ffffff0, 0, 0x7fffffff, 10), {-0x7fffffff, 5}, distance),
        -1);
    // The distance is written and capped for a miss as well.
    EXPECT_EQ(distance, 0x7ffffffe);
    CRectObList edge;
    edge.GetBoundsRect() = LRect(-0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff);
    edge.SetSelected(TRUE);
    // The centre of a selected object is far from each edge. The edge distance of 0x7fffffff can't
    // be squared in 32 bits, and a wrapped result could look like a hit within the tolerance of
    // 50.
    EXPECT_EQ(edge.HitTest({0, 0}, distance, 50), -1);
    EXPECT_EQ(distance, 0x7ffffffe);

    CRectObList far;
    far.GetBoundsRect() = LRect(0, 0, 60000, 60000);
    far.SetSelected(TRUE);
    // The point lies exactly on the bottom middle handle. The top corners are 30000² + 60000² =
    // 4.5 billion away, so a sum that wrapped in 32 bits could make the wrong handle look nearer.
    EXPECT_EQ(far.HitTest({30000, 60000}, distance, 50), 6);

    CRectObList a, b;
    a.SetFrameRect(LRect(0, 0, 10, 10));
    b.SetFrameRect(LRect(100000, 100000, 100010, 100010));
    EXPECT_EQ(a.CenterDistance(&b, distance), 0);
    EXPECT_EQ(distance, 0x7ffffffe);
    // Opposite corners of the coordinate range: here even the plain difference between the centres
    // overflows 32 bits, before anything is squared.
    a.SetFrameRect(LRect(-0x7fffffff, -0x7fffffff, -0x7ffffff0, -0x7ffffff0));
    b.SetFrameRect(LRect(0x7ffffff0, 0x7ffffff0, 0x7fffffff, 0x7fffffff));
    EXPECT_EQ(a.CenterDistance(&b, distance), 0);
    EXPECT_EQ(distance, 0x7ffffffe);
}

// The body search accepts a selected child touched on its border between handles, the handle
// search only one touched on a handle. With a tolerance of 5, x = 230 is 20 away from the top
// middle handle at 250, so it counts as body.
TEST_F(CRectObListGeometry, SelectedBodyAndHandleSearches) {
    CRectObList root;
    CRectObList* plain = Box(LRect(0, 0, 100, 100));
    CRectObList* selected = Box(LRect(200, 0, 300, 100));
    selected->SetSelected(TRUE);
    // A non-zero offset, so the reset by HitSelectedHandle further down becomes visible.
    selected->SetMoveOffset({5, 5});
    Fill(&root, {plain, selected});
    EXPECT_EQ(root.HitSelectedBody({230, 2}, 5), selected);
    // The point is inside the plain box, but unselected children are passed over.
    EXPECT_EQ(root.HitSelectedBody({50, 50}, 5), nullptr);
    EXPECT_EQ(root.HitSelectedHandle({250, 2}, 5), selected);
    EXPECT_EQ(selected->GetLastHit(), 2);
    // Hitting a handle clears the leftover move offset, so a drag that follows starts from zero.
    EXPECT_EQ(selected->GetMoveOffset(), LSize());
    EXPECT_EQ(root.HitSelectedHandle({220, 2}, 5), nullptr);

    std::int16_t index = -1;
    EXPECT_EQ(root.FindNearestChild({60, 60}, &index, 5), plain);
    EXPECT_EQ(index, 0);
    // With no child in reach the result is null; the index is not checked in that case.
    EXPECT_EQ(root.FindNearestChild({500, 500}, &index, 5), nullptr);
    DisposeChildren(root);
}

// The leaf and the container reported can belong to different branches. The centre of far is (500,
// 500), so its squared distance to (550, 550) is 5000; near is centred on the point and wins with
// 0. The leaf is then replaced, while the container stays at a.
TEST_F(CRectObListGeometry, FindContainerAtNamesTheListOfTheFirstLeafReported) {
    // Both clusters hold the point; the one in b is nearer, but a reports first.
    CCluster* far = MakeCluster({MakeStroke({{0, 0}, {1000, 1000}})});
    CCluster* near = MakeCluster({MakeStroke({{400, 400}, {700, 700}})});
    CRectObList root;
    CRectObList* a = Fill(new CRectObList, {far});
    CRectObList* b = Fill(new CRectObList, {near});
    Fill(&root, {a, b});
    std::int32_t best = Largest32;
    CRectObList* leaf = nullptr;
    CRectObList* container = nullptr;
    EXPECT_EQ(root.FindContainerAt({550, 550}, 0, best, leaf, container), 1);
    EXPECT_EQ(leaf, near);
    EXPECT_EQ(container, a);
    EXPECT_EQ(best, 0);
    DisposeChildren(root);
}

// The cluster's centre is at x = 50050, so the point is 50000 away and the square, 2.5 billion, is
// capped. The cluster must be found all the same, which only works if the cap stays below the
// starting value of best.
TEST_F(CRectObListGeometry, FindContainerAtFindsAClusterFarFromItsCentre) {
    CCluster* wide =
        MakeCluster({MakeStroke({{0, 0}, {100, 100}}), MakeStroke({{100000, 0}, {100100, 100}})});
    CRectObList root;
    CRectObList* block = Fill(new CRectObList, {wide});
    Fill(&root, {block});
    for (std::int16_t tolerance : {0, 60}) {
        std::int32_t best = Largest32;
        CRectObList* leaf = nullptr;
        CRectObList* container = nullptr;
        EXPECT_EQ(root.FindContainerAt({50, 50}, tolerance, best, leaf, container), 1);
        EXPECT_EQ(leaf, wide);
        EXPECT_EQ(container, block);
        // Without a tolerance best is the capped distance to the centre. With one it is 0, so the
        // value is not the centre distance in that mode, and results of the two modes can't be
        // compared.
        EXPECT_EQ(best, tolerance ? 0 : 0x7ffffffe);
    }
    DisposeChildren(root);
}

// The stored frame and the bounds are separate rectangles. CalcFrameRect derives a frame from the
// bounds and leaves the stored one alone, while UpdateFrameRect and IsOutside write to the stored
// one.
TEST_F(CRectObListGeometry, FrameOperations) {
    CRectObList object;
    object.GetBoundsRect() = LRect(10, 20, 30, 40);
    object.SetFrameRect(LRect(0, 0, 100, 100));
    LRect frame;
    object.CalcFrameRect(frame);
    EXPECT_EQ(frame, LRect(10, 20, 30, 40));
    EXPECT_EQ(object.GetFrameRect(), LRect(0, 0, 100, 100));
    // The argument is a set of flags, one for each side, not a rectangle: only top is non-zero, so
    // only top is taken from the bounds (20) and the other three sides keep their old values.
    object.UpdateFrameRect(LRect(0, 1, 0, 0));
    EXPECT_EQ(object.GetFrameRect(), LRect(0, 20, 100, 100));
    EXPECT_EQ(object.IsOutside(LRect(30, 20, 50, 40)), 1); // touching is outside
    // IsOutside has a side effect: it brings the whole stored frame up to date with the bounds
    // before comparing.
    EXPECT_EQ(object.GetFrameRect(), LRect(10, 20, 30, 40));
    EXPECT_EQ(object.IsOutside(LRect(29, 20, 50, 40)), 0);
}

// The frame grows on each side until it meets the nearest neighbour there, or the column's own
// edge if there is none.
TEST_F(CRectObListGeometry, FitFrameToNeighbours) {
    CRectObList column;
    column.SetFrameRect(LRect(0, 0, 1000, 2000));
    CRectObList object;
    object.SetFrameRect(LRect(400, 400, 600, 600));
    object.FitFrameToNeighbours(&column);
    EXPECT_EQ(object.GetFrameRect(), LRect(0, 0, 1000, 2000));

    CRectObList* above = Box(LRect(0, 100, 1000, 300));
    CRectObList* nearerAbove = Box(LRect(0, 200, 1000, 350));
    CRectObList* below = Box(LRect(0, 900, 1000, 1000));
    CRectObList* right = Box(LRect(700, 450, 800, 550));
    // Overlaps the object, so it lies on no particular side and must not limit the frame.
    CRectObList* overlapping = Box(LRect(500, 500, 900, 900));
    JournalAddTail(above, column);
    JournalAddTail(nearerAbove, column);
    JournalAddTail(below, column);
    JournalAddTail(right, column);
    JournalAddTail(overlapping, column);
    // The object is itself in the list it is fitted against, so the search has to pass over it.
    JournalAddTail(&object, column);
    object.SetFrameRect(LRect(400, 400, 600, 600));
    object.FitFrameToNeighbours(&column);
    // The top comes from nearerAbove (350, not the 300 of above), the right from the box starting
    // at 700, the bottom from below at 900, and the left from the column.
    EXPECT_EQ(object.GetFrameRect(), LRect(0, 350, 700, 900));
    // The object lives on the stack and was added last. It must leave the list before
    // DisposeChildren deletes what remains.
    JournalRemoveTail(column);
    DisposeChildren(column);
}

// An element in the same row is ordered from left to right; otherwise the upper one comes first.
// The third case is farther left but below, so own precedes it. The last has no height and sits on
// own's top edge, so it counts as above although it is to the right.
TEST_F(CRectObListGeometry, ReadingOrder) {
    CRectObList own;
    own.SetFrameRect(LRect(100, 100, 200, 200));
    struct Case {
        LRect other;
        std::int16_t before;
    } const cases[] = {
        {{300, 120, 400, 180}, 1}, {{0, 120, 50, 180}, 0},    {{0, 500, 50, 600}, 1},
        {{500, 0, 600, 100}, 0},   {{300, 100, 400, 100}, 0},
    };
    for (const Case& c : cases) {
        CRectObList other;
        other.SetFrameRect(c.other);
        EXPECT_EQ(own.ComesBefore(&other), c.before) << c.other.left << "," << c.other.top;
    }
}

// --- Drawing -------------------------------------------------------------------------------------

CCoordMapper UnitMapper(int size) {
    // Device and logical rectangles have the same size, so one logical unit is one pixel and
    // expected pixel positions can be read straight from the object's coordinates.
    const RECT device{0, 0, static_cast<std::int16_t>(size), static_cast<std::int16_t>(size)};
    const LRect logical{0, 0, size, size};
    return CCoordMapper(&device, &logical);
}

// Walks the size of a, so b must be at least as large.
int CountDiffering(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Marks are drawn by inverting pixels, which lets a second identical drawing remove them without a
// saved background. This holds only if no pixel is inverted twice within one drawing, so the
// squares must not overlap.
TEST_F(CRectObListGeometry, SelectionMarksInvertEightSquaresAndDrawingTwiceErasesThem) {
    const QImage original = PatternImage(200, 200);
    QImage image = original;
    CCoordMapper mapper = UnitMapper(200);
    CRectObList object;
    object.GetBoundsRect() = LRect(20, 20, 180, 180);
    object.SetSelected(TRUE);
    {
        // The DC lives in its own block, so it is finished with the image before the pixels are
        // compared.
        CQtDC dc(image);
        object.DrawSelection(&dc, &mapper);
        // The inverting mode must not remain set, or whatever is drawn next on the same DC would
        // be inverted too.
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    }
    EXPECT_EQ(CountDiffering(original, image), 8 * 12 * 12);
    // Every changed pixel is inverted once, and lies in one of the squares.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (image.pixel(x, y) == original.pixel(x, y))
                continue;
            // The mask drops the alpha byte, which inverting the colours does not concern.
            EXPECT_EQ(image.pixel(x, y) & 0xffffff, ~original.pixel(x, y) & 0xffffff);
            // The squares are 12 pixels wide and centred on 20, 100 and 180, the two edges and the
            // middle of the bounds: 20 - 6 = 14 up to, but not including, 26.
            auto near = [](int v) {
                return (v >= 14 && v < 26) || (v >= 94 && v < 106) || (v >= 174 && v < 186);
            };
            EXPECT_TRUE(near(x) && near(y)) << x << "," << y;
        }
    {
        CQtDC dc(image);
        object.DrawSelection(&dc, &mapper);
    }
    EXPECT_EQ(image, original);
}

TEST_F(CRectObListGeometry, AnUnselectedObjectDrawsNoMarks) {
    CCoordMapper mapper = UnitMapper(200);
    CRectObList object;
    object.GetBoundsRect() = LRect(20, 20, 180, 180);
    CRecordingDC dc;
    object.DrawSelection(&dc, &mapper);
    EXPECT_TRUE(dc.Calls().empty());
}

// Draw returns 1 if the object is in the mapper's area and 0 if it was culled.
TEST_F(CRectObListGeometry, DrawCullsAndMarksSelectedChildren) {
    CCoordMapper mapper = UnitMapper(200);
    CRectObList root;
    CRectObList* shown = Box(LRect(20, 20, 100, 100));
    shown->SetSelected(TRUE);
    CRectObList* hidden = Box(LRect(5000, 5000, 6000, 6000));
    hidden->SetSelected(TRUE);
    Fill(&root, {shown, hidden});
    // The root's bounds reach into the 200 by 200 area, so the root itself is not culled and gets
    // as far as its children.
    root.GetBoundsRect() = LRect(20, 20, 6000, 6000);
    CRecordingDC dc;
    EXPECT_EQ(root.Draw(&dc, &mapper), 1);
    int rectangles = 0;
    // Searching backwards from position 0 can match only at the start of the text, so this counts
    // calls whose name begins with Rectangle.
    for (const std::string& call : dc.DrawingCalls())
        rectangles += call.rfind("Rectangle", 0) == 0;
    EXPECT_EQ(rectangles, 16); // the handles of both: marks are not culled
    CRectObList away;
    away.GetBoundsRect() = LRect(5000, 5000, 6000, 6000);
    EXPECT_EQ(away.Draw(&dc, &mapper), 0);
    DisposeChildren(root);
}

// A horizontal line has bounds without height, and an ordinary intersection test would call them
// empty and drop them. On the printing DC they are kept if they lie in the area, while the second
// object, starting at x = 300, is still culled.
TEST_F(CRectObListGeometry, PrintingKeepsFlatBounds) {
    CCoordMapper mapper = UnitMapper(200);
    QImage image(200, 200, QImage::Format_RGB32);
    CQtDC printer(image, true);
    CRectObList flat;
    flat.GetBoundsRect() = LRect(20, 50, 180, 50);
    EXPECT_EQ(flat.Draw(&printer, &mapper), 1);
    CRectObList away;
    away.GetBoundsRect() = LRect(300, 50, 400, 50);
    EXPECT_EQ(away.Draw(&printer, &mapper), 0);
}

// --- Page arithmetic and snapping ---------------------------------------------------------------

TEST_F(CRectObListGeometry, PageStarts) {
    // Page starts are rounded down, not towards zero: -1 belongs to the page that starts at
    // -11000. For the lowest 32-bit value the true start would be below the representable range,
    // so the result stops at that lowest value.
    PageMetrics.height = 11000;
    CRectObList object;
    struct Case {
        std::int32_t y, start;
    } const starts[] = {{0, 0},
                        {10999, 0},
                        {11000, 11000},
                        {-1, -11000},
                        {-11000, -11000},
                        {-11001, -22000},
                        {0x7fffffff, 2147475000},
                        {-0x7fffffff - 1, -0x7fffffff - 1}};
    for (const Case& c : starts)
        EXPECT_EQ(object.GetPageStart(c.y), c.start) << c.y;

    // A bottom edge exactly on a page boundary belongs to the page it ends: 22000 gives 11000, and
    // only 22001 reaches the page starting at 22000. A top edge on a boundary belongs to the page
    // that begins there.
    struct BottomCase {
        std::int32_t top, bottom, bottomStart, topStart;
    } const bottoms[] = {
        {100, 22000, 11000, 0}, {11000, 21999, 11000, 11000}, {100, 22001, 22000, 0}};
    for (const BottomCase& c : bottoms) {
        object.GetBoundsRect() = LRect(0, c.top, 10, c.bottom);
        EXPECT_EQ(object.GetBottomPageStart(), c.bottomStart) << c.bottom;
        EXPECT_EQ(object.GetTopPageStart(), c.topStart) << c.top;
    }
}

// The vertical part is rounded to the nearest multiple of 250, halves away from zero, so 125
// becomes 250 and -125 becomes -250. The horizontal part passes through. The largest value would
// round up past 32 bits and stays as it is.
TEST_F(CRectObListGeometry, SnapOffsetToLines) {
    PageMetrics.lineSpacing = 250;
    CRectObList object;
    struct Case {
        std::int32_t cy, snapped;
    } const cases[] = {{124, 0}, {125, 250}, {-125, -250}, {-124, 0},
                       {0, 0},   {374, 250}, {375, 500},   {0x7fffffff, 0x7fffffff}};
    for (const Case& c : cases)
        EXPECT_EQ(object.SnapOffsetToLines({7, c.cy}), LSize(7, c.snapped)) << c.cy;
    // The second coordinate is returned if it is close enough to the first, otherwise the first:
    // 250 / 4 is 62 in whole numbers, so a difference of 62 is accepted and one of 63 is not.
    EXPECT_EQ(object.SnapCoord(1000, 1062), 1062); // within a quarter line
    EXPECT_EQ(object.SnapCoord(1000, 1063), 1000);
}

// Metrics of zero must not be used as divisors. Page starts become 0, offsets are returned
// unchanged and SnapCoord falls back to its first argument.
TEST_F(CRectObListGeometry, ZeroMetricsSnapNothing) {
    PageMetrics.height = 0;
    PageMetrics.lineSpacing = 0;
    CRectObList object;
    object.GetBoundsRect() = LRect(0, 0, 10, 0);
    for (std::int32_t y : {0, 12345, -5, -0x7fffffff})
        EXPECT_EQ(object.GetPageStart(y), 0);
    EXPECT_EQ(object.GetBottomPageStart(), 0);
    EXPECT_EQ(object.SnapOffsetToLines({3, 124}), LSize(3, 124));
    EXPECT_EQ(object.SnapCoord(10, 11), 10);
}

// --- Moving -------------------------------------------------------------------------------------

// Moves only in whole steps of 100 units horizontally, as a grid-snapped object does.
class CHoldingBack final : public CRectObList {
public:
    // Whole-number division cuts towards zero, so 110 becomes 100 and 50 becomes 0. Vertical
    // movement is dropped altogether.
    void SnapMoveOffset(LSize& out, LSize offset) override { out = {offset.cx / 100 * 100, 0}; }
};

// The parent moves by the full amount, while the child asks SnapMoveOffset how much it may take
// and keeps the rest in its move offset. The rest is added to the next move: 50 is held back at
// first, then 50 + 60 = 110 moves the child by 100 and leaves 10.
TEST_F(CRectObListGeometry, MoveByHoldsBackWhatTheChildDoesNotAllow) {
    CRectObList parent;
    auto* child = new CHoldingBack;
    child->GetBoundsRect() = LRect(0, 0, 10, 10);
    child->SetFrameRect(LRect(0, 0, 10, 10));
    Fill(&parent, {child});
    parent.MoveBy({50, 0});
    EXPECT_EQ(parent.GetBoundsRect(), LRect(50, 0, 60, 10));
    EXPECT_EQ(child->GetBoundsRect(), LRect(0, 0, 10, 10));
    EXPECT_EQ(child->GetMoveOffset(), LSize(50, 0));
    parent.MoveBy({60, 0});
    EXPECT_EQ(parent.GetBoundsRect(), LRect(110, 0, 120, 10));
    EXPECT_EQ(child->GetBoundsRect(), LRect(100, 0, 110, 10));
    // The frame has to travel with the bounds, or later layout would work from the old place.
    EXPECT_EQ(child->GetFrameRect(), LRect(100, 0, 110, 10));
    EXPECT_EQ(child->GetMoveOffset(), LSize(10, 0));
    DisposeChildren(parent);
}

// One hint covers the area left behind and one the area moved into, in that order, so that both
// can be repainted.
TEST_F(CRectObListGeometry, OffsetWithHintsHintsOldAndNewBounds) {
    CRectObList parent;
    CCluster* ink = MakeCluster({MakeStroke({{0, 0}, {10, 10}}, 8)});
    Fill(&parent, {ink});
    LSize offset{100, 0};
    CObList hints;
    parent.OffsetWithHints(offset, &hints, nullptr, 0, nullptr);
    ASSERT_EQ(hints.GetCount(), 2);
    auto* before = static_cast<RectHint*>(hints.GetHead());
    auto* after = static_cast<RectHint*>(hints.GetTail());
    EXPECT_EQ(before->m_rect, LRect(0, 0, 10, 10));
    EXPECT_EQ(after->m_rect, LRect(100, 0, 110, 10));
    EXPECT_EQ(after->m_margin, 5);
    EXPECT_EQ(parent.GetBoundsRect(), LRect(100, 0, 110, 10));
    EXPECT_EQ(ink->GetBoundsRect(), LRect(100, 0, 110, 10));
    // The move reaches down to the strokes, whose origin shifts along with the cluster's bounds.
    EXPECT_EQ(static_cast<CStroke*>(ink->GetHead())->GetOrigin(), LPoint(100, 0));
    // The hints were allocated during the move and are owned by whoever passed the list; a CObList
    // does not delete its elements.
    for (CObject* hint : hints)
        delete hint;
    DisposeChildren(parent);
}

// --- Resizing -----------------------------------------------------------------------------------

TEST_F(CRectObListGeometry, HandleDragTurnsOverIntoTheMirroredHandle) {
    // For each handle, a drag that turns the moved sides over both ways, only top and bottom,
    // and only left and right; a handle that moves no side of a kind stays.
    struct Case {
        std::int16_t handle;
        LSize both, vertical, horizontal;
        std::int16_t afterBoth, afterVertical, afterHorizontal;
    } const cases[] = {
        {1, {150, 150}, {0, 150}, {150, 0}, 5, 7, 3},
        {2, {150, 150}, {0, 150}, {150, 0}, 6, 6, 2},
        {3, {-150, 150}, {0, 150}, {-150, 0}, 7, 5, 1},
        {4, {-150, 150}, {0, 150}, {-150, 0}, 8, 4, 8},
        {5, {-150, -150}, {0, -150}, {-150, 0}, 1, 3, 7},
        {6, {-150, -150}, {0, -150}, {-150, 0}, 2, 2, 6},
        {7, {150, -150}, {0, -150}, {150, 0}, 3, 1, 5},
        {8, {150, -150}, {0, -150}, {150, 0}, 4, 8, 4},
    };
    // Turning over both ways leads to the opposite handle: 1 becomes 5. Turning over only top and
    // bottom swaps 1 with 7 and 3 with 5, and only left and right swaps 1 with 3 and 5 with 7.
    for (const Case& c : cases) {
        const std::pair<LSize, std::int16_t> drags[] = {{c.both, c.afterBoth},
                                                        {c.vertical, c.afterVertical},
                                                        {c.horizontal, c.afterHorizontal}};
        for (const auto& [drag, expected] : drags) {
            CRectObList object;
            object.SetLastHit(c.handle);
            LRect rect(0, 0, 100, 100);
            EXPECT_EQ(object.ApplyHandleDrag(rect, drag), expected)
                << "handle " << c.handle << " drag " << drag.cx << "," << drag.cy;
            // The new handle is stored as well, so the next step of the same drag moves the side
            // that is now under the pen.
            EXPECT_EQ(object.GetLastHit(), expected);
            EXPECT_LE(rect.left, rect.right);
            EXPECT_LE(rect.top, rect.bottom);
        }
    }
    CRectObList object;
    object.SetLastHit(1);
    LRect rect(0, 0, 100, 100);
    EXPECT_EQ(object.ApplyHandleDrag(rect, {150, 0}), 3);
    // The left side moves from 0 to 150 and passes the right side at 100. The rectangle is put
    // back in order as 100 to 150, and the dragged side is now the right one.
    EXPECT_EQ(rect, LRect(100, 0, 150, 100));
    // A drag of zero returns 0, not the current handle, so the caller can tell that nothing
    // changed.
    EXPECT_EQ(object.ApplyHandleDrag(rect, {0, 0}), 0);
}

// The correction is the distance one edge travels from the old rectangle to the new. Vertically it
// is the top, 0 - 20 = -20, or with LeadingEdge the bottom, 400 - 220 = 180. Horizontally it is
// the right, 300 - 110 = 190, or with LeadingEdge the left, 0 - 10 = -10.
TEST_F(CRectObListGeometry, ScaleToCorrectionForEachFlagCombination) {
    struct Case {
        WORD flags;
        LSize correction;
    } const cases[] = {
        {0, {0, -20}},
        {ResizeDescription::LeadingEdge, {0, 180}},
        {ResizeDescription::Horizontal, {190, 0}},
        {ResizeDescription::Horizontal | ResizeDescription::LeadingEdge, {-10, 0}},
    };
    for (const Case& c : cases) {
        CRectObList object;
        object.GetBoundsRect() = LRect(10, 20, 110, 220);
        CRectObList reference;
        ResizeDescription resize{LRect(10, 20, 110, 220), LRect(0, 0, 300, 400), c.flags};
        LSize correction;
        EXPECT_EQ(object.ScaleTo(resize, &reference, correction), 1);
        EXPECT_EQ(correction, c.correction) << c.flags;
    }
    // A correction a child has set is kept.
    CRectObList object;
    ResizeDescription resize{LRect(10, 20, 110, 220), LRect(0, 0, 300, 400), 0};
    LSize correction{0, 7};
    object.ScaleTo(resize, nullptr, correction);
    EXPECT_EQ(correction, LSize(0, 7));
}

// Logs each Draw with the mapper's place in mappers and the bounds drawn.
class CDrawLog final : public CRectObList {
public:
    explicit CDrawLog(const CCoordMapperList& mappers) : m_mappers(mappers) {}
    // Replaces drawing with a log entry, so the order of calls can be compared as text. The index
    // stops at the mapper's place in the list; a mapper not in the list would be logged with the
    // number of mappers.
    std::int16_t Draw(CDC*, CCoordMapper* mapper) override {
        int index = 0;
        for (POSITION at = m_mappers.GetHeadPosition(); at; ++index)
            if (m_mappers.GetNext(at) == mapper)
                break;
        const LRect& b = GetBoundsRect();
        log.push_back(std::to_string(index) + ": " + std::to_string(b.left) + "," +
                      std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                      std::to_string(b.bottom));
        return 1;
    }
    std::vector<std::string> log;

private:
    // A reference, so the mapper list must outlive this object.
    const CCoordMapperList& m_mappers;
};

// Feedback is erased by drawing it again at the old place. The object has only one set of bounds,
// so the old picture has to be drawn through every mapper before the bounds change; going area by
// area would leave the old outline behind in the second one.
TEST_F(CRectObListGeometry, FeedbackIsErasedInEveryPageAreaBeforeItIsDrawnAgain) {
    CCoordMapperList mappers;
    mappers.Add(RECT{0, 0, 100, 100}, LRect(0, 0, 1000, 1000));
    mappers.Add(RECT{0, 100, 100, 200}, LRect(0, 11000, 1000, 12000));
    CRecordingDC dc;
    CDrawLog object(mappers);
    object.GetBoundsRect() = LRect(0, 0, 100, 100);
    // Handle 5 is the bottom right corner, so the drag of (50, 20) moves only right and bottom, to
    // 150 and 120.
    object.SetLastHit(5);
    object.RedrawChanged({50, 20}, &dc, &mappers);
    EXPECT_EQ(object.log, (std::vector<std::string>{"0: 0,0,100,100", "1: 0,0,100,100",
                                                    "0: 0,0,150,120", "1: 0,0,150,120"}));
    object.log.clear();
    object.MoveWithFeedback({10, 0}, &dc, &mappers, 0);
    EXPECT_EQ(object.log, (std::vector<std::string>{"0: 0,0,150,120", "1: 0,0,150,120",
                                                    "0: 10,0,160,120", "1: 10,0,160,120"}));
    object.log.clear();
    // A zero offset changes nothing, so neither call draws, which also avoids flicker.
    object.MoveWithFeedback({0, 0}, &dc, &mappers, 1);
    object.RedrawChanged({0, 0}, &dc, &mappers);
    EXPECT_TRUE(object.log.empty());
}

// The free space around the ink runs from the bottom of the upper box, 100, to the top of the
// lower one, 2000, over the parent's full width. An empty limit leaves it as it is; any other is
// intersected with it.
TEST_F(CRectObListGeometry, InsertWithLayoutSpreadsIntoTheFreeSpace) {
    CRectObList parent;
    parent.SetFrameRect(LRect(0, 0, 1000, 5000));
    JournalAddTail(Box(LRect(0, 0, 1000, 100)), parent);
    JournalAddTail(Box(LRect(0, 2000, 1000, 2100)), parent);
    CCluster* ink = MakeCluster({MakeStroke({{100, 500}, {200, 600}})});
    struct Case {
        LRect limit, frame;
    } const cases[] = {{EmptyLRect, {0, 100, 1000, 2000}},
                       {{50, 0, 900, 1500}, {50, 100, 900, 1500}}};
    for (const Case& c : cases) {
        CRectObList container;
        container.InsertWithLayout(&parent, ink, c.limit, 0);
        EXPECT_EQ(container.GetCount(), 0);
        EXPECT_EQ(container.GetFrameRect(), c.frame);
        EXPECT_EQ(container.GetBoundsRect(), c.frame);
    }
    // The container took only its frame from the ink's surroundings and holds no child, so the ink
    // still belongs to the test.
    delete ink;
    DisposeChildren(parent);
}

// A block with a leading space of its own, unset at first.
class CSpaced final : public CRectObList {
public:
    std::int16_t GetLeadingSpace() override { return space; }
    void SetLeadingSpace(std::int16_t value) override { space = value; }
    std::int16_t space = Unset16;
};

// Sets only the bounds, unlike Box; the gaps below are measured between bounds.
CSpaced* SpacedBox(const LRect& rect) {
    auto* box = new CSpaced;
    box->GetBoundsRect() = rect;
    return box;
}

// The nearest element above in the same column wins: above ends at 800, a gap of 200, and far at
// 500, a gap of 500. The one aside ends only 50 above own, but shares no horizontal range with it
// and is ignored.
TEST_F(CRectObListGeometry, FindNeighbourGap) {
    PageMetrics.height = 11000;
    CRectObList list;
    CSpaced* far = SpacedBox(LRect(0, 0, 100, 500));
    CSpaced* above = SpacedBox(LRect(0, 600, 100, 800));
    CSpaced* aside = SpacedBox(LRect(500, 900, 600, 950));
    CSpaced* below = SpacedBox(LRect(0, 1500, 100, 1600));
    Fill(&list, {far, above, aside, below});
    CSpaced own;
    own.GetBoundsRect() = LRect(0, 1000, 100, 1100);

    std::int32_t gap = Largest32;
    EXPECT_EQ(own.FindNeighbourGap(&list, &gap, 0, 0), above);
    EXPECT_EQ(gap, 200);
    // With an output the call only measures; no leading space is written.
    EXPECT_EQ(own.space, Unset16);

    // Without an output the gaps become leading spaces.
    EXPECT_EQ(own.FindNeighbourGap(&list, nullptr, 0, 0), above);
    // Own receives its gap to the element above, and the element below receives its gap to own:
    // 1500 - 1100 = 400.
    EXPECT_EQ(own.space, 200);
    EXPECT_EQ(below->space, 400);
    EXPECT_EQ(aside->space, Unset16);

    // An overlapping element counts with the output, its gap negative.
    CSpaced* overlapping = SpacedBox(LRect(0, 1050, 100, 1200));
    JournalAddTail(overlapping, list);
    gap = Largest32;
    EXPECT_EQ(own.FindNeighbourGap(&list, &gap, 0, 0), overlapping);
    // Own's top minus the other's bottom, 1000 - 1200 = -200, which is smaller than the 200 of
    // above and so wins.
    EXPECT_EQ(gap, -200);
    DisposeChildren(list);
}

// --- Collections --------------------------------------------------------------------------------

TEST_F(CRectObListGeometry, CollectRangeNamesTheOwnerOfEveryCollectedLeaf) {
    CCluster* c1 = MakeCluster({MakeStroke({{0, 0}, {1, 1}})});
    CCluster* c2 = MakeCluster({MakeStroke({{0, 0}, {1, 1}})});
    CCluster* c3 = MakeCluster({MakeStroke({{0, 0}, {1, 1}})});
    CRectObList root;
    CRectObList* a = Fill(new CRectObList, {c1, c2});
    CRectObList* b = Fill(new CRectObList, {c3});
    Fill(&root, {a, b});
    // The ends may be given in either order, and the leaves still arrive in list order. The owner
    // is the block holding all collected leaves, or null if they come from more than one.
    struct Case {
        const CRectObList *first, *last;
        std::vector<CRectObList*> collected;
        CRectObList* owner;
    } const cases[] = {
        {c1, c3, {c1, c2, c3}, nullptr},
        {c1, c2, {c1, c2}, a},
        {c2, c2, {c2}, a},
        {c3, c2, {c2, c3}, nullptr},
    };
    for (const Case& c : cases) {
        CRectObList destination;
        std::int16_t state = 0;
        std::int16_t ownerSet = 0;
        CRectObList* owner = nullptr;
        EXPECT_EQ(root.CollectRange(c.first, c.last, state, &destination, &owner, &ownerSet), 0);
        std::vector<CRectObList*> collected;
        for (CObject* object : destination)
            collected.push_back(CRectObList::AsList(object));
        EXPECT_EQ(collected, c.collected);
        EXPECT_EQ(owner, c.owner);
        // The state is carried through the recursion and must be back at 0 once both ends of the
        // range have been met.
        EXPECT_EQ(state, 0);
        // The destination only refers to leaves that a and b still hold. They are dropped without
        // deleting, since the DisposeChildren below frees them through the root.
        destination.RemoveAll();
    }
    DisposeChildren(root);
}

TEST_F(CRectObListGeometry, SelectionHelpers) {
    CRectObList root;
    CRectObList* a = Box(LRect(0, 0, 1, 1));
    CCluster* b = MakeCluster({MakeStroke({{0, 0}, {1, 1}})});
    CCluster* c = MakeCluster({MakeStroke({{0, 0}, {1, 1}})});
    Fill(&root, {a, b, c});
    EXPECT_EQ(root.FindLastSelected(), nullptr);
    CRectObList selection;
    // Without all, only lists with ink and no text are taken; a last not in the list runs on.
    CRectObList stranger;
    // The box a has no ink, so the range starts there but takes only b and c.
    root.SelectRange(a, &stranger, &selection, 0, 0);
    EXPECT_EQ(selection.GetCount(), 2);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(root.FindLastSelected(), c);
    EXPECT_EQ(root.CountChildren(0), 3);
    EXPECT_EQ(root.CountChildren(1), 0);
    root.CopyChildrenTo(selection, 1);
    // The result is 3, not 2 + 3: the entries already in the selection are not added to. The
    // selection state changes along with the copy, with a now selected and b no longer.
    EXPECT_EQ(selection.GetCount(), 3);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    // The root owns these objects, so the selection lets go of them before they are deleted.
    selection.RemoveAll();
    DisposeChildren(root);
}

// --- Structure ----------------------------------------------------------------------------------

TEST_F(CRectObListGeometry, CloneFailingAtEveryCreationLeavesNothingBehind) {
    CRectObList root;
    Fill(&root,
         {Fill(new CRectObList,
               {MakeCluster({MakeStroke({{0, 0}, {5, 5}}), MakeStroke({{10, 10}, {20, 30}})})}),
          Fill(new CRectObList, {MakeCluster({MakeStroke({{40, 40}, {50, 50}})})})});
    root.SetSelected(TRUE);
    CRecordingMessageBox boxes;
    // 1 root + 2 blocks + 2 clusters + 3 strokes.
    constexpr int creations = 8;
    // The first n creations succeed and the next one fails, so n = 0 to 7 each break the clone at
    // a different depth. The last round, n = 8, lets all of them through and checks the finished
    // copy.
    for (int n = 0; n <= creations; ++n) {
        CMemoryState before, after, difference;
        before.Checkpoint();
        CRectObList* copy = nullptr;
        {
            // The failure is limited to the clone, so the checks that follow run with normal
            // creation again.
            ScopedCreateFailure failure(n, 1);
            copy = root.Clone();
        }
        if (n < creations) {
            EXPECT_EQ(copy, nullptr) << n;
            after.Checkpoint();
            // Difference returns zero if both snapshots hold the same allocations, so a partial
            // copy that was not freed shows up here.
            EXPECT_FALSE(difference.Difference(before, after)) << n;
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetBoundsRect(), root.GetBoundsRect());
        EXPECT_FALSE(copy->IsSelected()); // the base copies no flags
        ASSERT_EQ(copy->GetCount(), 2);
        auto* block = CRectObList::AsList(copy->GetHead());
        auto* cluster = CRectObList::AsList(block->GetHead());
        EXPECT_EQ(cluster->GetCount(), 2);
        EXPECT_EQ(cluster->GetBoundsRect(), LRect(0, 0, 20, 30));
        // The children go first: deleting the list alone would not free them.
        DisposeChildren(*copy);
        delete copy;
    }
    EXPECT_EQ(root.GetCount(), 2);
    DisposeChildren(root);
}

// A text block's part in MergeInto: an empty block of its own kind.
class CBlock final : public CRectObList {
public:
    // Supplies the new block that MergeInto needs when only part of the children move.
    CRectObList* CreateEmptyCopy() override { return new CBlock; }
    // Deletes the clusters along with the block, so whoever holds the block owns its contents too.
    ~CBlock() override { DisposeChildren(*this); }
};

// With all its children selected the block is moved as it is, not rebuilt, so pointers to it stay
// valid. It changes lists and is then owned by the destination, which is why only that one is
// disposed of.
TEST_F(CRectObListGeometry, MergeIntoOfAFullySelectedBlockMovesTheBlock) {
    CRectObList source;
    CRectObList destination;
    CCluster* c1 = MakeCluster({MakeStroke({{0, 0}, {5, 5}})});
    CCluster* c2 = MakeCluster({MakeStroke({{10, 10}, {20, 20}})});
    c1->SetSelected(TRUE);
    c2->SetSelected(TRUE);
    auto* block = new CBlock;
    Fill(block, {c1, c2});
    Fill(&source, {block});
    EXPECT_EQ(block->MergeInto(&destination, &source, source.Find(block), 1), 1);
    EXPECT_EQ(source.GetCount(), 0);
    ASSERT_EQ(destination.GetCount(), 1);
    EXPECT_EQ(destination.GetHead(), block);
    EXPECT_EQ(block->GetCount(), 2);
    EXPECT_EQ(block->GetHead(), c1);
    // The selection is cleared by the move, and the frame is recalculated as the union of both
    // clusters.
    EXPECT_FALSE(c1->IsSelected());
    EXPECT_EQ(block->GetFrameRect(), LRect(0, 0, 20, 20));
    DisposeChildren(destination);
}

// The selected cluster moves into a block created for it, and the old block stays in the source
// and shrinks to what it still holds. Each cluster then has exactly one owner, so both lists must
// be disposed of.
TEST_F(CRectObListGeometry, MergeIntoOfPartOfABlockMakesANewOne) {
    CRectObList source;
    CRectObList destination;
    CCluster* kept = MakeCluster({MakeStroke({{0, 0}, {5, 5}})});
    CCluster* taken = MakeCluster({MakeStroke({{10, 10}, {20, 20}})});
    taken->SetSelected(TRUE);
    auto* block = new CBlock;
    Fill(block, {kept, taken});
    Fill(&source, {block});
    EXPECT_EQ(block->MergeInto(&destination, &source, source.Find(block), 1), 1);
    EXPECT_EQ(source.GetHead(), block);
    EXPECT_EQ(block->GetCount(), 1);
    EXPECT_EQ(block->GetBoundsRect(), LRect(0, 0, 5, 5));
    ASSERT_EQ(destination.GetCount(), 1);
    auto* merged = CRectObList::AsList(destination.GetHead());
    EXPECT_NE(merged, block);
    EXPECT_EQ(merged->GetHead(), taken);
    // Nothing selected: nothing moves.
    EXPECT_EQ(block->MergeInto(&destination, &source, source.Find(block), 1), 0);
    DisposeChildren(source);
    DisposeChildren(destination);
}

// A container that takes any object, as a text block takes words.
class CHolder final : public CRectObList {
public:
    std::int16_t CanHoldChild(CRectObList*) override { return 1; }
};

// The flags tell how to use the returned element: 1 means the object goes into it, 2 that it
// becomes a child of the root, after the returned element, or on its own if that is null.
TEST_F(CRectObListGeometry, FindTargetFor) {
    CRectObList root;
    std::int16_t flags = -1;
    CRectObList object;
    object.SetFrameRect(LRect(100, 100, 200, 200));
    EXPECT_EQ(root.FindTargetFor(&object, &object, flags), nullptr);
    EXPECT_EQ(flags, 2);

    auto* holder = new CHolder;
    holder->SetFrameRect(LRect(0, 0, 1000, 1000));
    holder->SetSelected(TRUE);
    CRectObList* refusing = Box(LRect(0, 2000, 1000, 3000));
    Fill(&root, {holder, refusing});
    EXPECT_EQ(root.FindTargetFor(&object, &object, flags), holder);
    EXPECT_EQ(flags, 1);
    // Finding a target also takes away its selection.
    EXPECT_FALSE(holder->IsSelected());

    // Below both, overlapping none: it follows the last child in reading order.
    object.SetFrameRect(LRect(100, 5000, 200, 5100));
    std::int16_t kind = 0;
    EXPECT_EQ(root.FindBestChildFor(&object, kind, 0), refusing);
    EXPECT_EQ(kind, 32);
    EXPECT_EQ(root.FindTargetFor(&object, &object, flags), refusing);
    EXPECT_EQ(flags, 2);
    DisposeChildren(root);
}

// The row continues with the next element that does not share columns with the one given. From a,
// c is skipped because it starts at x = 50, before a ends, and b is reached. From c both others
// overlap, so c is its own row end.
TEST_F(CRectObListGeometry, FindRowEnd) {
    CRectObList row;
    CRectObList* a = Box(LRect(0, 0, 100, 100));
    CRectObList* b = Box(LRect(200, 0, 300, 100));
    CRectObList* c = Box(LRect(50, 50, 250, 150)); // overlaps the columns of both
    Fill(&row, {a, b, c});
    EXPECT_EQ(row.FindRowEnd(a, 0), b);
    EXPECT_EQ(row.FindRowEnd(b, 1), b);
    EXPECT_EQ(row.FindRowEnd(c, 0), c);
    DisposeChildren(row);
}

} // namespace
