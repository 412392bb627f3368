// The screen grab window: a small always-on-top window with "&Grab" and "&Cut frame". The user
// activates the window to grab (which the grab window remembers as its target when it is
// activated again), or switches to cut mode and drags a rectangle anywhere on the screen;
// "&Grab" hands the rectangle, or else the target, to the grab routine and closes.
//
// It is a top-level window of its own that the main frame does not own, so it stays on the
// screen while the main frame is minimised. It has no caption of the window system: it paints
// its own strip, by which it is moved, and a close box.
#pragma once

#include "platform/Cursor.h"
#include "platform/WinTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;
class QTimer;

// Where the grab goes: the main frame's grab routine. window 0 with a rectangle (screen
// coordinates, normalised), or a window with an empty rectangle.
class CGrabReceiver {
public:
    virtual ~CGrabReceiver() = default;
    virtual void GrabToActiveDocument(WId window, const RECT& rect) = 0;
};

// Which window was active before the grab window became active: 0 when the desktop cannot
// tell.
class CActivationSource {
public:
    virtual ~CActivationSource() = default;
    virtual WId WindowActiveBefore(const QWidget& grabWindow) = 0;
};

// The desktop's answer: for the program's own windows Qt knows which had the focus before; for
// other programs' windows on X11 the window manager's active window, watched while this lives.
// Off X11, and without a window manager, only the program's own windows are known.
class CDesktopActivationSource final : public QObject, public CActivationSource {
public:
    CDesktopActivationSource();
    ~CDesktopActivationSource() override;
    WId WindowActiveBefore(const QWidget& grabWindow) override;

private:
    void OnFocusWindowChanged(QWindow* window);
    void PollActiveWindow();

    QPointer<QWindow> m_focus;         // the program's window with the focus now
    QPointer<QWindow> m_previousFocus; // and the one before it
    WId m_lastForeign = 0;             // another program's window active last, since ours
    QTimer* m_poll = nullptr;
};

class CGrabDlg final : public QWidget {
public:
    static constexpr int kStrip = 10; // the caption strip's height, the close box's side
    static constexpr UINT kGrabId = 1;
    static constexpr UINT kCutFrameId = 219;
    static constexpr WORD kCutCursor = 143;

    // closed runs when the window has closed, whichever way.
    CGrabDlg(CGrabReceiver& receiver, CActivationSource& activation,
             std::function<void()> closed = {});
    ~CGrabDlg() override;

    // Places the window two icon widths from the screen's left edge with its bottom on the
    // screen's bottom, on top of the others, and shows it; no corners, the current cursor
    // remembered.
    BOOL Create();
    // Closes the window, which is deleted once the loop runs. No owner ever hides it: it has
    // none.
    void DestroyWindow();

    enum class Hit { Client, Caption, CloseBox };
    // The caption strip runs across the top from kStrip in from the left; the close box is the
    // top-left square.
    static Hit HitTest(QPoint local, int width);

    void ToggleCutMode();
    // The rectangle, or else the target, to the grab routine; then the window closes.
    void Grab();

    bool IsCutMode() const { return m_cutMode; }
    WId GetTarget() const { return m_target; }
    // Corners that differ: a rubber rectangle.
    bool HasRubberRect() const { return m_start != m_end; }
    QRect GetRubberRect() const; // normalised, screen coordinates, right and bottom excluded
    QPushButton* GetButton(UINT id) const;
    // The window outlining the rubber rectangle; null while none is shown.
    QWidget* GetRubberOutline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowRubber();
    void EraseRubber();
    void ForgetRubber();
    void SetCutCursor(bool on);

    CGrabReceiver& m_receiver;
    CActivationSource& m_activation;
    std::function<void()> m_closed;
    QPushButton* m_grabButton;
    QPushButton* m_cutButton;
    WId m_target = 0;
    std::int16_t m_cutMode = 0;
    QPoint m_start; // the rubber rectangle's corners, screen coordinates
    QPoint m_end;
    HCURSOR m_restoreCursor;
    HCURSOR m_cursor;
    std::unique_ptr<QWidget> m_outline;
    bool m_moving = false; // moved by hand where the window system does not move it
    QPoint m_moveOffset;
    bool m_closedOnce = false;
};
