/*
 * Resolves a numbered font by handing the element's LOGFONT to the mapper made at construction,
 * then storing the mapped LOGFONT, and the widths when the mapper gives some, back in the element.
 */
#include "model/DocFontHandler.h"

#include "model/FontMapperImp.h"
#include "platform/Diagnostics.h"

// The qualified call runs this class's CreateFontMapper, so a derived override is not used here.
CDocFontHandler::CDocFontHandler() : m_mapper(CDocFontHandler::CreateFontMapper()) {
    ASSERT(m_mapper);
}

CDocFontHandler::~CDocFontHandler() {
    ASSERT(m_mapper);
}

std::unique_ptr<CFontMapper> CDocFontHandler::CreateFontMapper() const {
    return std::make_unique<CFontMapperImp>();
}

std::unique_ptr<CFontElement> CDocFontHandler::CreateElement() const {
    return std::make_unique<CDocFontElement>();
}

BOOL CDocFontHandler::ResolveFont(int number) {
    ASSERT(number <= GetHighestNumber() && m_mapper);
    CFontElement* element = GetElement(number);
    if (!element || !m_mapper)
        return FALSE;
    std::optional<WidthTable> widths;
    element->SetMappedLogFont(m_mapper->CreateLogfontFromQuery(*element->GetLogFont(), widths));
    if (widths)
        element->SetCharWidths(*widths);
    return TRUE;
}
