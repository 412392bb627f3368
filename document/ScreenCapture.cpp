/*
 * Keeps one replaceable pointer to the capture in use, which it does not own, and answers a
 * built-in capture without pictures while that pointer is null.
 */
#include "document/ScreenCapture.h"

namespace {

class CNoScreenCapture final : public CScreenCapture {
public:
    ImageHandle CaptureScreenImage(CWnd*, int, const RECT&, RECT&) override { return NoImage; }
};

CNoScreenCapture& DefaultCapture() {
    static CNoScreenCapture capture;
    return capture;
}

CScreenCapture* Installed = nullptr;

} // namespace

CScreenCapture& ScreenCapture() {
    return Installed ? *Installed : DefaultCapture();
}

CScreenCapture* SetScreenCapture(CScreenCapture* capture) {
    CScreenCapture* previous = Installed;
    Installed = capture;
    return previous;
}
