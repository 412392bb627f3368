#include "platform/DC.h"

CDC::CDC()
    : m_selectedPen(static_cast<CPen*>(CGdiObject::FromStock(BLACK_PEN))),
      m_selectedBrush(static_cast<CBrush*>(CGdiObject::FromStock(WHITE_BRUSH))),
      m_pen(m_selectedPen->GetLogPen()), m_brush(m_selectedBrush->GetLogBrush()) {}

CPen* CDC::SelectObject(CPen* pen) {
    if (!pen)
        return nullptr;
    CPen* previous = m_selectedPen;
    m_selectedPen = pen;
    m_pen = pen->GetLogPen();
    OnSelectPen(m_pen);
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush)
        return nullptr;
    CBrush* previous = m_selectedBrush;
    m_selectedBrush = brush;
    m_brush = brush->GetLogBrush();
    OnSelectBrush(m_brush);
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index) {
    CGdiObject* stock = CGdiObject::FromStock(index);
    if (!stock)
        return nullptr;
    if (stock->GetKind() == CGdiObject::Kind::Pen)
        return SelectObject(static_cast<CPen*>(stock));
    return SelectObject(static_cast<CBrush*>(stock));
}

int CDC::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int previous = m_rop2;
    m_rop2 = mode;
    OnSetROP2(mode);
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    const COLORREF previous = m_bkColor;
    m_bkColor = color;
    OnSetBackground(m_bkMode, m_bkColor);
    return previous;
}

int CDC::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int previous = m_bkMode;
    m_bkMode = mode;
    OnSetBackground(m_bkMode, m_bkColor);
    return previous;
}

POINT CDC::MoveTo(int x, int y) {
    const POINT previous = m_position;
    m_position = {SaturateToShort(x), SaturateToShort(y)};
    OnMoveTo(m_position);
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    const POINT to{SaturateToShort(x), SaturateToShort(y)};
    OnLine(m_position, to);
    m_position = to;
    return TRUE;
}

BOOL CDC::Polyline(std::span<const POINT> points) {
    if (points.size() < 2)
        return FALSE;
    OnPolyline(points);
    return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    OnRectangle({SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
                 SaturateToShort(bottom)});
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    OnEllipse({SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
               SaturateToShort(bottom)});
    return TRUE;
}

void CDC::FillRect(const RECT& rect, const CBrush& brush) {
    OnFillRect(rect, brush.GetLogBrush());
}

void CDC::FrameRect(const RECT& rect, const CBrush& brush) {
    OnFrameRect(rect, brush.GetLogBrush());
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    OnSetPixel({SaturateToShort(x), SaturateToShort(y)}, color);
    return color;
}

void CDC::DrawBitmap(const CDeviceBitmap& bitmap, int x, int y) {
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return;
    OnDrawBitmap(bitmap, {SaturateToShort(x), SaturateToShort(y)});
}

void CDC::StretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || target.right <= target.left ||
        target.bottom <= target.top)
        return;
    OnStretchBitmap(bitmap, target);
}
