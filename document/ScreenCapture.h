// Where the document takes pictures of the screen for its background: a seam that the screen
// grab fills in, and that tests fill with prepared pictures. Until one is installed it takes no
// picture.
#pragma once

#include "platform/ImagingKit.h"
#include "platform/WinTypes.h"

class CWnd;

class CScreenCapture {
public:
    virtual ~CScreenCapture() = default;
    // A picture of the screen: kind 0 the rectangle rect of the screen, kind 2 the client area
    // of window, whose rectangle on the screen goes to clientArea. NoImage (or any handle the
    // kit refuses) when no picture could be taken.
    virtual ImageHandle CaptureScreenImage(CWnd* window, int kind, const RECT& rect,
                                           RECT& clientArea) = 0;
};

// The installed capture; one that takes no picture until another is installed.
CScreenCapture& ScreenCapture();
// Installs a capture and answers the one it replaces; null restores the default.
CScreenCapture* SetScreenCapture(CScreenCapture* capture);

class ScopedScreenCapture {
public:
    explicit ScopedScreenCapture(CScreenCapture& capture)
        : m_previous(SetScreenCapture(&capture)) {}
    ~ScopedScreenCapture() { SetScreenCapture(m_previous); }
    ScopedScreenCapture(const ScopedScreenCapture&) = delete;
    ScopedScreenCapture& operator=(const ScopedScreenCapture&) = delete;

private:
    CScreenCapture* m_previous;
};
