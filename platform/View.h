// The view side of a document: the interface that the shell's views implement. A view shows
// one document, gets its updates and offers commands to it after itself.
#pragma once

#include "platform/MessageWindow.h"

class CDocument;

class CView : public CMessageWindow {
    DECLARE_DYNAMIC(CView)
public:
    // Leaves its document; that may close the document when this was its last view.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Joins document (null: none), leaving the previous one.
    void SetDocument(CDocument* document);

    // The document is ready for its views: the base is an update with no hint.
    virtual void OnInitialUpdate();
    // The document changed; hint and hintObject say what (the document's own codes).
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) = 0;
    // The view's frame became active (TRUE) or inactive; nothing in the base.
    virtual void OnActivateView(BOOL) {}
    // The document's title changed: the frame that holds this view shows it. Nothing in the
    // base.
    virtual void OnUpdateFrameTitle() {}
    // Destroys the frame that holds this view, and with it the view. The base, for a view
    // without a frame, only leaves the document.
    virtual void DestroyParentFrame();

    // Commands go to the view's own table first, then to its document.
    BOOL OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) override;

protected:
    CView() = default;

private:
    CDocument* m_pDocument = nullptr;
};
