#include "platform/DC.h"

#include <algorithm>
#include <vector>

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

POINT CDC::SetBrushOrg(int x, int y) {
    const POINT previous = m_brushOrg;
    m_brushOrg = {SaturateToShort(x), SaturateToShort(y)};
    OnSetBrushOrg(m_brushOrg);
    return previous;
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

// Text and fonts.

CFont* CDC::SelectObject(CFont* font) {
    if (!font || (font != CFont::SystemFont() && !font->IsCreated()))
        return nullptr;
    CFont* previous = m_selectedFont;
    m_selectedFont = font;
    m_font = font->GetRealized();
    if (const CRealizedFont* realized = CurrentFont())
        OnSelectFont(*realized);
    return previous;
}

const CRealizedFont* CDC::CurrentFont() const {
    if (!m_font) {
        CFontBackEnd* backEnd = GetFontBackEnd();
        if (backEnd)
            m_font = backEnd->CreateFont(LOGFONT{});
    }
    return m_font.get();
}

COLORREF CDC::SetTextColor(COLORREF color) {
    const COLORREF previous = m_textColor;
    m_textColor = color;
    OnSetTextColor(color);
    return previous;
}

BOOL CDC::GetTextMetrics(TEXTMETRIC& out) const {
    const CRealizedFont* font = CurrentFont();
    out = font ? font->Metrics() : TEXTMETRIC{};
    return font ? TRUE : FALSE;
}

CString CDC::GetTextFace() const {
    const CRealizedFont* font = CurrentFont();
    if (!font)
        return {};
    return CString(font->Face().substr(0, LF_FACESIZE - 1));
}

BOOL CDC::GetCharWidth(WidthTable& out) const {
    const CRealizedFont* font = CurrentFont();
    return font && font->GetCharWidths(out) ? TRUE : FALSE;
}

SIZE CDC::GetTextExtent(std::string_view text) const {
    const CRealizedFont* font = CurrentFont();
    if (!font)
        return {};
    long long width = 0;
    for (char ch : text)
        width += font->CharWidth(static_cast<BYTE>(ch));
    return {SaturateToShort(width), font->Metrics().tmHeight};
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text,
                     std::span<const std::int16_t> advances) {
    const CRealizedFont* font = CurrentFont();
    if (!font)
        return FALSE;
    TextRun run;
    run.origin = {SaturateToShort(x), SaturateToShort(y)};
    run.options = rect ? options & (ETO_OPAQUE | ETO_CLIPPED) : 0;
    if (rect)
        run.rect = *rect;
    run.text = text;
    std::vector<int> glyphX(text.size());
    long long left = run.origin.x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        glyphX[i] = static_cast<int>(std::clamp(left, -0x40000000LL, 0x40000000LL));
        left += i < advances.size() ? advances[i] : font->CharWidth(static_cast<BYTE>(text[i]));
    }
    run.glyphX = glyphX;
    run.advances = advances;
    run.font = font;
    run.textColor = m_textColor;
    run.bkColor = GetBkColor();
    run.bkMode = GetBkMode();
    OnExtTextOut(run);
    return TRUE;
}

std::unique_ptr<CDC> CDC::CreateMonochromeSurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > MaxSurfaceSide || height > MaxSurfaceSide)
        return nullptr;
    if (static_cast<long long>(width) * height > MaxSurfacePixels)
        return nullptr;
    return OnCreateMonochromeSurface(width, height);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC& source, int sourceX, int sourceY,
                 DWORD rop) {
    if (rop != SRCCOPY && rop != DSXN)
        return FALSE;
    return OnBitBlt({SaturateToShort(x), SaturateToShort(y)},
                    {SaturateToShort(width), SaturateToShort(height)}, source,
                    {SaturateToShort(sourceX), SaturateToShort(sourceY)}, rop);
}

void CDC::InvertRect(const RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    OnInvertRect(rect);
}

void CDC::DrawFocusRect(const RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    OnDrawFocusRect(rect);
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
