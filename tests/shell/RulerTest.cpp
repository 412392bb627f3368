// The rulers' marker model and faces, on a host of the test's own: a page area of 10 document
// units a pixel whose draw area starts at (20, 20), as the view's does beside its rulers.
#include "shell/Ruler.h"

#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "platform/SystemMetrics.h"
#include "tests/shell/ShellTestSupport.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Absent = CRulerMarker::Absent;

class TestRulerHost : public CRulerHost {
public:
    TestRulerHost() : area(&device, &logical) {
        parent.resize(900, 1200);
        parent.show();
    }
    QWidget* GetControlParent() override { return &parent; }
    RECT GetDrawArea() const override { return device; }
    CCoordMapper* GetFirstPageArea() override { return hasArea ? &area : nullptr; }
    CRectObList* GetRulerTextBlock() override { return block; }
    BOOL RulerMayTakeInput() override { return TRUE; }
    void CancelPenTick() override {}
    void RestartPenTick() override {}
    void RulerMarkerDown(int, int) override {}
    void RulerMarkerDrag(int, LPoint) override {}
    void RulerMarkerUp(int) override {}
    void SendRulerOp(int, int, int, LPoint) override {}

    QWidget parent;
    RECT device{20, 20, 870, 1120};
    LRect logical{0, 0, 8500, 11000};
    CCoordMapper area;
    bool hasArea = true;
    CRectObList* block = nullptr;
};

class CRulerTest : public ::testing::Test {
protected:
    CRulerTest() {
        horz.Create(host);
        vert.Create(host);
    }
    ~CRulerTest() override { PageMetrics = PageMetricsValues{}; }
    // A block from x 2000 to 6000 and y 1000 to 3000, first line at 2500.
    void ShowBlock(LRect frame = {2000, 1000, 6000, 3000}, std::int32_t indent = 2500) {
        vert.ShowBand(frame, 2, Absent);
        horz.ShowBand(frame, 2, indent);
    }
    // Pixels of the face inside rect that differ from the scroll-bar colour.
    static int Marked(const QImage& face, QRect rect) {
        const QRgb plain = QColor(192, 192, 192).rgb();
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += (face.pixel(x, y) & 0xffffff) != (plain & 0xffffff);
        return count;
    }

    struct ApplicationFirst {
        ApplicationFirst() { EnsureQApplication(); }
    } application;
    TestRulerHost host;
    CHorzRuler horz;
    CVertRuler vert;
};

TEST_F(CRulerTest, TheRulersSitBesideTheDrawArea) {
    ASSERT_TRUE(horz.IsCreated() && vert.IsCreated());
    EXPECT_EQ(horz.GetThicknessAcross(), 20);
    EXPECT_EQ(vert.GetThicknessAlong(), 20);
    const auto geometry = [](const QWidget* widget) {
        return widget ? widget->geometry() : QRect();
    };
    EXPECT_EQ(geometry(horz.GetWidget()),
              QRect(0, 0, 870 + GetSystemMetrics(SM_CXVSCROLL), 20)); // over the corner too
    EXPECT_EQ(geometry(vert.GetWidget()), QRect(0, 19, 20, 1120 - 19));
    // Without a parent window: no ruler, thicknesses 0.
    struct NoWindow final : TestRulerHost {
        QWidget* GetControlParent() override { return nullptr; }
    } none;
    CHorzRuler lone;
    EXPECT_FALSE(lone.Create(none));
    EXPECT_EQ(lone.GetThicknessAcross(), 0);
}

TEST_F(CRulerTest, ShowBandPlacesTheMarkersAndTheirLimits) {
    ShowBlock();
    LRect indentPair, edgePair;
    horz.GetMarkerValues(indentPair, edgePair);
    vert.GetMarkerValues(indentPair, edgePair);
    EXPECT_EQ(edgePair, (LRect{2000, 1000, 6000, 3000}));
    EXPECT_EQ(indentPair.left, 2500);
    EXPECT_EQ(indentPair.right, Absent); // marker 2 never has a place
    EXPECT_FALSE(vert.Marker(1)->IsPresent());
    // An edge stops at the other one; the indent has no limit while marker 2 is absent.
    EXPECT_EQ(horz.Marker(3)->m_upper, 6000);
    EXPECT_EQ(horz.Marker(4)->m_lower, 2000);
    EXPECT_EQ(horz.Marker(1)->m_upper, CRulerMarker::NoUpper);
    EXPECT_EQ(vert.Marker(3)->m_lower, 1000); // the bottom edge, at least the top
    EXPECT_EQ(vert.Marker(4)->m_upper, 3000);
    const struct {
        LPoint first, second;
        std::int32_t indent;
        BOOL differs;
    } cases[] = {
        {{2000, 1000}, {6000, 3000}, 2500, FALSE},
        {{2000, 1000}, {6500, 3000}, 2500, TRUE},
        {{2000, 1000}, {6000, 3000}, 2000, TRUE},
        {{2000, 1200}, {6000, 3000}, 2500, FALSE}, // the horizontal ruler looks at x only
    };
    for (const auto& c : cases)
        EXPECT_EQ(horz.MarksDiffer(c.first, c.second, c.indent), c.differs)
            << c.second.x << " " << c.indent;
    EXPECT_TRUE(vert.MarksDiffer({6000, 3500}, {2000, 1000}, Absent));
    // Without a page area nothing changes.
    host.hasArea = false;
    horz.ShowBand(LRect{0, 0, 100, 100}, 2, 0);
    horz.GetMarkerValues(indentPair, edgePair);
    EXPECT_EQ(edgePair.left, 2000);
}

TEST_F(CRulerTest, SelectMarkerAndTheDragFlags) {
    ShowBlock();
    const struct {
        CRuler* ruler;
        int number;
        int current; // the marker number made current, 0 none
        WORD flags;
    } cases[] = {
        {&horz, 1, 1, 1 | 2 | 4}, {&horz, 2, 2, 1 | 2}, {&horz, 3, 3, 1 | 4}, {&horz, 4, 4, 1},
        {&horz, 5, 3, 1 | 4 | 8}, {&horz, 0, 0, 1},     {&horz, 9, 0, 1},     {&vert, 3, 3, 4},
        {&vert, 4, 4, 0},         {&vert, 5, 4, 8},     {&vert, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ruler->GetOrientation()) + " " + std::to_string(c.number));
        c.ruler->SelectMarker(c.number);
        EXPECT_EQ(c.ruler->CurrentMarker(), c.ruler->Marker(c.current));
        EXPECT_EQ(c.ruler->GetDragFlags(), c.flags);
        c.ruler->ReleaseCurrentMarker();
        EXPECT_EQ(c.ruler->CurrentMarker(), nullptr);
        EXPECT_FALSE(c.ruler->IsWholeBand());
    }
}

TEST_F(CRulerTest, MovingAMarker) {
    const struct {
        const char* what;
        CRuler* ruler;
        int number;
        LPoint to;
        LRect edges;         // afterwards
        std::int32_t indent; // the horizontal indent afterwards
        LRect whole;         // GetWholeBandResult, empty outside whole-band mode
    } cases[] = {
        {"the whole bar keeps its extent and carries the indent",
         &horz,
         5,
         {2500, 1000},
         {2500, 1000, 6500, 3000},
         3000,
         {2500, 0, 6500, 0}},
        {"the left edge carries the indent",
         &horz,
         3,
         {1500, 1000},
         {1500, 1000, 6000, 3000},
         2000,
         {}},
        {"the right edge alone", &horz, 4, {7000, 3000}, {2000, 1000, 7000, 3000}, 2500, {}},
        {"the vertical bar keeps its height",
         &vert,
         5,
         {2000, 1500},
         {2000, 1500, 6000, 3500},
         2500,
         {0, 1500, 0, 3500}},
        {"the bottom edge", &vert, 3, {6000, 4000}, {2000, 1000, 6000, 4000}, 2500, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowBlock();
        c.ruler->SelectMarker(c.number);
        c.ruler->MoveCurrentMarker(c.to);
        LRect indentPair, edgePair;
        horz.GetMarkerValues(indentPair, edgePair);
        vert.GetMarkerValues(indentPair, edgePair);
        EXPECT_EQ(edgePair, c.edges);
        EXPECT_EQ(indentPair.left, c.indent);
        LRect whole;
        EXPECT_EQ(c.ruler->GetWholeBandResult(whole), c.whole != LRect{});
        if (c.whole != LRect{}) {
            EXPECT_EQ(whole, c.whole);
        }
        c.ruler->ReleaseCurrentMarker();
        ShowBlock({1, 1, 2, 2}, 1); // a different block, so that the next shows afresh
    }
}

TEST_F(CRulerTest, DragValuesSnapAndStopAtTheOtherEdge) {
    CAbzatz block;
    const struct {
        const char* what;
        bool withBlock;
        int number;
        std::vector<int> moves; // ruler x of each move from the press at the marker
        std::int32_t value;
    } cases[] = {
        {"the right edge follows the mouse", false, 4, {720}, 7000},
        {"the right edge stops at the left edge", false, 4, {100}, 2000},
        {"the left edge stops at the right edge", false, 3, {800}, 6000},
        {"the indent may go past the block's edges", false, 1, {700}, 6800},
        {"the right edge snaps to the right margin", true, 4, {854}, 8500 - 150},
        {"the right edge away from the margin", true, 4, {720}, 7000},
        {"the left edge moves in whole indent steps", true, 3, {230, 240, 250}, 2250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.block = c.withBlock ? &block : nullptr;
        ShowBlock();
        horz.SelectMarker(c.number);
        CRulerMarker& marker = *horz.CurrentMarker();
        marker.m_origin = {};
        const std::int32_t start = marker.m_position.x;
        POINT last{static_cast<std::int16_t>(20 + start / 10), 10};
        LPoint value;
        for (const int x : c.moves) {
            const POINT now{static_cast<std::int16_t>(x), 10};
            horz.ComputeDragValue(marker, now, last, value);
            horz.MoveCurrentMarker(value);
            last = now;
        }
        EXPECT_EQ(value.x, c.value);
        horz.ReleaseCurrentMarker();
        ShowBlock({1, 1, 2, 2}, 1);
    }
    // The vertical ruler works in y, its points a ruler's thickness above the view's.
    host.block = nullptr;
    ShowBlock();
    vert.SelectMarker(3);
    LPoint value;
    vert.ComputeDragValue(*vert.CurrentMarker(), POINT{14, 381}, POINT{14, 281}, value);
    EXPECT_EQ(value, (LPoint{6000, 4000}));
}

TEST_F(CRulerTest, HitTestFindsTheGlyphTheCapsAndTheBar) {
    ShowBlock();
    // Bar from x 220 to 619 (the right edge's pixel less one), y 5 to 15; the indent glyph's
    // centre at x 270, y 6.
    const struct {
        CRuler* ruler;
        POINT at;
        int marker; // 0 a miss
    } cases[] = {
        {&horz, {270, 6}, 1},  {&horz, {222, 12}, 3}, {&horz, {229, 12}, 3}, {&horz, {230, 12}, 5},
        {&horz, {609, 12}, 5}, {&horz, {610, 12}, 4}, {&horz, {618, 12}, 4}, {&horz, {619, 12}, 0},
        {&horz, {400, 17}, 0}, {&horz, {100, 10}, 0}, {&vert, {10, 105}, 4}, {&vert, {10, 200}, 5},
        {&vert, {10, 295}, 3}, {&vert, {18, 200}, 0},
    };
    for (const auto& c : cases) {
        int marker = 0;
        EXPECT_EQ(c.ruler->HitTest(c.at, marker), c.marker != 0)
            << c.ruler->GetOrientation() << " " << c.at.x << "," << c.at.y;
        if (c.marker) {
            EXPECT_EQ(marker, c.marker) << c.at.x << "," << c.at.y;
        }
    }
    // Two edges closer than two caps: the bar keeps twice the cap width, and each half
    // picks its nearer edge.
    ShowBlock({2000, 1000, 2100, 3000}, Absent);
    RECT bar;
    horz.GetBandRect(2, bar);
    EXPECT_TRUE(horz.IsCollapsed());
    EXPECT_EQ(bar.right - bar.left, 18);
    int marker = 0;
    ASSERT_TRUE(horz.HitTest(POINT{static_cast<std::int16_t>(bar.left + 2), 10}, marker));
    EXPECT_EQ(marker, 3);
    ASSERT_TRUE(horz.HitTest(POINT{static_cast<std::int16_t>(bar.right - 2), 10}, marker));
    EXPECT_EQ(marker, 4);
    // No block: nothing to hit.
    horz.ClearMarkers();
    EXPECT_FALSE(horz.HitTest(POINT{400, 10}, marker));
}

TEST_F(CRulerTest, TheFacesShowTheBandTheCapsAndTheIndentGlyph) {
    const QImage empty = horz.GetFace().copy();
    EXPECT_EQ(Marked(empty, QRect(100, 0, 600, 5)), 0) << "no markers: only the frame";
    ShowBlock();
    const QImage face = horz.GetFace().copy();
    const QColor white(255, 255, 255), shadow(128, 128, 128), button(192, 192, 192);
    // The raised bar: white along its top, shadow along its bottom; the caps' etched
    // dividers 10 pixels in from each end.
    EXPECT_EQ(face.pixelColor(400, 5), white);
    EXPECT_EQ(face.pixelColor(400, 13), shadow);
    EXPECT_EQ(face.pixelColor(230, 10), white);
    EXPECT_EQ(face.pixelColor(229, 10), shadow);
    EXPECT_EQ(face.pixelColor(609, 10), white);
    EXPECT_EQ(face.pixelColor(608, 10), shadow);
    EXPECT_EQ(face.pixelColor(400, 10), button);
    // The indent glyph: white top edge, shadow on its lower right, pointing down.
    EXPECT_EQ(face.pixelColor(268, 2), white);
    EXPECT_EQ(face.pixelColor(274, 4), shadow);
    EXPECT_EQ(face.pixelColor(270, 10), shadow); // the tip
    EXPECT_EQ(face.pixelColor(266, 10), button); // beside the tip the bar shows through
    const QImage vface = vert.GetFace().copy();
    EXPECT_EQ(vface.pixelColor(4, 200), white);  // the vertical bar's left side
    EXPECT_EQ(vface.pixelColor(10, 110), white); // its upper cap's divider
    EXPECT_EQ(vface.pixelColor(10, 109), shadow);

    // The glyph dragged away: its old place shows the bar as it was, its new place the glyph.
    horz.SelectMarker(1);
    horz.MoveCurrentMarker(LPoint{5000, 0});
    horz.Refresh();
    const QImage moved = horz.GetFace().copy();
    const QRect oldPlace(266, 2, 9, 9);
    const QImage bare = [&] {
        CHorzRuler plain;
        plain.Create(host);
        plain.ShowBand(LRect{2000, 1000, 6000, 3000}, 2, Absent);
        return plain.GetFace().copy();
    }();
    EXPECT_EQ(moved.copy(oldPlace), bare.copy(oldPlace));
    EXPECT_EQ(moved.pixelColor(518, 2), white);
    horz.ReleaseCurrentMarker();

    // A collapsed bar has one white divider across its middle.
    ShowBlock({2000, 1000, 2100, 3000}, Absent);
    RECT bar;
    horz.GetBandRect(2, bar);
    const QImage collapsed = horz.GetFace().copy();
    const int middle = (bar.left + bar.right) / 2;
    EXPECT_EQ(collapsed.pixelColor(middle, 10), white);
    EXPECT_EQ(collapsed.pixelColor(middle - 1, 10), button);
    // Cleared: the face is the empty one again.
    horz.ClearMarkers();
    EXPECT_EQ(horz.GetFace(), empty);
}

TEST_F(CRulerTest, AnEdgeDraggedAcrossTheFaceLeavesNoTrace) {
    ShowBlock();
    horz.SelectMarker(4);
    for (const std::int32_t x : {6500, 7000, 4000, 3000, 5000}) {
        horz.MoveCurrentMarker(LPoint{x, 3000});
        horz.Refresh();
    }
    horz.ReleaseCurrentMarker();
    const QImage dragged = horz.GetFace().copy();
    CHorzRuler fresh;
    fresh.Create(host);
    fresh.ShowBand(LRect{2000, 1000, 5000, 3000}, 2, 2500);
    EXPECT_EQ(dragged, fresh.GetFace());
}

} // namespace
