// The program's application object: start-up in its steps, the profile settings, the cursor
// table, the list of open documents, the hand-over from a second copy, and exit with the leak
// report. There is one; main() makes it after the QApplication and destroys it before. It is
// what documents know of the application (CAppServices) from its construction to its
// destruction, and it installs their parts factory for that time.
#pragma once

#include "document/AppServices.h"
#include "document/DocParts.h"
#include "document/ProfileSettings.h"
#include "platform/Cursor.h"
#include "platform/MessageBeep.h"
#include "platform/ObList.h"
#include "platform/Palette.h"
#include "platform/ProfileFile.h"
#include "platform/StringExt.h"
#include "platform/qt/ComputerBrowseDialog.h"
#include "platform/qt/InstanceHandOver.h"
#include "platform/qt/QtClipboard.h"
#include "shell/PenDialogs.h"
#include "shell/QtDocDialogs.h"
#include "shell/QtNetDialogs.h"
#include "shell/QtScreenCapture.h"
#include "shell/TalkNetworkServices.h"
#include "shell/VornDocParts.h"
#include "shell/WinApp.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The message beep as the application's beep.
class CQtBeepPlayer final : public CBeepPlayer {
public:
    void Beep(UINT type) override;
};

class CDocFontHandler;
class CDocTemplate;
class CMainFrame;
class CQtFontBackEnd;
class QWidget;
class CTalk;
class CQtImagingKit;
class CHandOverBlock;
class CMirqualRecognizer;
class CProfileFileStrings;

class QPrinter;

class CVornApp : public CWinApp, public CAppServices {
public:
    // commandLine: the program's first argument (further ones are the caller's to trace).
    // profile: the private profile file. handOver: the second-copy hand-over, or null for a
    // run without one (tests).
    CVornApp(std::string commandLine, CProfileFile profile,
             std::unique_ptr<CInstanceHandOver> handOver);
    ~CVornApp() override;

    static CVornApp* GetApp();

    BOOL InitApplication() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The profile rows (see document/ProfileSettings.h).
    template <typename T>
    BOOL LoadSettings(WORD type, WORD kind, T& out) const {
        return m_settings.LoadSettings(type, kind, out);
    }
    template <typename T>
    void SaveSettings(WORD type, WORD kind, const T& value) {
        m_settings.SaveSettings(type, kind, value);
    }
    // CAppServices: the group's row, out pointing to the group's value type (AppServices.h);
    // a group of another type or kind is not found.
    BOOL LoadSettings(WORD type, WORD kind, void* out) override;
    void SaveSettings(WORD type, WORD kind, const void* value) override;
    // A file dialog for Load background over the main window.
    BOOL PromptBackgroundName(CString& path) override;
    // The main frame's picture browser's pick; null without a main frame.
    CImage* GetPickedImage(CString* fileName) override;
    CProfileSettings& GetSettings() { return m_settings; }
    CProfileFile& GetProfileFile() { return m_profileFile; }

    void LoadCursors();
    // The cursor of a resource id of the table, the hourglass for 149, else the arrow.
    HCURSOR GetCursor(WORD id) override;

    // The open documents (CVornDoc*) in opening order. A document joins when it is ready and
    // leaves as it closes or goes, by identity; the tool bar follows the list becoming empty
    // or not.
    void AddDocument(CVornDoc* document) override;
    void RemoveDocument(CVornDoc* document) override;
    const CObList& GetDocumentList() const { return m_documentList; }

    BOOL IsCreatingForPeer() const override { return m_createdForPeer ? TRUE : FALSE; }
    BOOL IsFileOpenDialogRunning() const override { return m_openDialog ? TRUE : FALSE; }
    // A measuring surface while the Open dialog runs; null otherwise.
    std::unique_ptr<CDC> CreateFileOpenDialogDC() override;
    DWORD GetOptionFlags() const override;
    // The active view of the main frame's active document frame when it is a writing view.
    CView* GetActiveVornView() override;

    CMainFrame* GetMainFrame() const;
    // What a command line (the first argument, or a handed-over block) asks for.
    void ApplyCommandLine(std::string_view commandLine);

    // Forwarders to the main frame; nothing without one.
    void UpdateToolBar() override;
    void ShowPenButton(BOOL show) override;
    void ShowFontName(const char* face) override;
    void ShowFontSize(int points) override;
    void SetPenButtonState(int state) override;
    void CheckToolBarControl(UINT id, int check) override;
    void ShowToolInPenBar(int width, COLORREF color) override;
    void SetBreakJoinButton(UINT command, int state) override;
    void SetStatusText(const char* text);
    void SetPageIndicator(int page, int lastPage);

    // The find state that every document shares.
    CString* GetFindTextRef() override { return &m_findText; }
    CString* GetReplaceTextRef() override { return &m_replaceText; }
    std::int16_t* GetFindOnlyRef() override { return &m_findOnly; }
    std::int16_t* GetMatchCaseRef() override { return &m_matchCase; }
    std::int16_t* GetWholeWordRef() override { return &m_wholeWord; }
    std::int16_t* GetSearchDownRef() override { return &m_searchDown; }
    CFindReplaceDialogWindow** GetFindDialogRef() override { return &m_findDialog; }
    CFindReplaceBarWindow** GetFindBarRef() override { return &m_findBar; }
    // The Qt find and replace dialog and the compact bar that stands for it.
    CFindReplaceDialogWindow* NewFindReplaceDialog() override;
    CFindReplaceBarWindow* NewFindReplaceBar(CFindReplaceDialogWindow& dialog,
                                             std::int16_t findOnly) override;

    // --- Network services (VornAppNet.cpp) -----------------------------------------------------
    // What the network's application services do, on the program's station (NetAppServices.h).
    CNetAppServices& NetServices();
    void Connect(WORD kind, const CString& host);
    int CloseTalk(CTalk* talk);
    void ChooseRemoteDocument(CTalk* talk, const std::vector<CString>& names, const CString& host);
    void OnConnectTimeout(UINT id, CTalk* talk);
    // The Qt network dialogs, unless a test installed its own.
    void InstallNetDialogs();
    void ReportOpenFailure(CTalk* talk);
    int ListOwnedDocuments(std::vector<CString>& titles);
    CVornDoc* FindDocumentByTitle(const CString& title);
    // Template 3 opens a new untitled document with the created-for-peer flag set; null when
    // it could not.
    CVornDoc* CreateDocumentForPeer();
    // The user name; the registration dialog first when none is registered.
    CString GetUserName();
    BOOL IsUserNameEmpty() const { return m_userName.IsEmpty() ? TRUE : FALSE; }
    void SetUserName(const CString& name) { m_userName = name; }
    void ChangeUserName(const CString& name);
    CString GetStationName() const { return m_stationName; }
    void SetStationName(const CString& name) { m_stationName = CStringExt(name.c_str()); }
    // Whether the TCP (TransportTcp) or network-DDE (TransportNetDde) transport came up.
    BOOL IsTransportAvailable(int transport) const override;
    CString GetNetUserName() override { return GetUserName(); }
    void ChangeNetUserName(const CString& name) override { ChangeUserName(name); }
    // --- Application commands and file dialogs ---------------------------------------------
    // About (57664): the about box.
    void OnAppAbout();
    // Open (57601): the Open dialog with its preview; OK opens the previewed document itself
    // (or the file typed, when it is another), Cancel leaves everything as it was.
    void OnFileOpen();
    // Preferences (32843): the dialog over the option word, the scale and the time-out; after
    // OK they apply and "Scale" and "Timeouts" are written. Always enabled.
    void OnPreferences();
    void OnUpdatePreferences(CCmdUI* ui);
    // Print Setup (57606): the page setup of the printer that Print and Print Preview use.
    void OnFilePrintSetup();
    // Save As: Qt's save dialog with the documents, "Portable Format (*.pdf)" and all files;
    // m_saveAsDialog is set while it runs. FALSE when the user cancels.
    BOOL PromptSaveAsName(CString& path) override;
    // The main frame's word-guides dialog.
    void EditWordGuides(CVornDoc& document, CRectObList* word, BOOL mayWrite) override;
    DECLARE_MESSAGE_MAP()

    CObList m_pendingTalks{10}; // talks that belong to no document yet
    std::int16_t m_createdForPeer = 0;
    void* m_openDialog = nullptr; // the running Open dialog, or null
    void* m_saveAsDialog = nullptr;
    std::int16_t m_penBarWidth = 0x7fff;
    CString m_userName;
    CStringExt m_stationName;
    CPalette m_palette;

protected:
    // Start-up steps after the main frame exists (15 to 21); the tests run them too.
    BOOL CreateMainFrame();
    void OnSecondInstanceBlock(const CHandOverBlock& block);

private:
    void RegisterWithDesktop();

    std::string m_commandLine;
    CProfileFile m_profileFile;
    CProfileSettings m_settings;
    std::unique_ptr<CProfileFileStrings> m_profileStrings;
    std::unique_ptr<CInstanceHandOver> m_handOver;
    std::unique_ptr<CQtFontBackEnd> m_fontBackEnd;
    std::unique_ptr<CQtImagingKit> m_imagingKit;
    std::unique_ptr<CDocFontHandler> m_fontTable;
    CObList m_documentList{10}; // CVornDoc*, not owned
    CAppServices* m_previousApp = nullptr;
    CVornDocParts m_docParts;
    std::unique_ptr<CMirqualRecognizer> m_recognizer; // what the pen extension asks
    CDocPartsFactory* m_previousParts = nullptr;
    CTalkNetworkServices m_network{*this}; // the libraries, the station and its transports
    bool m_installedNetwork = false;       // m_network is the installed network services
    QWidget* NetDialogParent() const;
    SockInfo GetSockInfo();
    CQtNetDialogs m_netDialogs{{[this] { return NetDialogParent(); },
                                [this]() -> CProfileStrings& { return GetProfile(); },
                                [this] { return GetSockInfo(); },
                                [this](const CString& name) { ChangeUserName(name); }}};
    bool m_installedNetDialogs = false; // m_netDialogs is the installed network dialogs
    CQtScreenCapture m_screenCapture;
    CQtPenPrompt m_penPrompt;
    bool m_installedPenPrompt = false; // m_penPrompt is the installed pen prompt
    bool m_installedCapture = false;   // m_screenCapture is the installed screen capture
    CQtBeepPlayer m_beeper;
    bool m_installedBeeper = false;
    // The system clipboard, installed unless a test has its own.
    CQtClipboard m_clipboard;
    bool m_installedClipboard = false;
    CDocTemplate* m_docTemplate = nullptr;
    CDocTemplate* m_dataBaseTemplate = nullptr;
    std::array<HCURSOR, 16> m_cursors{};
    bool m_started = false; // InitInstance answered TRUE: only then does exit write anything
    CString m_findText;
    CString m_replaceText;
    std::int16_t m_findOnly = 0;
    std::int16_t m_matchCase = 0;
    std::int16_t m_wholeWord = 0;
    std::int16_t m_searchDown = 1;
    CFindReplaceDialogWindow* m_findDialog = nullptr;
    CFindReplaceBarWindow* m_findBar = nullptr;

    // --- Dialogs and application commands ---------------------------------------------------
    // The document's dialogs, the computer browser and the job printer, unless a test's stay.
    void InstallDialogs();
    void RemoveDialogs();
    CQtDocDialogs m_docDialogs;
    bool m_installedDocDialogs = false; // m_docDialogs is the installed document dialogs
    CQtComputerBrowser m_computerBrowser;
    bool m_installedBrowser = false;     // m_computerBrowser is the installed computer browser
    std::unique_ptr<QPrinter> m_printer; // Print Setup's printer, for every print job
};
