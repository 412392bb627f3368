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
#include "platform/qt/InstanceHandOver.h"
#include "platform/qt/QtClipboard.h"
#include "shell/PenDialogs.h"
#include "shell/QtScreenCapture.h"
#include "shell/TalkNetworkServices.h"
#include "shell/VornDocParts.h"
#include "shell/WinApp.h"

#include <array>
#include <memory>
#include <string>

// The message beep as the application's beep.
class CQtBeepPlayer final : public CBeepPlayer {
public:
    void Beep(UINT type) override;
};

class CDocFontHandler;
class CDocTemplate;
class CMainFrame;
class CQtFontBackEnd;
class CQtImagingKit;
class CHandOverBlock;
class CMirqualRecognizer;
class CProfileFileStrings;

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
    // The image browser comes with its own work: nothing is picked until then.
    CImage* GetPickedImage(CString*) override { return nullptr; }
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
    void ShowPenButton(BOOL show);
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
    // The Qt find and replace dialog; the bar, until it comes, cannot be created.
    CFindReplaceDialogWindow* NewFindReplaceDialog() override;
    CFindReplaceBarWindow* NewFindReplaceBar(CFindReplaceDialogWindow& dialog,
                                             std::int16_t findOnly) override;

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
};
