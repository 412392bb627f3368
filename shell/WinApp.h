// The class library's application on a QApplication: start-up, the message loop with its idle
// update pass, exit; the document templates, the recent-file list and the File commands that
// the application handles (New, Open, the recent files, Exit).
//
// Order of a run (WinMain): InitApplication, InitInstance, Run (Qt's event loop), ExitInstance;
// the owner then destroys the application object, before the QApplication goes. When
// InitApplication or InitInstance answers FALSE, the run ends at once: neither the loop nor
// ExitInstance runs, and the exit status is the start-failure status (1 unless the application
// set another).
#pragma once

#include "platform/CmdTarget.h"
#include "platform/CommandIds.h"
#include "platform/ProfileStrings.h"
#include "platform/RecentFileList.h"

#include <memory>

class QWidget;
#include <vector>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CMessageBoxPresenter;
class CQtCursors;
class CQtMessageLayer;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The QApplication must exist. Installs the Qt message layer, cursors and message boxes;
    // one application at a time.
    CWinApp();
    ~CWinApp() override;

    // The application object of the run, or null.
    static CWinApp* Get();

    int WinMain();

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() = 0;
    // The message loop: runs until the main window is destroyed; answers ExitInstance's status.
    // Without a main window it does not wait.
    virtual int Run();
    // Called when the loop is about to wait: the update pass of the main frame's bars.
    virtual void OnIdle();
    // Writes the recent-file list; answers the exit status, 0.
    virtual int ExitInstance();

    // The application owns its templates; New and Open use the first one.
    void AddDocTemplate(CDocTemplate* docTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetTemplates() const { return m_templates; }
    // Opens path (null: a new document) with the first template; null on failure.
    virtual CDocument* OpenDocumentFile(const char* path);
    // Asks every modified document of every template; FALSE when the user cancelled.
    BOOL SaveAllModified();
    void CloseAllDocuments();
    int GetOpenDocumentCount() const;

    // The profile that the class library's settings go to. Until one is set they stay in
    // memory.
    void SetProfile(CProfileStrings* profile) { m_profile = profile ? profile : &m_memoryProfile; }
    CProfileStrings& GetProfile() { return *m_profile; }
    // Reads the recent-file list from the profile.
    void LoadStdProfileSettings();
    void AddToRecentFileList(const CString& path);
    const CRecentFileList& GetRecentFileList() const { return m_recentFiles; }

    // The file-name prompts of Open and of saving an untitled document ("*.qvx" files, any
    // case). Answer FALSE when the user cancels.
    virtual BOOL PromptOpenName(CString& path);
    virtual BOOL PromptSaveAsName(CString& path);
    // Qt's own file dialog over parent, to open an existing file or to save one, with the
    // filters ("Text (*.ext)") and the default suffix; FALSE when the user cancels.
    static BOOL RunFileDialog(QWidget* parent, bool save, const std::vector<const char*>& filters,
                              const char* suffix, CString& path);

    CFrameWnd* m_pMainWnd = nullptr;

    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* ui);
    void OnAppExit();
    DECLARE_MESSAGE_MAP()

protected:
    void SetStartFailureStatus(int status) { m_startFailureStatus = status; }
    // Destroys the main window and the templates with the documents still open (without
    // their close operation), as the destructor would; for a leak check before it.
    void ReleaseApplicationState();

private:
    std::unique_ptr<CQtMessageLayer> m_messageLayer;
    std::unique_ptr<CQtCursors> m_cursors;
    std::unique_ptr<CMessageBoxPresenter> m_messageBoxes;
    CMessageBoxPresenter* m_previousMessageBoxes = nullptr;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    CMemoryProfileStrings m_memoryProfile;
    CProfileStrings* m_profile = &m_memoryProfile;
    CRecentFileList m_recentFiles{4};
    int m_startFailureStatus = 1;
    bool m_inIdle = false;
};
