/*
 * Lets the user pick what to grab from the screen, by activating a window or by dragging a
 * rectangle, and passes the choice on. The activation source follows the focus inside the program
 * and polls for the active window outside it; the dialog asks it for a target on becoming active
 * and drops the target on losing the activation. Cut mode captures the mouse and swaps the cursor,
 * and leaving it must undo both. The drag's two corners are the record of the rectangle, which the
 * outline window merely shows. A rectangle takes precedence over a target.
 */
#include "shell/GrabDlg.h"

#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "platform/WaitCursor.h"
#include "platform/qt/DesktopGrab.h"
#include "shell/VornApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int kActivePollMs = 100;

// The outline of the rubber rectangle: a window of ours over everything that lets every input
// through and shows only its one-pixel border, so nothing of the screen is covered inside it.
std::unique_ptr<QWidget> MakeOutline() {
    auto outline = std::make_unique<QWidget>(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint |
                     Qt::WindowDoesNotAcceptFocus);
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must not take the activation: losing it would make changeEvent clear the grab target.
    outline->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = outline->palette();
    palette.setColor(QPalette::Window, Qt::black);
    outline->setPalette(palette);
    outline->setAutoFillBackground(true);
    return outline;
}

// The program's own top-level window of a native id.
bool IsOwnWindow(WId id) {
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && window->winId() == id)
            return true;
    return false;
}

} // namespace

// --- The desktop's activation ----------------------------------------------------------------

CDesktopActivationSource::CDesktopActivationSource() {
    // The signal reports changes only, so the window focused now is read here.
    m_focus = QGuiApplication::focusWindow();
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                     [this](QWindow* window) { OnFocusWindowChanged(window); });
    if (DesktopGrab::CanGrabScreen()) {
        m_poll = new QTimer(this);
        QObject::connect(m_poll, &QTimer::timeout, this, [this] { PollActiveWindow(); });
        m_poll->start(kActivePollMs);
    }
}

CDesktopActivationSource::~CDesktopActivationSource() = default;

// A null window means the focus has left the program, and it is recorded like any other. Editor,
// then grab window gives previous = editor; editor, then null, then grab window gives previous =
// null, by which WindowActiveBefore tells another program's window from one of ours.
void CDesktopActivationSource::OnFocusWindowChanged(QWindow* window) {
    if (window == m_focus)
        return;
    m_previousFocus = m_focus;
    m_focus = window;
}

void CDesktopActivationSource::PollActiveWindow() {
    const WId active = DesktopGrab::ActiveNativeWindow();
    // The program's own windows are passed over, so the last foreign id survives the grab window's
    // own activation.
    if (active != 0 && !IsOwnWindow(active))
        m_lastForeign = active;
}

WId CDesktopActivationSource::WindowActiveBefore(const QWidget& grabWindow) {
    const QWindow* self = grabWindow.windowHandle();
    // Straight from one of the program's windows to the grab window: Qt knows it. A minimised
    // window shows nothing to grab.
    if (m_focus == self && m_previousFocus && m_previousFocus != self &&
        m_previousFocus->isVisible() && m_previousFocus->windowState() != Qt::WindowMinimized)
        return m_previousFocus->winId();
    if (m_focus == self && !m_previousFocus) {
        // From another program's window: the window manager told which one.
        PollActiveWindow();
        return m_lastForeign;
    }
    // Either the grab window does not have the focus by Qt's account, or the window before it is
    // hidden or minimised: no target.
    return 0;
}

// --- The grab window -------------------------------------------------------------------------

CGrabDlg::CGrabDlg(CGrabReceiver& receiver, CActivationSource& activation,
                   std::function<void()> closed)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_receiver(receiver), m_activation(activation), m_closed(std::move(closed)),
      m_grabButton(new QPushButton(QStringLiteral("&Grab"), this)),
      m_cutButton(new QPushButton(QStringLiteral("&Cut frame"), this)) {
    // close() leaves the deletion to the event loop, so the rest of a handler that called it still
    // has its object.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("grabWindow"));
    m_grabButton->setObjectName(QStringLiteral("grab"));
    m_cutButton->setObjectName(QStringLiteral("cutFrame"));
    m_cutButton->setCheckable(true);
    m_grabButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_grabButton);
    buttons->addWidget(m_cutButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, kStrip + 6, 6, 6);
    layout->addLayout(buttons);
    QObject::connect(m_grabButton, &QPushButton::clicked, this, [this] { Grab(); });
    QObject::connect(m_cutButton, &QPushButton::clicked, this, [this] { ToggleCutMode(); });
}

CGrabDlg::~CGrabDlg() {
    if (m_cutMode)
        SetCutCursor(false);
    // Covers a window deleted without a close event.
    if (m_closed && !m_closedOnce) {
        m_closedOnce = true;
        m_closed();
    }
}

BOOL CGrabDlg::Create() {
    // The height is needed for the position below: on a screen 1080 high, a window 60 high goes to
    // y = 1020.
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : height();
    move(2 * GetSystemMetrics(SM_CXICON), screenHeight - height());
    m_start = m_end = QPoint();
    m_restoreCursor = HCURSOR();
    m_cursor = Cursors().GetCursor();
    show();
    raise();
    activateWindow();
    return TRUE;
}

void CGrabDlg::DestroyWindow() {
    close();
}

CGrabDlg::Hit CGrabDlg::HitTest(QPoint local, int width) {
    // With the strip 10 high and a width of 100, (9, 9) is the close box, (10, 9) the caption and
    // (10, 10) client area.
    if (local.y() < 0 || local.y() >= kStrip || local.x() < 0 || local.x() >= width)
        return Hit::Client;
    return local.x() < kStrip ? Hit::CloseBox : Hit::Caption;
}

QPushButton* CGrabDlg::GetButton(UINT id) const {
    return id == kGrabId ? m_grabButton : id == kCutFrameId ? m_cutButton : nullptr;
}

QWidget* CGrabDlg::GetRubberOutline() const {
    return m_outline && m_outline->isVisible() ? m_outline.get() : nullptr;
}

QRect CGrabDlg::GetRubberRect() const {
    // The corners may come in any order: (30, 50) and (10, 20) give the top left (10, 20) and the
    // size 20 by 30.
    const QPoint topLeft(std::min(m_start.x(), m_end.x()), std::min(m_start.y(), m_end.y()));
    const QPoint bottomRight(std::max(m_start.x(), m_end.x()), std::max(m_start.y(), m_end.y()));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

void CGrabDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(kStrip, 0, width() - kStrip, kStrip),
                     palette().color(QPalette::Active, QPalette::Highlight));
    painter.fillRect(QRect(0, kStrip, width(), 1), palette().color(QPalette::WindowText));
    // The close box: a button-face bar two thirds of the box wide and half as high.
    const int barWidth = kStrip * 2 / 3;
    const int barHeight = kStrip / 2;
    painter.fillRect(QRect((kStrip - barWidth) / 2, (kStrip - barHeight) / 2, barWidth, barHeight),
                     palette().color(QPalette::Button));
}

void CGrabDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint screen = event->globalPosition().toPoint();
    const QPoint local = mapFromGlobal(screen);
    // With the mouse captured in cut mode the buttons get no press of their own.
    if (m_grabButton->geometry().contains(local)) {
        if (m_cutMode)
            releaseMouse();
        Grab();
        return;
    }
    if (m_cutButton->geometry().contains(local)) {
        ToggleCutMode();
        return;
    }
    EraseRubber();
    if (m_cutMode) {
        m_start = m_end = screen;
        return;
    }
    switch (HitTest(local, width())) {
    case Hit::CloseBox:
        DestroyWindow();
        return;
    case Hit::Caption:
        if (QWindow* window = windowHandle(); window && window->startSystemMove())
            return;
        m_moving = true; // no window manager to move it: by hand
        // The pointer's offset from the window's corner, subtracted from each later pointer
        // position so the window does not jump.
        m_moveOffset = screen - pos();
        return;
    case Hit::Client:
        return;
    }
}

void CGrabDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint screen = event->globalPosition().toPoint();
    if (m_moving && (event->buttons() & Qt::LeftButton)) {
        move(screen - m_moveOffset);
        return;
    }
    if (!m_cutMode || !(event->buttons() & Qt::LeftButton))
        return;
    m_end = screen;
    ShowRubber();
}

void CGrabDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_moving = false;
    QWidget::mouseReleaseEvent(event);
}

void CGrabDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        DestroyWindow(); // Cancel
        return;
    }
    QWidget::keyPressEvent(event);
}

void CGrabDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        m_target = isActiveWindow() ? m_activation.WindowActiveBefore(*this) : 0;
    QWidget::changeEvent(event);
}

void CGrabDlg::closeEvent(QCloseEvent* event) {
    EraseRubber();
    // A close during cut mode must hand back the mouse and the cursor; clearing m_cutMode keeps
    // the destructor from restoring the cursor a second time.
    if (m_cutMode) {
        releaseMouse();
        SetCutCursor(false);
        m_cutMode = 0;
    }
    QWidget::closeEvent(event);
    // Only an accepted close counts. The flag keeps the destructor, which follows on deletion,
    // from running the callback again.
    if (event->isAccepted() && m_closed && !m_closedOnce) {
        m_closedOnce = true;
        m_closed();
    }
}

void CGrabDlg::ShowRubber() {
    const QRect rubber = GetRubberRect();
    // Corners that differ in one direction only, such as (10, 10) and (10, 50), make a rectangle
    // of width 0, which has no outline.
    if (!HasRubberRect() || rubber.isEmpty()) {
        EraseRubber();
        return;
    }
    if (!m_outline)
        m_outline = MakeOutline();
    m_outline->setGeometry(rubber);
    // For a size of 20 by 30 the inside is 18 by 28 at (1, 1); taking it out of the mask leaves
    // the border.
    const QRect inside = QRect(QPoint(0, 0), rubber.size()).adjusted(1, 1, -1, -1);
    m_outline->setMask(QRegion(0, 0, rubber.width(), rubber.height()) - QRegion(inside));
    m_outline->show();
    m_outline->raise();
}

void CGrabDlg::EraseRubber() {
    if (m_outline)
        m_outline->hide();
}

// Equal corners are what HasRubberRect reads as no rectangle; hiding the outline alone would leave
// the old one to be grabbed.
void CGrabDlg::ForgetRubber() {
    EraseRubber();
    m_start = m_end = QPoint();
}

void CGrabDlg::SetCutCursor(bool on) {
    if (on) {
        CVornApp* app = CVornApp::GetApp();
        const HCURSOR cut = app ? app->GetCursor(kCutCursor) : HCURSOR();
        // SetCursor hands back the cursor it replaces. Turning this on twice would save the cut
        // cursor as the one to restore, so callers go by m_cutMode.
        m_restoreCursor = Cursors().SetCursor(cut);
        m_cursor = cut;
    } else {
        Cursors().SetCursor(m_restoreCursor);
        m_cursor = m_restoreCursor;
    }
}

void CGrabDlg::ToggleCutMode() {
    ForgetRubber();
    if (m_cutMode) {
        m_cutMode = 0;
        releaseMouse();
        SetCutCursor(false);
    } else {
        m_cutMode = 1;
        grabMouse();
        SetCutCursor(true);
    }
    // A press captured in cut mode does not reach the button itself, so its checked state is set
    // here; setChecked emits no clicked signal and so does not come back into this method.
    m_cutButton->setChecked(m_cutMode != 0);
}

void CGrabDlg::Grab() {
    if (m_cutMode) {
        releaseMouse();
        SetCutCursor(false);
        m_cutMode = 0;
        m_cutButton->setChecked(false);
    }
    {
        CWaitCursor wait;
        if (HasRubberRect()) {
            const QRect rubber = GetRubberRect();
            ForgetRubber();
            // The outline must be off the screen before the screen is read.
            QCoreApplication::processEvents();
            // QRect::right() is left + width - 1, so the excluded edges are added up from the
            // size: left 10 and width 20 give 30.
            const RECT rect{SaturateToShort(rubber.left()), SaturateToShort(rubber.top()),
                            SaturateToShort(rubber.left() + rubber.width()),
                            SaturateToShort(rubber.top() + rubber.height())};
            m_receiver.GrabToActiveDocument(0, rect);
        } else if (m_target) {
            QRect target;
            if (DesktopGrab::WindowClientRect(m_target, target) &&
                target.intersects(frameGeometry())) {
                // Out of the target's way, and the target repainted where it was covered.
                hide();
                QCoreApplication::processEvents();
            }
            m_receiver.GrabToActiveDocument(m_target, RECT{});
        }
    }
    DestroyWindow();
}
