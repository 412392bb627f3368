// The document of templates 3 and 4 until the program's document class takes their place: an
// empty document on the application's document list, with the current font of the style bar
// and the view-layout word of its frame.
#pragma once

#include "platform/Document.h"
#include "shell/FrameDocument.h"
#include "shell/ViewLayoutDocument.h"

class CShellDocument : public CDocument, public CFrameDocument, public CViewLayoutDocument {
    DECLARE_DYNCREATE(CShellDocument)
public:
    CShellDocument();
    ~CShellDocument() override;

    // Both join the application's document list.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override;
    // Leaves the list before the frames go, so that the tool bar reduces after the last one.
    void OnCloseDocument() override;

    LOGFONT GetCurrentLogFont() const override { return m_font; }
    void SetFaceName(const LOGFONT& font) override { m_font = font; }
    void SetFontSize(int points) override { m_points = points; }
    int GetFontSize() const { return m_points; }

    WORD GetViewFlags() const override { return m_viewFlags; }
    void SetViewFlags(WORD flags) override { m_viewFlags = flags; }

private:
    LOGFONT m_font;
    int m_points = 12;
    WORD m_viewFlags = 0;
};
