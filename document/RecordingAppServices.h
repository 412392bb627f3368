// An application for tests, and for the program until the shell installs its own: scripted
// flags, options and found settings, numbered cursors (a cursor's handle is its id), a list of
// open documents, and a log of the calls that change the bars or the list.
#pragma once

#include "document/AppServices.h"
#include "document/PageSetup.h"
#include "document/ProfileSettings.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class CRecordingAppServices final : public CAppServices {
public:
    // log: where calls are written; null keeps them in Calls().
    explicit CRecordingAppServices(std::vector<std::string>* log = nullptr)
        : m_log(log ? log : &m_ownLog) {}

    BOOL IsCreatingForPeer() const override { return creatingForPeer; }
    BOOL IsFileOpenDialogRunning() const override { return fileOpenDialogRunning; }
    // A recording context while the dialog runs.
    std::unique_ptr<CDC> CreateFileOpenDialogDC() override;
    DWORD GetOptionFlags() const override { return optionFlags; }

    void AddDocument(CVornDoc* document) override;
    void RemoveDocument(CVornDoc* document) override;

    // The scripted value of the group, as the shell's conversion would give it; the page
    // group passes the acceptance rule. An unscripted group is not found.
    BOOL LoadSettings(WORD type, WORD kind, void* out) override;
    // Logs "SaveSettings kind value" for the tool groups and the views flags, "SaveSettings
    // kind" for the default font, the page and the paper picture (whose values are kept
    // below); with settings set, writes them there.
    void SaveSettings(WORD type, WORD kind, const void* value) override;
    HCURSOR GetCursor(WORD id) override { return HCURSOR::FromValue(id); }
    void UpdateToolBar() override;
    void ShowToolInPenBar(int width, COLORREF color) override;
    void SetPenButtonState(int state) override;
    void ShowPenButton(BOOL show) override { Log(show ? "ShowPenButton 1" : "ShowPenButton 0"); }
    void CheckToolBarControl(UINT id, int check) override {
        Log("CheckToolBarControl " + std::to_string(id) + " " + std::to_string(check));
    }
    void SetBreakJoinButton(UINT command, int state) override {
        breakJoinCommand = command;
        breakJoinState = state;
    }
    UINT breakJoinCommand = 0;
    int breakJoinState = -1;
    void RestoreMainWindow() override { Log("RestoreMainWindow"); }
    void EditWordGuides(CVornDoc&, CRectObList*, BOOL mayWrite) override {
        Log(mayWrite ? "EditWordGuides 1" : "EditWordGuides 0");
    }
    // The style bar's boxes: what they were last asked to show.
    void ShowFontName(const char* face) override { shownFontName = face ? face : ""; }
    void ShowFontSize(int points) override { shownFontSize = points; }
    std::string shownFontName;
    int shownFontSize = 0;
    CView* GetActiveVornView() override { return activeView; }
    // Logs "PromptBackgroundName" and answers backgroundName; not found: cancelled.
    BOOL PromptBackgroundName(CString& path) override;
    CImage* GetPickedImage(CString* fileName) override {
        if (fileName)
            *fileName = pickedFile;
        return pickedImage;
    }

    CString* GetFindTextRef() override { return &findText; }
    CString* GetReplaceTextRef() override { return &replaceText; }
    std::int16_t* GetFindOnlyRef() override { return &findOnly; }
    std::int16_t* GetMatchCaseRef() override { return &matchCase; }
    std::int16_t* GetWholeWordRef() override { return &wholeWord; }
    std::int16_t* GetSearchDownRef() override { return &searchDown; }
    CFindReplaceDialogWindow** GetFindDialogRef() override { return &findDialog; }
    CFindReplaceBarWindow** GetFindBarRef() override { return &findBar; }
    // Recording windows (RecordingFindReplaceWindows.h) that write into the log; their
    // creation fails while dialogsFail (barsFail) is set.
    CFindReplaceDialogWindow* NewFindReplaceDialog() override;
    CFindReplaceBarWindow* NewFindReplaceBar(CFindReplaceDialogWindow& dialog,
                                             std::int16_t findOnly) override;

    // Sharing: the transports in availableTransports are up; the user name is netUserName;
    // a change is logged as "ChangeNetUserName name" and taken.
    BOOL IsTransportAvailable(int transport) const override {
        return availableTransports.count(transport) ? TRUE : FALSE;
    }
    CString GetNetUserName() override { return netUserName; }
    void ChangeNetUserName(const CString& name) override {
        Log("ChangeNetUserName " + name.Std());
        netUserName = name;
    }
    std::set<int> availableTransports;
    CString netUserName;

    const std::vector<std::string>& Calls() const { return *m_log; }
    // Off, calls are not written (the program's stand-in keeps no log).
    bool logging = true;

    BOOL creatingForPeer = FALSE;
    BOOL fileOpenDialogRunning = FALSE;
    DWORD optionFlags = 0;
    CView* activeView = nullptr;
    std::vector<CVornDoc*> documents;

    // Found settings; empty means not found.
    std::optional<std::int16_t> tool;
    std::optional<std::int16_t> toolWidth;
    std::optional<std::int16_t> eraserWidth;
    std::optional<COLORREF> toolColor;
    std::optional<std::int16_t> viewFlags;
    std::optional<PageSettingsRead> page;
    std::optional<CString> paperPicture;
    std::optional<RemoteViewSettings> remoteView;
    std::optional<CString> backgroundName;
    CImage* pickedImage = nullptr; // the test's
    CString pickedFile;
    CProfileSettings* settings = nullptr; // the test's; SaveSettings writes there
    // The last values saved of the default font, the page and the paper picture.
    LOGFONT savedDefaultFont;
    PageSetup savedPage;
    CString savedPaperPicture;

    CString findText;
    CString replaceText;
    std::int16_t findOnly = 0;
    std::int16_t matchCase = 0;
    std::int16_t wholeWord = 0;
    std::int16_t searchDown = 1;
    CFindReplaceDialogWindow* findDialog = nullptr;
    CFindReplaceBarWindow* findBar = nullptr;
    BOOL dialogsFail = FALSE;
    BOOL barsFail = FALSE;

    void Log(std::string call);

private:
    std::vector<std::string> m_ownLog;
    std::vector<std::string>* m_log;
};
