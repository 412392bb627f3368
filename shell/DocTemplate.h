// Document templates: a resource id joined to a document class, a frame class and a view class
// (run-time classes that can be created). A template makes its documents with their MDI child
// frames and views, and owns them: a document is deleted when its close operation ends.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/Document.h"
#include "platform/ObList.h"
#include "shell/MenuTable.h"

class CMDIChildWnd;

class CDocTemplate : public CCmdTarget, public CDocumentOwner {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // documentClass derives from CDocument, frameClass from CMDIChildWnd, viewClass from
    // CQtView.
    CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                 const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
    // Deletes the documents still open, without their close operation.
    ~CDocTemplate() override;

    UINT GetResourceId() const { return m_resourceId; }
    // The menu shown while a frame of this template is active; none keeps the main frame's.
    void SetMenu(MenuBarTable menu) { m_menu = menu; }
    MenuBarTable GetMenu() const { return m_menu; }

    // New (path null): makes the document, its frame and view and runs the new-document
    // operation. Open: the same with the open-document operation, under a wait cursor. When
    // that operation fails, or a part cannot be made, everything made is destroyed again and
    // the answer is null; a part that cannot be made is reported in a message box.
    virtual CDocument* OpenDocumentFile(const char* path);
    // Takes a document that was already read from path (the Open dialog's preview) as one of
    // its own: its frame and view, the path and title of the file, the initial update. When no
    // frame can be made the answer is null and the document is the caller's again.
    CDocument* AdoptDocument(CDocument* document, const char* path);

    int GetDocumentCount() const { return m_documents.GetCount(); }
    POSITION GetFirstDocPosition() const { return m_documents.GetHeadPosition(); }
    CDocument* GetNextDoc(POSITION& position) const;
    // Asks every modified document; FALSE when the user cancelled one.
    BOOL SaveAllModified();
    // Runs the close operation of every document.
    void CloseAllDocuments();

    void RemoveDocument(CDocument* document) override;
    BOOL PromptSaveAsName(CDocument& document, CString& path) override;
    void AddToRecentFiles(const CString& path) override;

private:
    CDocument* CreateNewDocument();
    CMDIChildWnd* CreateNewFrame(CDocument& document);
    // Takes a document that never opened apart again, without its close operation.
    void DiscardDocument(CDocument* document, CMDIChildWnd* frame);

    UINT m_resourceId;
    const CRuntimeClass* m_documentClass;
    const CRuntimeClass* m_frameClass;
    const CRuntimeClass* m_viewClass;
    MenuBarTable m_menu;
    CObList m_documents{10}; // CDocument*, owned
};
