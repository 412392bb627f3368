// The on-screen keyboard: a small window of keys over the main frame, drawn by itself, that
// sends each tapped character through the main frame to whatever takes typing. It never takes
// the keyboard focus and shows without being activated, so the main frame keeps both.
#pragma once

#include "pen/KeyboardLayout.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <memory>

class CMainFrame;
class QPainter;
class QWidget;

inline constexpr UINT ID_KEYBOARD = 32853;
inline constexpr WORD IDB_KEYBOARD_BACKSPACE = 154;

class CKeyboardDlg {
public:
    // The window's thin border; the client area lies inside it.
    static constexpr int kBorder = 1;
    // The top of the window by which it is dragged.
    static constexpr int kDragStrip = 20;

    CKeyboardDlg() = default;
    virtual ~CKeyboardDlg();
    CKeyboardDlg(const CKeyboardDlg&) = delete;
    CKeyboardDlg& operator=(const CKeyboardDlg&) = delete;

    // Makes the window over frame's main window, KeyboardLayout::kWindowWidth x kWindowHeight,
    // with its top-left at position (screen pixels), or else centred across the screen with
    // its bottom edge the status bar's height above the bottom of the screen's free area;
    // builds the key table and shows the window without activating it. A window already open
    // is closed first.
    BOOL Create(CMainFrame& frame, const QPoint* position = nullptr);
    // Destroys the window (deleted once the event loop runs) and frees the key table.
    void Close();
    // The window while it is open; null otherwise.
    QWidget* GetWindow() const { return m_window; }
    const KeyboardLayout& GetKeys() const { return m_keys; }
    // The client rectangle: the window less its border, from (0, 0).
    static RECT ClientRect();
    // Window pixels of a client point, and back.
    static QPoint ToWindow(POINT client) { return QPoint(client.x + kBorder, client.y + kBorder); }
    static POINT ToClient(QPoint window);

    // What the window hands over. Points are window pixels.
    void OnPaint(QPainter& painter) const;
    void OnLButtonDown(QPoint at);
    void OnLButtonDblClk(QPoint at);
    void OnLButtonUp();
    void OnActivate();
    void OnDestroy(const QWidget& window);

protected:
    // Room for the key table; null when it cannot be had, and the keyboard shows its frame
    // and title strip only.
    virtual std::unique_ptr<KeyEntry[]> AllocateKeyTable();

private:
    // The point is in the title strip outside the close box: the window is dragged by it.
    static bool IsDragStrip(QPoint at);
    static bool IsCloseBox(QPoint at);
    // The focus goes back to the main frame, as a click into it would leave it.
    void ReturnFocus() const;
    void DrawKey(QPainter& painter, const KeyEntry& key) const;
    void DrawEnter(QPainter& painter, const KeyEntry& upper, const KeyEntry& lower) const;

    CMainFrame* m_frame = nullptr;
    QPointer<QWidget> m_window;
    KeyboardLayout m_keys;
    QImage m_backspace;
};
