// Drawing tools of the window system: pens and brushes, as values a device context copies
// when they are selected. Fonts and bitmaps join them with text and picture drawing.
#pragma once

#include "platform/DeviceBitmap.h"
#include "platform/WinTypes.h"

#include <memory>

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;

// Brush styles and hatches.
inline constexpr int BS_SOLID = 0;
inline constexpr int BS_NULL = 1;
inline constexpr int BS_HOLLOW = BS_NULL;
inline constexpr int BS_HATCHED = 2;
inline constexpr int BS_PATTERN = 3;
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3; // running up from left to right
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
// The fonts among them are made by CFont::CreateStockObject.
inline constexpr int ANSI_FIXED_FONT = 11;

struct LOGPEN {
    int lopnStyle = PS_SOLID;
    int lopnWidth = 0; // device pixels; 0 and 1 are the one-pixel pen
    COLORREF lopnColor = RGB(0, 0, 0);
    friend bool operator==(const LOGPEN&, const LOGPEN&) = default;
};

struct LOGBRUSH {
    int lbStyle = BS_SOLID;
    COLORREF lbColor = RGB(255, 255, 255);
    int lbHatch = 0;
    // BS_PATTERN: the bitmap, tiled from the device origin; shared by the brush and every
    // context it is selected into, so either may go first. Null for the other styles.
    std::shared_ptr<const CDeviceBitmap> lbPattern;
    friend bool operator==(const LOGBRUSH&, const LOGBRUSH&) = default;
};

class CGdiObject {
public:
    enum class Kind { Pen, Brush };

    virtual ~CGdiObject() = default;
    virtual Kind GetKind() const = 0;

    // A stock object; index is one of the stock constants above, else null.
    static CGdiObject* FromStock(int index);
};

class CPen final : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    Kind GetKind() const override { return Kind::Pen; }
    const LOGPEN& GetLogPen() const { return m_logPen; }

private:
    LOGPEN m_logPen;
};

// Makes CPen::CreatePen fail while it lives, as the window system does when its tool memory
// runs out. For tests of the paths that give up drawing.
class ScopedPenFailure {
public:
    ScopedPenFailure();
    ~ScopedPenFailure();
    ScopedPenFailure(const ScopedPenFailure&) = delete;
    ScopedPenFailure& operator=(const ScopedPenFailure&) = delete;

private:
    bool m_previous;
};

class CBrush final : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    // A brush that tiles a copy of the bitmap; FALSE, leaving the brush as it was, for a
    // bitmap without pixels or whose pixels do not match its size.
    BOOL CreatePatternBrush(const CDeviceBitmap& bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH& logBrush);
    Kind GetKind() const override { return Kind::Brush; }
    const LOGBRUSH& GetLogBrush() const { return m_logBrush; }

private:
    LOGBRUSH m_logBrush;
};
