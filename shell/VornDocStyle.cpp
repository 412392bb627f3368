/*
 * Passes the style and pen bar's requests on to one document, held by reference, which must
 * therefore outlive this object. Pen widths are saturated to 16 bits on the way, so 40000 arrives
 * as 32767.
 */
#include "shell/VornDocStyle.h"

#include "document/VornDoc.h"
#include "platform/DC.h"

void CVornDocStyle::BeginChange() {
    m_document.BeginChange();
}

void CVornDocStyle::EndChange() {
    m_document.EndChange();
}

BOOL CVornDocStyle::IsEditable() const {
    return m_document.CanEdit();
}

LOGFONT CVornDocStyle::GetCurrentLogFont() const {
    return m_document.GetCurrentLogFont();
}

void CVornDocStyle::SetFaceName(const LOGFONT& font) {
    m_document.SetFaceName(font);
}

void CVornDocStyle::SetFontSize(int points) {
    m_document.SetFontSize(points);
}

void CVornDocStyle::SendPenPacket(COLORREF color, int width) {
    m_document.SendPenPacket(color, SaturateToShort(width));
}

void CVornDocStyle::SetPenColor(COLORREF color) {
    // Width -1 leaves the width as it is and changes the colour alone.
    m_document.ApplyPenSetting(color, -1);
}

void CVornDocStyle::SetPenWidth(int width) {
    // The setting takes both values, so the present colour goes along with the new width.
    m_document.ApplyPenSetting(m_document.m_penColor, SaturateToShort(width));
}
