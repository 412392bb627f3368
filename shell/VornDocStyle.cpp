#include "shell/VornDocStyle.h"

#include "document/ProfileSettings.h"
#include "document/VornDoc.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/MulDiv32.h"

CVornDocStyle::CVornDocStyle(CVornDoc& document)
    : m_document(document), m_font(BuiltInDefaultFont()) {
    if (FontTable && document.GetDefaultFont() >= 0)
        if (const LOGFONT* font = FontTable->GetLogFont(document.GetDefaultFont()))
            m_font = *font;
}

BOOL CVornDocStyle::IsEditable() const {
    return m_document.m_wordUnderCorrection ? FALSE : TRUE;
}

void CVornDocStyle::SetFontSize(int points) {
    m_points = points;
    m_font.lfHeight = static_cast<std::int16_t>(-MulDiv32(points, 1000, 72));
    m_font.lfWidth = 0;
}
