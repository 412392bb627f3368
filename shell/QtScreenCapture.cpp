/*
 * Takes pictures of the desktop as image handles. CaptureScreenImage settles on a screen
 * rectangle, DesktopGrab reads it, and ToImage copies the pixels into a device bitmap for the
 * imaging kit.
 */
#include "shell/QtScreenCapture.h"

#include "platform/DC.h"
#include "platform/DeviceBitmap.h"
#include "platform/ImagingKit.h"
#include "platform/qt/DesktopGrab.h"

#include <QImage>
#include <cstring>

namespace {

// Right and bottom lie one past the last pixel, unlike QRect::right(): left 10 and width 5 give
// right 15, where QRect says 14.
RECT ToRect(const QRect& rect) {
    return {SaturateToShort(rect.left()), SaturateToShort(rect.top()),
            SaturateToShort(rect.left() + rect.width()),
            SaturateToShort(rect.top() + rect.height())};
}

ImageHandle ToImage(const QImage& picture) {
    if (picture.isNull())
        return NoImage;
    // The row copies below count on four bytes a pixel, which this format has.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    CDeviceBitmap bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(&bitmap.pixels[static_cast<std::size_t>(y) * rgb.width()], rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 4);
    return ImagingKit().ImageFromDeviceBitmap(bitmap, nullptr);
}

} // namespace

void CNativeWindow::GetClientRect(RECT& rect) const {
    QRect onScreen;
    rect = RECT{};
    if (DesktopGrab::WindowClientRect(m_id, onScreen))
        rect = RECT{0, 0, SaturateToShort(onScreen.width()), SaturateToShort(onScreen.height())};
}

ImageHandle CQtScreenCapture::CaptureScreenImage(CWnd* window, int kind, const RECT& rect,
                                                 RECT& clientArea) {
    if (kind == 0) {
        // QRect includes both corners, hence the minus one: left 10 and right 15 give a width of
        // 5.
        const QRect wanted(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            return NoImage;
        return ToImage(DesktopGrab::GrabScreenRect(wanted));
    }
    if (kind != 1 && kind != 2)
        return NoImage;
    const auto* native = dynamic_cast<const CNativeWindow*>(window);
    QRect onScreen;
    if (!native || !DesktopGrab::WindowClientRect(native->GetId(), onScreen))
        return NoImage;
    const QRect visible = onScreen & DesktopGrab::ScreenRect();
    if (visible.isEmpty())
        return NoImage;
    // Set before the grab, in screen coordinates, so it is filled even when the grab then gives no
    // image. Kind 0 leaves it untouched.
    clientArea = ToRect(visible);
    return ToImage(DesktopGrab::GrabScreenRect(visible));
}
