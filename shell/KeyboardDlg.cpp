/*
 * Puts up the on-screen keyboard's window, paints it and turns mouse presses into characters.
 * KeyboardWindow passes its paint and mouse events to CKeyboardDlg, which tests the close box,
 * then the drag strip, then asks m_keys which key was hit, and routes a resulting character
 * through the main frame. The two objects point at each other: Forget() cuts the window's link
 * before the keyboard drops the window, and OnDestroy covers a window that goes first. Hit tests
 * and painting of the keys use client coordinates, which start one border inside the window.
 */
#include "shell/KeyboardDlg.h"

#include "platform/Diagnostics.h"
#include "platform/KeyMessages.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "shell/MDIChildWnd.h"
#include "shell/MainFrame.h"
#include "shell/QtView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kWidth = KeyboardLayout::kWindowWidth;
constexpr int kHeight = KeyboardLayout::kWindowHeight;
constexpr int kLabelPixels = 12;

QColor SysColour(int index) {
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A RECT's right and bottom lie just outside it, while a QRect made of two points includes both.
// {0, 0, 20, 10} therefore becomes the points (0, 0) and (19, 9), still 20 x 10 pixels.
QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A failure gives a null image, which DrawKey takes as a key with a bare face and Create takes as
// a reason to try again at the next opening.
QImage LoadBackspace() {
    const auto bytes = FindResourceBytes(RT_BITMAP, IDB_KEYBOARD_BACKSPACE);
    QImage image;
    if (!bytes || !image.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "XPM")) {
        TRACE("Failed to load the keyboard's backspace bitmap\n");
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// What a key says on its face, where it is not its label.
const char* SpecialText(const KeyEntry& key) {
    switch (key.code) {
    case KeyboardLayout::kAlt:
        return "Alt";
    case KeyboardLayout::kCtrl:
        return "Ctrl";
    case KeyboardLayout::kShift:
        return "Shift";
    default:
        return nullptr;
    }
}

// The keyboard's window: a frameless tool window over the main window that neither takes the
// focus nor is activated when shown or clicked. It paints and takes the mouse through its
// keyboard, and moves by hand where the window system offers no move of its own.
class KeyboardWindow final : public QWidget {
public:
    KeyboardWindow(CKeyboardDlg& owner, QWidget* parent)
        : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          m_owner(&owner) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("onScreenKeyboard"));
        setWindowTitle(QStringLiteral("On-screen keyboard"));
        // OnPaint and IsDragStrip work from the same constants, so the window must not be resized.
        setFixedSize(kWidth, kHeight);
    }
    // m_owner is still set here only if the window dies without Forget(), as when its parent
    // widget deletes it.
    ~KeyboardWindow() override {
        if (m_owner)
            m_owner->OnDestroy(*this);
    }
    // The keyboard has let the window go.
    void Forget() { m_owner = nullptr; }
    // Without a system move, the grab point's offset is kept. A press at screen (510, 305) on a
    // window at (500, 300) stores (10, 5), so a pointer at (610, 405) later puts the window at
    // (600, 400).
    void StartMove(QPoint screen) {
        if (QWindow* window = windowHandle(); window && window->startSystemMove())
            return;
        m_moving = true;
        m_moveOffset = screen - pos();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_owner)
            return;
        QPainter painter(this);
        m_owner->OnPaint(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (m_owner && event->button() == Qt::LeftButton)
            m_owner->OnLButtonDown(event->position().toPoint());
    }
    // Qt delivers the second press of a quick pair as this event in place of a press, so fast
    // typing would lose taps without it.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (m_owner && event->button() == Qt::LeftButton)
            m_owner->OnLButtonDblClk(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_moving && (event->buttons() & Qt::LeftButton))
            move(event->globalPosition().toPoint() - m_moveOffset);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        m_moving = false;
        if (m_owner)
            m_owner->OnLButtonUp();
    }
    // A window system that activates the window all the same: the main frame gets it back.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // ActivationChange also arrives when activation is lost; isActiveWindow() singles out the
        // gain.
        if (m_owner && event->type() == QEvent::ActivationChange && isActiveWindow())
            m_owner->OnActivate();
    }

private:
    CKeyboardDlg* m_owner;
    bool m_moving = false;
    QPoint m_moveOffset;
};

} // namespace

// Forget() has to come before the delete, or the window's destructor would call OnDestroy on a
// keyboard already being destroyed. A window deleted by its parent has already cleared the
// QPointer, and nothing is left to do.
CKeyboardDlg::~CKeyboardDlg() {
    if (QWidget* window = m_window) {
        static_cast<KeyboardWindow*>(window)->Forget();
        delete window;
    }
}

RECT CKeyboardDlg::ClientRect() {
    return RECT{0, 0, static_cast<std::int16_t>(kWidth - 2 * kBorder),
                static_cast<std::int16_t>(kHeight - 2 * kBorder)};
}

// Border pixels map outside the client area: window (0, 0) becomes (-1, -1). Callers must expect
// negative coordinates.
POINT CKeyboardDlg::ToClient(QPoint window) {
    return POINT{static_cast<std::int16_t>(window.x() - kBorder),
                 static_cast<std::int16_t>(window.y() - kBorder)};
}

std::unique_ptr<KeyEntry[]> CKeyboardDlg::AllocateKeyTable() {
    return KeyboardLayout::AllocateTable();
}

BOOL CKeyboardDlg::Create(CMainFrame& frame, const QPoint* position) {
    // Closing first detaches the old window and frees its keys, so one window and one table exist
    // at a time.
    Close();
    m_frame = &frame;
    QWidget* main = frame.GetMainWindow();
    // The main window owns this one as its parent, so either that parent or Close() may delete it;
    // m_window notices both.
    auto* window = new KeyboardWindow(*this, main);
    m_window = window;
    if (position) {
        window->move(*position);
    } else {
        // The main window's own screen is preferred, so the keyboard opens where the user works.
        // With no screen at all, a rectangle of the keyboard's size at the origin stands in.
        const QScreen* screen =
            main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kHeight);
        const QWidget* status = frame.GetStatusBar().GetWidget();
        const int statusHeight = status ? status->height() : 0;
        // For a free area 1920 wide from 0 and a keyboard 300 wide, the left edge is 960 - 150 =
        // 810. The bottom edge rests statusHeight above the area's bottom.
        window->move(free.left() + free.width() / 2 - kWidth / 2,
                     free.top() + free.height() - statusHeight - kHeight);
    }
    if (m_backspace.isNull())
        m_backspace = LoadBackspace();
    // The keys are built before the window shows, so the first paint already finds them.
    m_keys.Build(ClientRect(), AllocateKeyTable());
    window->show();
    ReturnFocus();
    return TRUE;
}

void CKeyboardDlg::Close() {
    if (QWidget* window = m_window) {
        // Cleared before hide(), so that anything run by hiding finds the keyboard closed. A
        // second Close() skips this block and merely frees the keys again.
        m_window = nullptr;
        static_cast<KeyboardWindow*>(window)->Forget();
        window->hide();
        window->deleteLater(); // a press of its close box is still being handled
    }
    m_keys.Free();
}

void CKeyboardDlg::OnDestroy(const QWidget& window) {
    // Destroyed with the main window: the table goes with it.
    if (&window == m_window.data())
        m_keys.Free();
}

bool CKeyboardDlg::IsCloseBox(QPoint at) {
    const POINT client = ToClient(at);
    return client.x >= 0 && client.x < KeyboardLayout::kCloseBox && client.y >= 0 &&
           client.y < KeyboardLayout::kCloseBox;
}

// Works in window pixels, so rows 0 to 19 count and the border is part of the strip. The close box
// is cut out because it lies in the same rows.
bool CKeyboardDlg::IsDragStrip(QPoint at) {
    return at.y() >= 0 && at.y() < kDragStrip && at.x() >= 0 && at.x() < kWidth && !IsCloseBox(at);
}

void CKeyboardDlg::ReturnFocus() const {
    // A modal dialog takes the characters and keeps its focus.
    if (!m_frame || QApplication::activeModalWidget())
        return;
    QMainWindow* main = m_frame->GetMainWindow();
    // A hidden or minimised main window is left as it is.
    if (!main || !main->isVisible() || main->isMinimized())
        return;
    if (!main->isActiveWindow())
        main->activateWindow();
    // The main frame hands the focus on to the active document's local view.
    CMDIChildWnd* child = m_frame->MDIGetActive();
    // Without an active child or its view there is no widget to prefer, and the second branch
    // below applies.
    QWidget* view = child && child->GetView() ? child->GetView()->GetWidget() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (view) {
        if (focus != view)
            view->setFocus(Qt::OtherFocusReason);
    } else if (!focus || !main->isAncestorOf(focus)) {
        // Focus already somewhere inside the main window is kept; only missing or outside focus is
        // moved here.
        main->setFocus(Qt::OtherFocusReason);
    }
}

void CKeyboardDlg::OnActivate() {
    ReturnFocus();
}

// The order matters: the close box ends the call before any focus change, and the strip is tested
// before the keys so that a drag never types.
void CKeyboardDlg::OnLButtonDown(QPoint at) {
    if (!m_window)
        return;
    if (IsCloseBox(at)) {
        Close();
        return;
    }
    // Done before the key is looked up, so that the receiving view has the focus again when its
    // character is routed.
    ReturnFocus();
    if (IsDragStrip(at)) {
        // StartMove subtracts the window's position, so it needs the point in screen pixels.
        static_cast<KeyboardWindow*>(m_window.data())->StartMove(m_window->mapToGlobal(at));
        return;
    }
    const KeyboardLayout::Tap tap = m_keys.Press(ToClient(at));
    if (tap.kind == KeyboardLayout::Tap::Kind::None)
        return;
    m_window->update();
    // Routing comes last and nothing after it uses m_window, so handling the character may close
    // the keyboard. The repaint asked for above is queued and follows later.
    if (tap.kind == KeyboardLayout::Tap::Kind::Character && m_frame)
        m_frame->RouteKeyboardChar(WM_CHAR, tap.character);
}

void CKeyboardDlg::OnLButtonDblClk(QPoint at) {
    if (IsCloseBox(at))
        Close();
    else
        OnLButtonDown(at); // the second press of a double click is one more tap
}

// Qt sends the release to the window that took the press, even with the pointer outside it, so a
// held key comes up wherever the button is let go.
void CKeyboardDlg::OnLButtonUp() {
    if (m_keys.Release() && m_window)
        m_window->update();
}

// --- Painting --------------------------------------------------------------------------------

namespace {

// Raised: the highlight on the top and left edges, the shadow on the bottom and right; sunken
// the other way round.
struct Edges {
    QColor topLeft;
    QColor bottomRight;
};

// The system colours are read at each call, so a changed scheme shows at the next paint.
Edges EdgesOf(bool pressed) {
    const QColor highlight = SysColour(COLOR_BTNHIGHLIGHT);
    const QColor shadow = SysColour(COLOR_BTNSHADOW);
    return pressed ? Edges{shadow, highlight} : Edges{highlight, shadow};
}

// A pressed label moves one pixel right and down with the sunken face. The rectangle is a copy, so
// the caller's stays put.
void DrawLabel(QPainter& painter, QRect face, bool pressed, const char* text) {
    if (pressed)
        face.translate(1, 1);
    painter.setPen(Qt::black);
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(text));
}

} // namespace

void CKeyboardDlg::OnPaint(QPainter& painter) const {
    const QColor face = SysColour(COLOR_BTNFACE);
    painter.fillRect(QRect(0, 0, kWidth, kHeight), face);
    painter.setPen(Qt::black);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size each way,
    // hence the minus 1 to keep the right and bottom lines inside the window.
    painter.drawRect(QRect(0, 0, kWidth - 1, kHeight - 1));
    // From here on the painter's origin is the client area's corner, matching the rectangles in
    // the key table.
    painter.translate(kBorder, kBorder);

    const RECT client = ClientRect();
    const int strip = KeyboardLayout::kCloseBox;
    painter.fillRect(
        QRect(client.left + strip, client.top, client.right - client.left - strip, strip),
        QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    painter.setPen(Qt::black);
    painter.drawLine(client.left, client.top + strip, client.right - 1, client.top + strip);
    // The close box: a 7 x 5 bar in the middle of its square.
    const QRect bar(client.left + strip / 2 - 3, client.top + strip / 2 - 2, 7, 5);
    painter.fillRect(bar, face);
    painter.drawRect(bar.adjusted(0, 0, -1, -1));

    QFont font = painter.font();
    // A size in pixels keeps the labels in proportion to the keys, whose rectangles are in pixels
    // too.
    font.setPixelSize(kLabelPixels);
    painter.setFont(font);
    const std::span<const KeyEntry> keys = m_keys.Keys();
    const KeyEntry* upperEnter = nullptr;
    for (const KeyEntry& key : keys) {
        if (key.code != KeyboardLayout::kEnter) {
            DrawKey(painter, key);
        } else if (!upperEnter) {
            // Enter takes two table entries. The first is only remembered, and the second draws
            // both, so the upper half must come first in the table.
            upperEnter = &key;
        } else {
            DrawEnter(painter, *upperEnter, key);
        }
    }
}

void CKeyboardDlg::DrawKey(QPainter& painter, const KeyEntry& key) const {
    const QRect r = ToQRect(key.rect);
    const bool pressed = key.pressed != 0;
    const Edges edges = EdgesOf(pressed);
    painter.fillRect(r, SysColour(COLOR_BTNFACE));
    painter.setPen(edges.topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(edges.bottomRight);
    // The second pair of lines goes over the first at the top right and bottom left corners, which
    // therefore take the bottom-right colour.
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (key.code == KeyboardLayout::kBackspace) {
        if (m_backspace.isNull())
            return;
        QPoint at = r.center() - QPoint(m_backspace.width() / 2, m_backspace.height() / 2);
        if (pressed)
            at += QPoint(1, 1);
        painter.drawImage(at, m_backspace);
        return;
    }
    const char* special = SpecialText(key);
    DrawLabel(painter, r, pressed, special ? special : m_keys.ShownLabel(key));
}

void CKeyboardDlg::DrawEnter(QPainter& painter, const KeyEntry& upper,
                             const KeyEntry& lower) const {
    // One key of two halves: the upper half over the right part of the wider lower half.
    const QRect top = ToQRect(upper.rect);
    const QRect bottom = ToQRect(lower.rect);
    // A press on either half sinks the whole key.
    const bool pressed = upper.pressed != 0 || lower.pressed != 0;
    const Edges edges = EdgesOf(pressed);
    const QColor face = SysColour(COLOR_BTNFACE);
    painter.fillRect(top, face);
    // Fills any gap between the halves, from the upper one's last row to the lower one's first, so
    // the key has one unbroken face.
    painter.fillRect(QRect(QPoint(top.left(), top.bottom()), QPoint(top.right(), bottom.top())),
                     face);
    painter.fillRect(bottom, face);
    painter.setPen(edges.topLeft);
    painter.drawLine(top.topLeft(), top.topRight());
    painter.drawLine(top.topLeft(), QPoint(top.left(), bottom.top()));
    // The step of the outline: along the lower half's top edge to where the upper half begins.
    painter.drawLine(bottom.topLeft(), QPoint(top.left(), bottom.top()));
    painter.drawLine(bottom.topLeft(), bottom.bottomLeft());
    painter.setPen(edges.bottomRight);
    // One line serves both halves, which takes their right edges to be in the same column;
    // otherwise it would slant.
    painter.drawLine(top.topRight(), bottom.bottomRight());
    painter.drawLine(bottom.bottomLeft(), bottom.bottomRight());
    DrawLabel(painter, bottom, pressed, "Enter");
}
