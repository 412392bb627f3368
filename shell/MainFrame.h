// The program's MDI main window: the main tool bar (reduced to New and Open while no document
// is open), the status bar with the page indicator, the pen bar's side bar, the optional style
// bar with its font-name and font-size boxes, and the window-level messages: the timer wheel's
// tick, socket notifications, the second-copy hand-over, palette and WIN.INI changes.
#pragma once

#include "document/MailSender.h"
#include "net/TcpTransport.h"
#include "platform/LogFont.h"
#include "platform/qt/XdgMailLibrary.h"
#include "shell/GrabDlg.h"
#include "shell/ImageDlg.h"
#include "shell/KeyboardDlg.h"
#include "shell/MDIFrameWnd.h"
#include "shell/PenBar.h"
#include "shell/PenButton.h"
#include "shell/SideBar.h"
#include "shell/StatusBar.h"
#include "shell/ToolBar.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFrameDocument;
class CGuidesDlg;
class CImage;
class CKeyboardCharTarget;
class CRectObList;
class CVornDoc;
class CMainFrame;
class CVornFrame;

inline constexpr UINT ID_INDICATOR_PAGE = 59143;
inline constexpr UINT ID_VIEW_STYLEBAR = 32887;
// Network, Open: without a document, and with one.
inline constexpr UINT ID_OPEN_INTERNET = 32883;
inline constexpr UINT ID_OPEN_WORKGROUPS = 32884;
inline constexpr UINT ID_OPEN_INTERNET_DOC = 32885;
inline constexpr UINT ID_OPEN_WORKGROUPS_DOC = 32886;
inline constexpr UINT ID_TOGGLE_PENBAR = 32859;
inline constexpr UINT ID_GRAB = 32861;
inline constexpr UINT ID_OPEN_IMAGE = 32863;
inline constexpr UINT ID_MAIL = 32854;
inline constexpr UINT IDC_FONT_NAME = 150;
inline constexpr UINT IDC_FONT_SIZE = 151;
inline constexpr WORD IDR_MAINFRAME = 2;
inline constexpr WORD IDR_STYLEBAR = 180;
inline constexpr UINT IDD_PENBAR = 164;
// The transport posts its socket events to the main window under this number.
inline constexpr UINT WM_SOCKET_NOTIFY = WM_SOCKET_MESSAGE;
inline constexpr UINT WM_SECOND_INSTANCE = WM_USER + 2;

// The edit field of a style-bar box: Enter applies the box's value, Escape applies nothing;
// both, and the focus leaving for no other widget, give the focus back to the main window.
class CStyleBarEdit final : public QObject {
public:
    CStyleBarEdit(CMainFrame& frame, UINT boxId) : m_frame(frame), m_boxId(boxId) {}
    UINT GetBoxId() const { return m_boxId; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame& m_frame;
    UINT m_boxId;
};

class CMainFrame : public CMDIFrameWnd, public CGrabReceiver, public CImageDlgHost {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Reads the stored window position, makes the window with the menu of resource 2 and sends
    // WM_CREATE. secondCopy: no bars.
    BOOL LoadFrame(bool secondCopy = false);

    // The open document frames; each one joins when made and leaves when it goes.
    void AddDocumentFrame(CVornFrame* frame);
    void RemoveDocumentFrame(CVornFrame* frame);
    const std::vector<CVornFrame*>& GetDocumentFrames() const { return m_documentFrames; }

    // full: the 24 entries and the style bar when its setting is on; else New and Open.
    void UpdateToolBar(BOOL full);
    void ShowPenButton(BOOL show);
    // 0 "Free pen", 1 "Wait pen", 2 "Get pen". Nothing with the reduced tool bar; 2 ends a
    // running word-guides dialog as cancelled.
    void SetPenButtonState(int state);
    // Runs the word-guides dialog on a copy of word (mayWrite: the station may write); on OK
    // its three results go to document.SetWordGuides. The copy and the dialog are deleted
    // once the modal loop has returned. Nothing while a guides dialog runs already, or when
    // the word cannot be copied.
    void EditWordGuides(CVornDoc& document, CRectObList* word, BOOL mayWrite);
    // The running word-guides dialog, or null.
    CGuidesDlg* GetGuidesDialog() const { return m_guidesDialog; }
    // command: ID_BREAK or ID_JOIN; state > 0 shows the command's picture.
    void SetBreakJoinButton(UINT command, int state);
    void CheckToolBarControl(UINT id, int check);
    void ShowToolInPenBar(int width, COLORREF color);
    // Pane 0.
    void SetStatusText(const char* text);
    // page: the shown page, from 0; lastPage: the last page's number, from 0. Shows
    // " Page : page+1 of lastPage+1".
    void SetPageIndicator(int page, int lastPage);
    // An on-screen keyboard character to the first of: the running Open dialog, the Save As
    // dialog, the picture browser's file dialog, the modal keyboard target, the local view of
    // the active document frame (message with the character, lParam 0).
    void RouteKeyboardChar(UINT message, UINT character);
    // 1 without an active document.
    BOOL IsActiveDocumentEditable() const;
    void SetActivePen(COLORREF color, int width);

    // The grab window's routine: the window's client area, or the screen rectangle, becomes
    // the background picture of the active document. What cannot be grabbed is reported and
    // changes nothing; an empty rectangle without a window takes nothing.
    void GrabToActiveDocument(WId window, const RECT& rect) override;
    // The grab window while it is open; null otherwise.
    CGrabDlg* GetGrabDlg() const { return m_grabDlg; }

    void ShowFontName(const char* face);
    void ShowFontSize(int points);
    // Box 150 (also on Enter) and box 151.
    void OnFontNameChosen();
    void OnFontSizeChosen();
    // Fills box with the faces the font back-end tells apart, or, with font, resolves its face
    // (character set 0, the face's pitch and family). Answers the printer-fonts flag.
    BOOL FillFontNames(QComboBox* box, LOGFONT* font);

    // The receivers of keyboard characters, set by their windows while they run.
    CKeyboardCharTarget* m_openFileDialog = nullptr;
    CKeyboardCharTarget* m_saveAsDialog = nullptr;
    CKeyboardCharTarget* m_imageFileDialog = nullptr;
    CKeyboardCharTarget* m_modalKeyboardTarget = nullptr;

    CToolBar& GetToolBar() { return m_wndToolBar; }
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CSideBar* GetPenBar() const { return m_penBar.get(); }
    CToolBar* GetStyleBar() const { return m_styleBar.get(); }
    QComboBox* GetFontNameBox() const { return m_fontNameBox; }
    QComboBox* GetFontSizeBox() const { return m_fontSizeBox; }
    bool IsToolBarReduced() const { return m_reducedToolBar; }
    bool IsStyleBarShown() const { return m_styleBar != nullptr; }
    BOOL m_printerFonts = 0;

    // Message handlers.
    int OnCreate();
    void OnClose();
    void OnShowWindow(BOOL show, UINT status);
    void OnTimer(UINT id);
    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam);
    // lParam names the handed-over command line (MessageText); 0: nothing.
    LRESULT OnSecondInstance(WPARAM wParam, LPARAM lParam);
    void OnStyleBar();
    void OnUpdateStyleBar(CCmdUI* ui);
    void OnTogglePenBar();
    // Closes the grab window when it is open; else opens it and minimises the main window.
    void OnGrab();
    void OnUpdateGrab(CCmdUI* ui);
    void OnHelp();
    // --- Opening a document on a peer (MainFrameNet.cpp) -------------------------------------
    // Internet: the host from the "Internet Connection" dialog, put first in the history, and a
    // TCP connect; nothing when TCP did not come up or the host is empty. Workgroups: nothing
    // while the network-DDE transport is not up (it is not here).
    void OnOpenInternet();
    void OnOpenWorkgroups();
    void OnUpdateOpenInternet(CCmdUI* ui);
    void OnUpdateOpenWorkgroups(CCmdUI* ui);
    void OnUpdateHelp(CCmdUI* ui);
    void OnUpdateAlwaysEnabled(CCmdUI* ui);
    void OnWinIniChange(const char* section);
    void OnPaletteChanged(HWND focus);
    BOOL OnQueryNewPalette();
    void OnNothing() {}

    // --- The picture and sound browser and the mail sender (MainFrameBrowser.cpp) ---------

    // Opens the browser over the main frame on the stored directories and patterns, showing
    // the matching pictures; with no files it shows its empty state.
    void OnOpenImage();
    // Enabled when the active document is editable and no browser is open.
    void OnUpdateOpenImage(CCmdUI* ui);
    // The active document is saved to a temporary copy that goes to the mail library. A copy
    // that was handed over is removed when the main frame goes; one that could not be sent is
    // kept, and a message names it.
    void OnMail();
    // A send has ended (lParam names its outcome): a failure names the kept copy.
    LRESULT OnMailSent(WPARAM wParam, LPARAM lParam);
    // The open browser, or null.
    CImageDlg* GetImageDlg() const;
    // The mail copies handed to the mailer, removed when the main frame goes.
    const std::vector<std::string>& GetMailCopies() const { return m_mailCopies; }
    // With an editable active document: the document's picture and sound placement starts
    // (1) or ends (0), with the caret hidden meanwhile. Nothing without such a document.
    void SetImagePlacement(BOOL on) override;
    // The browser's pick, its file name in path when given; null without a browser.
    CImage* GetPickedImage(CString* path) const;
    void WriteImageSetting(WORD kind, const std::string& value) override;
    void SetImageFileDialog(CKeyboardCharTarget* dialog) override;
    void OnImageDlgClosed() override;
    void FocusMainWindow() override;

    DECLARE_MESSAGE_MAP()

private:
    friend class CStyleBarEdit;
    CFrameDocument* ActiveFrameDocument() const;
    void CreateStyleBar();
    void DestroyStyleBar();
    void SetReducedButtons();
    // The stored outer rectangle, once the window's decoration is known (or after the tries).
    void RestorePosition(int triesLeft);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    std::unique_ptr<CToolBar> m_styleBar;
    QPointer<QComboBox> m_fontNameBox;
    QPointer<QComboBox> m_fontSizeBox;
    std::unique_ptr<CStyleBarEdit> m_nameEdit;
    std::unique_ptr<CStyleBarEdit> m_sizeEdit;
    bool m_reducedToolBar = true;
    std::unique_ptr<CSideBar> m_penBar;
    bool m_secondCopy = false;
    bool m_startMaximized = false;
    std::optional<QRect> m_restoreRect; // outer rectangle to restore at the first show
    int m_nameSelection = -1;           // the entry chosen from the list; -1: the edit text
    int m_sizeSelection = -1;
    int m_shownSize = 0;
    CGuidesDlg* m_guidesDialog = nullptr; // while EditWordGuides runs it
    std::vector<CVornFrame*> m_documentFrames;
    QPointer<CGrabDlg> m_grabDlg;
    std::unique_ptr<CDesktopActivationSource> m_activation; // while the grab window is open

    // The picture and sound browser and the mail sender.
    // The active document frame's CVornDoc, or null.
    CVornDoc* ActiveVornDoc() const;
    // The browser's steps on close: its directories saved, the browser deleted.
    void CloseImageDlg();
    // Removes the mail copies handed over; a copy that cannot be removed is traced.
    void RemoveMailCopies();
    QPointer<CImageDlg> m_imageDlg; // a child of the main window, deleted by whichever goes first
    CMailSender m_mailSender;
    std::vector<std::string> m_mailCopies;
    CXdgMailLibrary m_mailLibrary;
    bool m_installedMailLibrary = false;

    // --- The on-screen keyboard (MainFrameKeyboard.cpp) --------------------------------------
public:
    // Around a change of the active document: closes the keyboard when it is open, else opens
    // it at its default place.
    void OnKeyboard();
    // Checked while the keyboard is open.
    void OnUpdateKeyboard(CCmdUI* ui);
    CKeyboardDlg& GetKeyboard() { return m_keyboard; }

private:
    CKeyboardDlg m_keyboard;

    // --- The pen-token and Break/Join buttons and the pen bar (MainFramePen.cpp) ----------
public:
    CPenButton& GetPenButton() { return m_penButton; }
    CPenButton& GetBreakJoinButton() { return m_breakJoinButton; }
    // The Break/Join button's command and state (-1 without its window).
    UINT GetBreakJoinCommand() const { return m_breakJoinButton.GetId(); }
    int GetBreakJoinState() const { return m_breakJoinButton.GetState(); }
    // -1 while the pen-token button is not shown.
    int GetPenButtonState() const { return m_penButton.GetState(); }
    bool IsPenButtonShown() const { return m_penButton.GetWidget() != nullptr; }
    // The side bar's pen bar; null before it is made.
    CPenBar* GetPenBarContent() const { return m_penBarContent; }
    // The bars, then the update handlers of the two buttons' current commands, as the tool
    // bar's own controls: the Break/Join picture follows the selection.
    void OnIdleUpdateCmdUI() override;

private:
    // The side bar on side with a pen bar showing width and color; FALSE when it cannot be
    // made.
    BOOL CreatePenBar(CSideBar::Side side, int width, COLORREF color);
    CPenButton m_penButton;
    CPenButton m_breakJoinButton;
    QPointer<CPenBar> m_penBarContent;
};
