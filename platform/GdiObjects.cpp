/*
 * Checks the values given for pens and brushes and stores them as LOGPEN and LOGBRUSH records, and
 * holds the stock objects. A refused call returns before the assignment, so the tool keeps its
 * former value. Pen creation also obeys a process-wide switch, which ScopedPenFailure turns on.
 */
#include "platform/GdiObjects.h"

namespace {

bool g_penCreationFails = false;

} // namespace

ScopedPenFailure::ScopedPenFailure() : m_previous(g_penCreationFails) {
    g_penCreationFails = true;
}

// Puts back the saved value instead of false, so that scopes can nest: when an inner one ends,
// pens still fail until the outer one ends.
ScopedPenFailure::~ScopedPenFailure() {
    g_penCreationFails = m_previous;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (g_penCreationFails)
        return FALSE;
    // Odd values are corrected here, not refused: style 9 with width -3 becomes a solid pen of
    // width 0.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        style = PS_SOLID;
    m_logPen = {style, width < 0 ? 0 : width, color};
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    m_logBrush = {BS_SOLID, color, 0, nullptr};
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    m_logBrush = {BS_HATCHED, color, hatch, nullptr};
    return TRUE;
}

namespace {

// The signs are tested before the casts, which would turn a negative size into a huge one.
bool IsUsablePattern(const CDeviceBitmap& bitmap) {
    return bitmap.width > 0 && bitmap.height > 0 &&
           bitmap.pixels.size() ==
               static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
}

} // namespace

BOOL CBrush::CreatePatternBrush(const CDeviceBitmap& bitmap) {
    if (!IsUsablePattern(bitmap))
        return FALSE;
    // The brush gets its own copy, so later changes to the caller's bitmap do not reach it.
    m_logBrush = {BS_PATTERN, RGB(0, 0, 0), 0, std::make_shared<const CDeviceBitmap>(bitmap)};
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH& logBrush) {
    if (logBrush.lbStyle == BS_HATCHED)
        return CreateHatchBrush(logBrush.lbHatch, logBrush.lbColor);
    if (logBrush.lbStyle == BS_PATTERN) {
        if (!logBrush.lbPattern || !IsUsablePattern(*logBrush.lbPattern))
            return FALSE;
        // Shares the caller's bitmap, where CreatePatternBrush copies it.
        m_logBrush = {BS_PATTERN, RGB(0, 0, 0), 0, logBrush.lbPattern};
        return TRUE;
    }
    if (logBrush.lbStyle != BS_SOLID && logBrush.lbStyle != BS_NULL)
        return FALSE;
    // Hatch and pattern are cleared because these styles do not use them; two solid brushes of one
    // colour then compare equal whatever the caller left there.
    m_logBrush = {logBrush.lbStyle, logBrush.lbColor, 0, nullptr};
    return TRUE;
}

// The objects are made together on the first call and stay until the program ends. Callers share
// them and must not delete them.
CGdiObject* CGdiObject::FromStock(int index) {
    static CBrush white(RGB(255, 255, 255));
    static CBrush lightGray(RGB(192, 192, 192));
    static CBrush gray(RGB(128, 128, 128));
    static CBrush darkGray(RGB(64, 64, 64));
    static CBrush black(RGB(0, 0, 0));
    static CBrush hollow = [] {
        CBrush brush;
        brush.CreateBrushIndirect({BS_NULL, RGB(0, 0, 0), 0, nullptr});
        return brush;
    }();
    static CPen whitePen(PS_SOLID, 0, RGB(255, 255, 255));
    static CPen blackPen(PS_SOLID, 0, RGB(0, 0, 0));
    static CPen nullPen(PS_NULL, 0, RGB(0, 0, 0));
    switch (index) {
    case WHITE_BRUSH:
        return &white;
    case LTGRAY_BRUSH:
        return &lightGray;
    case GRAY_BRUSH:
        return &gray;
    case DKGRAY_BRUSH:
        return &darkGray;
    case BLACK_BRUSH:
        return &black;
    case NULL_BRUSH:
        return &hollow;
    case WHITE_PEN:
        return &whitePen;
    case BLACK_PEN:
        return &blackPen;
    case NULL_PEN:
        return &nullPen;
    // ANSI_FIXED_FONT ends here too, since a CGdiObject is a pen or a brush.
    default:
        return nullptr;
    }
}
