// What the main frame's style and pen bars ask of a CVornDoc: the document's current font, its
// face and size boxes, and whether the document may be edited.
#pragma once

#include "shell/FrameDocument.h"

class CVornDoc;

class CVornDocStyle final : public CFrameDocument {
public:
    explicit CVornDocStyle(CVornDoc& document) : m_document(document) {}

    CVornDoc& GetVornDoc() const { return m_document; }

    void BeginChange() override;
    void EndChange() override;
    // Not holding a word for correction, and this station holds the pen.
    BOOL IsEditable() const override;
    LOGFONT GetCurrentLogFont() const override;
    // The document's face box and size box workers: the target takes the font, the peers
    // get packet 38.
    void SetFaceName(const LOGFONT& font) override;
    void SetFontSize(int points) override;
    // The pen bar's choice: packet 52 to the peers, then the document's pen colour (width -1)
    // or width, shown back in the pen bar.
    void SendPenPacket(COLORREF color, int width) override;
    void SetPenColor(COLORREF color) override;
    void SetPenWidth(int width) override;

private:
    CVornDoc& m_document;
};
