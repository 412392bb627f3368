/*
 * Builds a document together with its MDI child frame and view from three run-time classes, and
 * keeps the documents in an owning list. Opening follows a fixed order: create and list the
 * document, load its frame, run the new or open operation, then give the frame its initial update;
 * a failure on the way undoes the earlier steps. Adoption joins that order with a document already
 * read, so no open operation runs. The template is also the documents' owner, through which they
 * are deleted, ask for a file name and report recent files; the last two go on to the application
 * object.
 */
#include "shell/DocTemplate.h"

#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "shell/MDIChildWnd.h"
#include "shell/MDIFrameWnd.h"
#include "shell/QtView.h"
#include "shell/WinApp.h"

#include <vector>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_resourceId(resourceId), m_documentClass(documentClass), m_frameClass(frameClass),
      m_viewClass(viewClass) {
    ASSERT(documentClass && documentClass->IsDerivedFrom(RUNTIME_CLASS(CDocument)));
    ASSERT(frameClass && frameClass->IsDerivedFrom(RUNTIME_CLASS(CMDIChildWnd)));
    ASSERT(viewClass && viewClass->IsDerivedFrom(RUNTIME_CLASS(CQtView)));
}

CDocTemplate::~CDocTemplate() {
    // Each document leaves the list and loses its owner before it is deleted, so it no longer
    // refers to a template that is itself going away.
    while (!m_documents.IsEmpty()) {
        auto* document = static_cast<CDocument*>(m_documents.RemoveHead());
        document->SetOwner(nullptr);
        delete document;
    }
}

CDocument* CDocTemplate::GetNextDoc(POSITION& position) const {
    return static_cast<CDocument*>(m_documents.GetNext(position));
}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* made = m_documentClass->CreateObject();
    if (!made)
        return nullptr;
    // The cast relies on the derivation asserted in the constructor, as does the one for the frame
    // class.
    auto* document = static_cast<CDocument*>(made);
    document->SetOwner(this);
    m_documents.AddTail(document);
    return document;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument& document) {
    CWinApp* app = CWinApp::Get();
    auto* mainFrame = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    if (!mainFrame)
        return nullptr;
    CObject* made = m_frameClass->CreateObject();
    if (!made)
        return nullptr;
    auto* frame = static_cast<CMDIChildWnd*>(made);
    if (!frame->LoadFrame(*mainFrame, document, m_viewClass, m_menu)) {
        // A frame that failed to load is ended here through DestroyWindow, so callers that get
        // null have no frame left to release.
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

void CDocTemplate::DiscardDocument(CDocument* document, CMDIChildWnd* frame) {
    // The document never opened: its close operation does not run.
    document->m_bAutoDelete = FALSE;
    // The frame goes while the document it was loaded with still exists; with auto-delete off, the
    // document remains for the single delete below.
    if (frame)
        frame->DestroyWindow();
    if (POSITION position = m_documents.Find(document))
        m_documents.RemoveAt(position);
    delete document;
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path) {
    CDocument* document = CreateNewDocument();
    if (!document) {
        ShowMessageBox("Failed to create empty document.", MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    CMDIChildWnd* frame = CreateNewFrame(*document);
    if (!frame) {
        ShowMessageBox("Failed to create the document's window.", MB_OK | MB_ICONSTOP);
        DiscardDocument(document, nullptr);
        return nullptr;
    }
    if (!path) {
        document->SetTitle("Untitled");
        if (!document->OnNewDocument()) {
            TRACE("The new document could not be made\n");
            DiscardDocument(document, frame);
            return nullptr;
        }
    } else {
        // The wait cursor lasts until the end of this branch: it covers the read and a discard,
        // but not the initial update.
        CWaitCursor wait;
        if (!document->OnOpenDocument(path)) {
            TRACE("The document could not be opened\n");
            DiscardDocument(document, frame);
            return nullptr;
        }
        document->SetPathName(path);
    }
    // The initial update comes last, when the document already has its content and its title or
    // path.
    frame->InitialUpdateFrame();
    return document;
}

CDocument* CDocTemplate::AdoptDocument(CDocument* document, const char* path) {
    if (!document)
        return nullptr;
    document->SetOwner(this);
    m_documents.AddTail(document);
    CMDIChildWnd* frame = CreateNewFrame(*document);
    if (!frame) {
        ShowMessageBox("Failed to create the document's window.", MB_OK | MB_ICONSTOP);
        // Only the listing and the ownership taken above are undone; unlike DiscardDocument,
        // nothing here deletes the document.
        if (POSITION position = m_documents.Find(document))
            m_documents.RemoveAt(position);
        document->SetOwner(nullptr); // the caller's again
        return nullptr;
    }
    document->SetPathName(path);
    frame->InitialUpdateFrame();
    return document;
}

BOOL CDocTemplate::SaveAllModified() {
    // The first refusal ends the walk: with A, B and C open and a cancel at B, C is not asked and
    // what A saved stays saved.
    for (POSITION position = GetFirstDocPosition(); position;)
        if (!GetNextDoc(position)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments() {
    // A close removes the document from the list: walk a copy, closing those still open.
    std::vector<CDocument*> documents;
    for (POSITION position = GetFirstDocPosition(); position;)
        documents.push_back(GetNextDoc(position));
    // The lookup only compares the pointer, so an entry whose document went with an earlier close
    // is skipped without being touched.
    for (CDocument* document : documents)
        if (m_documents.Find(document))
            document->OnCloseDocument();
}

// The document is deleted here, so the caller must not use the pointer afterwards. One that is not
// in the list is left alone.
void CDocTemplate::RemoveDocument(CDocument* document) {
    const POSITION position = m_documents.Find(document);
    ASSERT(position);
    if (!position)
        return;
    m_documents.RemoveAt(position);
    delete document;
}

BOOL CDocTemplate::PromptSaveAsName(CDocument&, CString& path) {
    CWinApp* app = CWinApp::Get();
    return app ? app->PromptSaveAsName(path) : FALSE;
}

void CDocTemplate::AddToRecentFiles(const CString& path) {
    if (CWinApp* app = CWinApp::Get())
        app->AddToRecentFileList(path);
}
