/*
 * Makes fonts through the installed back-end and keeps the shared result; the stock font takes the
 * same path with a LOGFONT filled in here.
 */
#include "platform/Font.h"

#include "platform/GdiObjects.h"

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    // Dropped before any check, so that each failure below leaves the font empty.
    m_realized.reset();
    CFontBackEnd* backEnd = GetFontBackEnd();
    if (!logFont || !backEnd)
        return FALSE;
    m_realized = backEnd->CreateFont(*logFont);
    return m_realized ? TRUE : FALSE;
}

BOOL CFont::CreateStockObject(int index) {
    if (index != ANSI_FIXED_FONT) {
        m_realized.reset();
        return FALSE;
    }
    LOGFONT fixed;
    fixed.lfHeight = 12; // positive: the cell height
    fixed.lfWeight = FW_NORMAL;
    fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    return CreateFontIndirect(&fixed);
}

CFont* CFont::SystemFont() {
    static CFont system;
    return &system;
}
