// The tool bar's pen-token and Break/Join buttons: captions, repainting only on a change, the
// frame, face and picture pixels, the command a click sends, and the focus a click leaves.
#include "shell/PenButton.h"

#include "document/VornDoc.h"
#include "model/Rectangle.h"
#include "platform/Messages.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"
#include "shell/ButtonFace.h"
#include "shell/MainFrame.h"
#include "shell/ToolBar.h"
#include "shell/VornFrame.h"
#include "tests/shell/ViewControlTestHost.h"
#include "tests/shell/VornAppFixture.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// The button drawn into an image of width x height, as its window paints it.
QImage Drawn(const CPenButton& button, int width, int height, UINT state) {
    // A QImage made with only a size holds uninitialised pixels, so the fill gives DrawItem a
    // known ground. Two images filled alike can then be compared whole, even where nothing was
    // painted.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    CQtDC dc(image);
    // Width and height pass through 16 bits here, so both must stay at or below 32767. The image
    // has the size of the rectangle, which lets a test address the far corner as (width - 1,
    // height - 1).
    button.DrawItem(
        dc, RECT{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)}, state);
    return image;
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    // A running total that nothing sets back, so a test compares it before and after a call.
    int paints = 0;

protected:
    // Counts the paint before the widget handles it. Returning false passes the event on; true
    // would swallow it and leave the widget unpainted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A tool bar of the tests' main frame with the two slots.
class CPenButtonTest : public ShellFixture {
protected:
    // Members are built in the order of their declaration, so backEnd exists before fonts takes it
    // and outlives it at the end. The bar comes last and is destroyed first, while the font back
    // end is still in place.
    CPenButtonTest() : fonts(backEnd) {
        bar.Create(*app->MainFrame(), AFX_IDW_TOOLBAR);
        // The separator counts as a slot, so the Break/Join slot has index 0 and the pen slot
        // index 2. The tests pass these indexes to CPenButton::Create.
        const ToolBarButton buttons[] = {ToolBarButton::Slot(ID_BREAK, 24),
                                         ToolBarButton::Separator(),
                                         ToolBarButton::Slot(ID_GET_PEN, 96)};
        bar.SetButtons(buttons);
        // Showing the frame and running its events gives the slots their real size and makes the
        // bar visible. The size and paint checks depend on both.
        app->MainFrame()->GetMainWindow()->show();
        ProcessEvents();
    }
    CQtFontBackEnd backEnd;
    ScopedFontBackEnd fonts;
    CToolBar bar;
};

struct CaptionCase {
    int state;
    const char* caption;
};

// States 2 and 3 share a caption. The states outside the known ones, 7 and -1, give a single
// space, not an empty or null string.
const CaptionCase kCaptions[] = {
    {0, "Free pen"}, {1, "Wait pen"}, {2, "Get pen"}, {3, "Get pen"}, {7, " "}, {-1, " "},
};

// Checks the caption's text directly and its place by measuring: the dark pixels of a drawn button
// are gathered into one bounding box, whose centre and height are then compared with the button's.
TEST_F(CPenButtonTest, CaptionFollowsTheStateCentredOnOneLine) {
    CPenButton pen;
    ASSERT_TRUE(pen.Create(bar, ID_GET_PEN, 2));
    for (const CaptionCase& c : kCaptions) {
        EXPECT_STREQ(CPenButton::Caption(c.state), c.caption) << c.state;
        pen.SetState(c.state);
        const QImage image = Drawn(pen, 96, 22, 0);
        // A null QRect united with another gives that other one, so the first dark pixel sets the
        // box and later ones extend it. If no pixel is dark, it stays empty.
        QRect ink;
        // The scan covers columns 2 to 92 and rows 2 to 18 of the 96 x 22 button. It leaves out
        // the outline and the shadow in columns 93 and 94 and rows 19 and 20, which could
        // otherwise be taken for ink.
        for (int y = 2; y < 19; ++y)
            for (int x = 2; x < 93; ++x)
                if (qGray(image.pixel(x, y)) < 64)
                    ink |= QRect(x, y, 1, 1);
        // Comparing through std::string compares the characters; == on two char pointers would
        // compare addresses.
        if (std::string(c.caption) == " ") {
            EXPECT_TRUE(ink.isEmpty()) << c.state;
            continue;
        }
        ASSERT_FALSE(ink.isEmpty()) << c.state;
        // The middle of 96 x 22 is (48, 11). Three pixels of slack allow for the uneven shapes of
        // the letters.
        EXPECT_NEAR(ink.center().x(), 48, 3) << c.state;
        EXPECT_NEAR(ink.center().y(), 11, 3) << c.state;
        EXPECT_LE(ink.height(), 12) << c.state; // one line of the 12-pixel fixed font
    }
}

// Follows one pen button from before its window exists to after it is destroyed. Without a window
// GetState gives -1, and SetState gives 0 and stores nothing.
TEST_F(CPenButtonTest, StateLivesWithTheWindowAndRepaintsOnlyOnAChange) {
    CPenButton pen, breakJoin;
    EXPECT_EQ(pen.SetState(1), 0); // no window: nothing
    EXPECT_EQ(pen.GetState(), -1);
    // The last argument is the slot index. The bar has slots 0 to 2, so 3 is one past the end.
    EXPECT_FALSE(pen.Create(bar, ID_GET_PEN, 3)); // the bar has no such slot
    EXPECT_FALSE(pen.Create(bar, 57600, 2));      // nor is it a pen button's id
    ASSERT_TRUE(pen.Create(bar, ID_GET_PEN, 2));
    ASSERT_TRUE(breakJoin.Create(bar, ID_BREAK, 0));
    // Takes care of the paints still pending from the creation, so that the counter below sees
    // just those caused by SetState.
    ProcessEvents();
    // The starting state depends on the id: 2 for the pen button, 0 for Break.
    EXPECT_EQ(pen.GetState(), 2);
    EXPECT_EQ(breakJoin.GetState(), 0);
    const QAbstractButton* window = breakJoin.GetWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(24, bar.GetSlot(0)->height()));

    PaintCounter counter;
    QAbstractButton* penWindow = pen.GetWidget();
    ASSERT_NE(penWindow, nullptr);
    penWindow->installEventFilter(&counter);
    // The state goes from 2 to 1 and the result is 0, so SetState doesn't return the old state.
    // Setting 1 once more returns 1.
    EXPECT_EQ(pen.SetState(1), 0);
    // No events are run between the call and this check, so SetState must have repainted before it
    // returned.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(pen.SetState(1), 1);
    EXPECT_EQ(counter.paints, 1);
    penWindow->removeEventFilter(&counter);

    EXPECT_TRUE(pen.Destroy());
    EXPECT_EQ(pen.GetState(), -1);
    EXPECT_EQ(pen.GetWidget(), nullptr);
    EXPECT_EQ(pen.SetState(0), 0);
    // A second Destroy, with the window already gone, still succeeds.
    EXPECT_TRUE(pen.Destroy());
}

// A 24 x 22 button with state 1. The 16 x 12 pictures lie at (4, 5) raised and (6, 7) pressed.
const ButtonPixel kPixels[] = {
    {"corner left out", ID_BREAK, false, 0, 0, kShadow},
    {"corner left out", ID_BREAK, false, 23, 0, kShadow},
    {"corner left out", ID_BREAK, false, 0, 21, kShadow},
    {"corner left out", ID_BREAK, false, 23, 21, kShadow},
    {"outline, top", ID_BREAK, false, 1, 0, kBlack},
    {"outline, top", ID_BREAK, false, 22, 0, kBlack},
    {"outline, left", ID_BREAK, false, 0, 20, kBlack},
    {"outline, right", ID_BREAK, false, 23, 1, kBlack},
    {"outline, bottom", ID_BREAK, false, 1, 21, kBlack},
    {"raised: white top-left", ID_BREAK, false, 1, 1, kWhite},
    {"raised: white left edge", ID_BREAK, false, 1, 18, kWhite},
    {"raised: white top edge", ID_BREAK, false, 20, 1, kWhite},
    {"raised: face", ID_BREAK, false, 2, 2, kFace},
    {"raised: face's last column", ID_BREAK, false, 20, 10, kFace},
    {"raised: shadow at the right", ID_BREAK, false, 21, 10, kShadow},
    {"raised: shadow at the right", ID_BREAK, false, 22, 10, kShadow},
    {"raised: shadow at the bottom", ID_BREAK, false, 3, 19, kShadow},
    {"raised: shadow at the bottom", ID_BREAK, false, 3, 20, kShadow},
    {"pressed: shadow top-left", ID_BREAK, true, 1, 1, kShadow},
    {"pressed: shadow along the left", ID_BREAK, true, 1, 10, kShadow},
    {"pressed: face from (2, 2)", ID_BREAK, true, 2, 2, kFace},
    {"pressed: face to the outline", ID_BREAK, true, 22, 20, kFace},
    {"Break: the cut's top", ID_BREAK, false, 11, 5, kBlack},
    {"Break: white leaves the face", ID_BREAK, false, 4, 5, kFace},
    {"Break: the left piece", ID_BREAK, false, 4, 7, kBlack},
    {"Break pressed: the cut's top moved", ID_BREAK, true, 13, 7, kBlack},
    {"Break pressed: nothing where it was", ID_BREAK, true, 11, 5, kFace},
    {"Join: an arrow's tail", ID_JOIN, false, 7, 6, kBlack},
    {"Break: no arrow there", ID_BREAK, false, 7, 6, kFace},
};

// One button serves the whole table: SetId swaps the Break and Join pictures without a new window.
// A pressed picture moves by 2 pixels each way, so the black pixel at (11, 5) is looked for at
// (13, 7), and its old place must show the face.
TEST_F(CPenButtonTest, DrawsTheFrameTheFaceAndThePicture) {
    CPenButton button;
    ASSERT_TRUE(button.Create(bar, ID_BREAK, 0));
    // A new Break button has state 0, which draws no picture, so the picture rows need state 1.
    button.SetState(1);
    for (const ButtonPixel& c : kPixels) {
        button.SetId(c.id);
        const QImage image = Drawn(button, 24, 22, c.pressed ? ODS_SELECTED : 0);
        EXPECT_EQ(image.pixel(c.x, c.y), c.colour)
            << c.what << " at (" << c.x << ", " << c.y << ")";
    }
}

// Compares the whole button with a bare DrawButtonFace, raised and pressed, so a single stray
// picture pixel fails. The clicks then show that state 0 doesn't disable the button.
TEST_F(CPenButtonTest, BreakJoinWithStateZeroShowsOnlyTheFaceAndStillSendsItsCommand) {
    CPenButton button;
    ASSERT_TRUE(button.Create(bar, ID_BREAK, 0));
    ProcessEvents();
    for (const bool pressed : {false, true}) {
        QImage face(24, 22, QImage::Format_RGB32);
        face.fill(Qt::magenta);
        {
            // The inner block ends the DC before the image is compared.
            CQtDC dc(face);
            DrawButtonFace(dc, RECT{0, 0, 24, 22}, pressed ? TRUE : FALSE);
        }
        EXPECT_EQ(Drawn(button, 24, 22, pressed ? ODS_SELECTED : 0), face) << pressed;
    }
    // Drops what was logged up to here, since the log is compared as a whole below.
    TestLog().clear();
    QAbstractButton& window = *button.GetWidget();
    Click(window, window.rect().center());
    button.SetId(ID_JOIN);
    Click(window, window.rect().center());
    // The exact list proves one command a click, and that SetId changes the command sent as well
    // as the picture.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"command 32828", "command 32829"}));
}

// The buttons on the program's own main frame.
class CMainFramePenButtonsTest : public VornAppFixture {};

TEST_F(CMainFramePenButtonsTest, FullToolBarHoldsTheButtonsAndAClickLeavesTheFocus) {
    ASSERT_TRUE(Start(""));
    CPenButton& breakJoin = Frame().GetBreakJoinButton();
    const QAbstractButton* window = breakJoin.GetWidget();
    ASSERT_NE(window, nullptr);
    // The slot is looked up by its command, so the check doesn't depend on where Break stands in
    // the full bar.
    EXPECT_EQ(window->parentWidget(),
              Frame().GetToolBar().GetSlot(Frame().GetToolBar().CommandToIndex(ID_BREAK)));
    EXPECT_EQ(Frame().GetBreakJoinCommand(), static_cast<UINT>(ID_BREAK));
    EXPECT_EQ(Frame().GetBreakJoinState(), 0);
    Frame().SetBreakJoinButton(ID_JOIN, 1);
    EXPECT_EQ(Frame().GetBreakJoinCommand(), static_cast<UINT>(ID_JOIN));
    EXPECT_EQ(Frame().GetBreakJoinState(), 1);

    EXPECT_FALSE(Frame().IsPenButtonShown());
    Frame().SetPenButtonState(1); // no button: nothing
    EXPECT_EQ(Frame().GetPenButtonState(), -1);
    Frame().ShowPenButton(TRUE);
    // The frame's pen button also starts at state 2 when it is shown, and the state can be set
    // from then on.
    EXPECT_EQ(Frame().GetPenButtonState(), 2);
    Frame().SetPenButtonState(1);
    EXPECT_EQ(Frame().GetPenButtonState(), 1);

    QMainWindow* top = Frame().GetMainWindow();
    top->resize(1000, 600); // the whole tool bar in view
    // Qt reports a focus widget only for an active window, so without this the focus checks below
    // would see null.
    QApplication::setActiveWindow(top);
    auto* child = dynamic_cast<CVornFrame*>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    QWidget* view = child->GetLocalView()->GetWidget();
    view->setFocus();
    ProcessEvents();
    // The view must really have the focus before the clicks, or finding it there afterwards would
    // prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), view);
    for (CPenButton* button : {&Frame().GetPenButton(), &breakJoin}) {
        QWidget* shown = button->GetWidget();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->isVisible());
        // The click goes to the top-level window, so the point (5, 5) of the button has to be
        // mapped to that window's coordinates.
        ClickWindow(*top->windowHandle(), shown->mapTo(top, QPoint(5, 5)));
        ProcessEvents();
        EXPECT_EQ(QApplication::focusWidget(), view);
    }

    Frame().ShowPenButton(FALSE);
    EXPECT_FALSE(Frame().IsPenButtonShown());
    // Shown again so that both buttons have windows when the documents are closed, and the checks
    // below can see them go.
    Frame().ShowPenButton(TRUE);
    app->CloseAllDocuments();
    ProcessEvents();
    EXPECT_EQ(Frame().GetPenButton().GetWidget(), nullptr);
    EXPECT_EQ(breakJoin.GetWidget(), nullptr);
    EXPECT_EQ(Frame().GetBreakJoinState(), -1);
    Frame().ShowPenButton(TRUE); // reduced: nothing
    EXPECT_FALSE(Frame().IsPenButtonShown());
}

TEST_F(CMainFramePenButtonsTest, BreakJoinPictureFollowsTheDocumentInTheIdleUpdate) {
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    Frame().OnIdleUpdateCmdUI();
    EXPECT_EQ(Frame().GetBreakJoinCommand(), static_cast<UINT>(ID_BREAK));
    EXPECT_EQ(Frame().GetBreakJoinState(), 1); // nothing selected: Break can be given

    CRectangle held; // stands for the word under correction
    // Any word under correction turns the state to 0 at the next idle update; the rectangle's
    // contents don't matter.
    document->m_wordUnderCorrection = &held;
    Frame().OnIdleUpdateCmdUI();
    // The document must not keep a pointer to a local variable, so it is cleared as soon as the
    // update has read it.
    document->m_wordUnderCorrection = nullptr;
    EXPECT_EQ(Frame().GetBreakJoinState(), 0);
}

} // namespace
