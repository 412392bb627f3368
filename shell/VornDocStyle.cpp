#include "shell/VornDocStyle.h"

#include "document/VornDoc.h"

void CVornDocStyle::BeginChange() {
    m_document.BeginChange();
}

void CVornDocStyle::EndChange() {
    m_document.EndChange();
}

BOOL CVornDocStyle::IsEditable() const {
    return m_document.m_wordUnderCorrection ? FALSE : TRUE;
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
