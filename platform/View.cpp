/*
 * Links a view to its document, with SetDocument as the one place where the view's pointer
 * changes.
 */
#include "platform/View.h"

#include "platform/Document.h"

IMPLEMENT_DYNAMIC(CView, CMessageWindow)

CView::~CView() {
    SetDocument(nullptr);
}

void CView::SetDocument(CDocument* document) {
    if (document == m_pDocument)
        return;
    // The pointer moves on before the old document is left, so this view no longer refers to it if
    // RemoveView deletes it.
    CDocument* previous = m_pDocument;
    m_pDocument = document;
    if (document)
        document->AddView(this);
    if (previous)
        previous->RemoveView(this); // may close and delete the previous document
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::DestroyParentFrame() {
    SetDocument(nullptr);
}

BOOL CView::OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) {
    if (CCmdTarget::OnCmdMsg(id, code, ui, probe))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui, probe);
}
