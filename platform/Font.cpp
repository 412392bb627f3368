#include "platform/Font.h"

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    m_realized.reset();
    CFontBackEnd* backEnd = GetFontBackEnd();
    if (!logFont || !backEnd)
        return FALSE;
    m_realized = backEnd->CreateFont(*logFont);
    return m_realized ? TRUE : FALSE;
}

CFont* CFont::SystemFont() {
    static CFont system;
    return &system;
}
