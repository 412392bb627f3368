/*
 * Runs a document's life: naming, saving, telling its views of changes, and closing. Save commands
 * go through DoSave, which settles the path before OnSaveDocument runs. Closing can start from the
 * menu or from the removal of the last view, and both end in OnCloseDocument, where m_closing
 * keeps the removal of views from starting a second close.
 */
#include "platform/Document.h"

#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/View.h"

#include <string>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    ASSERT(m_viewList.IsEmpty());
    // A view that outlives its document must not point at it; leaving must not close it again.
    m_closing = true;
    // The loop ends only because SetDocument(nullptr) makes the view take itself off the list.
    while (!m_viewList.IsEmpty())
        static_cast<CView*>(m_viewList.GetHead())->SetDocument(nullptr);
}

void CDocument::SetTitle(const CString& title) {
    m_strTitle = title;
    for (POSITION position = GetFirstViewPosition(); position;)
        GetNextView(position)->OnUpdateFrameTitle();
}

void CDocument::SetPathName(const CString& path, bool addToRecent) {
    m_strPathName = path;
    const std::string& text = path.Std();
    const auto slash = text.find_last_of('/');
    // "/home/plan.txt" gives the title "plan.txt"; a path without a slash is used whole.
    SetTitle(CString(slash == std::string::npos ? text : text.substr(slash + 1)));
    if (addToRecent && m_pOwner && !path.IsEmpty())
        m_pOwner->AddToRecentFiles(path);
}

void CDocument::AddView(CView* view) {
    ASSERT(view && !m_viewList.Find(view));
    m_viewList.AddTail(view);
}

void CDocument::RemoveView(CView* view) {
    const POSITION position = m_viewList.Find(view);
    // A view that is not listed changes nothing, so it must not set off OnChangedViewList either.
    if (!position)
        return;
    m_viewList.RemoveAt(position);
    OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& position) const {
    return static_cast<CView*>(m_viewList.GetNext(position));
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    for (POSITION position = GetFirstViewPosition(); position;) {
        // GetNextView has already moved position on when the view is called.
        CView* view = GetNextView(position);
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char*) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying the frames leads back here through RemoveView and OnChangedViewList; the flag
    // cuts that short.
    if (m_closing)
        return;
    m_closing = true;
    // Destroying the frames removes the views; the document must not close again meanwhile.
    while (!m_viewList.IsEmpty()) {
        CView* view = static_cast<CView*>(m_viewList.GetHead());
        view->DestroyParentFrame();
        // A view still at the head would make the loop spin for ever, so it is detached by hand.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view) {
            ASSERT(FALSE); // the frame kept its view
            view->SetDocument(nullptr);
        }
    }
    DeleteContents();
    // Without auto-delete the document survives, and lowering the flag lets it be closed again
    // later.
    if (!m_bAutoDelete) {
        m_closing = false;
        return;
    }
    // Either branch may destroy this object, so no member may be used afterwards.
    if (m_pOwner)
        m_pOwner->RemoveDocument(this);
    else
        delete this;
}

BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    const CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    const std::string text = "Save changes to " + name.Std() + "?";
    switch (ShowMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // The save's result is passed on, so a failed or cancelled save also stops the close.
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDocument::DoFileSave() {
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.c_str());
}

BOOL CDocument::DoSave(const char* path, bool replacePath) {
    CString target(path);
    if (target.IsEmpty()) {
        // An empty name counts as a cancel, even when the owner answers TRUE.
        if (!m_pOwner || !m_pOwner->PromptSaveAsName(*this, target) || target.IsEmpty())
            return FALSE;
    }
    // The path changes only after the save has succeeded; a failure leaves the old path and title
    // in place.
    if (!OnSaveDocument(target.c_str()))
        return FALSE;
    if (replacePath)
        SetPathName(target);
    return TRUE;
}

void CDocument::OnChangedViewList() {
    // A document without auto-delete stays open with no views.
    if (m_viewList.IsEmpty() && m_bAutoDelete && !m_closing)
        OnCloseDocument();
}

void CDocument::OnFileClose() {
    if (SaveModified())
        OnCloseDocument();
}
