/*
 * Carries out the drawing calls of a device context with a QPainter on an image, a printer or
 * another paint device. The OnSelect and OnSet methods turn the selected pen, brush, raster
 * operation and background into painter state, which the line and shape methods then use. Fills,
 * bitmaps and text set their own composition mode for the call and put the old one back. Thin
 * solid lines are worked out pixel by pixel here, and wide solid lines on colour images go to
 * m_wideLines, which writes to the image directly. Whether m_image is null tells images from other
 * devices.
 */
#include "platform/qt/QtDC.h"

#include "platform/qt/QtFontBackEnd.h"

#include <QGlyphRun>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr int kWidestQtPen = 0x7fff; // QPen refuses wider

// The pen is the source and the existing pixel the destination. With R2_NOTXORPEN, for example, a
// white pen leaves the pixel as it is and a black pen inverts it, and drawing the same thing twice
// restores the picture. Modes not listed, R2_COPYPEN among them, simply replace the pixel.
QPainter::CompositionMode CompositionFor(int rop2) {
    switch (rop2) {
    case R2_BLACK:
        return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOP:
        return QPainter::CompositionMode_Destination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE:
        return QPainter::RasterOp_SetDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

Qt::PenStyle PenStyleFor(int style) {
    switch (style) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    case PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    case PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

Qt::BrushStyle HatchFor(int hatch) {
    switch (hatch) {
    case HS_HORIZONTAL:
        return Qt::HorPattern;
    case HS_VERTICAL:
        return Qt::VerPattern;
    case HS_FDIAGONAL:
        return Qt::FDiagPattern;
    case HS_BDIAGONAL:
        return Qt::BDiagPattern;
    case HS_CROSS:
        return Qt::CrossPattern;
    default:
        return Qt::DiagCrossPattern;
    }
}

QImage ImageView(const CDeviceBitmap& bitmap); // below

// The pixel rectangle [left, right) x [top, bottom); empty when reversed.
QRect PixelRect(const RECT& r) {
    // QRect's corner constructor includes both corners, hence the minus one: left 10 and right 20
    // cover pixels 10 to 19, and equal edges give a width of 0.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QBrush ToQBrush(const LOGBRUSH& brush) {
    switch (brush.lbStyle) {
    case BS_NULL:
        return QBrush(Qt::NoBrush);
    case BS_HATCHED:
        return QBrush(ToQColor(brush.lbColor), HatchFor(brush.lbHatch));
    case BS_PATTERN:
        // A deep copy, so the QBrush does not depend on the bitmap living on.
        return QBrush(ImageView(*brush.lbPattern).copy());
    default:
        return QBrush(ToQColor(brush.lbColor));
    }
}

CQtDC::CQtDC(QImage& image, bool printing) : CQtDC(static_cast<QPaintDevice&>(image), printing) {}

// The monochrome surface is a 32-bit image whose text colours are reduced to black or white by
// TextColor. Both kinds of smoothing are off because they would bring in greys. If the image
// cannot be allocated it stays null, which OnCreateMonochromeSurface checks.
CQtDC::CQtDC(int width, int height)
    : m_ownImage(std::make_unique<QImage>(width, height, QImage::Format_RGB32)), m_monochrome(true),
      m_image(m_ownImage.get()), m_device(*m_ownImage), m_printing(false) {
    m_image->fill(Qt::white);
    m_painter.begin(m_image);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The painter starts with Qt's defaults, so the state already selected in the base class is
    // pushed into it.
    OnSelectPen(GetCurrentPen());
    OnSelectBrush(GetCurrentBrush());
    OnSetROP2(GetROP2());
    OnSetBackground(GetBkMode(), GetBkColor());
}

// The cast leaves m_image null for a device that is not a QImage; raster operations, the wide-line
// code and reading in OnBitBlt depend on it.
CQtDC::CQtDC(QPaintDevice& device, bool printing)
    : m_image(dynamic_cast<QImage*>(&device)), m_device(device), m_printing(printing) {
    m_painter.begin(&m_device);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    OnSelectPen(GetCurrentPen());
    OnSelectBrush(GetCurrentBrush());
    OnSetROP2(GetROP2());
    OnSetBackground(GetBkMode(), GetBkColor());
}

CQtDC::~CQtDC() {
    // Members are destroyed after this body, so the painter lets go of m_ownImage while it still
    // exists.
    m_painter.end();
}

void CQtDC::OnSelectPen(const LOGPEN& pen) {
    QPen qpen(ToQColor(pen.lopnColor));
    qpen.setStyle(PenStyleFor(pen.lopnStyle));
    if (pen.lopnWidth <= 1) {
        // The one-pixel pen: a flat cap leaves out the end point, as the window system does.
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::FlatCap);
    } else {
        // Wider pens are cut to the widest Qt takes; DrawOwnWideLines passes the full width on
        // instead.
        qpen.setWidth(std::min(pen.lopnWidth, kWidestQtPen));
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    m_painter.setPen(qpen);
}

void CQtDC::OnSelectBrush(const LOGBRUSH& brush) {
    m_painter.setBrush(ToQBrush(brush));
}

void CQtDC::OnSetROP2(int mode) {
    // Only an image mixes pixels; a printer puts the pen on the paper.
    m_painter.setCompositionMode(m_image ? CompositionFor(mode)
                                         : QPainter::CompositionMode_SourceOver);
}

void CQtDC::OnSetBackground(int mode, COLORREF color) {
    m_painter.setBackgroundMode(mode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(QBrush(ToQColor(color)));
}

namespace {

// The pixels of the segment from a to b, a included and b left out, in the direction of
// travel: the window system's rule whichever way the line runs. (Qt's own one-pixel lines
// leave out the lower or right end, so a line drawn upwards or leftwards would lose its
// start and gain its end.)
void AppendSegmentPixels(std::vector<QPoint>& pixels, POINT a, POINT b) {
    const int dx = std::abs(b.x - a.x);
    const int dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    int x = a.x;
    int y = a.y;
    // The error term holds how far the path has strayed from the true line. From (0, 0) to (3, 1)
    // it starts at 3 - 1 = 2; the first step moves x alone, the second moves x and y, the third x
    // alone. The pixels are (0, 0), (1, 0) and (2, 1), and (3, 1) is reached but not added.
    int error = dx - dy;
    // The longer side sets the number of pixels, so a segment of no length adds none.
    for (int step = std::max(dx, dy); step > 0; --step) {
        pixels.emplace_back(x, y);
        const int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

void CQtDC::SetClipRegion(const QRegion& region) {
    m_painter.setClipRegion(region);
    // The region is kept beside the painter's own clip because m_wideLines writes to the image
    // without the painter and needs it passed in.
    m_clip = region;
    m_clipped = true;
}

void CQtDC::ClearClipRegion() {
    m_painter.setClipping(false);
    m_clip = QRegion();
    m_clipped = false;
}

// Wide lines are drawn by our own code only for solid pens on an RGB32 colour image that does not
// stand for a printer. In other cases Qt draws them.
bool CQtDC::DrawsOwnWideLines() const {
    const LOGPEN& pen = GetCurrentPen();
    return pen.lopnWidth > 1 && PenStyleFor(pen.lopnStyle) == Qt::SolidLine && !m_monochrome &&
           !m_printing && m_image && m_image->format() == QImage::Format_RGB32;
}

void CQtDC::DrawOwnWideLines(std::span<const POINT> points) {
    const LOGPEN& pen = GetCurrentPen();
    try {
        m_wideLines.Draw(*m_image, points, pen.lopnWidth, ToQColor(pen.lopnColor).rgb(), GetROP2(),
                         m_clipped ? &m_clip : nullptr);
    } catch (const std::bad_alloc&) {
        // The shape is built before a pixel is touched: without memory nothing is drawn.
    }
}

// A width of 0 is what OnSelectPen sets for pens of width 1 or less, so this picks the solid
// one-pixel pen. It can never hold together with DrawsOwnWideLines, which makes the order of the
// two tests in the callers unimportant.
bool CQtDC::DrawsOwnLines() const {
    const QPen& pen = m_painter.pen();
    return pen.width() == 0 && pen.style() == Qt::SolidLine;
}

void CQtDC::DrawOwnPixels() {
    if (!m_linePixels.empty())
        m_painter.drawPoints(m_linePixels.data(), static_cast<int>(m_linePixels.size()));
    // Clearing keeps the vector's memory for the next line, and the next line must start from an
    // empty list.
    m_linePixels.clear();
}

void CQtDC::OnLine(POINT from, POINT to) {
    if (DrawsOwnWideLines()) {
        // A wide pen's round ends make a line of no length a dot.
        const POINT points[] = {from, to};
        DrawOwnWideLines(points);
        return;
    }
    // With the remaining pens a line that ends where it starts has no pixels, since the end point
    // is left out.
    if (from == to)
        return;
    if (DrawsOwnLines()) {
        AppendSegmentPixels(m_linePixels, from, to);
        DrawOwnPixels();
        return;
    }
    // Left for Qt are dashed and dotted pens, the null pen, and wide pens on surfaces that
    // DrawsOwnWideLines turns down.
    m_painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void CQtDC::OnPolyline(std::span<const POINT> points) {
    if (DrawsOwnLines()) {
        // Each segment leaves out its end, which the next one starts on: under a raster
        // operation every vertex is touched once.
        for (std::size_t i = 1; i < points.size(); ++i)
            AppendSegmentPixels(m_linePixels, points[i - 1], points[i]);
        // From (0, 0) by (5, 0) to (5, 5) this makes ten pixels: the corner (5, 0) once, as the
        // start of the second segment, and the last point (5, 5) not at all. A closed figure has
        // no gap, because its first segment has painted the shared point.
        DrawOwnPixels();
        return;
    }
    if (DrawsOwnWideLines()) {
        DrawOwnWideLines(points);
        return;
    }
    QPolygon polygon(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    m_painter.drawPolyline(polygon);
}

void CQtDC::OnRectangle(const RECT& rect) {
    const QRect pixels = PixelRect(rect);
    if (pixels.isEmpty())
        return;
    const QPen pen = m_painter.pen();
    if (pen.style() == Qt::NoPen || pen.width() > 0) {
        // Qt draws the outline one pixel beyond the rectangle's width and height, so both are
        // reduced: for a RECT from 0 to 10 a thin outline ends on pixel 9. Without a pen the fill
        // also stops one pixel short at the right and bottom.
        m_painter.drawRect(pixels.adjusted(0, 0, -1, -1));
        return;
    }
    // A one-pixel outline and the fill must not share a pixel: under a raster operation such
    // as NOT-XOR a pixel painted twice comes back. So the fill covers the inside only.
    const QBrush brush = m_painter.brush();
    const QRect inside = pixels.adjusted(1, 1, -1, -1);
    m_painter.setPen(Qt::NoPen);
    // This is the case when the rectangle is at most two pixels wide or high. It is filled in the
    // pen's colour in one go, so no pixel is mixed twice.
    if (inside.isEmpty()) {
        // Every pixel lies on the outline, whose tiny strokes would meet at a corner.
        m_painter.setBrush(pen.color());
        m_painter.drawRect(pixels);
    } else {
        m_painter.drawRect(inside);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(pixels.adjusted(0, 0, -1, -1));
    }
    // Pen and brush are put back because later calls rely on the painter holding the selected
    // ones.
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
}

void CQtDC::OnEllipse(const RECT& rect) {
    const QRect pixels = PixelRect(rect);
    if (pixels.isEmpty())
        return;
    // The same reduction as in OnRectangle keeps the curve inside the right and bottom edges.
    m_painter.drawEllipse(pixels.adjusted(0, 0, -1, -1));
}

// Fills without regard to the selected raster operation, which is set aside and restored at the
// end. A null brush paints nothing. OnFillRect, OnFrameRect, OnSetPixel and the opaque text
// rectangle all go through here.
void CQtDC::PaintUnmixed(const QRect& rect, const QBrush& brush) {
    if (rect.isEmpty() || brush.style() == Qt::NoBrush)
        return;
    const auto mode = m_painter.compositionMode();
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    const bool hatched = brush.style() >= Qt::HorPattern && brush.style() <= Qt::DiagCrossPattern;
    if (!hatched) {
        m_painter.fillRect(rect, brush);
    } else {
        // Between its lines a hatch shows the background colour in opaque mode and leaves the
        // destination in transparent mode; it never punches holes into it.
        if (m_painter.backgroundMode() == Qt::OpaqueMode)
            m_painter.fillRect(rect, m_painter.background().color());
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter.fillRect(rect, brush);
    }
    m_painter.setCompositionMode(mode);
}

void CQtDC::OnFillRect(const RECT& rect, const LOGBRUSH& brush) {
    PaintUnmixed(PixelRect(rect), ToQBrush(brush));
}

void CQtDC::OnInvertRect(const RECT& rect) {
    const auto mode = m_painter.compositionMode();
    m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // This operation ignores the source, so the black has no effect on the result; inverting the
    // same rectangle again brings the old pixels back.
    m_painter.fillRect(PixelRect(rect), Qt::black);
    m_painter.setCompositionMode(mode);
}

void CQtDC::OnFrameRect(const RECT& rect, const LOGBRUSH& brush) {
    const QRect pixels = PixelRect(rect);
    if (pixels.isEmpty())
        return;
    const QBrush qbrush = ToQBrush(brush);
    // The four sides overlap at the corners. That does no harm here, as PaintUnmixed replaces
    // pixels or lays the same brush over them rather than inverting them.
    PaintUnmixed(QRect(pixels.left(), pixels.top(), pixels.width(), 1), qbrush);
    PaintUnmixed(QRect(pixels.left(), pixels.bottom(), pixels.width(), 1), qbrush);
    PaintUnmixed(QRect(pixels.left(), pixels.top(), 1, pixels.height()), qbrush);
    PaintUnmixed(QRect(pixels.right(), pixels.top(), 1, pixels.height()), qbrush);
}

void CQtDC::OnSetPixel(POINT point, COLORREF color) {
    PaintUnmixed(QRect(point.x, point.y, 1, 1), QBrush(ToQColor(color)));
}

void CQtDC::OnDrawFocusRect(const RECT& rect) {
    const QRect pixels = PixelRect(rect);
    const QRect image(0, 0, m_device.width(), m_device.height());
    // Testing against the device first also spares the loops for a frame that lies wholly
    // elsewhere.
    if (pixels.isEmpty() || !pixels.intersects(image))
        return;
    // Because the dots invert the pixels beneath, drawing the same focus rectangle a second time
    // removes it.
    const auto mode = m_painter.compositionMode();
    m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The dots lie on the pixels of even x + y of the frame, each visited once; only the
    // part of each side on the image is walked.
    auto dot = [this](int x, int y) {
        if (((x + y) & 1) == 0)
            m_painter.fillRect(QRect(x, y, 1, 1), Qt::black);
    };
    const int left = std::max(pixels.left(), image.left());
    const int right = std::min(pixels.right(), image.right());
    // The horizontal sides own the corners, so the vertical sides run from one pixel below the top
    // to one above the bottom. Otherwise a corner dot would be inverted twice and vanish.
    const int top = std::max(pixels.top() + 1, image.top());
    const int bottom = std::min(pixels.bottom() - 1, image.bottom());
    for (int x = left; x <= right; ++x) {
        dot(x, pixels.top());
        // In a frame one pixel high both sides are the same row, and a second pass would undo the
        // first. The vertical loop has the same test for a frame one pixel wide.
        if (pixels.bottom() != pixels.top())
            dot(x, pixels.bottom());
    }
    for (int y = top; y <= bottom; ++y) {
        dot(pixels.left(), y);
        if (pixels.right() != pixels.left())
            dot(pixels.right(), y);
    }
    m_painter.setCompositionMode(mode);
}

int CQtDC::DeviceCaps(int index) const {
    const int dpiX = m_device.logicalDpiX();
    const int dpiY = m_device.logicalDpiY();
    switch (index) {
    case TECHNOLOGY:
        return m_printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
        return m_device.width();
    case VERTRES:
        return m_device.height();
    case HORZSIZE:
        // Millimetres are pixels times 25.4 over the dots per inch, kept in integers by scaling
        // both sides by ten: 800 pixels at 96 dpi give 203200 / 960 = 211, rounded down. A device
        // that reports no resolution gives 0.
        return dpiX > 0 ? m_device.width() * 254 / (dpiX * 10) : 0;
    case VERTSIZE:
        return dpiY > 0 ? m_device.height() * 254 / (dpiY * 10) : 0;
    case LOGPIXELSX:
        return dpiX;
    case LOGPIXELSY:
        return dpiY;
    case BITSPIXEL:
        return m_device.depth();
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

// Text and memory surfaces.

QColor CQtDC::TextColor(COLORREF color) const {
    if (!m_monochrome)
        return ToQColor(color);
    // The weights add up to 100, so luma stays within 0 to 255. Pure red gives 76 and becomes
    // black; yellow gives 226 and becomes white.
    const int luma = (GetRValue(color) * 30 + GetGValue(color) * 59 + GetBValue(color) * 11) / 100;
    return luma >= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void CQtDC::OnExtTextOut(const TextRun& run) {
    // The save covers composition mode, clip, pen and scale, so every way out of this method has
    // to restore.
    m_painter.save();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect rect = PixelRect(run.rect);
    // The rectangle is painted before the clip is set and before the font is checked, so a call
    // with empty text still fills its background.
    if (run.options & ETO_OPAQUE)
        PaintUnmixed(rect, QBrush(TextColor(run.bkColor)));
    if (run.options & ETO_CLIPPED)
        m_painter.setClipRect(rect, Qt::IntersectClip);

    const auto* font = dynamic_cast<const CQtFont*>(run.font);
    if (!font || run.text.empty()) {
        m_painter.restore();
        return;
    }
    const CQtFontData& data = font->Data();
    const TEXTMETRIC& metrics = data.Metrics();
    if (run.bkMode == OPAQUE) {
        // The background of the text reaches from the first glyph to the end of the last one. With
        // the last glyph at 40 and an advance of 8 the right edge is 48. The advances may be fewer
        // than the characters, and then the font's own width for the last character is used.
        const std::size_t last = run.text.size() - 1;
        const int lastAdvance = last < run.advances.size()
                                    ? run.advances[last]
                                    : data.CharWidth(static_cast<BYTE>(run.text[last]));
        const int right = run.glyphX.back() + lastAdvance;
        // Advances can run backwards; taking the smaller value keeps the width from going
        // negative.
        const int left = std::min(run.glyphX.front(), right);
        m_painter.fillRect(QRect(left, run.origin.y, right - left, metrics.tmHeight),
                           TextColor(run.bkColor));
    }

    QList<quint32> glyphs(static_cast<qsizetype>(run.text.size()));
    QList<QPointF> positions(static_cast<qsizetype>(run.text.size()));
    const double stretch = data.Stretch();
    // run.origin.y is the top of the character cell, while Qt places glyphs by their baseline, so
    // the ascent is added.
    const double baseline = run.origin.y + metrics.tmAscent;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
        glyphs[static_cast<qsizetype>(i)] = data.Glyph(static_cast<BYTE>(run.text[i]));
        // The painter is scaled horizontally just before drawing, which would move the glyphs too,
        // so the positions are divided beforehand: x = 100 at a stretch of 0.5 is stored as 200
        // and lands on 100 again. The baseline needs no such step, as the vertical scale is 1.
        positions[static_cast<qsizetype>(i)] = QPointF(run.glyphX[i] / stretch, baseline);
    }
    QGlyphRun glyphRun;
    glyphRun.setRawFont(data.RawFont(m_monochrome));
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    glyphRun.setUnderline(data.Underline());
    glyphRun.setStrikeOut(data.StrikeOut());
    m_painter.setPen(TextColor(run.textColor));
    // Scaling has to wait until here, because the background and clip rectangles above are in
    // unstretched coordinates.
    if (stretch != 1.0)
        m_painter.scale(stretch, 1.0);
    m_painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    m_painter.restore();
}

std::unique_ptr<CDC> CQtDC::OnCreateMonochromeSurface(int width, int height) {
    auto surface = std::make_unique<CQtDC>(width, height);
    // An image with an invalid size or without memory is null, and the caller gets no surface at
    // all instead of one that cannot be drawn on.
    if (surface->m_image->isNull())
        return nullptr;
    return surface;
}

BOOL CQtDC::OnBitBlt(POINT to, SIZE size, CDC& source, POINT from, DWORD rop) {
    auto* qtSource = dynamic_cast<CQtDC*>(&source);
    // Copying fails when the source is another kind of device context, is this very one, or has no
    // image to read from.
    if (!qtSource || qtSource == this || !qtSource->m_image)
        return FALSE;
    // An empty area counts as success with nothing to do.
    if (size.cx <= 0 || size.cy <= 0)
        return TRUE;
    const auto mode = m_painter.compositionMode();
    // DSXN combines the two as NOT (source XOR destination): white source pixels leave the
    // destination alone and black ones invert it. Any other code is carried out as a plain copy.
    m_painter.setCompositionMode(rop == DSXN ? QPainter::RasterOp_NotSourceXorDestination
                                             : QPainter::CompositionMode_Source);
    m_painter.drawImage(QPoint(to.x, to.y), *qtSource->m_image,
                        QRect(from.x, from.y, size.cx, size.cy));
    m_painter.setCompositionMode(mode);
    return TRUE;
}

namespace {

// The bitmap's pixels seen as a QImage, without a copy; valid while the bitmap lives.
QImage ImageView(const CDeviceBitmap& bitmap) {
    // Rows follow each other without padding at four bytes a pixel, so a bitmap 10 pixels wide has
    // 40 bytes per line.
    return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                  bitmap.width * 4, QImage::Format_RGB32);
}

} // namespace

// An image draws the bitmap's pixels at once; a printer or a preview may keep the picture
// until its page is done, so it gets its own copy.
QImage CQtDC::DeviceImage(const CDeviceBitmap& bitmap) const {
    return m_image ? ImageView(bitmap) : ImageView(bitmap).copy();
}

void CQtDC::OnDrawBitmap(const CDeviceBitmap& bitmap, POINT at) {
    const auto mode = m_painter.compositionMode();
    // Bitmaps replace what is beneath them, whatever raster operation is selected for the pen.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.drawImage(QPoint(at.x, at.y), DeviceImage(bitmap));
    m_painter.setCompositionMode(mode);
}

void CQtDC::OnStretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) {
    const auto mode = m_painter.compositionMode();
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Smoothing is turned on for this one call and off again, so that the copies in OnBitBlt and
    // OnDrawBitmap stay exact pixels.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.drawImage(PixelRect(target), DeviceImage(bitmap));
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setCompositionMode(mode);
}
