// A device context that draws with QPainter on a QImage, following the window system's
// pixel rules: lines leave out their end point, rectangles and ellipses cover [left, right)
// by [top, bottom), and pens and brushes go through the raster operation (R2_NOTXORPEN is
// RasterOp_NotSourceXorDestination). The image must be in a 32-bit RGB format.
// Solid lines are drawn by our own code: one pixel wide by Bresenham's steps, wider as round-
// ended capsules (CWideLineRaster), each polyline's pixels touched once.
// On another paint device (a printer) Qt's own stroker draws, and raster operations other
// than copying are not available.
#pragma once

#include "platform/DC.h"
#include "platform/qt/WideLineRaster.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <vector>

class CQtDC final : public CDC {
public:
    explicit CQtDC(QImage& image, bool printing = false);
    // A surface on a paint device that is not an image: a printer, a print preview's page.
    // Its device capabilities are the device's: HORZRES and VERTRES its area in device pixels,
    // LOGPIXELSX and LOGPIXELSY its resolution.
    CQtDC(QPaintDevice& device, bool printing);
    ~CQtDC() override;

    // A monochrome memory surface: its own image, in which every colour of text and of its
    // background becomes black or white and text is drawn without antialiasing.
    CQtDC(int width, int height);
    // The image drawn on; only for surfaces on an image.
    const QImage& Image() const { return *m_image; }
    // False when the device could not be opened for drawing (a printer's file).
    bool IsReady() const { return m_painter.isActive(); }
    // Drawing from now on reaches only the pixels of region (a window's invalid region).
    void SetClipRegion(const QRegion& region);
    // Drawing reaches every pixel again.
    void ClearClipRegion();

protected:
    void OnSelectPen(const LOGPEN& pen) override;
    void OnSelectBrush(const LOGBRUSH& brush) override;
    void OnSetROP2(int mode) override;
    void OnSetBrushOrg(POINT origin) override { m_painter.setBrushOrigin(origin.x, origin.y); }
    void OnSetBackground(int mode, COLORREF color) override;
    void OnLine(POINT from, POINT to) override;
    void OnPolyline(std::span<const POINT> points) override;
    void OnRectangle(const RECT& rect) override;
    void OnEllipse(const RECT& rect) override;
    void OnFillRect(const RECT& rect, const LOGBRUSH& brush) override;
    void OnFrameRect(const RECT& rect, const LOGBRUSH& brush) override;
    void OnSetPixel(POINT point, COLORREF color) override;
    void OnInvertRect(const RECT& rect) override;
    void OnDrawFocusRect(const RECT& rect) override;
    int DeviceCaps(int index) const override;
    void OnDrawBitmap(const CDeviceBitmap& bitmap, POINT at) override;
    void OnStretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) override;
    BOOL Printing() const override { return m_printing; }
    // Text and memory surfaces. Text is drawn with source-over whatever the raster operation,
    // from fonts of the Qt back-end (text of other fonts is not drawn, its rectangle is).
    void OnExtTextOut(const TextRun& run) override;
    std::unique_ptr<CDC> OnCreateMonochromeSurface(int width, int height) override;
    BOOL OnBitBlt(POINT to, SIZE size, CDC& source, POINT from, DWORD rop) override;

private:
    QColor TextColor(COLORREF color) const; // black or white on a monochrome surface
    QImage DeviceImage(const CDeviceBitmap& bitmap) const;
    std::unique_ptr<QImage> m_ownImage; // the image of a memory surface
    bool m_monochrome = false;

    // Fills with a brush as it is, outside the raster operation.
    void PaintUnmixed(const QRect& rect, const QBrush& brush);

    // True when lines are drawn pixel by pixel: the solid one-pixel pen.
    bool DrawsOwnLines() const;
    void DrawOwnPixels();
    // True when lines are drawn by m_wideLines: a solid pen wider than one pixel on a colour
    // screen surface (a monochrome surface and a printer keep Qt's stroker).
    bool DrawsOwnWideLines() const;
    void DrawOwnWideLines(std::span<const POINT> points);

    QImage* m_image; // null on another device
    QPaintDevice& m_device;
    QPainter m_painter;
    bool m_printing;
    std::vector<QPoint> m_linePixels; // reused by the one-pixel lines
    CWideLineRaster m_wideLines;
    QRegion m_clip; // what SetClipRegion set, when m_clipped
    bool m_clipped = false;
};

QColor ToQColor(COLORREF color);
QBrush ToQBrush(const LOGBRUSH& brush);
