// The writing view: its page-area arithmetic, the update hints it turns into invalidations and
// feedback, its backing store, and a new document frame showing a page at its width.
#include "shell/VornView.h"

#include "document/ScopedCurrentDocument.h"
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/CoordMapper.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/RecordingDC.h"
#include "platform/SchemeColors.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"
#include "shell/PageAreaLayout.h"
#include "shell/PrintLoop.h"
#include "shell/VornFrame.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/VornAppFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// RECT holds 16-bit coordinates. The subtraction is done in int, so a very wide rectangle gives
// its true width where a 16-bit result would wrap. An upside-down rectangle gives a negative
// number.
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// --- The page-area arithmetic ----------------------------------------------------------------

TEST(CVornViewLayoutTest, UpdateMappingFitsThePageWidthAndKeepsTheAspect) {
    // The default page in logical units. Most draw areas below are 850 pixels wide, so 8500 units
    // across make 10 units a pixel, and the same scale then fixes the logical height: 1100 pixels
    // show 11000 units.
    const LRect page{0, 0, 8500, 11000};
    const struct {
        const char* what;
        RECT drawArea;
        // The logical top-left asked for. The fit may move its top: with an extent 22000 high and
        // an area showing 11000, an origin of 15000 is pulled back to 22000 - 11000 = 11000. An
        // origin of 5000 on a single page would go to 0 by the same rule.
        LPoint origin;
        std::int32_t width; // the page width, or the zoomed area's width
        LRect extent;
        // The device rectangle expected back. It equals the draw area except where that has no
        // width or height, which is then made one pixel: left 10 and right 4 become 10 and 11.
        RECT device;
        // The logical rectangle expected back. In the zoomed case 2000 units over 500 pixels are 4
        // units a pixel, so 400 pixels of height cover 1600 units and the area ends at 2000 + 1600
        // = 3600. With a width of one pixel the scale is 8500 units a pixel, and 100 pixels of
        // height reach 850000.
        LRect logical;
    } cases[] = {
        {"a page at 10 units a pixel",
         {0, 0, 850, 1100},
         {0, 0},
         8500,
         page,
         {0, 0, 850, 1100},
         {0, 0, 8500, 11000}},
        {"taller than the document: from the top",
         {0, 0, 850, 2200},
         {0, 0},
         8500,
         page,
         {0, 0, 850, 2200},
         {0, 0, 8500, 22000}},
        {"the extent's bottom pulls the area up",
         {0, 0, 850, 1100},
         {0, 15000},
         8500,
         {0, 0, 8500, 22000},
         {0, 0, 850, 1100},
         {0, 11000, 8500, 22000}},
        {"but not above 0",
         {0, 0, 850, 1100},
         {0, 5000},
         8500,
         page,
         {0, 0, 850, 1100},
         {0, 0, 8500, 11000}},
        {"an empty document shows its top",
         {0, 0, 850, 1100},
         {0, 3000},
         8500,
         EmptyLRect,
         {0, 0, 850, 1100},
         {0, 0, 8500, 11000}},
        {"zoomed: the area keeps its width",
         {20, 20, 520, 420},
         {1000, 2000},
         2000,
         {0, 0, 8500, 22000},
         {20, 20, 520, 420},
         {1000, 2000, 3000, 3600}},
        {"no width is one pixel",
         {10, 0, 10, 100},
         {0, 0},
         8500,
         page,
         {10, 0, 11, 100},
         {0, 0, 8500, 850000}},
        {"a right edge left of the left edge is one pixel",
         {10, 0, 4, 100},
         {0, 0},
         8500,
         page,
         {10, 0, 11, 100},
         {0, 0, 8500, 850000}},
        {"lower than rulers and bar: one pixel high",
         {0, 50, 850, 20},
         {0, 0},
         8500,
         page,
         {0, 50, 850, 51},
         {0, 0, 8500, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PageAreaFit fit = FitPageArea(c.drawArea, c.origin.x, c.origin.y, c.width, c.extent);
        EXPECT_EQ(fit.device, c.device);
        EXPECT_EQ(fit.logical, c.logical);
    }
}

// The expected width is the page width scaled to the height left under the 20 pixels of ruler,
// plus the bar and the 20 pixels of ruler beside it. For a client 1000 high and an extent of
// 11000: 8500 * 980 / 11000 = 757, and 777 with the ruler. A client that is wide enough already,
// as 870 x 1120 is for one page, gives 0.
TEST(CVornViewLayoutTest, MinimumWidthWidensOnlyWhatCanBeWidened) {
    const struct {
        const char* what;
        int width, height;
        // Zero and negative heights must give 0 before any division. A height past 32766 is
        // counted as 32766, so 50000 gives 8500 * 980 / 32766 = 254 before the ruler is added.
        std::int32_t extentHeight;
        int bar;
        int expected; // 0: nothing to widen
    } cases[] = {
        {"a page fits", 870, 1120, 11000, 0, 0},
        {"narrow and tall: widened to the extent", 200, 1000, 11000, 0, 8500 * 980 / 11000 + 20},
        {"with the bar", 216, 1000, 11000, 16, 8500 * 980 / 11000 + 16 + 20},
        {"a long extent counts as 32766", 200, 1000, 50000, 0, 254 + 20},
        {"an extent of no height", 200, 1000, 0, 0, 0},
        {"an extent upside down", 200, 1000, -500, 0, 0},
        {"no width left beside the bar", 36, 1000, 11000, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MinimumClientWidth(c.width, c.height, 8500, c.extentHeight, c.bar), c.expected);
    }
}

// The page's width at the height below the ruler: 1120 - 20 = 1100 pixels show a page of 11000
// units at 850 pixels. Half a page in the same height needs twice the units and so half the width,
// 425. Bar and ruler are added last.
TEST(CVornViewLayoutTest, PageFitWidthIsNeverBelowZeroAndNeverDividesByZero) {
    const struct {
        const char* what;
        int clientHeight;
        std::int32_t pageWidth, pageHeight;
        bool whole;
        int bar;
        // 0 stands for no usable width. The last case reaches it through a negative height: a
        // client of 0 leaves -20 pixels under the ruler, and times 32767 over 1 that would be far
        // below zero.
        int expected;
    } cases[] = {
        {"a whole page", 1120, 8500, 11000, true, 16, 850 + 16 + 20},
        {"half a page", 1120, 8500, 11000, false, 16, 425 + 16 + 20},
        {"a page height of 0", 1120, 8500, 0, true, 16, 0},
        {"a page height below 0", 1120, 8500, -11000, false, 16, 0},
        {"a client lower than the rulers", 0, 32767, 1, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PageFitWidth(c.clientHeight, c.pageWidth, c.pageHeight, c.whole, c.bar),
                  c.expected);
    }
}

// --- A view on a document of the test's own --------------------------------------------------

// Records the view's invalidations, and its drawing outside a paint unless recordDrawing is
// cleared.
class TestView final : public CVornView {
public:
    // Recorded in the draw area's pixels: the page's top-left is (0, 0).
    void InvalidateRect(const RECT& rect, BOOL erase) override {
        // The rectangle comes in window pixels, with the rulers to the left of and above the page.
        // Subtracting the draw area's corner lets the tests write page pixels, so 1000 units are
        // expected at 100 whatever the rulers take.
        const RECT area = GetDrawArea();
        invalidated.push_back(RECT{static_cast<std::int16_t>(rect.left - area.left),
                                   static_cast<std::int16_t>(rect.top - area.top),
                                   static_cast<std::int16_t>(rect.right - area.left),
                                   static_cast<std::int16_t>(rect.bottom - area.top)});
        // The base class gets the rectangle unshifted, so the real invalid region is still built
        // up and a later UpdateWindow paints what was asked for. Passing the shifted one would
        // repaint the wrong pixels.
        CVornView::InvalidateRect(rect, erase);
    }
    // With recordDrawing set, the drawing goes to the recorder alone and the backing store does
    // not change. Tests that compare pixels after feedback must clear the flag first, or they
    // would find the store untouched.
    void DrawOutsidePaint(const std::function<void(CDC&)>& draw) override {
        if (recordDrawing)
            draw(recorder);
        else
            CVornView::DrawOutsidePaint(draw);
    }

    std::vector<RECT> invalidated;
    CRecordingDC recorder;
    bool recordDrawing = true;
    // Must be set before Open, since the first update is what asks for the page area.
    bool failPageArea = false;

protected:
    CCoordMapper* AddPageArea() override {
        // A null result plays a mapper that could not be made. The view has to carry on without a
        // page area.
        return failPageArea ? nullptr : CVornView::AddPageArea();
    }
};

// Owns a document and a recording view joined to it, with no frame around them. The constructor
// only connects the two; Open gives the view its widget, size and page area. A test may add
// content before Open, so that the first paint shows it, or after Open, when nothing shows until a
// hint or an invalidation reaches the view.
class CVornViewTest : public ::testing::Test {
protected:
    CVornViewTest() {
        EnsureQApplication();
        document = std::make_unique<CVornDoc>();
        // In MFC a document with this flag set deletes itself when its last view goes. This one
        // belongs to the fixture's unique_ptr, so a second deletion has to be ruled out.
        document->m_bAutoDelete = FALSE;
        document->m_tool = ToolPen; // ruled lines show
        view = std::make_unique<TestView>();
        view->SetDocument(document.get());
    }
    // The view goes first because it refers to the document, and the pending events are run while
    // the document still exists. The two globals are then put back, so that the next test finds
    // neither a pointer to a destroyed document nor changed page metrics.
    ~CVornViewTest() override {
        view.reset();
        ProcessEvents();
        document.reset();
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }

    // Shows the view with a draw area of width x height and gives it its page area: at the
    // default page, 850 pixels wide are 10 units a pixel.
    void Open(int width = 850, int height = 1100) {
        QWidget* widget = view->CreateWidget(nullptr);
        // This first size is provisional. The rulers take part of the widget, and how much is
        // known only once the view has been laid out.
        widget->resize(width, height);
        widget->show();
        ProcessEvents();
        view->OnInitialUpdate();
        const RECT area = view->GetDrawArea();
        // Adds what the first layout lost: if a widget 850 wide left a draw area of 830, the new
        // width is 2 * 850 - 830 = 870 and the draw area comes out at 850. This relies on the
        // rulers taking the same pixels at both sizes.
        widget->resize(2 * width - Width(area), 2 * height - Height(area));
        ProcessEvents();
        view->UpdateWindow();
        // Opening causes invalidations and drawing of its own. Clearing both records last means a
        // test counts only what it causes itself.
        view->invalidated.clear();
        view->recorder.Clear();
    }

    // A cluster of one stroke through points, in the root list (which then reaches it).
    CCluster* AddCluster(std::initializer_list<LPoint> points, std::int16_t penWidth = 2,
                         COLORREF color = RGB(0, 0, 255)) {
        // Created bare because the objects are handed on: the stroke to its cluster, the cluster
        // to the document's root list. The pointer returned is for use by the test, which must not
        // delete it.
        auto* stroke = new CStroke;
        stroke->SetPenWidth(penWidth);
        stroke->SetColor(color);
        const std::vector<LPoint> list(points);
        stroke->AddPoints(list);
        auto* cluster = new CCluster;
        cluster->AddStroke(stroke);
        CRectObList& root = document->GetRootList();
        JournalAddTail(cluster, root);
        LRect& bounds = root.GetBoundsRect();
        const LRect& added = cluster->GetBoundsRect();
        // The root's bounds grow to take in the new cluster but never shrink below the default
        // page at 0, 0, 8500, 11000. Without this the list would not be known to reach the new
        // ink, and drawing could pass it by.
        bounds = LRect(std::min({bounds.left, added.left, 0}), std::min({bounds.top, added.top, 0}),
                       std::max({bounds.right, added.right, 8500}),
                       std::max({bounds.bottom, added.bottom, 11000}));
        // The frame is overwritten as well, so a test that wants a particular frame height must
        // set it after its last AddCluster.
        root.GetFrameRect() = bounds;
        return cluster;
    }

    template <typename T>
    void Hint(LPARAM hint, T argument) {
        // The argument's static type chooses what the hint carries, which is why some callers cast
        // a cluster to CRectObList* first. The wrapper lives on the stack for this one call, so
        // the view must take what it needs before OnUpdate returns.
        ViewHintArg typed(argument);
        view->OnUpdate(nullptr, hint, &typed);
    }

    // Needs an opened view that has its page area: the pointer is dereferenced unchecked. Tests
    // without an area ask GetFirstPageArea themselves.
    const CCoordMapper& Area() { return *view->GetFirstPageArea(); }

    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<TestView> view;
};

TEST_F(CVornViewTest, ConstructionValuesAndThePageAreaOfTheFirstUpdate) {
    EXPECT_EQ(view->m_selectionStrokeWidth, 6);
    EXPECT_EQ(view->m_noInkPending, 1);
    EXPECT_EQ(view->m_zoomed, 0);
    EXPECT_EQ(view->m_pendingTimers, 0);
    // The view exists but has no widget and has had no update yet, so there can be no page area.
    EXPECT_EQ(view->m_currentArea, nullptr);
    EXPECT_EQ(view->GetFirstPageArea(), nullptr);
    EXPECT_EQ(view->m_palette, nullptr);
    EXPECT_EQ(view->m_rawPoints[9], LPoint(0, 0));

    Open();
    ASSERT_NE(view->GetFirstPageArea(), nullptr);
    // The first area made is also the current one, and both names must give the same object. It
    // fills the draw area exactly and shows the page from its top.
    EXPECT_EQ(view->m_currentArea, view->GetFirstPageArea());
    EXPECT_EQ(Area().GetDeviceRect(), view->GetDrawArea());
    EXPECT_EQ(Area().GetLogicalRect(), (LRect{0, 0, 8500, 11000}));
    EXPECT_NE(view->m_palette, nullptr);
    // On a true-colour display nothing is realised and nothing invalidated.
    EXPECT_EQ(view->RealizeViewPalette(FALSE), 0);
    // Open has cleared the record, so anything found here would come from the palette call just
    // above.
    EXPECT_TRUE(view->invalidated.empty());
}

TEST_F(CVornViewTest, WithoutAMapperThereIsNoPageAreaAndNothingToDo) {
    view->failPageArea = true;
    // Open must run through without a page area: showing, resizing and painting all happen with
    // none there.
    Open();
    EXPECT_FALSE(view->CreatePageArea());
    EXPECT_EQ(view->GetFirstPageArea(), nullptr);
    EXPECT_EQ(view->m_currentArea, nullptr);
    int width = 100;
    // An area 100 wide and 2000 high would be a candidate for widening, but with no page area
    // there is nothing to measure and the call has to refuse.
    EXPECT_FALSE(view->GetMinimumWidth(width, 2000));
    EXPECT_EQ(view->GetPageFitWidth(1120), 0);
}

TEST_F(CVornViewTest, ABackgroundDocumentIsMappedAndPaintedWithItsOwnPage) {
    // A second document, made current before the view opens. The view must switch to its own
    // document for mapping and painting and switch back afterwards, or the user's document would
    // take over the wrong page size.
    CVornDoc user; // the document the user works in stays current
    user.m_bAutoDelete = FALSE;
    PageSetup narrow = document->GetPageSetup();
    // Half the default width, so that a mapping made with the other document's page would show at
    // once: 4250 units over 850 pixels are 5 units a pixel, and 1100 pixels then cover 5500 units.
    narrow.width = 4250;
    document->SetPageSetup(narrow);
    user.MakeCurrent();
    Open();
    EXPECT_EQ(Area().GetLogicalRect(), (LRect{0, 0, 4250, 5500}));
    AddCluster({{1000, 1000}, {2000, 1500}});
    // Runs a full paint and then a hint, two ways into the view that depend on the page metrics,
    // before the globals are checked.
    view->InvalidateAll(TRUE);
    view->UpdateWindow();
    Hint(HintLogRect, LRect{0, 0, 100, 100});
    // Both must be as MakeCurrent left them: the user's document current and its page 8500 wide,
    // not the 4250 of the document just painted.
    EXPECT_EQ(CurrentDocument, &user);
    EXPECT_EQ(PageMetrics.width, 8500);
}

TEST_F(CVornViewTest, RememberedAreasAreRepaintedOnceByHint11WithAValue) {
    Open();
    // Three clusters apart from one another, so their areas stay three separate rectangles when
    // they are flushed.
    CCluster* clusters[] = {AddCluster({{1000, 1000}, {2000, 1500}}),
                            AddCluster({{3000, 3000}, {3500, 4000}}),
                            AddCluster({{5000, 6000}, {7000, 6000}})};
    const auto rememberAll = [&] {
        for (CCluster* cluster : clusters)
            Hint(HintRememberObject, cluster);
    };
    rememberAll();
    // Remembering alone invalidates nothing. The areas wait until the flush hint decides whether
    // they are repainted or dropped.
    EXPECT_TRUE(view->invalidated.empty());
    Hint(HintFlushRemembered, HintValue{1});
    ASSERT_EQ(view->invalidated.size(), 3U);
    // The first cluster starts at 1000 units, which is pixel 100, and the areas come out in the
    // order they were remembered.
    EXPECT_EQ(view->invalidated[0].left, 100 - 2); // the cluster's redraw margin, 2 pixels
    view->invalidated.clear();
    Hint(HintFlushRemembered, HintValue{1}); // forgotten
    EXPECT_TRUE(view->invalidated.empty());

    rememberAll();
    // A value of 0 empties the memory without repainting, and so does a missing argument. The last
    // flush, with 1, would bring the areas back if either had kept them.
    Hint(HintFlushRemembered, HintValue{0});               // only forgets
    view->OnUpdate(nullptr, HintFlushRemembered, nullptr); // none counts as 0
    Hint(HintFlushRemembered, HintValue{1});
    EXPECT_TRUE(view->invalidated.empty());

    rememberAll();
    Hint(0x10000 | HintFlushRemembered, HintValue{1}); // a high word: not for the view
    EXPECT_TRUE(view->invalidated.empty());
    // The areas must have survived the hint with the high word. Had that hint been taken for a
    // flush, there would be nothing left to repaint here.
    Hint(HintFlushRemembered, HintValue{1});
    EXPECT_EQ(view->invalidated.size(), 3U);
}

TEST_F(CVornViewTest, AfterHint9EveryHintOfThePageAreasDoesNothing) {
    Open();
    CCluster* cluster = AddCluster({{1000, 1000}, {2000, 1500}});
    cluster->SetSelected(TRUE);
    // Three pointers can refer to the same page area. The hint has to clear them all, since a
    // pointer left behind would refer to an area that has been dropped.
    view->m_pressArea = view->GetFirstPageArea(); // as a press leaves it
    view->OnUpdate(nullptr, HintDropPageAreas, nullptr);
    EXPECT_EQ(view->GetFirstPageArea(), nullptr);
    EXPECT_EQ(view->m_currentArea, nullptr);
    EXPECT_EQ(view->m_pressArea, nullptr);

    // Valid arguments for the hints that follow, so that the missing page area is the one reason
    // for them to do nothing.
    const RectHint rectHint(LRect{0, 0, 1000, 1000}, 2);
    const RECT device{10, 10, 20, 20};
    for (LPARAM code : {HintReset, HintScrollRanges, HintRuledLines})
        view->OnUpdate(nullptr, code, nullptr);
    // The cluster is selected and has ink, so with a page area each of these would have something
    // to mark, draw or remember.
    for (LPARAM code : {HintObject, HintSelectionMarks, HintObjectXor, HintRememberObject})
        Hint(code, cluster);
    Hint(HintDeviceRect, device);
    Hint(HintLogRect, LRect{0, 0, 1000, 1000});
    Hint(HintRect, &rectHint);
    Hint(HintRectFeedback, &rectHint);
    // The remember hint sent before this must not have stored anything either, or the flush would
    // now invalidate it.
    Hint(HintFlushRemembered, HintValue{1});
    EXPECT_TRUE(view->invalidated.empty());
    EXPECT_TRUE(view->recorder.DrawingCalls().empty());
    view->InvalidateAll(TRUE);
    view->UpdateWindow(); // nothing but the window colour
    EXPECT_EQ(view->GetStore().pixelColor(300, 300), QColor(255, 255, 255));
}

// The object's rectangle, 200, 300 to 400, 500 in pixels, is widened on all four sides by the
// larger of two margins: 6 pixels for handles if it is selected, and half the pen plus one if it
// is a cluster. A selected cluster with a pen of 100 takes max(6, 50 + 1) = 51.
TEST_F(CVornViewTest, Hint1IsWidenedByTheLargerOfHandleSizeAndRedrawMargin) {
    Open();
    const struct {
        const char* what;
        bool cluster;
        bool selected;
        std::int16_t penWidth;
        int margin; // pixels at 10 units a pixel
    } cases[] = {
        {"a selected object: its handles", false, true, 0, 6},
        {"an unselected object: nothing", false, false, 0, 0},
        {"a selected cluster of a wide pen: half its pen", true, true, 100, 51},
        {"an unselected cluster: half its pen", true, false, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A plain list kept on the stack and never put in the document: the hint works from the
        // object it is given. It has no pen, so its margin comes from the selection alone.
        CRectObList plain;
        CRectObList* object = &plain;
        if (c.cluster) {
            object = AddCluster({{2000, 3000}, {4000, 5000}}, c.penWidth);
        } else {
            // Frame and bounds are set alike, so the result does not depend on which of the two
            // the view reads.
            plain.GetBoundsRect() = LRect{2000, 3000, 4000, 5000};
            plain.GetFrameRect() = LRect{2000, 3000, 4000, 5000};
        }
        object->SetSelected(c.selected ? TRUE : FALSE);
        view->invalidated.clear();
        Hint(HintObject, object);
        ASSERT_EQ(view->invalidated.size(), 1U);
        // The right and bottom edges are exclusive, which makes 400 and 500 into 401 and 501
        // before the margin is added. With a margin of 6 the rectangle is 194, 294, 407, 507.
        const RECT expected{
            static_cast<std::int16_t>(200 - c.margin), static_cast<std::int16_t>(300 - c.margin),
            static_cast<std::int16_t>(401 + c.margin), static_cast<std::int16_t>(501 + c.margin)};
        EXPECT_EQ(view->invalidated[0], expected);
    }
}

TEST_F(CVornViewTest, Hint19InvalidatesEachRuledLineInView) {
    Open();
    Hint(HintRuledLines, std::monostate{});
    // The lines start at pixel 125 and come every 50 pixels, so the last of the 19 lies at 125 +
    // 50 * 18 = 1025. Each is a strip one pixel high across the whole draw area, with 851 as its
    // exclusive right edge.
    ASSERT_EQ(view->invalidated.size(), 19U); // one page of the default setup
    for (std::size_t k = 0; k < view->invalidated.size(); ++k) {
        const auto row = static_cast<std::int16_t>(125 + 50 * k);
        EXPECT_EQ(view->invalidated[k], (RECT{0, row, 851, static_cast<std::int16_t>(row + 1)}));
    }
    EXPECT_TRUE(view->GetInvalidRegion().isEmpty()); // painted at once
}

TEST_F(CVornViewTest, AreasReachingBeyondTheDeviceRangeRepaintTheirVisiblePart) {
    Open();
    // At 10 units a pixel the bottom lies at pixel 5000000, far above the 32767 that a 16-bit
    // device coordinate can hold. Cutting the value down to 16 bits would give a false edge,
    // perhaps above the top, and the visible part would not be repainted.
    const LRect tall{1000, 5000, 2000, 50000000}; // from mid-page to far below the device range
    // Begins at pixel 4000000, so no part of it is in view. It must give no rectangle at all, not
    // one that has wrapped round into the window.
    const LRect away{1000, 40000000, 2000, 50000000};
    // The same extent as the tall rectangle, as an object, so that the object hint is tested with
    // coordinates that large too.
    CCluster* cluster = AddCluster({{1000, 5000}, {2000, 50000000}});
    const RectHint tallHint(tall, 0);
    const RectHint awayHint(away, 0);
    const struct {
        const char* what;
        std::function<void()> send;
        bool visible;
    } cases[] = {
        {"a tall object", [&] { Hint(HintObject, static_cast<CRectObList*>(cluster)); }, true},
        {"a tall rectangle", [&] { Hint(HintLogRect, tall); }, true},
        {"a tall RectHint", [&] { Hint(HintRect, &tallHint); }, true},
        {"a rectangle wholly below", [&] { Hint(HintLogRect, away); }, false},
        {"a RectHint wholly below", [&] { Hint(HintRect, &awayHint); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->invalidated.clear();
        c.send();
        if (!c.visible) {
            EXPECT_TRUE(view->invalidated.empty());
            continue;
        }
        ASSERT_EQ(view->invalidated.size(), 1U);
        const RECT& rect = view->invalidated[0];
        // Compared as limits and not as exact values, because the object hint adds a margin of its
        // own and the rectangle hints need not.
        EXPECT_LE(rect.left, 100);
        EXPECT_LE(rect.top, 500);
        EXPECT_GE(rect.right, 200);
        EXPECT_GE(rect.bottom, 1100); // down to the bottom of the view
    }
}

TEST_F(CVornViewTest, FeedbackHintsDrawInNotXor) {
    Open();
    CCluster* cluster = AddCluster({{1000, 1000}, {2000, 1500}});
    const RectHint rectHint(LRect{1000, 1000, 3000, 2000}, 0);
    Hint(HintRectFeedback, &rectHint);
    EXPECT_EQ(view->invalidated.size(), 1U);
    const std::vector<std::string>& calls = view->recorder.Calls();
    // Drawing mode 10 is R2_NOTXORPEN in the Windows API. Drawing the same shape again in this
    // mode brings the old pixels back, which is how feedback is taken away.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ROP2 10"), calls.end());
    // The recorder notes window pixels, not page pixels. The rectangle's right edge at 3000 units
    // is page pixel 300 and its top is 100, and the rulers shift both by 20.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "LineTo 320,120"), calls.end()); // (20, 20) in
    view->recorder.Clear();
    // The recorder was cleared just before, so any call found now belongs to the cluster's own
    // outline or ink and not to the rectangle.
    Hint(HintObjectXor, static_cast<CRectObList*>(cluster));
    EXPECT_FALSE(view->recorder.DrawingCalls().empty());
}

// --- Pixels of the backing store ---------------------------------------------------------------

QColor Qt(COLORREF color) {
    // COLORREF keeps red in its lowest byte and Qt's packed colour keeps blue there, so the
    // channels are handed over one by one. The function shares its name with Qt's namespace, yet
    // Qt::white still works, because a name before :: is looked up among namespaces and types
    // only.
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TEST_F(CVornViewTest, APageWithInkAtTenUnitsAPixel) {
    // Both clusters are added before Open, so the first full paint has to draw them without any
    // hint. The thick one is centred on row 300 and covers about 285 to 315.
    AddCluster({{3000, 3000}, {6000, 3000}}, 30, RGB(200, 0, 0)); // 30 pixels thick
    AddCluster({{3000, 4000}, {3500, 4400}, {4000, 4000}});
    Open();
    const QImage store = PageImage(*view);
    // Row 600 lies midway between the ruled lines at 575 and 625, so the paper itself is read
    // here.
    EXPECT_EQ(store.pixelColor(300, 600), Qt(SchemeColor(0, kSchemePaper)));
    EXPECT_EQ(store.pixelColor(400, 75), Qt(SchemeColor(0, kSchemeTopMargin)));
    EXPECT_EQ(store.pixelColor(100, 600), Qt(SchemeColor(0, kSchemeLeftMargin)));
    EXPECT_EQ(store.pixelColor(450, 300), QColor(200, 0, 0));
    // The ruled-line brush along the first ruled line, and not between lines.
    const QColor ruled = Qt(SchemeColor(0, kSchemeRuledLine));
    int onLine = 0;
    int between = 0;
    // Starts to the right of the left margin and stops short of the page's edge, so the vertical
    // margin line cannot be counted. Row 125 is the first ruled line and 150 is halfway to the
    // next.
    for (int x = 110; x < 800; ++x) {
        onLine += store.pixelColor(x, 125) == ruled;
        between += store.pixelColor(x, 150) == ruled;
    }
    // A hatched brush colours only some of the pixels, so the test asks for a good number out of
    // 690 and not for all of them.
    EXPECT_GT(onLine, 50); // hatched
    EXPECT_EQ(between, 0);
}

TEST_F(CVornViewTest, APaintRedrawsOnlyTheInvalidRegion) {
    Open();
    // Added after Open and without a hint: the document has the ink but the store still shows an
    // empty page. That makes visible exactly which pixels the next paint touches.
    AddCluster({{3000, 3000}, {6000, 3000}}, 30, RGB(200, 0, 0)); // ink 15 pixels either side
    // Below the stroke's points, in its ink: culling must keep it for the wide pen.
    const QPoint at = AtPage(*view, QPoint(400, 310));
    // The strip covers page pixels 400 to 420 across and 310 to 314 down. The stroke's points all
    // lie on row 300, outside the strip, but its ink reaches down to about 315. A cull by points
    // alone would leave the strip empty.
    view->InvalidateRect(RECT{static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()),
                              static_cast<std::int16_t>(at.x() + 20),
                              static_cast<std::int16_t>(at.y() + 4)},
                         TRUE);
    view->UpdateWindow();
    const QImage store = PageImage(*view);
    EXPECT_EQ(store.pixelColor(410, 312), QColor(200, 0, 0));
    EXPECT_EQ(store.pixelColor(430, 312), Qt(SchemeColor(0, kSchemePaper))); // not repainted
    // The stroke's centre runs through this pixel, yet it lies above the strip and must still show
    // the old paper.
    EXPECT_EQ(store.pixelColor(410, 300), Qt(SchemeColor(0, kSchemePaper)));
}

TEST_F(CVornViewTest, FeedbackSentTwiceLeavesTheStoreAsItWas) {
    CCluster* cluster = AddCluster({{2000, 2000}, {5000, 2600}, {3000, 3500}}, 10);
    Open();
    // The feedback must reach the real store here, since the test compares pixels and not recorded
    // calls.
    view->recordDrawing = false;
    // A deep copy. The store itself is drawn on in the steps below, so the comparison needs an
    // image of its own.
    const QImage before = view->GetStore().copy();
    const RectHint rectHint(LRect{1500, 1500, 6000, 4000}, 3);
    // Set after the copy and with no hint sent, so the store does not change with it. The
    // selection gives hint 6 some marks to draw.
    cluster->SetSelected(TRUE);
    const struct {
        const char* what;
        std::function<void()> send;
    } hints[] = {
        {"hint 5", [&] { Hint(HintRectFeedback, &rectHint); }},
        {"hint 6", [&] { Hint(HintSelectionMarks, static_cast<CRectObList*>(cluster)); }},
        {"hint 7", [&] { Hint(HintObjectXor, static_cast<CRectObList*>(cluster)); }},
    };
    for (const auto& h : hints) {
        SCOPED_TRACE(h.what);
        h.send();
        // The first sending must change something, or the second half of the check would pass for
        // a hint that draws nothing at all.
        EXPECT_NE(view->GetStore(), before);
        h.send();
        EXPECT_EQ(view->GetStore(), before);
    }
}

// --- Words on the page -------------------------------------------------------------------------

// The program's font back-end and a font table, made before the document that takes the table.
class WordFonts {
protected:
    // Installs the fixture's table as the global one and keeps the previous pointer, which the
    // destructor puts back.
    WordFonts() {
        EnsureQApplication();
        m_savedTable = FontTable;
        FontTable = &m_table;
        LOGFONT font;
        // In a LOGFONT a negative height asks for the height of the characters without the
        // internal leading. 300 units are 30 pixels at the scale used here.
        font.lfHeight = -300;
        font.lfWeight = 400;
        font.SetFaceName("Arial");
        m_table.SetDefaultLogFont(font);
    }
    ~WordFonts() { FontTable = m_savedTable; }

    CQtFontBackEnd m_fonts;
    // Member order matters: the back-end is built before it is installed, and the table comes
    // last. On the way out the table goes first, while the back-end is still installed.
    ScopedFontBackEnd m_installed{m_fonts};
    CDocFontHandler m_table;

private:
    CDocFontHandler* m_savedTable;
};

// WordFonts stands first among the bases, so the font table is in place before CVornViewTest
// builds the document. Destruction runs the other way and the document is gone before the table is
// taken away. Swapping the two bases would break both.
class CVornViewWordsTest : protected WordFonts, public CVornViewTest {
protected:
    // A text word in the root list with its baseline on line (from the top margin) at x.
    CLogos* AddTextWord(const char* text, std::int32_t x, std::int16_t line, COLORREF color,
                        const char* face, std::int16_t weight) {
        // PageMetrics is global and belongs to the current document, so this document has to be
        // current while the baseline is worked out and the word is laid out.
        ScopedCurrentDocument current(document.get());
        auto* word = new CLogos;
        LOGFONT font;
        font.lfHeight = -300;
        font.lfWeight = weight;
        font.SetFaceName(face);
        word->SetLogFont(font);
        word->SetText(text);
        word->SetTextColor(color);
        const std::int32_t baseLine = PageMetrics.top + line * PageMetrics.lineSpacing;
        // A seed box of one unit by one, with its bottom on the baseline. Together with the offset
        // of 1 it tells the layout where the baseline is: top + offset = baseLine. RecalcLayout
        // then makes the box fit the text.
        word->GetBoundsRect() = LRect(x, baseLine - 1, x + 1, baseLine);
        word->SetBaseLineOffset(1);
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and this function
        // has to return the word.
        EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 1);
        JournalAddTail(word, document->GetRootList());
        return word;
    }
};

// Whether the pixel is the colour exactly (the inside of a glyph or of a stroke).
bool Is(const QImage& image, int x, int y, COLORREF color) {
    // An exact match leaves out the blended pixels at smoothed edges, so counts made with it are
    // lower than the full ink.
    return image.pixelColor(x, y) == QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TEST_F(CVornViewWordsTest, ARootListOfWordsOnThePage) {
    const COLORREF red = RGB(200, 0, 0);
    const COLORREF green = RGB(0, 120, 0);
    const COLORREF blue = RGB(0, 0, 255);
    CLogos* plain = AddTextWord("Handwriting", 1500, 3, red, "Arial", 400);
    CLogos* bold = AddTextWord("Typed", 5000, 3, green, "Times New Roman", 700);
    CLogos* selected = AddTextWord("Selected", 1500, 6, red, "Arial", 400);
    selected->SetSelected(TRUE);
    // An ink word: the strokes of the cluster below, moved into a word.
    CCluster* ink = AddCluster({{5000, 3900}, {6000, 3900}}, 30, blue);
    auto* inkWord = new CLogos;
    {
        ScopedCurrentDocument current(document.get());
        // The order matters: the word takes over the contents, the cluster is reset, then it is
        // unlinked, and only then deleted. Deleting it while it is still in the root list would
        // leave the list with a pointer to a dead object.
        inkWord->AdoptContents(*ink);
        ink->Reset();
        // Removes whatever stands last. That is the cluster because AddCluster appended it just
        // above; adding another object in between would take out the wrong one.
        JournalRemoveTail(document->GetRootList());
        DeleteWithUndo(ink);
        JournalAddTail(inkWord, document->GetRootList());
    }
    Open();
    const QImage store = PageImage(*view);
    // Leaves the picture in the test's temporary directory for a person to look at. The result of
    // saving is not checked.
    store.save(QString::fromStdString(::testing::TempDir() + "tandrel-words-view.png"));

    // At 10 units a pixel line 3 lies at y 225 and line 6 at 375.
    struct Expected {
        CLogos* word;
        COLORREF color;
        int baseLine;
    };
    for (const Expected& e : {Expected{plain, red, 225}, Expected{bold, green, 225}}) {
        SCOPED_TRACE(e.word->Text().c_str());
        // The bounds are in logical units, and dividing by 10 gives pixels of the page image. The
        // scan goes 5 rows above the cell and 10 below it, so ink that strays below the cell would
        // show up in lowest.
        const LRect& bounds = e.word->GetBoundsRect();
        int lowest = -1;
        int glyphPixels = 0;
        for (int x = bounds.left / 10; x <= bounds.right / 10; ++x)
            for (int y = bounds.top / 10 - 5; y < bounds.bottom / 10 + 10; ++y)
                if (Is(store, x, y, e.color)) {
                    lowest = std::max(lowest, y);
                    ++glyphPixels;
                }
        EXPECT_GT(glyphPixels, 100);
        // "Handwriting" has a descender: its lowest ink is below the line but within the cell.
        EXPECT_GE(lowest, e.baseLine - 1);
        // The cell's bottom is rounded up to a whole pixel: 2251 units would give 226. Rounding
        // down could reject the last row that is properly part of the cell.
        EXPECT_LT(lowest, (bounds.bottom + 9) / 10);
        // The stems stand on the line: most glyph pixels lie above it.
        int onLine = 0;
        for (int x = bounds.left / 10; x <= bounds.right / 10; ++x)
            onLine += Is(store, x, e.baseLine - 1, e.color);
        EXPECT_GT(onLine, 5);
    }
    // The selected word's cell is inverted: the paper inside it, away from its glyphs.
    const QColor paper = Qt(SchemeColor(0, kSchemePaper));
    // Inverting turns each channel into 255 minus itself, so the expected colour follows from the
    // paper's and stays right if the scheme changes.
    const QColor inverted(255 - paper.red(), 255 - paper.green(), 255 - paper.blue());
    const LRect& cell = selected->GetFrameRect();
    // Two samples near opposite corners of the cell show that the whole cell is inverted and not
    // only the area round the letters. The third, 20 pixels to the right of the cell, shows that
    // the inversion stops there.
    EXPECT_EQ(store.pixelColor(cell.left / 10 + 2, cell.top / 10 + 3), inverted);
    EXPECT_EQ(store.pixelColor(cell.right / 10 - 2, cell.bottom / 10 - 35), inverted);
    EXPECT_EQ(store.pixelColor(cell.right / 10 + 20, cell.bottom / 10 - 20), paper);
    // The ink word draws its strokes in their colour.
    EXPECT_TRUE(Is(store, 550, 390, blue));
    // The word has strokes but no characters, so taking over ink must not make it count as a word
    // with text.
    EXPECT_EQ(inkWord->IsTextEmpty(), 1);
}

// Two text blocks of about thirty words in two fonts: one left aligned between 2000 and 6000,
// the current text block, and one right aligned.
TEST_F(CVornViewWordsTest, TextBlocksOnTheirLinesBetweenTheirIndents) {
    const COLORREF red = RGB(200, 0, 0);
    const COLORREF green = RGB(0, 120, 0);
    const char* const texts[] = {"Pen", "and",     "paper", "notes", "flow", "between",
                                 "the", "indents", "of",    "their", "block"};
    auto makeBlock = [&](std::int16_t left, std::int16_t right, WORD alignment, std::int16_t line,
                         COLORREF color, const char* face) {
        ScopedCurrentDocument current(document.get());
        auto* block = new CAbzatz;
        // Both indents are in logical units, so the column from 2000 to 6000 lies between pixels
        // 200 and 600.
        block->SetIndentsUnsnapped(left, right);
        block->SetAlignmentWord(alignment);
        const std::int32_t baseLine = PageMetrics.top + line * PageMetrics.lineSpacing;
        for (int i = 0; i < 30; ++i) {
            auto* word = new CLogos;
            LOGFONT font;
            font.lfHeight = -300;
            font.lfWeight = 400;
            font.SetFaceName(face);
            word->SetLogFont(font);
            // Eleven words are taken in turn, so thirty of them go through the list twice and then
            // use its first eight again.
            word->SetText(texts[i % 11]);
            word->SetTextColor(color);
            // Every word starts at the same spot, the left indent on the block's first line. The
            // reflow further down is what spreads them out over the lines.
            word->GetBoundsRect() = LRect(left, baseLine - 1, left + 1, baseLine);
            word->SetBaseLineOffset(1);
            EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 1);
            block->AddTail(word);
        }
        // The bounds are gathered from the words before the reflow starts at the first of them.
        // The block goes into the root list when its layout is finished.
        block->RecalcBounds();
        block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
        JournalAddTail(block, document->GetRootList());
        return block;
    };
    CAbzatz* left = makeBlock(2000, 6000, CAbzatz::AlignLeft, 3, red, "Arial");
    CAbzatz* right = makeBlock(1500, 7500, CAbzatz::AlignRight, 13, green, "Times New Roman");
    CRectObList& root = document->GetRootList();
    // Set by hand because the blocks do not go through AddCluster, which would otherwise widen the
    // root's rectangles to the page.
    root.GetBoundsRect() = root.GetFrameRect() = LRect(0, 0, 8500, 11000);
    // Set before Open, so that the first paint already draws the guides of the current block.
    document->m_currentTextBlock = left;
    Open();
    const QImage store = PageImage(*view);
    store.save(QString::fromStdString(::testing::TempDir() + "tandrel-text-blocks-view.png"));

    // Words on ruled lines, and the right-aligned lines ending at their indent.
    for (CAbzatz* block : {left, right}) {
        CLogos* previous = nullptr;
        for (CObject* object : *block) {
            // The block holds nothing but the words put in above, so the cast needs no check.
            auto* word = static_cast<CLogos*>(object);
            const std::int32_t baseLine = word->GetBoundsRect().top + word->GetBaseLineOffset();
            // A baseline on a ruled line is a whole number of spacings below the top margin: 3750
            // - 750 = 3000 is 6 times 500.
            EXPECT_EQ((baseLine - PageMetrics.top) % PageMetrics.lineSpacing, 0);
            // A change of line makes the previous word the last one on its line, and that word
            // must end exactly at the indent. The block's final line has no word after it and is
            // not checked here.
            if (block == right && previous && previous->GetLine() != word->GetLine()) {
                EXPECT_EQ(previous->GetBoundsRect().right, 7500);
            }
            previous = word;
        }
        // More than two line spacings high, so the words really wrapped. Otherwise the checks at
        // the line ends might never have run.
        EXPECT_GT(block->GetFrameRect().bottom - block->GetFrameRect().top, 2 * 500);
    }
    // No glyph pixel right of the left block's right indent, and glyphs near the right block's.
    const LRect& frame = left->GetFrameRect();
    // The left block's right indent of 6000 units is pixel 600, so the scan begins one column past
    // it. Red belongs to this block alone, so the other block's green words to the right are not
    // counted.
    int pastIndent = 0;
    for (int y = frame.top / 10; y <= frame.bottom / 10 + 5; ++y)
        for (int x = 601; x < 850; ++x)
            pastIndent += Is(store, x, y, red);
    EXPECT_EQ(pastIndent, 0);
    const LRect& rightFrame = right->GetFrameRect();
    // The right indent of 7500 units is pixel 750. The ten columns before it must hold glyphs, and
    // from 752 on there must be none. Column 751 is left out of both counts.
    int nearIndent = 0, beyond = 0;
    for (int y = rightFrame.top / 10; y <= rightFrame.bottom / 10; ++y) {
        for (int x = 740; x <= 750; ++x)
            nearIndent += Is(store, x, y, green);
        for (int x = 752; x < 850; ++x)
            beyond += Is(store, x, y, green);
    }
    EXPECT_GT(nearIndent, 20);
    EXPECT_EQ(beyond, 0);
    // The current block's guides cover the ruled line above its first line inside the column,
    // drawn with the paper's element; beside the column the dotted ruled line shows.
    const int guide = frame.top / 10;
    const QColor ruled = Qt(SchemeColor(0, kSchemeRuledLine));
    // Both scans run along the same row and keep clear of the column's edges at 200 and 600, so
    // the guides' ends cannot be taken for either result.
    int inside = 0, outside = 0;
    for (int x = 205; x < 595; ++x)
        inside += store.pixelColor(x, guide) == ruled;
    for (int x = 610; x < 830; ++x)
        outside += store.pixelColor(x, guide) == ruled;
    EXPECT_EQ(inside, 0);
    EXPECT_GT(outside, 20);
}

// --- Printing ----------------------------------------------------------------------------------

// A printing surface on an image of width x height pixels, white.
struct PrintSurface {
    PrintSurface(int width, int height, bool printing = true)
        : image(width, height, QImage::Format_RGB32) {
        // A new QImage has undefined pixels, so it is filled first. The white also shows where
        // printing left the sheet alone.
        image.fill(Qt::white);
        dc = std::make_unique<CQtDC>(image, printing);
    }
    // Declared before the device context that draws on it, and so destroyed after it. Tests reset
    // dc before they read pixels, which ends the drawing on the image.
    QImage image;
    std::unique_ptr<CQtDC> dc;
};

// The page area's mapping: both of its rectangles.
struct Mapping {
    RECT device;
    LRect logical;
    // Compares both rectangles member by member. Tests take a Mapping before printing and expect
    // an equal one afterwards, since printing borrows the page area the screen uses.
    bool operator==(const Mapping&) const = default;
};
Mapping MappingOf(const CCoordMapper& area) {
    return {area.GetDeviceRect(), area.GetLogicalRect()};
}

TEST_F(CVornViewTest, EachPageMapsItsBandOntoThePrintableAreaWithOneScale) {
    // Ink down to 90000 units reaches into a ninth page, so page 7, from 66000 to 77000, lies
    // within the document.
    AddCluster({{1000, 1000}, {2000, 90000}});
    Open();
    const Mapping screen = MappingOf(Area());
    PrintSurface surface(850, 1100);
    CPrintInfo info;
    for (const UINT page : {1u, 2u, 7u}) {
        SCOPED_TRACE(page);
        info.m_nCurPage = page;
        // Preparing a page moves the view's own page area onto the printer's surface, and OnPrint
        // puts the screen mapping back. The two calls belong together, and each round checks the
        // state between them and after them.
        view->OnPrepareDC(*surface.dc, &info);
        // Page numbers start at 1: page 2 begins at 11000 and page 7 at 66000.
        const std::int32_t top = static_cast<std::int32_t>(page - 1) * 11000;
        EXPECT_EQ(Area().GetLogicalRect(), (LRect{0, top, 8500, top + 11000}));
        EXPECT_EQ(Area().GetDeviceRect(), (RECT{0, 0, 850, 1100}));
        // One scale both ways: 10 units a pixel.
        EXPECT_EQ(Area().LogToDevPoint(LPoint(8500, top + 5500)), (POINT{850, 550}));
        view->OnPrint(*surface.dc, info);
        EXPECT_EQ(MappingOf(Area()), screen);
    }
    // Without a job's record, screen drawing: nothing changes.
    view->OnPrepareDC(*surface.dc, nullptr);
    EXPECT_EQ(MappingOf(Area()), screen);
}

TEST_F(CVornViewTest, TheScreenMappingSurvivesAPagePreparedTwiceAndAJobEndedEarly) {
    AddCluster({{1000, 1000}, {2000, 40000}});
    Open();
    const Mapping screen = MappingOf(Area());
    PrintSurface surface(850, 1100);
    CPrintInfo info;
    info.m_nCurPage = 2;
    view->OnPrepareDC(*surface.dc, &info);
    info.m_nCurPage = 3;
    // The second call finds the page area still mapped to page 2. It must not take that for the
    // screen's mapping, or the restore after printing would bring back a page instead of the view.
    view->OnPrepareDC(*surface.dc, &info); // a preview renders again
    view->OnPrint(*surface.dc, info);
    EXPECT_EQ(MappingOf(Area()), screen);

    info.m_nCurPage = 2;
    view->OnPrepareDC(*surface.dc, &info);
    // Takes the place of OnPrint when a job stops between preparing and printing. It too has to
    // give the screen its mapping back.
    view->OnEndPrinting(*surface.dc, info); // the job ended before the page printed
    EXPECT_EQ(MappingOf(Area()), screen);
    // And what the view shows is what it showed.
    view->InvalidateAll(TRUE);
    view->UpdateWindow();
    EXPECT_EQ(MappingOf(Area()), screen);
}

TEST_F(CVornViewTest, InkAcrossAPageBoundaryIsCutOnPaperAndWholeInThePreview) {
    // 30 pixels wide, from 500 units above the page end to 500 below.
    AddCluster({{4000, 10500}, {4000, 11500}}, 30, RGB(200, 0, 0));
    Open();
    const QColor red(200, 0, 0);
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "paper");
        // A sheet taller than the band: the band is 1100 pixels high on it.
        PrintSurface surface(850, 1300);
        CPrintInfo info;
        info.m_bPreview = preview ? TRUE : FALSE;
        info.m_nCurPage = 1;
        view->OnPrepareDC(*surface.dc, &info);
        // The samples below are measured from where the band ends on the sheet, so they do not
        // assume that it starts at row 0.
        const RECT band = Area().LogToDevRect(Area().GetLogicalRect(), FALSE);
        EXPECT_EQ(band.bottom - band.top, 1100);
        view->OnPrint(*surface.dc, info);
        surface.dc.reset();
        // The ink runs from 50 pixels above the band's end to 50 below it, plus half its 30-pixel
        // pen. A sample 20 above is therefore ink in both modes, one 20 below is ink only in the
        // preview, and one 80 below is past the ink in both.
        EXPECT_EQ(surface.image.pixelColor(400, band.bottom - 20), red);
        EXPECT_EQ(surface.image.pixelColor(400, band.bottom + 20),
                  preview ? red : QColor(Qt::white));
        EXPECT_EQ(surface.image.pixelColor(400, band.bottom + 80), QColor(Qt::white));
    }
}

TEST_F(CVornViewTest, ThePageCountCoversTheContentWithinTheSixteenBitRange) {
    Open();
    const struct {
        const char* what;
        std::int32_t bottom; // of the root list's frame
        std::int16_t pageHeight;
        std::int16_t pages;
    } cases[] = {
        {"shorter than a page", 4000, 11000, 1}, {"exactly two pages", 22000, 11000, 2},
        {"into a third page", 22500, 11000, 3},  {"very tall", 0x7ffffff0, 11000, 0x7fff},
        {"a page height of 0", 22500, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pages counted must hold ink near their end. The very tall case gets none and relies
        // on its frame alone.
        if (c.bottom < 100000) // ink into the last band, which trimming keeps then
            AddCluster({{1000, c.bottom - 100}, {2000, c.bottom - 100}});
        // Comes after AddCluster, which writes the frame itself. Only the frame's bottom and the
        // page height decide the count: 22500 over 11000 is two pages and a bit, so 3.
        document->GetRootList().GetFrameRect() = LRect{0, 0, 8500, c.bottom};
        ScopedCurrentDocument current(document.get());
        // Changed after the document has been made current, because that brings in the document's
        // own metrics. A height of 0 must give one page and no division by zero.
        PageMetrics.height = c.pageHeight;
        // The very tall frame would need about 195000 pages, and the 16-bit result has to stop at
        // 0x7fff instead of wrapping round to a small or negative number.
        EXPECT_EQ(document->GetPageCount(), c.pages);
        if (c.pageHeight > 0) {
            CPrintInfo info;
            info.m_bPreview = TRUE; // no dialog
            EXPECT_TRUE(view->OnPreparePrinting(info));
            EXPECT_EQ(info.m_maxPage, static_cast<UINT>(c.pages));
            EXPECT_EQ(info.m_fromPage, 1u);
            EXPECT_EQ(info.m_toPage, static_cast<UINT>(c.pages));
            EXPECT_EQ(info.m_nNumPreviewPages, 2u);
        }
    }
}

// Three pages with a blue stroke on the second and a green one on the third.
class CVornViewPrintTest : public CVornViewTest {
protected:
    void AddThreePages() {
        // Page 2 begins at 11000 units, so a stroke at 13000 lies (13000 - 11000) / 10 = 200
        // pixels down its sheet. Page 3 begins at 22000, and the stroke at 27000 lies 500 pixels
        // down.
        AddCluster({{2000, 13000}, {6000, 13000}}, 30, RGB(0, 0, 200));
        AddCluster({{2000, 27000}, {6000, 27000}}, 30, RGB(0, 160, 0));
        // Three pages of 11000 units. This has to follow both AddCluster calls, since each of them
        // resets the frame to the bounds.
        document->GetRootList().GetFrameRect() = LRect{0, 0, 8500, 33000};
    }
};

TEST_F(CVornViewPrintTest, EveryPageThroughTheLoopShowsItsBandsPaperAndInk) {
    AddThreePages();
    Open();
    const Mapping screen = MappingOf(Area());
    CPrintInfo info;
    // Preview mode keeps the print dialog from coming up in the test.
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    ASSERT_EQ(info.m_maxPage, 3u);
    const QColor paper = Qt(SchemeColor(0, kSchemePaper));
    const struct {
        UINT page;
        QColor at200; // where the second page's stroke lies on its sheet
        QColor at500; // and the third page's
    } cases[] = {
        {1, paper, paper},
        {2, QColor(0, 0, 200), paper},
        {3, paper, QColor(0, 160, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // A fresh white sheet for each page, so ink from the page before cannot be mistaken for
        // this one's.
        PrintSurface sheet(850, 1100);
        // Narrows the job to one page. The record is used again in each round, so both ends of the
        // range are set every time.
        info.m_fromPage = info.m_toPage = c.page;
        EXPECT_TRUE(PrintPages(*view, *sheet.dc, info, {}));
        sheet.dc.reset();
        EXPECT_EQ(sheet.image.pixelColor(400, 200), c.at200);
        EXPECT_EQ(sheet.image.pixelColor(400, 500), c.at500);
        EXPECT_EQ(sheet.image.pixelColor(400, 75), Qt(SchemeColor(0, kSchemeTopMargin)));
        EXPECT_EQ(sheet.image.pixelColor(100, 600), Qt(SchemeColor(0, kSchemeLeftMargin)));
        // The loop must leave the screen mapping as it was after each job, not only after the
        // last.
        EXPECT_EQ(MappingOf(Area()), screen);
    }
}

TEST_F(CVornViewPrintTest, ThreePagesToAPdfFile) {
    AddThreePages();
    Open();
    TempDir dir;
    const std::string path = dir.File("three.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    // Sets the resolution the program prints with, in place of whatever the printer object chose
    // for high resolution.
    SetPrinterResolution(printer);
    EXPECT_EQ(printer.resolution(), 600);
    CPrintInfo info;
    info.m_printer = &printer;
    info.m_bPreview = TRUE; // the dialog is the command's, tried elsewhere
    ASSERT_TRUE(view->OnPreparePrinting(info));
    // The preparation is done and the dialog avoided, so the flag goes back and the pages are
    // printed as on paper, with ink cut at the page's end.
    info.m_bPreview = FALSE;
    std::vector<UINT> progress;
    // Called with the page's number. It returns true each time and the job is expected to go
    // through all three pages, in order and once each.
    EXPECT_TRUE(PrintPages(*view, printer, info, [&](UINT page) {
        progress.push_back(page);
        return true;
    }));
    EXPECT_EQ(progress, (std::vector<UINT>{1, 2, 3}));
    ASSERT_TRUE(printer.printerState() != QPrinter::Error);
    // Needs the qpdf tool on the machine. An exit status of 0 means it read the file's structure
    // without errors or warnings.
    EXPECT_EQ(std::system(("qpdf --check '" + path + "' > /dev/null").c_str()), 0);
    const std::string pages = dir.File("pages.txt");
    ASSERT_EQ(std::system(("qpdf --show-npages '" + path + "' > '" + pages + "'").c_str()), 0);
    std::ifstream in(pages);
    // Starts at 0, so a file that cannot be read fails the comparison below.
    int count = 0;
    in >> count;
    EXPECT_EQ(count, 3);
}

// --- A new document in the program's frame -----------------------------------------------------

class CVornViewFrameTest : public VornAppFixture {};

TEST_F(CVornViewFrameTest, ANewDocumentShowsAPageAtTheWindowsWidth) {
    ASSERT_TRUE(Start(""));
    auto* frame = dynamic_cast<CVornFrame*>(Frame().MDIGetActive());
    ASSERT_NE(frame, nullptr);
    auto* local = dynamic_cast<CVornView*>(frame->GetLocalView());
    ASSERT_NE(local, nullptr);
    // 0 keeps the size the frame opened with and 500 resizes it. The page must span the width both
    // times, so it is the scale that changes and not the logical width.
    for (int width : {0, 500}) {
        if (width)
            frame->GetWidget()->resize(width, 400);
        ProcessEvents();
        SCOPED_TRACE(width);
        const CCoordMapper* area = local->GetFirstPageArea();
        ASSERT_NE(area, nullptr);
        EXPECT_GT(Width(local->GetDrawArea()), 100); // not shrunk to its title bar
        EXPECT_GT(Height(local->GetDrawArea()), 100);
        // The page area must follow the draw area after a resize. A stale device rectangle would
        // draw the page at its old width.
        EXPECT_EQ(area->GetDeviceRect(), local->GetDrawArea());
        EXPECT_EQ(area->GetLogicalRect().left, 0);
        EXPECT_EQ(area->GetLogicalRect().right, 8500);
    }
}

TEST_F(CVornViewFrameTest, PrintAndPrintPreviewFollowThePrinterFlag) {
    ASSERT_TRUE(Start(""));
    EXPECT_TRUE(Frame().m_printerFonts); // Qt prints to a PDF file without any printer
    QAction* print = Frame().FindMenuAction(ID_FILE_PRINT);
    QAction* preview = Frame().FindMenuAction(ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(print, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QStringLiteral("Print Pre&view"));
    // The action's parent is the menu that holds it. UpdateMenu is given that menu, and so both
    // print commands are brought up to date together.
    auto* file = qobject_cast<QMenu*>(print->parent());
    ASSERT_NE(file, nullptr);
    // Goes on, off and on again, so the test also sees the commands come back and not just go
    // grey.
    for (const BOOL flag : {TRUE, FALSE, TRUE}) {
        SCOPED_TRACE(flag);
        Frame().m_printerFonts = flag;
        Frame().UpdateMenu(*file);
        EXPECT_EQ(print->isEnabled(), flag != FALSE);
        EXPECT_EQ(preview->isEnabled(), flag != FALSE);
    }
}

// Answers the next print dialog with a PDF file of the pages from first to last, once it is up;
// a last page of 0 leaves the range alone, and no path cancels.
void AnswerPrintDialog(const std::string& path, int first, int last, int& answered) {
    // The command that opens the dialog does not return until the dialog is closed. The answer has
    // to come from a timer, which goes on firing in the dialog's own event loop.
    auto* poll = new QTimer;
    // The path and page numbers are copied because this function returns before the timer fires.
    // The counter is a reference, so the caller's variable must still exist when the dialog is
    // answered.
    QObject::connect(poll, &QTimer::timeout, [poll, path, first, last, &answered] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        // No dialog yet, or another kind of modal window: the timer goes on and looks again at its
        // next tick.
        if (!dialog)
            return;
        poll->stop();
        // Deleted later and not at once, since this code is running inside the timer's own signal.
        poll->deleteLater();
        ++answered;
        if (path.empty()) {
            dialog->reject();
            return;
        }
        // The fields are found by the object names inside Qt's dialog. One that is not found is
        // passed over, and the mistake then shows up as a missing file or a wrong page count.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(QString::fromStdString(path));
        if (last > 0) {
            if (auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange")))
                range->setChecked(true);
            if (auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from")))
                from->setValue(first);
            if (auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to")))
                to->setValue(last);
        }
        dialog->accept();
    });
    poll->start(10);
}

int PdfPageCount(const std::string& path) {
    // A negative result means that there is no readable PDF: the check failed, the count could not
    // be taken, or no number was read.
    if (std::system(("qpdf --check '" + path + "' > /dev/null 2>&1").c_str()) != 0)
        return -1;
    const std::string count = path + ".pages";
    if (std::system(("qpdf --show-npages '" + path + "' > '" + count + "'").c_str()) != 0)
        return -1;
    std::ifstream in(count);
    int pages = -1;
    in >> pages;
    return pages;
}

TEST_F(CVornViewFrameTest, ThePrintCommandWritesThePagesPickedInItsDialog) {
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    // 44000 is four times the page height of 11000.
    document->GetRootList().GetFrameRect() = LRect{0, 0, 8500, 44000}; // four pages
    auto* stroke = new CStroke;
    // Ink at 43000 units lies on the fourth page, which runs from 33000 to 44000, so the last page
    // has content and belongs to the count.
    stroke->AddPoints(std::vector<LPoint>{{1000, 43000}, {2000, 43000}});
    auto* cluster = new CCluster;
    cluster->AddStroke(stroke);
    JournalAddTail(cluster, document->GetRootList());
    QAction* print = Frame().FindMenuAction(ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    const struct {
        const char* what;
        const char* file; // none: cancelled
        int first, last;
        int pages;
    } cases[] = {
        {"every page", "all.pdf", 0, 0, 4},
        {"pages two to three", "some.pdf", 2, 3, 2},
        {"cancelled", nullptr, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.file ? dir.File(c.file) : std::string();
        int answered = 0;
        // Has to come before the trigger, which blocks until the dialog has been answered.
        AnswerPrintDialog(path, c.first, c.last, answered);
        print->trigger();
        ProcessEvents();
        // Exactly one dialog for each command. None would mean the job went ahead without asking.
        EXPECT_EQ(answered, 1);
        if (c.file) {
            // Every page gives 4 and the range from 2 to 3, both ends included, gives 2. The
            // cancelled case has no file to look at.
            EXPECT_EQ(PdfPageCount(path), c.pages);
        }
    }
    // Neither printing nor cancelling may bring up a message box.
    EXPECT_TRUE(boxes->Boxes().empty());
    Close();
}

} // namespace
