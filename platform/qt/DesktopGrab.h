// What the desktop lets the program see of the screen and of other programs' windows: whether
// it can be grabbed at all (an X11 desktop; not Wayland, not the offscreen platform), pictures
// of a screen rectangle and of a window's client area, and the window the window manager
// keeps as the active one.
#pragma once

#include <QImage>
#include <QRect>
#include <QWindow>

namespace DesktopGrab {

// True on an X11 desktop, where every window's pixels can be read from the screen.
bool CanGrabScreen();
// The screen's rectangle in screen coordinates; empty without a screen.
QRect ScreenRect();
// The part of rect (screen coordinates) that lies on the screen, as it shows now; a null image
// when nothing of it does or the desktop cannot be grabbed.
QImage GrabScreenRect(const QRect& rect);
// Where the client area of the native window lies on the screen; false when the window is
// gone (or the desktop does not tell).
bool WindowClientRect(WId window, QRect& onScreen);
// The window manager's active window (_NET_ACTIVE_WINDOW); 0 without a window manager that
// keeps one, and off X11.
WId ActiveNativeWindow();

} // namespace DesktopGrab
