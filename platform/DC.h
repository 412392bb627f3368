// The device context: what the program draws on, in 16-bit device pixels, with the window
// system's rules: a line leaves out its end point, a rectangle covers [left, right) by
// [top, bottom), and the pen and brush go through the current raster operation.
//
// The context keeps its own copy of the selected pen and brush, so a tool may be destroyed
// while selected; SelectObject answers the tool selected before, to be selected back.
// Implementations draw (CQtDC) or record (CRecordingDC).
#pragma once

#include "platform/DeviceBitmap.h"
#include "platform/Font.h"
#include "platform/GdiObjects.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <memory>
#include <span>
#include <string_view>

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

// Options of ExtTextOut.
inline constexpr UINT ETO_OPAQUE = 0x0002;  // fill the rectangle with the background colour
inline constexpr UINT ETO_CLIPPED = 0x0004; // draw the text only inside the rectangle

// Ternary raster operations of BitBlt that the program uses on memory surfaces.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD DSXN = 0x00990066; // ~(source ^ destination): blitting twice restores

// The largest monochrome memory surface: each side and the area, in pixels.
inline constexpr int MaxSurfaceSide = 0x4000;
inline constexpr long long MaxSurfacePixels = 0x1000000;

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
    // Where hatches and pattern brushes start their tiles; answers the previous origin.
    POINT SetBrushOrg(int x, int y);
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
    // Inverts every pixel of [left, right) by [top, bottom), whatever the raster operation:
    // inverting twice restores them. An empty rectangle changes nothing.
    void InvertRect(const RECT& rect);
    // A dotted one-pixel frame inside rect, drawn by inverting: drawing it twice restores
    // every pixel. An empty rectangle changes nothing.
    void DrawFocusRect(const RECT& rect);

    int GetDeviceCaps(int index) const { return DeviceCaps(index); }
    BOOL IsPrinting() const { return Printing(); }

    // Text and fonts. Text is Windows-1252 bytes; lengths are in the context's pixels. The
    // context keeps the realisation of the selected font, so the CFont may be destroyed while
    // selected. It starts with CFont::SystemFont(). Text ignores the raster operation.
    //
    // Selecting answers the font selected before; a null or empty font selects nothing and
    // answers null.
    CFont* SelectObject(CFont* font);
    COLORREF SetTextColor(COLORREF color); // answers the previous colour
    COLORREF GetTextColor() const { return m_textColor; }
    // FALSE, with `out` zeroed, when no font can be realised (no back-end).
    BOOL GetTextMetrics(TEXTMETRIC& out) const;
    // The face of the selected font, at most 31 characters; empty without a font.
    CString GetTextFace() const;
    // The advances of the codes 0 to 255; FALSE when they cannot be read.
    BOOL GetCharWidth(WidthTable& out) const;
    // The sum of the bytes' widths (saturated to 16 bits) and the cell height; (0, 0) without
    // a font.
    SIZE GetTextExtent(std::string_view text) const;
    // Draws text with the top-left of its cell at (x, y), so the baseline lies at y + ascent.
    // Glyph k lies at x plus the first k advances, or the font's own widths where `advances`
    // runs short. ETO_OPAQUE fills `rect` with the background colour first; ETO_CLIPPED keeps
    // the text inside `rect`; either needs `rect`. An opaque background mode also fills the
    // text's cell. FALSE without a font.
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text,
                    std::span<const std::int16_t> advances = {});

    // A monochrome memory surface of width x height pixels to draw on and blit onto this
    // context, white at first. Null when a side is not positive, a side is above
    // MaxSurfaceSide or the area above MaxSurfacePixels, or the context has no memory surfaces.
    std::unique_ptr<CDC> CreateMonochromeSurface(int width, int height);
    // Combines width x height pixels of `source` at (sourceX, sourceY) with this context at
    // (x, y) by SRCCOPY or DSXN. FALSE for another operation or a source of another kind.
    BOOL BitBlt(int x, int y, int width, int height, CDC& source, int sourceX, int sourceY,
                DWORD rop);

protected:
    // What ExtTextOut hands to its hook: every glyph's left edge already placed.
    struct TextRun {
        POINT origin;     // the top-left of the cell
        UINT options = 0; // ETO_ flags with a rectangle; 0 without
        RECT rect;        // valid when options is not 0
        std::string_view text;
        std::span<const int> glyphX;            // one per byte of text, device x
        std::span<const std::int16_t> advances; // as the caller gave them
        const CRealizedFont* font = nullptr;
        COLORREF textColor = 0;
        COLORREF bkColor = 0;
        int bkMode = OPAQUE;
    };
    virtual void OnSelectFont(const CRealizedFont&) {}
    virtual void OnSetTextColor(COLORREF) {}
    virtual void OnExtTextOut(const TextRun& run) = 0;
    virtual std::unique_ptr<CDC> OnCreateMonochromeSurface(int /*width*/, int /*height*/) {
        return nullptr;
    }
    virtual BOOL OnBitBlt(POINT /*to*/, SIZE /*size*/, CDC& /*source*/, POINT /*from*/,
                          DWORD /*rop*/) {
        return FALSE;
    }
    // The selected font's realisation; null without a back-end.
    const CRealizedFont* CurrentFont() const;

public:
    // Device bitmaps, drawn as they are, outside the raster operation: at their own size with
    // the top-left corner at (x, y), or stretched smoothly into a rectangle (printing).
    void DrawBitmap(const CDeviceBitmap& bitmap, int x, int y);
    void StretchBitmap(const CDeviceBitmap& bitmap, const RECT& target);

protected:
    // The drawing itself, in device pixels, with the state above already set.
    virtual void OnSelectPen(const LOGPEN&) {}
    virtual void OnSelectBrush(const LOGBRUSH&) {}
    virtual void OnSetROP2(int) {}
    virtual void OnSetBrushOrg(POINT) {}
    virtual void OnSetBackground(int /*mode*/, COLORREF) {}
    virtual void OnMoveTo(POINT) {}
    virtual void OnLine(POINT from, POINT to) = 0; // leaves out the pixel at to
    virtual void OnPolyline(std::span<const POINT> points) = 0;
    virtual void OnRectangle(const RECT& rect) = 0;
    virtual void OnEllipse(const RECT& rect) = 0;
    virtual void OnFillRect(const RECT& rect, const LOGBRUSH& brush) = 0;
    virtual void OnFrameRect(const RECT& rect, const LOGBRUSH& brush) = 0;
    virtual void OnSetPixel(POINT point, COLORREF color) = 0;
    // A rectangle of at least one pixel; contexts that show nothing ignore it.
    virtual void OnInvertRect(const RECT& /*rect*/) {}
    virtual void OnDrawFocusRect(const RECT& /*rect*/) {}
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
    POINT m_brushOrg;
    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    POINT m_position;
    CFont* m_selectedFont = CFont::SystemFont();
    mutable std::shared_ptr<const CRealizedFont> m_font; // null: realise the system font
    COLORREF m_textColor = RGB(0, 0, 0);
};

// The 16-bit device value nearest to v, for coordinates computed in wider types.
constexpr std::int16_t SaturateToShort(long long v) {
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}
