// What the main frame's style and pen bars ask of a CVornDoc, until the document's own font
// commands come: the font last chosen in the style bar (the document's default font to begin
// with), and whether the document may be edited.
#pragma once

#include "shell/FrameDocument.h"

class CVornDoc;

class CVornDocStyle final : public CFrameDocument {
public:
    explicit CVornDocStyle(CVornDoc& document);

    CVornDoc& GetVornDoc() const { return m_document; }

    // Not holding a word for correction.
    BOOL IsEditable() const override;
    LOGFONT GetCurrentLogFont() const override { return m_font; }
    void SetFaceName(const LOGFONT& font) override { m_font = font; }
    // Height -MulDiv(points, 1000, 72) in thousandths of an inch, width 0.
    void SetFontSize(int points) override;
    // The size last set, in points; 0 before any.
    int GetFontSize() const { return m_points; }

private:
    CVornDoc& m_document;
    LOGFONT m_font;
    int m_points = 0;
};
