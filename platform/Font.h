// The font object of the class library: a LOGFONT realised through the font back-end, owned
// by whoever created it and selected into device contexts by pointer.
#pragma once

#include "platform/FontBackEnd.h"

#include <memory>

class CFont final {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Realises the LOGFONT through the installed back-end, replacing what the font held.
    // FALSE, leaving the font empty, when there is no back-end or it cannot make the font.
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    // A stock font: ANSI_FIXED_FONT is the back-end's fixed-pitch face in the ANSI character
    // set, 12 pixels from the cell's top to its bottom. FALSE, leaving the font empty, for
    // another index or when the font cannot be made.
    BOOL CreateStockObject(int index);
    void DeleteObject() { m_realized.reset(); }
    bool IsCreated() const { return m_realized != nullptr; }

    // Null for an empty font.
    const std::shared_ptr<const CRealizedFont>& GetRealized() const { return m_realized; }

    // The font every context starts with: the back-end's font for a zero LOGFONT.
    static CFont* SystemFont();

private:
    std::shared_ptr<const CRealizedFont> m_realized;
};
