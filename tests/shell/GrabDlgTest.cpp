// The screen grab window with a grab routine and an activation source of the test's own, and
// the grab through the program's menu: on an X11 desktop (the test command runs these under
// Xvfb) a rectangle over a window of a known colour becomes the document's background; on a
// desktop without X11 the user is told and nothing changes.
#include "shell/GrabDlg.h"

#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "platform/Cursor.h"
#include "platform/DeviceBitmap.h"
#include "platform/ImagingKit.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/DesktopGrab.h"
#include "shell/MainFrame.h"
#include "shell/QtScreenCapture.h"
#include "tests/shell/VornAppFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <vector>

namespace {

// Stands in for the frame and only notes what it is asked to grab, so a test can tell a window
// grab (a window id and an empty rectangle) from a rectangle grab (id 0 and screen edges).
class RecordingReceiver final : public CGrabReceiver {
public:
    struct Call {
        WId window;
        RECT rect;
    };
    void GrabToActiveDocument(WId window, const RECT& rect) override {
        calls.push_back({window, rect});
    }
    std::vector<Call> calls;
};

// Gives the scripted id whichever window asks; 0 stands for no earlier window.
class ScriptedActivation final : public CActivationSource {
public:
    WId WindowActiveBefore(const QWidget&) override { return before; }
    WId before = 0;
};

// A press, a move with the button down and a release at screen points, as the captured mouse
// brings them to the grab window.
void Drag(QWidget& window, QPoint from, QPoint to) {
    // The event goes straight to the grab window and not to the child under the point, as it would
    // with a captured mouse. It carries both the local position, mapped back from the screen, and
    // the screen position, so the window may lie anywhere on the desktop.
    const auto send = [&window](QEvent::Type type, QPoint screen, Qt::MouseButton button,
                                Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(window.mapFromGlobal(screen)), QPointF(screen), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own; the held one shows only in the button set. The halfway stop
    // gives the window an intermediate rectangle to replace before the final one.
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Activates window and waits for the desktop to say so; false when it never does.
bool Activate(QWidget& window) {
    window.activateWindow();
    // Activation is granted by the window system and arrives as an event, so the state is polled
    // for up to two seconds instead of being read at once.
    return QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 2000);
}

// Runs the grab window without the frame. The window deletes itself after closing, so it is held
// by a QPointer: that turns null by itself, and the destructor's delete then does nothing, while a
// window left open by a failed test is still freed.
class CGrabDlgTest : public VornAppFixture {
protected:
    // The closing callback counts in closed, which lets tests see that one press closes the window
    // once. Pending events are run so that the window is shown before a test uses it.
    CGrabDlg* Open() {
        auto* window = new CGrabDlg(receiver, activation, [this] { ++closed; });
        dialog = window;
        window->Create();
        ProcessEvents();
        return window;
    }
    ~CGrabDlgTest() override { delete dialog.data(); }

    RecordingReceiver receiver;
    ScriptedActivation activation;
    QPointer<CGrabDlg> dialog;
    int closed = 0;
};

TEST_F(CGrabDlgTest, GrabWithoutRectangleOrTargetOnlyCloses) {
    CGrabDlg* window = Open();
    EXPECT_TRUE(window->isVisible());
    // Nothing was dragged and the scripted source names no window, so the button has nothing to
    // pass on and the receiver stays untouched.
    QTest::mouseClick(window->GetButton(CGrabDlg::kGrabId), Qt::LeftButton);
    ProcessEvents();
    EXPECT_TRUE(receiver.calls.empty());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(dialog.isNull()); // deleted once closed
}

TEST_F(CGrabDlgTest, CutModeOnAndOffRestoresTheCursor) {
    // The cut cursor is looked up through app, so this test starts the program although the window
    // itself is opened with the test's own receiver.
    ASSERT_TRUE(Start());
    CGrabDlg* window = Open();
    // Remembered so that leaving cut mode can be checked to bring back the very same cursor, not
    // just some other one.
    const HCURSOR before = Cursors().GetCursor();
    QPushButton* cut = window->GetButton(CGrabDlg::kCutFrameId);
    QTest::mouseClick(cut, Qt::LeftButton);
    EXPECT_TRUE(window->IsCutMode());
    EXPECT_TRUE(cut->isChecked());
    EXPECT_EQ(Cursors().GetCursor(), app->GetCursor(CGrabDlg::kCutCursor));
    EXPECT_NE(Cursors().GetCursor(), before);
    // Pressed again through the captured mouse: the window's own press handling.
    Drag(*window, cut->mapToGlobal(QPoint(3, 3)), cut->mapToGlobal(QPoint(3, 3)));
    EXPECT_FALSE(window->IsCutMode());
    EXPECT_FALSE(cut->isChecked());
    EXPECT_EQ(Cursors().GetCursor(), before);
}

TEST_F(CGrabDlgTest, ARectangleWinsOverTheRememberedTarget) {
    activation.before = 77;
    CGrabDlg* window = Open();
    if (!Activate(*window))
        GTEST_SKIP() << "the platform does not activate windows";
    // The target is asked for when the window becomes active, which is why the test is skipped
    // where activation does not work.
    EXPECT_EQ(window->GetTarget(), WId{77});
    QTest::mouseClick(window->GetButton(CGrabDlg::kCutFrameId), Qt::LeftButton);
    // The drag runs up and to the left, so the corners must be put in order: from (300, 200) to
    // (100, 50) gives left 100, top 50, width 200 and height 150.
    Drag(*window, QPoint(300, 200), QPoint(100, 50)); // from the bottom right
    EXPECT_TRUE(window->HasRubberRect());
    EXPECT_EQ(window->GetRubberRect(), QRect(100, 50, 200, 150));
    EXPECT_NE(window->GetRubberOutline(), nullptr);
    QTest::mouseClick(window->GetButton(CGrabDlg::kGrabId), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(receiver.calls.size(), 1u);
    // With a rectangle present the window id is passed as 0, although 77 is still remembered. The
    // edges come from the rubber rectangle as 100 + 200 = 300 and 50 + 150 = 200.
    EXPECT_EQ(receiver.calls[0].window, WId{0});
    EXPECT_EQ(receiver.calls[0].rect, (RECT{100, 50, 300, 200}));
    EXPECT_EQ(closed, 1);
}

TEST_F(CGrabDlgTest, WithoutARectangleTheTargetIsGrabbedAndDeactivationForgetsIt) {
    activation.before = 91;
    CGrabDlg* window = Open();
    if (!Activate(*window))
        GTEST_SKIP() << "the platform does not activate windows";
    // A second window of the test takes the activation away, which must clear the target to 0;
    // coming back asks the source again and yields 91 once more.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(Activate(other));
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->isActiveWindow(); }, 2000));
    EXPECT_EQ(window->GetTarget(), WId{0}); // another activation change
    ASSERT_TRUE(Activate(*window));
    EXPECT_EQ(window->GetTarget(), WId{91});
    window->Grab();
    ProcessEvents();
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].window, WId{91});
    // The empty rectangle tells the receiver that the whole window is meant.
    EXPECT_EQ(receiver.calls[0].rect, RECT{});
}

TEST_F(CGrabDlgTest, TheCaptionStripAndTheCloseBox) {
    // For a window 200 wide the strip is 10 high: x 0 to 9 is the close box and x 10 to 199 the
    // caption. The points sit on both sides of each edge, so (9, 9) still closes while (10, 10)
    // and (200, 5) are already client area.
    const struct {
        QPoint point;
        CGrabDlg::Hit hit;
    } cases[] = {
        {{0, 0}, CGrabDlg::Hit::CloseBox}, {{9, 9}, CGrabDlg::Hit::CloseBox},
        {{10, 0}, CGrabDlg::Hit::Caption}, {{199, 9}, CGrabDlg::Hit::Caption},
        {{10, 10}, CGrabDlg::Hit::Client}, {{200, 5}, CGrabDlg::Hit::Client},
        {{50, 30}, CGrabDlg::Hit::Client}, {{-1, 5}, CGrabDlg::Hit::Client},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGrabDlg::HitTest(c.point, 200), c.hit) << c.point.x() << "," << c.point.y();

    // A press in the close box closes; outside cut mode only.
    CGrabDlg* window = Open();
    // The point is in the window's own coordinates and falls in the 10 by 10 close box; no button
    // is involved.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(4, 4));
    ProcessEvents();
    EXPECT_EQ(closed, 1);
}

TEST_F(CGrabDlgTest, PlacedAtTheScreensBottomLeftAndEscapeCloses) {
    ScopedSystemMetrics metrics;
    // The left edge is two icon widths in, so an icon width of 40 must give x = 80. The metric is
    // set before Open because the window takes its place when it is created.
    metrics.Set(SM_CXICON, 40);
    CGrabDlg* window = Open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->x(), 80);
    EXPECT_EQ(window->y() + window->height(), screen.height());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->parentWidget(), nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(closed, 1);
}

// --- Through the program's menu --------------------------------------------------------------

using GrabThroughMenuTest = VornAppFixture;

// The colour of the document's background picture at (x, y); black when there is none.
QColor BackgroundPixel(CVornDoc& document, int x, int y) {
    // Reads the picture back through the imaging kit, since the document holds only a handle.
    // Black also stands for every failure, so a test should expect some other colour.
    CDIB* picture = document.GetBackground().GetPicture();
    if (!picture)
        return Qt::black;
    const ImageHandle handle = picture->GetImageHandle();
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    // A negative handle means there is no image. Only the upper bounds are checked, so x and y
    // must not be negative.
    if (handle < 0 || x >= width || y >= height)
        return Qt::black;
    const auto bitmap = ImagingKit().MakeDeviceBitmap(handle, width, height);
    if (!bitmap)
        return Qt::black;
    // Pixels lie row by row without padding. In a picture 100 wide, (50, 40) is element 40 * 100 +
    // 50 = 4050.
    return QColor::fromRgb(bitmap->pixels[static_cast<std::size_t>(y) * width + x]);
}

// Opens the grab window with the menu's command, and drags the rectangle in cut mode.
CGrabDlg* GrabRectangle(CMainFrame& frame, QPoint from, QPoint to) {
    // SendMessage returns once the command has been handled, and the events it left are then run.
    // The frame may still have no grab window, so callers must check for null before they go on.
    SendMessage(frame.GetSafeHwnd(), WM_COMMAND, ID_GRAB);
    ProcessEvents();
    CGrabDlg* window = frame.GetGrabDlg();
    if (!window)
        return nullptr;
    // Cut mode comes first, because it is the mode in which a drag draws the rectangle.
    QTest::mouseClick(window->GetButton(CGrabDlg::kCutFrameId), Qt::LeftButton);
    Drag(*window, from, to);
    return window;
}

// The program's screen capture: a rectangle is clipped to the screen, one wholly off it or
// empty gives no picture, and the window kinds give none without a window of the desktop.
TEST_F(GrabThroughMenuTest, TheScreenCaptureClipsRectanglesToTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server: the test command runs it under xvfb-run";
    ASSERT_TRUE(Start("")); // the program's imaging kit takes the pictures
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's right and bottom name the last pixel inside, so 1 is added to get edges that lie
    // just outside, as RECT uses them.
    const int right = screen.right() + 1;
    const int bottom = screen.bottom() + 1;
    // The edges are cut to 16 bits, so the screen's size plus the few pixels added below must stay
    // under 32768.
    const auto at = [](int left, int top, int r, int b) {
        return RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
    };
    struct Case {
        int kind;
        RECT rect;
        LONG width; // 0: no picture
        LONG height;
    };
    // Clipping keeps the visible part: a left edge of -40 with a right edge of 25 leaves 25
    // columns, and 30 before the right edge to 50 past it leaves 30. A rectangle with its edges
    // swapped is not put in order here and counts as empty. Kinds 1 to 3 fail because the window
    // passed is null, however good the rectangle is.
    const Case cases[] = {
        {0, {10, 20, 110, 70}, 100, 50},
        {0, at(right - 30, bottom - 10, right + 50, bottom + 40), 30, 10},
        {0, {-40, -20, 25, 15}, 25, 15},
        {0, at(right + 10, 0, right + 60, 50), 0, 0},
        {0, {50, 50, 50, 90}, 0, 0},
        {0, {90, 90, 40, 40}, 0, 0},
        {1, {10, 20, 110, 70}, 0, 0},
        {2, {10, 20, 110, 70}, 0, 0},
        {3, {10, 20, 110, 70}, 0, 0},
    };
    CQtScreenCapture capture;
    for (const Case& c : cases) {
        RECT clientArea{};
        const ImageHandle image = capture.CaptureScreenImage(nullptr, c.kind, c.rect, clientArea);
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " rect " << c.rect.left << "," << c.rect.top << ","
                     << c.rect.right << "," << c.rect.bottom);
        // Failure is a negative handle, with nothing to release.
        if (c.width == 0) {
            EXPECT_LT(image, 0);
            continue;
        }
        ASSERT_GE(image, 0);
        const auto info = ImagingKit().GetInfo(image);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->width, c.width);
        EXPECT_EQ(info->height, c.height);
        // The caller owns the captured image, so each one is given back to the kit here.
        ImagingKit().ReleaseImage(image);
    }
}

TEST_F(GrabThroughMenuTest, ARectangleOverAColouredWindowBecomesTheBackground) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server: the test command runs it under xvfb-run";
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    // Without a frame the given geometry is all plain colour, and staying on top keeps other
    // windows from covering the part to be grabbed.
    QWidget coloured(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette palette = coloured.palette();
    palette.setColor(QPalette::Window, QColor(20, 180, 60));
    coloured.setPalette(palette);
    coloured.setAutoFillBackground(true);
    coloured.setGeometry(400, 200, 240, 160);
    coloured.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&coloured));
    // Exposure says only that the window may paint; the short wait gives the colour time to reach
    // the screen that is about to be read.
    QTest::qWait(200);

    // The rectangle lies wholly inside the coloured window, which spans 400 to 640 by 200 to 360.
    // It makes a picture of 100 by 80, and its middle (50, 40) is the screen point (470, 260).
    CGrabDlg* window = GrabRectangle(Frame(), QPoint(420, 220), QPoint(520, 300));
    ASSERT_NE(window, nullptr);
    // The main window is out of the way while the user chooses and must be back once the grab is
    // done.
    EXPECT_TRUE(Frame().GetMainWindow()->isMinimized());
    QTest::mouseClick(window->GetButton(CGrabDlg::kGrabId), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(Frame().GetGrabDlg(), nullptr);
    EXPECT_FALSE(Frame().GetMainWindow()->isMinimized());
    CDIB* picture = document->GetBackground().GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 100);
    EXPECT_EQ(picture->GetHeight(), 80);
    EXPECT_EQ(picture->GetFormat(), CDIB::kFormatScreenGrab);
    EXPECT_EQ(BackgroundPixel(*document, 50, 40), QColor(20, 180, 60));
    EXPECT_TRUE(boxes->Boxes().empty());

    // A rectangle reaching beyond the screen takes its visible part only.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Of the 80 columns dragged over, only the 30 left of the screen's edge exist. This second
    // grab also shows that a new picture takes the place of the first.
    window =
        GrabRectangle(Frame(), QPoint(screen.width() - 30, 10), QPoint(screen.width() + 50, 50));
    ASSERT_NE(window, nullptr);
    window->Grab();
    ProcessEvents();
    EXPECT_EQ(document->GetBackground().GetPicture()->GetWidth(), 30);
    Close();
}

TEST_F(GrabThroughMenuTest, ADesktopWithoutX11SaysSoAndChangesNothing) {
    if (DesktopGrab::CanGrabScreen())
        GTEST_SKIP() << "this desktop can be grabbed";
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    QAction* item = Frame().FindMenuAction(ID_GRAB);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Grab window image"));
    // The window opens and takes a rectangle even here; the refusal comes only at the grab, as a
    // single message box.
    CGrabDlg* window = GrabRectangle(Frame(), QPoint(20, 20), QPoint(120, 90));
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->GetButton(CGrabDlg::kGrabId), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "The screen cannot be grabbed on this desktop.");
    CDIB* picture = document->GetBackground().GetPicture();
    // Both no picture object and an empty one count as unchanged.
    EXPECT_TRUE(!picture || picture->GetWidth() == 0);
    EXPECT_EQ(Frame().GetGrabDlg(), nullptr);
    Close();
}

TEST_F(GrabThroughMenuTest, AMinimisedOrHiddenWindowOfTheProgramIsNoTarget) {
    ASSERT_TRUE(Start(""));
    ASSERT_NE(Frame().GetActiveDocument(), nullptr);
    QWidget own; // as the main window is, minimised by the grab
    own.show();
    ProcessEvents();
    // The id is taken while the window is shown, and the same id is then used in every state the
    // window is put through.
    const WId id = own.winId();
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised);
        if (minimised)
            own.showMinimized();
        else
            own.hide();
        ProcessEvents();
        // The request is dropped without a message, since a minimised or hidden window has nothing
        // on the screen to take.
        Frame().GrabToActiveDocument(id, RECT{});
        EXPECT_TRUE(boxes->Boxes().empty());
    }
    // This shows that the silence above came from the window's state: the same id with a visible
    // window does reach the capture, which then reports the desktop.
    if (!DesktopGrab::CanGrabScreen()) {
        // Shown, it is a target, and the desktop says why it cannot be grabbed.
        own.showNormal();
        ProcessEvents();
        Frame().GrabToActiveDocument(id, RECT{});
        EXPECT_EQ(boxes->Boxes().size(), 1u);
    }
    Close();
}

TEST_F(GrabThroughMenuTest, AWindowGoneBeforeTheGrabIsReportedAndChangesNothing) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server: the test command runs it under xvfb-run";
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    WId id = 0;
    {
        // The window is destroyed at the end of this block, so from there on the id names nothing.
        // Waiting for the exposure makes sure that it had really been on the desktop.
        QWidget gone;
        gone.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gone));
        id = gone.winId();
    }
    ProcessEvents();
    Frame().GrabToActiveDocument(id, RECT{});
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "The window cannot be grabbed: it is no longer there.");
    CDIB* picture = document->GetBackground().GetPicture();
    EXPECT_TRUE(!picture || picture->GetWidth() == 0);
    Close();
}

} // namespace
