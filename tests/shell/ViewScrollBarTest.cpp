// The view's scroll bars: their place beside the rulers, the page buttons and the corner, the
// scroll codes they report, and that they show only the position the view sets.
#include "shell/ViewScrollBar.h"

#include "platform/Messages.h"
#include "tests/shell/ViewControlTestHost.h"

#include <QScrollBar>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One placement case: the host's kind and ruler state at creation, an optional later change, and
// the two rectangles expected at the end. The rectangles are left, top, right, bottom inside the
// view, with right and bottom exclusive, so {383, 0, 400, 270} is a bar 17 wide and 270 high.
struct BarPlacement {
    const char* name;
    bool remote;
    BOOL rulers;
    // When not empty: the view is resized to it, the rulers set to rulersAfter, and both bars
    // repositioned.
    QSize resizeTo;
    // A row that changes nothing but the rulers still has to name a size, or the change is
    // skipped: RulersShownLater gives 400 x 300 again, and the vertical bar's top goes from 0 to
    // 20.
    BOOL rulersAfter;
    RECT vertical;
    // Rulers do not move this one. It ends 15 short of the right edge in a local view and at the
    // edge in a remote one: 385 against 400.
    RECT horizontal;
};

// To work out a new row, take Resized at 500 x 200: the vertical bar starts at 500 - 17 = 483 and
// ends at 200 - 30 = 170; the horizontal one starts at 200 - 19 = 181 and ends at 500 - 15 = 485.
const BarPlacement kPlacements[] = {
    // Client 400 x 300: the vertical bar stops 2 x 15 above the bottom for the page buttons,
    // the horizontal bar leaves the vertical arrow height (15) free at its right.
    {"RulersHidden", false, FALSE, {}, FALSE, {383, 0, 400, 270}, {0, 281, 385, 300}},
    {"RulersShown", false, TRUE, {}, FALSE, {383, 20, 400, 270}, {0, 281, 385, 300}},
    {"RemoteView", true, FALSE, {}, FALSE, {383, 0, 400, 270}, {0, 281, 400, 300}},
    {"Resized", false, FALSE, {500, 200}, FALSE, {483, 0, 500, 170}, {0, 181, 485, 200}},
    {"RulersShownLater", false, FALSE, {400, 300}, TRUE, {383, 20, 400, 270}, {0, 281, 385, 300}},
    {"RulersHiddenLater", false, TRUE, {450, 320}, FALSE, {433, 0, 450, 290}, {0, 301, 435, 320}},
    {"RemoteResized", true, FALSE, {300, 250}, TRUE, {283, 0, 300, 220}, {0, 231, 300, 250}},
};

class CViewScrollBarPlacementTest : public ::testing::TestWithParam<BarPlacement> {
protected:
    // Has to be in force before a bar is created, because a bar keeps the thickness it had at
    // Create; the rectangles in the table depend on these sizes.
    FixedScrollBarMetrics metrics;
};

TEST_P(CViewScrollBarPlacementTest, SitsBesideRulersButtonsAndCorner) {
    const BarPlacement& c = GetParam();
    // Declared ahead of the bars, so that they are destroyed first, while the widget that parents
    // their windows still exists.
    std::unique_ptr<TestControlHost> host =
        c.remote ? std::make_unique<RemoteTestHost>() : std::make_unique<TestControlHost>();
    host->rulers = c.rulers;
    CViewScrollBar vertical;
    CViewScrollBar horizontal;
    ASSERT_TRUE(vertical.Create(*host, 1));
    ASSERT_TRUE(horizontal.Create(*host, 0));
    // The {} in the table is a default QSize, -1 x -1, which counts as empty. Size and rulers are
    // both changed before the bars are asked to move, since one Reposition has to account for the
    // two together.
    if (!c.resizeTo.isEmpty()) {
        host->widget.resize(c.resizeTo);
        host->rulers = c.rulersAfter;
        vertical.Reposition(*host);
        horizontal.Reposition(*host);
    }
    QScrollBar* verticalWindow = vertical.GetWidget();
    QScrollBar* horizontalWindow = horizontal.GetWidget();
    ASSERT_TRUE(verticalWindow && horizontalWindow);
    EXPECT_EQ(ToString(GeometryOf(*verticalWindow)), ToString(c.vertical));
    EXPECT_EQ(ToString(GeometryOf(*horizontalWindow)), ToString(c.horizontal));
    EXPECT_EQ(verticalWindow->orientation(), Qt::Vertical);
    EXPECT_EQ(horizontalWindow->orientation(), Qt::Horizontal);
    EXPECT_EQ(verticalWindow->parentWidget(), &host->widget);
}

INSTANTIATE_TEST_SUITE_P(CViewScrollBarTest, CViewScrollBarPlacementTest,
                         ::testing::ValuesIn(kPlacements),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class CViewScrollBarTest : public ::testing::Test {
protected:
    // A vertical bar over the range 0 to max, at pos; answers its window.
    QScrollBar& MakeBar(CViewScrollBar& bar, int max, int pos) {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // The range goes in before the position, as a Qt scroll bar holds its value within its
        // range.
        EXPECT_TRUE(bar.Create(host, 1));
        bar.SetScrollRange(0, max, TRUE);
        bar.SetScrollPos(pos, TRUE);
        return *bar.GetWidget();
    }

    FixedScrollBarMetrics metrics;
    TestControlHost host;
};

// A bar has a size and a kind only between Create and Destroy. The kind falls back to 0, which is
// also what a horizontal bar is created with, so IsCreated is the call that tells a destroyed bar
// from a horizontal one.
TEST_F(CViewScrollBarTest, KeepsTheSystemSizesWhileItHasAWindow) {
    CViewScrollBar vertical;
    CViewScrollBar horizontal;
    EXPECT_FALSE(vertical.IsCreated());
    EXPECT_EQ(vertical.GetWidth(), 0);
    ASSERT_TRUE(vertical.Create(host, 1));
    ASSERT_TRUE(horizontal.Create(host, 0));
    EXPECT_EQ(vertical.GetKind(), 1);
    EXPECT_EQ(vertical.GetWidth(), kBarWidth);
    EXPECT_EQ(vertical.GetHeight(), kBarArrowHeight);
    // The mirror of the vertical bar: here the height is the thickness and the width is that of an
    // arrow.
    EXPECT_EQ(horizontal.GetWidth(), kHorzArrowWidth);
    EXPECT_EQ(horizontal.GetHeight(), kHorzBarHeight);

    // A second Create keeps the window it has.
    QScrollBar* window = vertical.GetWidget();
    EXPECT_TRUE(vertical.Create(host, 1));
    EXPECT_EQ(vertical.GetWidget(), window);

    vertical.Destroy();
    EXPECT_FALSE(vertical.IsCreated());
    EXPECT_EQ(vertical.GetKind(), 0);
    EXPECT_EQ(vertical.GetWidth(), 0);
    EXPECT_EQ(vertical.GetHeight(), 0);
    // The one left is the horizontal bar's. The vertical bar's window is off the host without the
    // test having run the event loop.
    EXPECT_EQ(host.widget.findChildren<QScrollBar*>().size(), 1);
}

// A view without a window makes Create fail and leaves the bar as if it had never been tried: no
// window, no size, and a Reposition that simply returns.
TEST_F(CViewScrollBarTest, NeedsTheViewsWindow) {
    class WindowlessHost final : public TestControlHost {
    public:
        QWidget* GetControlParent() override { return nullptr; }
    } windowless;
    CViewScrollBar bar;
    EXPECT_FALSE(bar.Create(windowless, 1));
    EXPECT_FALSE(bar.IsCreated());
    EXPECT_EQ(bar.GetWidth(), 0);
    bar.Reposition(windowless); // nothing to move
}

TEST_F(CViewScrollBarTest, RepositionKeepsTheThicknessItWasMadeWith) {
    CViewScrollBar vertical;
    ASSERT_TRUE(vertical.Create(host, 1));
    ScopedSystemMetrics wider;
    // Changed after Create, so a bar that asked the system again would start at 420 - 30 = 390.
    // The expected 403 is 420 - 17, the thickness from creation.
    wider.Set(SM_CXVSCROLL, 30);
    host.widget.resize(420, 300);
    vertical.Reposition(host);
    EXPECT_EQ(ToString(GeometryOf(*vertical.GetWidget())), ToString(RECT{403, 0, 420, 270}));
}

// The bar keeps the position and its window shows it, thumb and value.
void ExpectShows(const CViewScrollBar& bar, int pos) {
    // Three separate records have to agree. A Qt slider's sliderPosition can part from its value
    // during a drag, so a thumb left where the mouse dropped it would show up there even with the
    // value right.
    EXPECT_EQ(bar.GetScrollPos(), pos);
    EXPECT_EQ(bar.GetWidget()->value(), pos);
    EXPECT_EQ(bar.GetWidget()->sliderPosition(), pos);
}

// The centre of a part of the bar, where the user clicks it.
QPoint CentreOf(QScrollBar& bar, QStyle::SubControl part) {
    // The option is filled by hand because QScrollBar's own initStyleOption is protected. The
    // style works the rectangle out from range, position and page step, so call this after those
    // are set; a point taken earlier may lie on another part.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    // initFrom copies general widget state and knows nothing of orientation, so this flag is added
    // beside the orientation field.
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

struct ClickCase {
    const char* name;
    int kind;
    QStyle::SubControl part;
    // The log entry expected from the host: V or H for the bar, the Win32 scroll code, then the
    // position, which is 0 for line and page codes.
    const char* reported;
};

// Left and right share their codes with up and down, as in Win32: SB_LINELEFT is SB_LINEUP (0) and
// SB_PAGERIGHT is SB_PAGEDOWN (3). The letter alone tells the bars apart.
const ClickCase kClicks[] = {
    {"LineUp", 1, QStyle::SC_ScrollBarSubLine, "V 0 0"},
    {"LineDown", 1, QStyle::SC_ScrollBarAddLine, "V 1 0"},
    {"PageUp", 1, QStyle::SC_ScrollBarSubPage, "V 2 0"},
    {"PageDown", 1, QStyle::SC_ScrollBarAddPage, "V 3 0"},
    {"LineLeft", 0, QStyle::SC_ScrollBarSubLine, "H 0 0"},
    {"PageRight", 0, QStyle::SC_ScrollBarAddPage, "H 3 0"},
};

class CViewScrollBarClickTest : public ::testing::TestWithParam<ClickCase> {
protected:
    FixedScrollBarMetrics metrics;
    TestControlHost host;
};

TEST_P(CViewScrollBarClickTest, ReportsTheCodeAndLeavesThePosition) {
    const ClickCase& c = GetParam();
    CViewScrollBar bar;
    ASSERT_TRUE(bar.Create(host, c.kind));
    bar.SetScrollRange(0, 10, TRUE);
    // The middle of the range leaves room on both sides of the thumb, so both page areas can be
    // clicked and a move either way would be noticed.
    bar.SetScrollPos(5, TRUE);
    QScrollBar& window = *bar.GetWidget();
    Click(window, CentreOf(window, c.part));
    // The whole log is compared, so a click must give one report and nothing more on release. The
    // host does not answer it, hence the position stays at 5.
    EXPECT_EQ(host.log, std::vector<std::string>{c.reported});
    ExpectShows(bar, 5);
}

INSTANTIATE_TEST_SUITE_P(CViewScrollBarTest, CViewScrollBarClickTest, ::testing::ValuesIn(kClicks),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CViewScrollBarTest, ShowsThePositionTheViewSetsAnswering) {
    CViewScrollBar bar;
    QScrollBar& window = MakeBar(bar, 10, 2);
    // Here the host answers from inside the report. Page down adds 4 to the 2 set before, and the
    // 6 has to survive the rest of the click.
    host.onScroll = [](UINT code, UINT, CViewScrollBar& scrolled) {
        if (code == SB_PAGEDOWN)
            scrolled.SetScrollPos(scrolled.GetScrollPos() + 4, TRUE);
    };
    Click(window, CentreOf(window, QStyle::SC_ScrollBarAddPage));
    ExpectShows(bar, 6);
}

TEST_F(CViewScrollBarTest, ThumbDragTracksAndReportsTheReleasePosition) {
    CViewScrollBar bar;
    QScrollBar& window = MakeBar(bar, 100, 0);
    const QPoint thumb = CentreOf(window, QStyle::SC_ScrollBarSlider);
    SendMouse(window, QEvent::MouseButtonPress, thumb);
    SendMouse(window, QEvent::MouseMove, thumb + QPoint(0, 60));
    // Press and move together give one report, the tracking one.
    ASSERT_EQ(host.log.size(), 1u);
    const std::string tracked = host.log[0];
    // rfind with start 0 tests for a prefix. The position after it depends on the style's thumb
    // and groove sizes, so it is taken from the log instead of being fixed: "V 5 30" would give
    // "30" and make "V 4 30" the entry expected at release.
    ASSERT_EQ(tracked.rfind("V 5 ", 0), 0u) << tracked;
    const std::string pos = tracked.substr(4);
    EXPECT_NE(pos, "0");
    SendMouse(window, QEvent::MouseButtonRelease, thumb + QPoint(0, 60));
    EXPECT_EQ(host.log, (std::vector<std::string>{tracked, "V 4 " + pos}));
    // The view did not move it: the thumb goes back.
    ExpectShows(bar, 0);
}

TEST_F(CViewScrollBarTest, TheViewMayDestroyTheBarWhileItReports) {
    CViewScrollBar bar;
    QScrollBar& window = MakeBar(bar, 10, 5);
    // The bar goes away while its window is still handling the mouse press, so the bar must forget
    // the window at once, yet the window has to last until the event is done with it.
    host.onScroll = [](UINT, UINT, CViewScrollBar& scrolled) { scrolled.Destroy(); };
    Click(window, CentreOf(window, QStyle::SC_ScrollBarAddLine));
    EXPECT_FALSE(bar.IsCreated());
    EXPECT_EQ(bar.GetWidget(), nullptr);
    // Carries out a deletion that was put off with deleteLater. From here on the reference named
    // window must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.widget.findChildren<QScrollBar*>().isEmpty());
}

} // namespace
