// The device context: what the program draws on, in 16-bit device pixels, with the window
// system's rules: a line leaves out its end point, a rectangle covers [left, right) by
// [top, bottom), and the pen and brush go through the current raster operation.
//
// The context keeps its own copy of the selected pen and brush, so a tool may be destroyed
// while selected; SelectObject answers the tool selected before, to be selected back.
// Implementations draw (CQtDC) or record (CRecordingDC).
#pragma once

#include "platform/DeviceBitmap.h"
#include "platform/GdiObjects.h"
#include "platform/WinTypes.h"

#include <span>

// Binary raster operations of pens and brushes (S the pen, D the destination).
inline constexpr int R2_BLACK = 1;        // 0
inline constexpr int R2_NOTMERGEPEN = 2;  // ~(S | D)
inline constexpr int R2_MASKNOTPEN = 3;   // ~S & D
inline constexpr int R2_NOTCOPYPEN = 4;   // ~S
inline constexpr int R2_MASKPENNOT = 5;   // S & ~D
inline constexpr int R2_NOT = 6;          // ~D
inline constexpr int R2_XORPEN = 7;       // S ^ D
inline constexpr int R2_NOTMASKPEN = 8;   // ~(S & D)
inline constexpr int R2_MASKPEN = 9;      // S & D
inline constexpr int R2_NOTXORPEN = 10;   // ~(S ^ D): drawing twice restores the destination
inline constexpr int R2_NOP = 11;         // D
inline constexpr int R2_MERGENOTPEN = 12; // ~S | D
inline constexpr int R2_COPYPEN = 13;     // S
inline constexpr int R2_MERGEPENNOT = 14; // S | ~D
inline constexpr int R2_MERGEPEN = 15;    // S | D
inline constexpr int R2_WHITE = 16;       // 1

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Device capability indexes and technologies.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4; // millimetres
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8; // pixels
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

class CDC {
public:
    CDC();
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Tools. A null pen or brush selects nothing and answers null.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    // Answers the tool of the same kind selected before; null for an unknown index.
    CGdiObject* SelectStockObject(int index);
    const LOGPEN& GetCurrentPen() const { return m_pen; }
    const LOGBRUSH& GetCurrentBrush() const { return m_brush; }

    int SetROP2(int mode); // answers the previous mode; an unknown mode is refused with 0
    int GetROP2() const { return m_rop2; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }

    // Lines. MoveTo answers the previous current position.
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    POINT GetCurrentPosition() const { return m_position; }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Neither uses nor moves the current position; needs two points or more.
    BOOL Polyline(std::span<const POINT> points);

    // Outline with the pen, inside with the brush.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT& rect) {
        return Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    // Painted with the brush as it is, whatever the raster operation.
    void FillRect(const RECT& rect, const CBrush& brush);
    void FrameRect(const RECT& rect, const CBrush& brush); // one pixel wide, inside rect
    COLORREF SetPixel(int x, int y, COLORREF color);       // answers the colour set

    int GetDeviceCaps(int index) const { return DeviceCaps(index); }
    BOOL IsPrinting() const { return Printing(); }

    // Text and fonts are added beside the font table.

    // Device bitmaps, drawn as they are, outside the raster operation: at their own size with
    // the top-left corner at (x, y), or stretched smoothly into a rectangle (printing).
    void DrawBitmap(const CDeviceBitmap& bitmap, int x, int y);
    void StretchBitmap(const CDeviceBitmap& bitmap, const RECT& target);

protected:
    // The drawing itself, in device pixels, with the state above already set.
    virtual void OnSelectPen(const LOGPEN&) {}
    virtual void OnSelectBrush(const LOGBRUSH&) {}
    virtual void OnSetROP2(int) {}
    virtual void OnSetBackground(int /*mode*/, COLORREF) {}
    virtual void OnMoveTo(POINT) {}
    virtual void OnLine(POINT from, POINT to) = 0; // leaves out the pixel at to
    virtual void OnPolyline(std::span<const POINT> points) = 0;
    virtual void OnRectangle(const RECT& rect) = 0;
    virtual void OnEllipse(const RECT& rect) = 0;
    virtual void OnFillRect(const RECT& rect, const LOGBRUSH& brush) = 0;
    virtual void OnFrameRect(const RECT& rect, const LOGBRUSH& brush) = 0;
    virtual void OnSetPixel(POINT point, COLORREF color) = 0;
    virtual int DeviceCaps(int index) const = 0;
    virtual BOOL Printing() const { return FALSE; }
    // Bitmaps of at least one pixel, into targets of at least one pixel.
    virtual void OnDrawBitmap(const CDeviceBitmap& bitmap, POINT at) = 0;
    virtual void OnStretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) = 0;

private:
    CPen* m_selectedPen;
    CBrush* m_selectedBrush;
    LOGPEN m_pen;
    LOGBRUSH m_brush;
    int m_rop2 = R2_COPYPEN;
    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    POINT m_position;
};

// The 16-bit device value nearest to v, for coordinates computed in wider types.
constexpr std::int16_t SaturateToShort(long long v) {
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}
