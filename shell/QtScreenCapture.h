// The program's pictures of the screen, behind the document's capture seam: a rectangle of the
// screen, or the client area of a window (one of the program's own or another program's),
// read from the X11 desktop. Where the desktop cannot be grabbed every capture fails.
#pragma once

#include "document/ScreenCapture.h"
#include "platform/Wnd.h"

#include <QRect>
#include <QWindow>

// A window on the desktop by its native id, as the grab window found it; it may have gone
// since.
class CNativeWindow final : public CWnd {
public:
    explicit CNativeWindow(WId id) : m_id(id) {}
    WId GetId() const { return m_id; }
    // Empty when the window is gone.
    void GetClientRect(RECT& rect) const override;

private:
    WId m_id;
};

class CQtScreenCapture final : public CScreenCapture {
public:
    // Kind 0: the part of rect on the screen; kind 1 and 2: the client area of window, which
    // must be a CNativeWindow (kind 1 is taken as 2: a window of another program shows no frame
    // of its own to the program). NoImage when nothing could be taken: the desktop cannot be
    // grabbed, the rectangle is empty or off the screen, the window is gone.
    ImageHandle CaptureScreenImage(CWnd* window, int kind, const RECT& rect,
                                   RECT& clientArea) override;
};
