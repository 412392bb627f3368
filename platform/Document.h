// The class library's document base: a document's title, path and modified flag, its views,
// and the new, open, save and close operations that derived documents extend.
//
// Ownership: a document belongs to its owner (the shell's document template), which made it
// and deletes it when the document's close operation ends. A document without an owner and
// with auto-delete set deletes itself there; tests clear auto-delete for documents of their
// own.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/CommandIds.h"
#include "platform/ObList.h"
#include "platform/String.h"

class CDocument;
class CView;

// What a document needs of the one that owns it.
class CDocumentOwner {
public:
    virtual ~CDocumentOwner() = default;
    // The document's close operation has ended: take it off the owner's list and delete it.
    virtual void RemoveDocument(CDocument* document) = 0;
    // The path to save an untitled document under; answers FALSE when the user cancels.
    virtual BOOL PromptSaveAsName(CDocument& document, CString& path) = 0;
    // A file was opened or saved under path.
    virtual void AddToRecentFiles(const CString& path) = 0;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    // The views must be gone (closing the document destroys its frames first).
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title);
    // Empty for an untitled document.
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and the title (the path's last component); the owner adds it to its
    // recent files when addToRecent is set.
    virtual void SetPathName(const CString& path, bool addToRecent = true);

    BOOL IsModified() const { return m_bModified ? TRUE : FALSE; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified != FALSE; }

    // Views: in the order they were added. A view adds and removes itself (CView::SetDocument).
    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    CView* GetNextView(POSITION& position) const;
    int GetViewCount() const { return m_viewList.GetCount(); }
    // Calls OnUpdate of every view but sender (which may be null) with the hint and object.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // Empties the document's data; nothing in the base.
    virtual void DeleteContents() {}
    // The new-document operation: empties the document and clears the modified flag and the
    // path. Answers FALSE on failure; the caller then destroys the document.
    virtual BOOL OnNewDocument();
    // The open-document operation: the base empties the document and clears the modified flag;
    // a document with data reads path here. Answers FALSE on failure.
    virtual BOOL OnOpenDocument(const char* path);
    // The save operation: the base clears the modified flag; a document with data writes path
    // here and answers FALSE, leaving the old file, when writing fails.
    virtual BOOL OnSaveDocument(const char* path);
    // The close operation: destroys the frames of every view, empties the document and ends
    // in its destruction (see the ownership rule above). Nothing may touch the document after.
    virtual void OnCloseDocument();

    // Asks whether to save a modified document: Yes saves (answers FALSE when saving fails),
    // No discards, Cancel answers FALSE to stop the close. TRUE for an unmodified document.
    virtual BOOL SaveModified();
    // Saves under the document's path, or under a name the owner asks for when it has none.
    BOOL DoFileSave();
    // Saves under path, or asks for a name when path is null; sets the path on success.
    virtual BOOL DoSave(const char* path, bool replacePath = true);

    // The last view of the document was removed: the base closes the document (auto-delete).
    virtual void OnChangedViewList();

    void SetOwner(CDocumentOwner* owner) { m_pOwner = owner; }
    CDocumentOwner* GetOwner() const { return m_pOwner; }

    BOOL m_bAutoDelete = TRUE;

    // Save (57603), Save As (57604) and Close (57602) of the File menu.
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(nullptr); }
    void OnFileClose();

    DECLARE_MESSAGE_MAP()

protected:
    CDocument();

private:
    CString m_strTitle;
    CString m_strPathName;
    bool m_bModified = false;
    bool m_closing = false;
    CDocumentOwner* m_pOwner = nullptr;
    CObList m_viewList{10}; // CView*, not owned
};
