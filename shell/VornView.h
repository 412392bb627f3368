// The writing view of template 3 until its own issue: draws nothing; its activation makes its
// document the current one. It answers what the document asks of its views and frame, and
// what the main frame's bars ask of its document.
#pragma once

#include "document/ViewServices.h"
#include "shell/ChildFrameServices.h"
#include "shell/PaneView.h"
#include "shell/QtView.h"

#include <memory>

class CFrameDocument;
class CVornDoc;
class CVornDocStyle;

class CVornView : public CQtView, public CViewServices, public CPaneView {
    DECLARE_DYNCREATE(CVornView)
public:
    CVornView();
    ~CVornView() override;
    void OnActivateView(BOOL active) override;

    // CPaneView. The page-fit and minimum widths and the drawing area come with the writing
    // view.
    int GetPageFitWidth(int) const override { return 0; }
    SIZE GetMinimumWidth() const override { return {}; }
    RECT GetDrawArea() const override { return {}; }
    // Both interfaces ask it: this is the local writing view.
    BOOL IsRemoteView() const override { return FALSE; }

    // The view's document; null while it has none or one of another kind.
    CVornDoc* GetVornDoc() const;
    // The style-bar side of the view's document; null without a CVornDoc.
    CFrameDocument* GetFrameDocument();

    // CViewServices. The pending pen action and the scroll ranges come with the writing
    // view's input and scrolling; until then there is nothing to run or recompute.
    void RunPendingAction() override {}
    void UpdateScrollRanges(BOOL) override {}
    // The frame itself when it answers for itself, else the view's stand-in for it.
    CFrameServices* GetFrame() override;
    // A surface of the widget's size on which text is measured as the view draws it.
    std::unique_ptr<CDC> CreateClientDC() override;

private:
    CChildFrameServices m_frameServices{nullptr};
    std::unique_ptr<CVornDocStyle> m_style;
};
