// What a document asks of the application: its flags and options, its settings, its cursors,
// its bars, its list of open documents and its active view. The shell's application object
// implements it; until one is installed, and in tests, a CRecordingAppServices answers.
#pragma once

#include "platform/Cursor.h"
#include "platform/DC.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>

class CImage;
class CFindReplaceBarWindow;
class CFindReplaceDialogWindow;
class CView;
class CRectObList;
class CVornDoc;

// The option flags that documents read (the application's option word).
inline constexpr DWORD OptionImmediateRecognition = 0x10000;
inline constexpr DWORD OptionRemoteWriting = 0x20000;

// Settings groups of type 0 that documents load, and what out points to for each.
inline constexpr WORD SettingsViews = 4;            // std::int16_t: bits 2 vertical, 4 remote first
inline constexpr WORD SettingsPage = 8;             // PageSetup: replaced only when accepted
inline constexpr WORD SettingsPaperPicture = 0x80;  // CString: a file that can be read
inline constexpr WORD SettingsDefaultFont = 0x200;  // LOGFONT (saved only)
inline constexpr WORD SettingsToolWidth = 0x400;    // std::int16_t, 1 to 20
inline constexpr WORD SettingsToolColor = 0x800;    // COLORREF
inline constexpr WORD SettingsTool = 0x1000;        // std::int16_t: 1 brush, 0 pen
inline constexpr WORD SettingsEraserWidth = 0x2000; // std::int16_t, 1 to 20

class CAppServices {
public:
    virtual ~CAppServices() = default;

    // Set while the application creates the empty copy of a shared document for a peer.
    virtual BOOL IsCreatingForPeer() const = 0;
    // The File Open dialog is running (it loads the documents picked in it).
    virtual BOOL IsFileOpenDialogRunning() const = 0;
    // A client context of the running File Open dialog, to measure text on; null when the
    // dialog is not running.
    virtual std::unique_ptr<CDC> CreateFileOpenDialogDC() = 0;
    // OptionImmediateRecognition and OptionRemoteWriting, among others.
    virtual DWORD GetOptionFlags() const = 0;

    // The list of open documents. Adding appends, unless the document is on it already;
    // removing takes it off by identity and does nothing when it is not there.
    virtual void AddDocument(CVornDoc* document) = 0;
    virtual void RemoveDocument(CVornDoc* document) = 0;

    // Reads one settings group (type, kind) into out (see the groups above); answers whether a
    // usable value was found. Nothing found leaves out unchanged.
    virtual BOOL LoadSettings(WORD type, WORD kind, void* out) = 0;
    // Writes one settings group of type 0 from value, which points to what LoadSettings gives
    // for the group: SettingsTool, SettingsToolWidth, SettingsEraserWidth and SettingsViews an
    // std::int16_t, SettingsToolColor a COLORREF, SettingsPage a PageSetup, SettingsPaperPicture
    // a CString and SettingsDefaultFont a LOGFONT. Other groups are not written.
    virtual void SaveSettings(WORD type, WORD kind, const void* value) = 0;
    // The cursor loaded at start-up for id; 149 the hourglass, an unknown id the arrow.
    virtual HCURSOR GetCursor(WORD id) = 0;
    // Rebuilds the main tool bar (the full set while documents are open).
    virtual void UpdateToolBar() = 0;
    // Shows a tool width (-1 unchanged) and colour in the pen bar.
    virtual void ShowToolInPenBar(int width, COLORREF color) = 0;
    // Shows the pen-token state: 0 "Free pen", 1 "Wait pen", 2 "Get pen".
    virtual void SetPenButtonState(int state) = 0;
    // Shows or removes the pen-token button of a shared document; nothing by default.
    virtual void ShowPenButton(BOOL) {}
    // Restores the main window when it is minimised; nothing by default.
    virtual void RestoreMainWindow() {}
    // The style bar's face name and size boxes show the current font (points); nothing by
    // default.
    virtual void ShowFontName(const char*) {}
    virtual void ShowFontSize(int) {}

    // --- The editing buttons of the tool bar; nothing by default ------------------------------
    // Checks (1) or releases (0) the tool-bar button of id.
    virtual void CheckToolBarControl(UINT, int) {}
    // The combined Break/Join button issues command and is enabled (state 1) or not (0).
    virtual void SetBreakJoinButton(UINT, int) {}
    // The active view of the active document frame; null when no document frame is active.
    virtual CView* GetActiveVornView() = 0;
    // Asks for the picture file of the Load background command; FALSE when the user cancels.
    virtual BOOL PromptBackgroundName(CString& path) = 0;
    // The picture or sound picked in the main frame's image browser, its file name copied to
    // fileName when one is given; null when the browser is closed or nothing is picked.
    virtual CImage* GetPickedImage(CString* fileName) = 0;

    // --- Sharing a document over the network ---------------------------------------------------
    // Whether the transport (TransportTcp, TransportNetDde of NetDoc.h) came up at start-up.
    virtual BOOL IsTransportAvailable(int) const { return FALSE; }
    // The registered user name, the "Network User Registration" dialog first when none is.
    virtual CString GetNetUserName() { return CString(); }
    // A new user name for this station, told to every document and the owners of the copies.
    virtual void ChangeNetUserName(const CString&) {}

    // --- Find and replace: one state for all documents, outliving them ----------------------

    virtual CString* GetFindTextRef() = 0;
    virtual CString* GetReplaceTextRef() = 0;
    // 1 find only, 0 find and replace: the form of the open dialog.
    virtual std::int16_t* GetFindOnlyRef() = 0;
    virtual std::int16_t* GetMatchCaseRef() = 0;
    virtual std::int16_t* GetWholeWordRef() = 0;
    // 1 at start.
    virtual std::int16_t* GetSearchDownRef() = 0;
    // The open dialog and the open bar, or null.
    virtual CFindReplaceDialogWindow** GetFindDialogRef() = 0;
    virtual CFindReplaceBarWindow** GetFindBarRef() = 0;
    // New windows, not yet created (see FindReplaceWindows.h for their ownership); the bar
    // stands for dialog.
    virtual CFindReplaceDialogWindow* NewFindReplaceDialog() = 0;
    virtual CFindReplaceBarWindow* NewFindReplaceBar(CFindReplaceDialogWindow& dialog,
                                                     std::int16_t findOnly) = 0;

    // --- Correct word ---
    // The main frame's word-guides dialog on word of document (mayWrite: its results may be
    // applied). Nothing without a main frame.
    virtual void EditWordGuides(CVornDoc&, CRectObList*, BOOL) {}
};

// The installed application; a recording one of its own until another is installed.
CAppServices& AppServices();
// Installs an application and answers the one it replaces; null restores the default.
CAppServices* SetAppServices(CAppServices* app);

// Installs an application for the life of a scope.
class ScopedAppServices {
public:
    explicit ScopedAppServices(CAppServices& app) : m_previous(SetAppServices(&app)) {}
    ~ScopedAppServices() { SetAppServices(m_previous); }
    ScopedAppServices(const ScopedAppServices&) = delete;
    ScopedAppServices& operator=(const ScopedAppServices&) = delete;

private:
    CAppServices* m_previous;
};

// AppServices().GetActiveVornView().
CView* GetActiveVornView();
