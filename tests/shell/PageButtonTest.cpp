// The view's page buttons: their place under the vertical bar, their frame and glyph, the
// pressed look only while enabled, and a click that sends the command and leaves the focus.
#include "shell/PageButton.h"

#include "platform/Messages.h"
#include "platform/qt/QtDC.h"
#include "tests/shell/ViewControlTestHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// One row of the placement test. The rectangles are left, top, right, bottom with the right and
// bottom edges excluded, so {383, 285, 400, 300} is a button 17 wide and 15 high.
struct ButtonPlacement {
    const char* name;
    BOOL rulers;
    QSize resizeTo; // when not empty: the view is resized to it and the buttons repositioned
    RECT next;
    RECT previous;
};

// The rows with and without rulers expect the same rectangles: turning rulers on must not shift
// the buttons. The resized row follows from the new client size: 500 - 17 = 483, 200 - 15 = 185,
// and 185 - 15 = 170 for the button above.
const ButtonPlacement kPlacements[] = {
    // Client 400 x 300: Next page in the lowest 15 rows, Previous page above it, 17 wide.
    {"RulersHidden", FALSE, {}, {383, 285, 400, 300}, {383, 270, 400, 285}},
    {"RulersShown", TRUE, {}, {383, 285, 400, 300}, {383, 270, 400, 285}},
    {"Resized", FALSE, {500, 200}, {483, 185, 500, 200}, {483, 170, 500, 185}},
};

class CPageButtonPlacementTest : public ::testing::TestWithParam<ButtonPlacement> {
protected:
    // Declared before the host, so it is constructed first and destroyed after it. The fixtures
    // below keep the same order.
    FixedScrollBarMetrics metrics;
    TestControlHost host;
};

TEST_P(CPageButtonPlacementTest, SitsUnderTheVerticalBar) {
    const ButtonPlacement& c = GetParam();
    // Set before the buttons are created, because the rows without a resize check the place that
    // Create alone gives them.
    host.rulers = c.rulers;
    CPageButton previous(ID_PREV_PAGE);
    CPageButton next(ID_NEXT_PAGE);
    ASSERT_TRUE(previous.Create(host, ID_PREV_PAGE));
    ASSERT_TRUE(next.Create(host, ID_NEXT_PAGE));
    // A default QSize is -1 x -1, which counts as empty, so {} in the table means that Reposition
    // is not exercised for that row.
    if (!c.resizeTo.isEmpty()) {
        host.widget.resize(c.resizeTo);
        previous.Reposition(host);
        next.Reposition(host);
    }
    // Compared as text, so that a failure prints all four edges.
    EXPECT_EQ(ToString(GeometryOf(*next.GetWidget())), ToString(c.next));
    EXPECT_EQ(ToString(GeometryOf(*previous.GetWidget())), ToString(c.previous));
}

INSTANTIATE_TEST_SUITE_P(CPageButtonTest, CPageButtonPlacementTest,
                         ::testing::ValuesIn(kPlacements),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class CPageButtonTest : public ::testing::Test {
protected:
    FixedScrollBarMetrics metrics;
    TestControlHost host;
};

// Walks one button through its whole life: created, created again, destroyed, then repositioned
// with no window. The last call has no expectation of its own; it must simply return.
TEST_F(CPageButtonTest, DestroyClearsTheIdAndTheWindow) {
    CPageButton next(ID_NEXT_PAGE);
    ASSERT_TRUE(next.Create(host, ID_NEXT_PAGE));
    QAbstractButton* window = next.GetWidget();
    // A second Create on a live button reports success and keeps the same widget instead of adding
    // another child to the host.
    EXPECT_TRUE(next.Create(host, ID_NEXT_PAGE));
    EXPECT_EQ(next.GetWidget(), window);
    next.Destroy();
    EXPECT_FALSE(next.IsCreated());
    EXPECT_EQ(next.GetId(), 0u);
    // Checked without running the event loop, so a child whose deletion was merely queued would
    // still be found here.
    EXPECT_TRUE(host.widget.findChildren<QAbstractButton*>().isEmpty());
    next.Reposition(host); // nothing to move
}

// The button drawn into an image of the item's size, as its window paints it.
QImage Drawn(const CPageButton& button, UINT state) {
    // A new QImage has undefined pixels, so it is filled first. Magenta makes a pixel that
    // DrawItem leaves out differ from the black, white and greys expected below.
    QImage image(kBarWidth, kBarArrowHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    CQtDC dc(image);
    button.DrawItem(dc, RECT{0, 0, kBarWidth, kBarArrowHeight}, state);
    return image;
}



// A 17 x 15 button. The glyphs are 7 x 8: raised, Next page's starts at (4, 3) and Previous
// page's at (4, 2); pressed, both move one pixel right and down.
const ButtonPixel kPixels[] = {
    {"corner left out of the outline", ID_NEXT_PAGE, false, 0, 0, kShadow},
    {"corner left out of the outline", ID_NEXT_PAGE, false, 16, 14, kShadow},
    {"outline, top", ID_NEXT_PAGE, false, 1, 0, kBlack},
    {"outline, left", ID_NEXT_PAGE, false, 0, 1, kBlack},
    {"outline, right", ID_NEXT_PAGE, false, 16, 7, kBlack},
    {"outline, bottom", ID_NEXT_PAGE, false, 8, 14, kBlack},
    {"raised: white top-left", ID_NEXT_PAGE, false, 1, 1, kWhite},
    {"raised: white left edge", ID_NEXT_PAGE, false, 1, 11, kWhite},
    {"raised: white top edge", ID_NEXT_PAGE, false, 13, 1, kWhite},
    {"raised: face", ID_NEXT_PAGE, false, 2, 2, kFace},
    {"raised: shadow at the right", ID_NEXT_PAGE, false, 14, 7, kShadow},
    {"raised: shadow at the bottom", ID_NEXT_PAGE, false, 7, 12, kShadow},
    {"raised: Next glyph's top row", ID_NEXT_PAGE, false, 4, 3, kBlack},
    {"raised: Next glyph's top row", ID_NEXT_PAGE, false, 10, 3, kBlack},
    {"raised: Next glyph's white is left as it was", ID_NEXT_PAGE, false, 4, 4, kFace},
    {"raised: Next glyph's lowest tip", ID_NEXT_PAGE, false, 7, 10, kBlack},
    {"raised: Previous glyph's top tip", ID_PREV_PAGE, false, 7, 2, kBlack},
    {"raised: Previous glyph's bottom row", ID_PREV_PAGE, false, 4, 9, kBlack},
    {"pressed: shadow top-left", ID_NEXT_PAGE, true, 1, 1, kShadow},
    {"pressed: shadow along the left", ID_NEXT_PAGE, true, 1, 7, kShadow},
    {"pressed: face to the outline", ID_NEXT_PAGE, true, 15, 13, kFace},
    {"pressed: Next glyph moved", ID_NEXT_PAGE, true, 5, 4, kBlack},
    {"pressed: Next glyph moved", ID_NEXT_PAGE, true, 4, 3, kFace},
    {"pressed: Previous glyph moved", ID_PREV_PAGE, true, 8, 3, kBlack},
};

// Passes the item state straight to DrawItem, with no mouse involved. Both buttons must be enabled
// for the pressed rows to show the pressed look; enabling them before Create also shows that the
// setting outlives the creation of the window.
TEST_F(CPageButtonTest, DrawsTheFrameAndTheGlyph) {
    CPageButton next(ID_NEXT_PAGE);
    CPageButton previous(ID_PREV_PAGE);
    next.Enable(TRUE);
    previous.Enable(TRUE);
    ASSERT_TRUE(next.Create(host, ID_NEXT_PAGE));
    ASSERT_TRUE(previous.Create(host, ID_PREV_PAGE));
    for (const ButtonPixel& c : kPixels) {
        const CPageButton& button = c.id == ID_NEXT_PAGE ? next : previous;
        // Each row gets a fresh image, so nothing drawn for a raised row can remain under a
        // pressed one. In the pressed rows Next page's glyph corner goes from (4, 3) to (5, 4),
        // and (4, 3) has to turn back to face colour.
        const QImage image = Drawn(button, c.pressed ? ODS_SELECTED : 0);
        EXPECT_EQ(image.pixel(c.x, c.y), c.colour)
            << c.what << " at (" << c.x << ", " << c.y << ")";
    }
}

// One row of the press test; the two flags say when Enable is called relative to the mouse press.
struct PressCase {
    const char* name;
    bool enableFirst;  // Enable(TRUE) before the press
    bool disableAfter; // and Enable(FALSE) after it, while it is held down
    bool looksPressed;
};

const PressCase kPresses[] = {
    {"NeverEnabled", false, false, false},
    {"Enabled", true, false, true},
    {"DisabledWhileHeld", true, true, false},
};

class CPageButtonPressTest : public ::testing::TestWithParam<PressCase> {
protected:
    FixedScrollBarMetrics metrics;
    TestControlHost host;
};

// Compares a grab taken before the press with one taken while the mouse button is held. There is
// no release, so the command itself is not tested here.
TEST_P(CPageButtonPressTest, LooksPressedOnlyWhileEnabled) {
    const PressCase& c = GetParam();
    CPageButton next(ID_NEXT_PAGE);
    ASSERT_TRUE(next.Create(host, ID_NEXT_PAGE));
    QAbstractButton& window = *next.GetWidget();
    const QImage raised = window.grab().toImage();
    if (c.enableFirst)
        next.Enable(TRUE);
    SendMouse(window, QEvent::MouseButtonPress, QPoint(8, 7));
    // Holds in the never enabled row too: the Qt button goes down whatever Enable said. The
    // pressed look therefore can't be taken from isDown alone.
    ASSERT_TRUE(window.isDown());
    if (c.disableAfter)
        next.Enable(FALSE);
    const QImage held = window.grab().toImage();
    EXPECT_EQ(held != raised, c.looksPressed);
    // The comparison above says that something changed; this pixel says what. Inside the outline,
    // (1, 1) is white when raised and shadow when pressed.
    EXPECT_EQ(held.pixel(1, 1), c.looksPressed ? kShadow : kWhite);
}

INSTANTIATE_TEST_SUITE_P(CPageButtonTest, CPageButtonPressTest, ::testing::ValuesIn(kPresses),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct FocusCase {
    const char* name;
    UINT id;
    bool thenClickElsewhere; // the user then clicks into another widget
};

const FocusCase kFocus[] = {
    {"Next", ID_NEXT_PAGE, false},
    {"Previous", ID_PREV_PAGE, false},
    {"NextThenAnotherWidget", ID_NEXT_PAGE, true},
};

class CPageButtonFocusTest : public ::testing::TestWithParam<FocusCase> {
protected:
    FixedScrollBarMetrics metrics;
    TestControlHost host;
};

// Puts the host beside a line edit in one top-level window, so that the focus has somewhere else
// to go, then clicks a button through that window.
TEST_P(CPageButtonFocusTest, AClickSendsTheCommandAndLeavesTheFocus) {
    const FocusCase& c = GetParam();
    QWidget top;
    // Makes the host a child of a local widget, which is why it has to be detached again at the
    // end.
    host.widget.setParent(&top);
    QLineEdit other(&top);
    // Lies just below the 300 rows of the host, in the 30 rows that the taller top-level window
    // adds, so the later click at (10, 310) lands in it.
    other.setGeometry(0, 300, 100, 30);
    top.resize(400, 330);
    top.show();
    // Qt reports a focus widget just for the active window, so activation has to come before the
    // focus is set and checked.
    QApplication::setActiveWindow(&top);
    host.widget.setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &host.widget);

    CPageButton button(c.id);
    button.Enable(TRUE);
    ASSERT_TRUE(button.Create(host, c.id));
    // Through the top-level window, which hands the focus out as the widgets' policies say.
    ClickWindow(*top.windowHandle(), button.GetWidget()->mapTo(&top, QPoint(8, 7)));
    QCoreApplication::processEvents();
    // Comparing the whole log also catches a command sent twice.
    EXPECT_EQ(host.log, std::vector<std::string>{"command " + std::to_string(c.id)});
    EXPECT_EQ(QApplication::focusWidget(), &host.widget);
    // The counterpart of the check above: a click on a widget that accepts focus does move it, so
    // the unchanged focus after the button click is not just a result of the way clicks are sent.
    if (c.thenClickElsewhere) {
        ClickWindow(*top.windowHandle(), QPoint(10, 310));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), &other);
    }
    button.Destroy();
    // QWidget deletes its children when it is destroyed. The host belongs to the fixture, so it
    // must leave the local window before that window goes out of scope.
    host.widget.setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(CPageButtonTest, CPageButtonFocusTest, ::testing::ValuesIn(kFocus),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
