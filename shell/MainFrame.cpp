/*
 * Runs the program's main window: restores and stores its place, builds its bars and passes
 * commands on to the active document. LoadFrame reads the stored rectangle, OnCreate makes the
 * bars, OnShowWindow finishes the placing once the window is shown, and OnClose writes the
 * settings back. UpdateToolBar switches between a reduced and a full tool bar and takes the style
 * bar along. A choice in a style bar box reaches the document through OnFontNameChosen or
 * OnFontSizeChosen, while ShowFontName and ShowFontSize set the boxes without triggering those.
 * Deferred callbacks that need the frame look it up by its handle first, because it may be gone by
 * then.
 */
#include "shell/MainFrame.h"

#include "document/VornDoc.h"
#include "model/ObjectLifetime.h"
#include "net/TimerWheel.h"
#include "platform/AppValues.h"
#include "platform/Diagnostics.h"
#include "platform/Document.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/qt/DesktopGrab.h"
#include "shell/FrameDocument.h"
#include "shell/GuidesDlg.h"
#include "shell/MDIChildWnd.h"
#include "shell/Menus.h"
#include "shell/NetworkServices.h"
#include "shell/ProgramText.h"
#include "shell/QtScreenCapture.h"
#include "shell/QtView.h"
#include "shell/VornApp.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

// Messages without an entry here fall to the map of CMDIFrameWnd. Paired ids such as
// ID_OPEN_INTERNET and ID_OPEN_INTERNET_DOC share their handlers, so a change to one handler
// changes both commands.
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_SOCKET_NOTIFY, OnSocketNotify)
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGE, OnUpdateAlwaysEnabled)
ON_WM_PALETTECHANGED()
ON_WM_QUERYNEWPALETTE()
ON_COMMAND(ID_TOGGLE_PENBAR, OnTogglePenBar)
ON_UPDATE_COMMAND_UI(ID_TOGGLE_PENBAR, OnUpdateAlwaysEnabled)
ON_WM_TIMER()
ON_MESSAGE(WM_SECOND_INSTANCE, OnSecondInstance)
ON_COMMAND(ID_VIEW_STYLEBAR, OnStyleBar)
ON_UPDATE_COMMAND_UI(ID_VIEW_STYLEBAR, OnUpdateStyleBar)
ON_CBN_SELCHANGE(IDC_FONT_NAME, OnFontNameChosen)
ON_CBN_SELCHANGE(IDC_FONT_SIZE, OnFontSizeChosen)
ON_CBN_KILLFOCUS(IDC_FONT_NAME, OnNothing)
ON_CBN_KILLFOCUS(IDC_FONT_SIZE, OnNothing)
ON_WM_WININICHANGE()
ON_COMMAND(ID_GRAB, OnGrab)
ON_UPDATE_COMMAND_UI(ID_GRAB, OnUpdateGrab)
ON_COMMAND(ID_HELP_INDEX, OnHelp)
ON_UPDATE_COMMAND_UI(ID_HELP_INDEX, OnUpdateHelp)
ON_COMMAND(ID_OPEN_INTERNET, OnOpenInternet)
ON_COMMAND(ID_OPEN_INTERNET_DOC, OnOpenInternet)
ON_UPDATE_COMMAND_UI(ID_OPEN_INTERNET, OnUpdateOpenInternet)
ON_UPDATE_COMMAND_UI(ID_OPEN_INTERNET_DOC, OnUpdateOpenInternet)
ON_COMMAND(ID_OPEN_WORKGROUPS, OnOpenWorkgroups)
ON_COMMAND(ID_OPEN_WORKGROUPS_DOC, OnOpenWorkgroups)
ON_UPDATE_COMMAND_UI(ID_OPEN_WORKGROUPS, OnUpdateOpenWorkgroups)
ON_UPDATE_COMMAND_UI(ID_OPEN_WORKGROUPS_DOC, OnUpdateOpenWorkgroups)
// The picture and sound browser and the mail sender.
ON_COMMAND(ID_OPEN_IMAGE, OnOpenImage)
ON_UPDATE_COMMAND_UI(ID_OPEN_IMAGE, OnUpdateOpenImage)
ON_COMMAND(ID_MAIL, OnMail)
ON_UPDATE_COMMAND_UI(ID_MAIL, OnUpdateAlwaysEnabled)
ON_MESSAGE(WM_MAIL_SENT, OnMailSent)
// The on-screen keyboard.
ON_COMMAND(ID_KEYBOARD, OnKeyboard)
ON_UPDATE_COMMAND_UI(ID_KEYBOARD, OnUpdateKeyboard)
END_MESSAGE_MAP()

namespace {

// The first two entries double as the reduced tool bar, so their place matters. ID_BREAK is looked
// up by its command in UpdateToolBar and may move.
constexpr std::array kFullToolBar = {
    ToolBarButton::Button(ID_FILE_NEW, 0),
    ToolBarButton::Button(ID_FILE_OPEN, 1),
    ToolBarButton::Button(ID_FILE_SAVE, 2),
    ToolBarButton::Separator(),
    ToolBarButton::Button(57635, 3),
    ToolBarButton::Button(57634, 4),
    ToolBarButton::Button(57637, 5),
    ToolBarButton::Slot(ID_BREAK, 24),
    ToolBarButton::Separator(),
    ToolBarButton::Button(57643, 7),
    ToolBarButton::Button(32874, 8),
    ToolBarButton::Button(32794, 9),
    ToolBarButton::Separator(),
    ToolBarButton::Button(32830, 10),
    ToolBarButton::Button(32790, 11),
    ToolBarButton::Button(32792, 12),
    ToolBarButton::Button(32795, 13),
    ToolBarButton::Button(32793, 14),
    ToolBarButton::Separator(),
    ToolBarButton::Button(32784, 27),
    ToolBarButton::Button(32785, 28),
    ToolBarButton::Separator(),
    ToolBarButton::Button(ID_APP_ABOUT, 26),
    ToolBarButton::Slot(ID_GET_PEN, 96),
};
static_assert(kFullToolBar.size() == 24);
// A view of the first two entries, ID_FILE_NEW and ID_FILE_OPEN, not a copy.
constexpr std::span<const ToolBarButton> kReducedToolBar(kFullToolBar.data(), 2);

// CreateStyleBar addresses the two slots by position, 0 for the name and 2 for the size, with the
// separator at 1 between them. An entry put in before them shifts those numbers.
constexpr std::array kStyleBar = {
    ToolBarButton::Slot(IDC_FONT_NAME, 190), ToolBarButton::Separator(6),
    ToolBarButton::Slot(IDC_FONT_SIZE, 72),  ToolBarButton::Separator(6),
    ToolBarButton::Button(32864, 0),         ToolBarButton::Button(32865, 1),
    ToolBarButton::Button(32869, 2),         ToolBarButton::Button(32870, 3),
    ToolBarButton::Button(32872, 4),         ToolBarButton::Button(32876, 5),
    ToolBarButton::Button(32878, 6),         ToolBarButton::Button(32877, 7),
    ToolBarButton::Button(32879, 8),
};

// SetStatusText writes to the pane at position 0, so the ID_SEPARATOR pane has to stay first. The
// page pane is found by its id.
constexpr std::array kStatusPanes = {
    StatusPane{ID_SEPARATOR, 1, ""},      StatusPane{ID_INDICATOR_PAGE, 0, " Page : 1    of     "},
    StatusPane{ID_INDICATOR_CAPS, 0, ""}, StatusPane{ID_INDICATOR_NUM, 0, ""},
    StatusPane{ID_INDICATOR_SCRL, 0, ""},
};

// The faces the font back-end tells apart, with the pitch-and-family byte of each: every
// other face is drawn as one of these, so offering the installed families would offer
// choices that change nothing.
struct BackEndFace {
    const char* name;
    // The low two bits are the pitch, the high four the family: 0x31 is fixed pitch (1) in the
    // modern family (0x30), 0x12 is variable pitch (2) in the roman family (0x10).
    BYTE pitchAndFamily;
};
constexpr std::array kBackEndFaces = {
    BackEndFace{"Arial", 0x22},           BackEndFace{"Courier New", 0x31},
    BackEndFace{"Times New Roman", 0x12}, BackEndFace{"Liberation Sans", 0x22},
    BackEndFace{"Liberation Mono", 0x31}, BackEndFace{"Liberation Serif", 0x12},
};

// An empty prefix matches every text, so callers that read typed input have to test for it
// themselves.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    // The casts keep bytes above 0x7f from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// With equal lengths the prefix test covers the whole text, so "arial" equals "Arial" but
// "Courier" does not equal "Courier New".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

// The first entry of box that begins with text, ignoring case; -1 when none does.
int FindEntryBeginning(const QComboBox& box, std::string_view text) {
    // The order of the entries decides between several matches: in the sorted name box "lib" finds
    // "Liberation Mono" before "Liberation Sans".
    for (int index = 0; index < box.count(); ++index)
        if (StartsWithIgnoringCase(FromQString(box.itemText(index)).c_str(), text))
            return index;
    return -1;
}

// A positive decimal number and nothing else; 0 otherwise.
int PositiveNumber(std::string_view text) {
    // Nine digits give at most 999999999, which fits a 32-bit int, so the loop below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return 0;
    int value = 0;
    // "18" becomes 1 and then 1 * 10 + 8 = 18. A sign, a blank or a unit, as in "12pt", makes the
    // whole text count as 0.
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return 0;
        value = value * 10 + (ch - '0');
    }
    return value;
}

// For an editable box this is the text in its edit field, which need not be one of the entries.
// The result is a copy because the converted string lives only until the end of the statement.
std::string BoxText(const QComboBox& box) {
    return FromQString(box.currentText()).c_str();
}

// How often, 50 ms apart, a restored window waits for its decoration to be known.
constexpr int kDecorationTries = 10;

// Qt's print dialog prints to a PDF file on any machine: that counts as a printer, so users
// without a print queue print to a file.
BOOL HasDefaultPrinter() {
#if QT_CONFIG(printer)
    return TRUE;
#else
    return QPrinterInfo::defaultPrinter().isNull() ? FALSE : TRUE;
#endif
}

// OnHelp opens this path and OnUpdateHelp tests it, so the command is enabled only if the same
// file can be read.
QString HelpFilePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tandrel-help.html");
}

} // namespace

// Each of the two boxes has a filter of its own, told apart by m_boxId. Returning true keeps the
// key from the line edit, so the combo box does not act on Enter as well.
bool CStyleBarEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The selection is set to -1 so that the handler takes the typed text and not an index
            // left from the list.
            if (m_boxId == IDC_FONT_NAME) {
                m_frame.m_nameSelection = -1;
                m_frame.OnFontNameChosen();
            } else {
                m_frame.m_sizeSelection = -1;
                m_frame.OnFontSizeChosen();
            }
            m_frame.FocusMainWindow();
            return true;
        }
        // Escape gives the focus back without applying anything to the document.
        if (key == Qt::Key_Escape) {
            m_frame.FocusMainWindow();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Only when the focus went nowhere else: a click into another control keeps it there.
        const HWND frame = m_frame.GetSafeHwnd();
        // While the FocusOut event is being delivered the next focus widget may not be set yet, so
        // the test waits for one pass of the loop. With this as the context, the call is dropped
        // if the filter is deleted first.
        QTimer::singleShot(0, this, [frame] {
            auto* main = dynamic_cast<CMainFrame*>(CMessageWindow::FromHandle(frame));
            if (main && !QApplication::focusWidget())
                main->FocusMainWindow();
        });
    }
    return QObject::eventFilter(watched, event);
}

// SetMailLibrary hands back the library set before. The frame's own goes in first and is swapped
// out again if there was one, and m_installedMailLibrary then stays false.
CMainFrame::CMainFrame() {
    // The desktop's mailer, unless a test installed its own.
    if (CMailLibrary* own = SetMailLibrary(&m_mailLibrary))
        SetMailLibrary(own);
    else
        m_installedMailLibrary = true;
}

CMainFrame::~CMainFrame() {
    delete m_imageDlg.data();
    RemoveMailCopies();
    // The library is a member of this frame, so its registration must end with the frame. A
    // library installed by someone else stays registered.
    if (m_installedMailLibrary)
        SetMailLibrary(nullptr);
    delete m_grabDlg.data(); // a window of its own, not a child of the frame's
    m_nameEdit.reset();
    m_sizeEdit.reset();
}

// Order matters here: the settings and m_secondCopy are read or set before the base class creates
// the window, and the size is applied only once the window exists.
BOOL CMainFrame::LoadFrame(bool secondCopy) {
    // PreCreateWindow: the stored outer rectangle, or maximised for an empty one.
    if (CVornApp* app = CVornApp::GetApp()) {
        RECT rect;
        // The stored right and bottom lie just outside the window: 100, 50, 900, 650 becomes a
        // place of 100, 50 with a size of 800 by 600. Without a stored setting neither member is
        // set and the window keeps its default place.
        if (app->LoadSettings(0, SettingKind::windowPosition, rect)) {
            if (rect.right <= rect.left || rect.bottom <= rect.top)
                m_startMaximized = true;
            else
                m_restoreRect =
                    QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        }
    }
    // Has to come before the base class call, which sends WM_CREATE: OnCreate reads this flag.
    m_secondCopy = secondCopy;
    if (!CMDIFrameWnd::LoadFrame(NoDocumentMenu()))
        return FALSE;
    // A first approximation, as resize sets the client part while the stored size includes the
    // decoration. RestorePosition corrects it after the window is shown.
    if (m_restoreRect) {
        GetMainWindow()->move(m_restoreRect->topLeft());
        GetMainWindow()->resize(m_restoreRect->size());
    }
    GetMainWindow()->setWindowTitle(QStringLiteral("Tandrel"));
    return TRUE;
}

int CMainFrame::OnCreate() {
    // A second copy gets no bars at all, and its creation still counts as successful.
    if (m_secondCopy)
        return 0;
    if (!m_wndToolBar.Create(*this, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadBitmap(IDR_MAINFRAME)) {
        TRACE("Failed to create toolbar\n");
        return -1;
    }
    // The buttons and m_reducedToolBar have to agree, since UpdateToolBar compares its argument
    // with the flag and does nothing when there is no change.
    m_wndToolBar.SetButtons(kReducedToolBar);
    m_reducedToolBar = true;
    if (!m_wndStatusBar.Create(*this, AFX_IDW_STATUS_BAR)) {
        TRACE("Failed to create status bar\n");
        return -1;
    }
    m_wndStatusBar.SetIndicators(kStatusPanes);
    // With neither a box nor a font the call fills nothing and only reports whether there is a
    // printer.
    m_printerFonts = FillFontNames(nullptr, nullptr);
    // Any value but zero puts the pen bar on the left; kPenBarLeft is the starting value for when
    // no setting is read.
    std::int16_t left = kPenBarLeft;
    if (CVornApp* app = CVornApp::GetApp())
        app->LoadSettings(0, SettingKind::penBarSide, left);
    if (!CreatePenBar(left ? CSideBar::Side::Left : CSideBar::Side::Right, 2, RGB(0, 0, 0))) {
        TRACE("Failed to create penbar\n");
        return -1;
    }
    return 0;
}

void CMainFrame::OnShowWindow(BOOL show, UINT) {
    QWidget* window = GetMainWindow();
    // Integer division drops the rest: 96 dots per inch give 9 pixels, 120 give 12. The lower
    // bound keeps the value from becoming 0, the upper one keeps it within 16 bits.
    if (const QScreen* screen = window ? window->screen() : nullptr)
        PixelsPerTenthInch = static_cast<std::int16_t>(
            std::clamp(static_cast<int>(screen->logicalDotsPerInchX()) / 10, 1, 0x7fff));
    if (!window)
        return;
    // The flag is cleared at once so that a later show does not maximise again. The call itself
    // waits until the current show has been dealt with.
    if (show && m_startMaximized) {
        m_startMaximized = false;
        QTimer::singleShot(0, window, [window] { window->showMaximized(); });
    }
    // RestorePosition clears m_restoreRect when it is done, so a later show no longer moves the
    // window.
    if (show && m_restoreRect)
        QTimer::singleShot(0, window, [this, handle = GetSafeHwnd()] {
            // The timer is bound to the Qt window, not to the frame, so the handle is tested
            // before this is used.
            if (IsWindow(handle))
                RestorePosition(kDecorationTries);
        });
}

void CMainFrame::RestorePosition(int triesLeft) {
    QWidget* window = GetMainWindow();
    if (!m_restoreRect || !window)
        return;
    // The stored rectangle is the outer one: the client part is smaller by the decoration,
    // which the window system reports only some time after the window is shown.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    // Ten tries 50 ms apart wait about half a second, after which the window is placed with
    // whatever size the decoration has. isEmpty is also true when only one side is zero, so a
    // title bar without side borders waits out all the tries.
    if (decoration.isEmpty() && triesLeft > 0) {
        QTimer::singleShot(50, window, [this, triesLeft, handle = GetSafeHwnd()] {
            if (IsWindow(handle))
                RestorePosition(triesLeft - 1);
        });
        return;
    }
    // A stored 800 by 600 with a decoration of 2 by 30 gives a client part of 798 by 570. The
    // position needs no such correction, as move places the outer corner of a top-level window.
    window->resize(m_restoreRect->size() - decoration);
    window->move(m_restoreRect->topLeft());
    m_restoreRect.reset();
}

// A minimised window stores neither its place nor the style bar's state, so the earlier settings
// stay.
void CMainFrame::OnClose() {
    QWidget* window = GetMainWindow();
    if (window && !window->isMinimized()) {
        // For a maximised window the rectangle stays all zero, which LoadFrame takes as the sign
        // to start maximised.
        RECT rect{};
        if (!window->isMaximized()) {
            const QRect outer = window->frameGeometry();
            // The edges are computed from the width and height because QRect::right() is one less
            // than left plus width: 100 and 800 give 900 here, where right() would give 899.
            rect = RECT{static_cast<std::int16_t>(outer.left()),
                        static_cast<std::int16_t>(outer.top()),
                        static_cast<std::int16_t>(outer.left() + outer.width()),
                        static_cast<std::int16_t>(outer.top() + outer.height())};
        }
        if (CVornApp* app = CVornApp::GetApp()) {
            app->SaveSettings(0, SettingKind::windowPosition, rect);
            // While the tool bar is reduced the style bar is hidden by it, not by the user:
            // its setting stays as the reduction wrote it.
            if (!m_reducedToolBar)
                app->SaveSettings(0, SettingKind::fontBar,
                                  static_cast<std::int16_t>(IsStyleBarShown() ? 1 : 0));
        }
    }
    // Also when minimised: the browser's directories are not lost with the window.
    CMailSender::UnloadMapi();
    CloseImageDlg();
    // Comes last, since the code above still needs the window's geometry and the state of its
    // bars.
    CFrameWnd::OnClose();
}

void CMainFrame::OnTimer(UINT id) {
    CTimerWheel::Current().OnTick(id);
}

LRESULT CMainFrame::OnSocketNotify(WPARAM wParam, LPARAM lParam) {
    NetworkServices().OnSocketMessage(wParam, lParam);
    return 0;
}

// The text of the message is applied as a command line before the window comes to the front. A
// message without text does neither.
LRESULT CMainFrame::OnSecondInstance(WPARAM, LPARAM lParam) {
    const char* text = MessageText(lParam);
    if (!text)
        return 0;
    if (CVornApp* app = CVornApp::GetApp())
        app->ApplyCommandLine(text);
    if (QWidget* window = GetMainWindow()) {
        // Raising alone does not bring back a minimised window, so it is restored first.
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
    return 0;
}

void CMainFrame::SetReducedButtons() {
    m_wndToolBar.SetButtons(kReducedToolBar);
}

// Only a change of state does any work, so the call may be repeated freely with the same argument.
void CMainFrame::UpdateToolBar(BOOL full) {
    CVornApp* app = CVornApp::GetApp();
    if (full && m_reducedToolBar) {
        m_wndToolBar.SetButtons(kFullToolBar);
        // The button needs its slot, which exists only in the full set, so the buttons are set
        // before the index is looked up.
        m_breakJoinButton.Create(m_wndToolBar, ID_BREAK, m_wndToolBar.CommandToIndex(ID_BREAK));
        m_reducedToolBar = false;
        std::int16_t unused = 0;
        if (app && app->LoadSettings(0, SettingKind::fontBar, unused) && !IsStyleBarShown())
            OnStyleBar();
        return;
    }
    if (!full && !m_reducedToolBar) {
        m_reducedToolBar = true;
        // Both controls belong to slots of the full bar and go before SetReducedButtons replaces
        // those slots.
        m_penButton.Destroy();
        m_breakJoinButton.Destroy();
        SetReducedButtons();
        // The 1 is stored while the bar is still shown, because OnStyleBar then hides it. On the
        // way back to the full bar the stored setting brings it up again.
        if (IsStyleBarShown()) {
            if (app)
                app->SaveSettings(0, SettingKind::fontBar, std::int16_t{1});
            OnStyleBar();
        }
    }
}

// Lets the user edit the guides of one word in a modal dialog and applies the results only on
// IDOK. DoModal runs a message loop, so the call can come in again meanwhile; a set m_guidesDialog
// turns it away.
void CMainFrame::EditWordGuides(CVornDoc& document, CRectObList* word, BOOL mayWrite) {
    if (!word || m_guidesDialog)
        return;
    // The dialog gets both the word and a copy of it. The copy belongs to this method and is
    // released below whether the dialog was confirmed or cancelled.
    CRectObList* copy = word->Clone();
    if (!copy)
        return;
    auto* dialog = new CGuidesDlg(GetWidget());
    m_guidesDialog = dialog;
    dialog->m_wordCopy = copy;
    dialog->m_word = word;
    dialog->m_editable = mayWrite ? 1 : 0;
    dialog->m_colorScheme = document.GetPageSetup().colorScheme;
    if (dialog->DoModal() == IDOK) {
        const GuidesDlgLayout::Results& results = dialog->GetResults();
        document.SetWordGuides(word, results.baseLine, results.xHeight, results.cut);
    }
    DeleteWithUndo(copy);
    delete dialog;
    m_guidesDialog = nullptr;
}

// An id that the current set of buttons lacks, as most do while the bar is reduced, is ignored.
void CMainFrame::CheckToolBarControl(UINT id, int check) {
    const int index = m_wndToolBar.CommandToIndex(id);
    if (QAction* action = index >= 0 ? m_wndToolBar.GetAction(index) : nullptr) {
        // setChecked has no effect on an action that is not checkable, so this comes first.
        action->setCheckable(true);
        action->setChecked(check != 0);
    }
}

void CMainFrame::SetStatusText(const char* text) {
    m_wndStatusBar.SetPaneText(0, CString(text));
}

void CMainFrame::SetPageIndicator(int page, int lastPage) {
    const int index = m_wndStatusBar.CommandToIndex(ID_INDICATOR_PAGE);
    if (index < 0)
        return;
    // Pages are counted from 0 inside the program and from 1 on screen: page 0 with last page 4
    // shows " Page : 1 of 5". The widening keeps the + 1 from overflowing.
    const std::string text = " Page : " + std::to_string(static_cast<long long>(page) + 1) +
                             " of " + std::to_string(static_cast<long long>(lastPage) + 1);
    m_wndStatusBar.SetPaneText(index, CString(text));
}

// Open dialogs come before the document, in the order listed, and the first target that accepts
// the character ends the search. Otherwise it goes to the view of the active document frame.
void CMainFrame::RouteKeyboardChar(UINT message, UINT character) {
    for (CKeyboardCharTarget* target :
         {m_openFileDialog, m_saveAsDialog, m_imageFileDialog, m_modalKeyboardTarget})
        if (target)
            if (target->ForwardChar(message, character))
                return;
    CMDIChildWnd* frame = MDIGetActive();
    if (!frame || !frame->GetView())
        return;
    SendMessage(frame->GetView()->GetSafeHwnd(), message, character, 0);
}

CFrameDocument* CMainFrame::ActiveFrameDocument() const {
    CMDIChildWnd* frame = MDIGetActive();
    if (!frame)
        return nullptr;
    // The frame's document may be of another class; then the view is asked for its frame document.
    // The result is null without an active frame, and callers have to test for that.
    if (auto* document = dynamic_cast<CFrameDocument*>(frame->GetActiveDocument()))
        return document;
    auto* view = dynamic_cast<CVornView*>(frame->GetActiveView());
    return view ? view->GetFrameDocument() : nullptr;
}

BOOL CMainFrame::IsActiveDocumentEditable() const {
    const CFrameDocument* document = ActiveFrameDocument();
    // No document counts as editable, so OnUpdateGrab leaves its command enabled then.
    return !document || document->IsEditable() ? TRUE : FALSE;
}

// A width of -1 means that only the colour changes; with any other width only the width is set on
// the document. The packet carries both values in either case.
void CMainFrame::SetActivePen(COLORREF color, int width) {
    CFrameDocument* document = ActiveFrameDocument();
    if (!document)
        return;
    document->SendPenPacket(color, width);
    if (width == -1)
        document->SetPenColor(color);
    else
        document->SetPenWidth(width);
}

void CMainFrame::FocusMainWindow() {
    if (QWidget* window = GetMainWindow())
        window->setFocus();
}

// The document is looked up once, so BeginChange and EndChange reach the same one. If creation
// fails m_styleBar stays empty, and the next command tries again.
void CMainFrame::OnStyleBar() {
    CFrameDocument* document = ActiveFrameDocument();
    if (document)
        document->BeginChange();
    if (m_styleBar)
        DestroyStyleBar();
    else
        CreateStyleBar();
    if (document)
        document->EndChange();
}

void CMainFrame::DestroyStyleBar() {
    // The filters go before the bar whose line edits they watch.
    m_nameEdit.reset();
    m_sizeEdit.reset();
    m_styleBar.reset(); // takes its widget, and the boxes, along
}

void CMainFrame::CreateStyleBar() {
    auto bar = std::make_unique<CToolBar>();
    // The bar stays a local until it is complete, so a failure leaves m_styleBar empty and
    // IsStyleBarShown and the toggle are not misled.
    if (!bar->Create(*this, AFX_IDW_TOOLBAR) || !bar->LoadBitmap(IDR_STYLEBAR))
        return;
    bar->SetButtons(kStyleBar);
    m_styleBar = std::move(bar);
    QFont font = QApplication::font();
    font.setPixelSize(8 * 3 / 2);
    const HWND self = GetSafeHwnd();
    // Builds one editable box inside a slot of the bar. NoInsert leaves it to the handlers whether
    // a typed text becomes an entry.
    const auto makeBox = [&](int slot, UINT id, int maxLength) {
        QWidget* holder = m_styleBar->GetSlot(slot);
        auto* box = new QComboBox(holder);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setFont(font);
        box->lineEdit()->setMaxLength(maxLength);
        box->setObjectName(id == IDC_FONT_NAME ? QStringLiteral("fontName")
                                               : QStringLiteral("fontSize"));
        holder->layout()->addWidget(box);
        // activated comes only from a choice by the user, not from setCurrentIndex, so
        // ShowFontName and ShowFontSize do not send a command back. The index is stored before the
        // message is sent, because the handler reads it.
        QObject::connect(box, &QComboBox::activated, box, [self, id](int index) {
            auto* frame = dynamic_cast<CMainFrame*>(CMessageWindow::FromHandle(self));
            if (!frame)
                return;
            (id == IDC_FONT_NAME ? frame->m_nameSelection : frame->m_sizeSelection) = index;
            SendMessage(self, WM_COMMAND, MAKELONG(static_cast<WORD>(id), CBN_SELCHANGE));
        });
        return box;
    };
    m_fontNameBox = makeBox(0, IDC_FONT_NAME, 32);
    m_fontSizeBox = makeBox(2, IDC_FONT_SIZE, 3);
    m_nameEdit = std::make_unique<CStyleBarEdit>(*this, IDC_FONT_NAME);
    m_sizeEdit = std::make_unique<CStyleBarEdit>(*this, IDC_FONT_SIZE);
    m_fontNameBox->lineEdit()->installEventFilter(m_nameEdit.get());
    m_fontSizeBox->lineEdit()->installEventFilter(m_sizeEdit.get());
    m_printerFonts = FillFontNames(m_fontNameBox, nullptr);
    // The sizes come from a text resource. Without it the list starts empty, and a size can still
    // be typed.
    std::string sizes;
    if (const auto bytes = FindResourceBytes(6, 5))
        sizes.assign(bytes->begin(), bytes->end());
    std::string token;
    // The added blank closes the last number: "8 10, 12" gives the entries 8, 10 and 12. The empty
    // token between the comma and the blank is skipped.
    for (const char ch : sizes + " ") {
        if (ch == ' ' || ch == ',' || ch == '.' || ch == ':' || ch == '\n' || ch == '\r') {
            if (!token.empty())
                m_fontSizeBox->addItem(ToQString(token));
            token.clear();
        } else {
            token += ch;
        }
    }
    // Adding to an empty box selects its first entry; -1 takes that back, so neither box shows a
    // value before one is set.
    m_fontSizeBox->setCurrentIndex(-1);
    m_fontNameBox->setCurrentIndex(-1);
}

// With a font it completes that font and leaves the box alone; with only a box it refills the
// list. The answer is in every case whether there is a printer.
BOOL CMainFrame::FillFontNames(QComboBox* box, LOGFONT* font) {
    const BOOL printer = HasDefaultPrinter();
    if (font) {
        // A face that is not in the table leaves the font as it is.
        for (const BackEndFace& face : kBackEndFaces)
            if (EqualsIgnoringCase(font->FaceName(), face.name)) {
                font->lfCharSet = 0;
                font->lfPitchAndFamily = face.pitchAndFamily;
                break;
            }
        return printer;
    }
    if (box) {
        box->clear();
        QStringList names;
        for (const BackEndFace& face : kBackEndFaces)
            names << ToQString(face.name);
        names.sort(Qt::CaseInsensitive); // the name box is sorted
        box->addItems(names);
    }
    return printer;
}

void CMainFrame::OnFontNameChosen() {
    CFrameDocument* document = ActiveFrameDocument();
    QComboBox* box = m_fontNameBox;
    if (!document || !box) {
        FocusMainWindow();
        return;
    }
    LOGFONT font = document->GetCurrentLogFont();
    std::string name;
    // An index from the list is used as it stands; otherwise the typed text is completed to the
    // first entry that begins with it, so "tim" becomes "Times New Roman".
    if (m_nameSelection >= 0 && m_nameSelection < box->count()) {
        name = FromQString(box->itemText(m_nameSelection)).c_str();
    } else {
        const std::string typed = BoxText(*box).substr(0, LF_FACESIZE - 1);
        const int entry = typed.empty() ? -1 : FindEntryBeginning(*box, typed);
        // Without a match, or with an empty text, the box goes back to the face the document has
        // now.
        if (entry < 0) {
            box->setEditText(ToQString(font.FaceName()));
            FocusMainWindow();
            return;
        }
        name = FromQString(box->itemText(entry)).c_str();
    }
    // The index is used up here, so that it does not stand in for a text typed later.
    m_nameSelection = -1;
    font.SetFaceName(name);
    // The font still has the character set and pitch of the previous face; these are brought in
    // line with the new name before the document gets it.
    FillFontNames(nullptr, &font);
    document->SetFaceName(font);
    FocusMainWindow();
}

void CMainFrame::OnFontSizeChosen() {
    CFrameDocument* document = ActiveFrameDocument();
    QComboBox* box = m_fontSizeBox;
    if (!document || !box)
        return;
    const std::string text = m_sizeSelection >= 0 && m_sizeSelection < box->count()
                                 ? std::string(FromQString(box->itemText(m_sizeSelection)).c_str())
                                 : BoxText(*box);
    m_sizeSelection = -1;
    const int points = PositiveNumber(text);
    // Texts such as "0" or "12pt" are refused, and the box shows the last valid size again, or
    // nothing if there was none.
    if (points <= 0) {
        box->setEditText(m_shownSize > 0 ? QString::number(m_shownSize) : QString());
        FocusMainWindow();
        return;
    }
    // A size typed for the first time is added to the end of the list, so it can be chosen there
    // later.
    if (box->findText(ToQString(text)) < 0)
        box->addItem(ToQString(text));
    m_shownSize = points;
    document->SetFontSize(points);
    FocusMainWindow();
}

void CMainFrame::ShowFontName(const char* face) {
    QComboBox* box = m_fontNameBox;
    // While the user is typing in the box its text is left alone.
    if (!box || !face || box->lineEdit()->hasFocus())
        return;
    const std::string_view wanted(face);
    // Only 31 characters are compared, the most a face name in a LOGFONT can hold beside its
    // closing zero.
    if (EqualsIgnoringCase(BoxText(*box).substr(0, LF_FACESIZE - 1), wanted))
        return;
    // The beginning of a name is enough, so "Courier" selects "Courier New". An unknown face is
    // added and then looked up again for its index.
    int entry = FindEntryBeginning(*box, wanted);
    if (entry < 0) {
        box->addItem(ToQString(wanted));
        entry = FindEntryBeginning(*box, wanted);
    }
    box->setCurrentIndex(entry);
}

void CMainFrame::ShowFontSize(int points) {
    QComboBox* box = m_fontSizeBox;
    if (!box || box->lineEdit()->hasFocus())
        return;
    // The sign is dropped, so -12 is shown as 12. The value is also what OnFontSizeChosen puts
    // back after an invalid entry.
    const int shown = std::abs(points);
    m_shownSize = shown;
    if (PositiveNumber(BoxText(*box)) == shown && shown > 0)
        return;
    const QString text = QString::number(shown);
    int entry = box->findText(text);
    if (entry < 0) {
        box->addItem(text);
        entry = box->findText(text);
    }
    box->setCurrentIndex(entry);
}

// The command is disabled while the tool bar is reduced, since UpdateToolBar then decides whether
// the style bar is there.
void CMainFrame::OnUpdateStyleBar(CCmdUI* ui) {
    ui->Enable(!m_reducedToolBar);
    ui->SetCheck(IsStyleBarShown() ? 1 : 0);
}

void CMainFrame::OnHelp() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFilePath()));
}

void CMainFrame::OnUpdateHelp(CCmdUI* ui) {
    ui->Enable(QFileInfo(HelpFilePath()).isReadable());
}

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* ui) {
    ui->Enable(TRUE);
}

void CMainFrame::OnWinIniChange(const char* section) {
    // A null section stands for a change to any setting. Of the named ones only "windows" matters
    // here, the section that holds the default printer.
    if (section && !EqualsIgnoringCase(section, "windows"))
        return;
    m_printerFonts = FillFontNames(nullptr, nullptr);
    if (m_fontNameBox)
        FillFontNames(m_fontNameBox, nullptr);
}

void CMainFrame::OnPaletteChanged(HWND focus) {
    if (m_imageDlg)
        m_imageDlg->OnPaletteChanged(false);
    QMdiArea* area = GetMdiArea();
    if (!area)
        return;
    // Each subwindow carries its frame's handle in a property. The handle is looked up instead of
    // a pointer being kept, and a window that leads to no CMDIChildWnd is skipped.
    for (QMdiSubWindow* window : area->subWindowList()) {
        const HWND frame = HWND::FromValue(window->property("tandrelFrame").toUInt());
        auto* child = dynamic_cast<CMDIChildWnd*>(CMessageWindow::FromHandle(frame));
        if (child && child->GetView())
            SendMessage(child->GetView()->GetSafeHwnd(), WM_PALETTECHANGED, focus.Value());
    }
}

// The active view is asked first, then the image window if it is open, whose answer replaces the
// view's. An answer of 0 from either passes the palette change on to all views. Without an active
// view nothing is asked.
BOOL CMainFrame::OnQueryNewPalette() {
    CView* view = GetActiveView();
    if (!view)
        return 0;
    LRESULT answer = SendMessage(view->GetSafeHwnd(), WM_QUERYNEWPALETTE);
    if (answer == 0)
        OnPaletteChanged(GetSafeHwnd());
    if (m_imageDlg) {
        answer = m_imageDlg->OnQueryNewPalette();
        if (answer == 0)
            OnPaletteChanged(GetSafeHwnd());
    }
    return answer != 0 ? TRUE : FALSE;
}

void CMainFrame::AddDocumentFrame(CVornFrame* frame) {
    m_documentFrames.push_back(frame);
}

// A frame that is not in the list changes nothing.
void CMainFrame::RemoveDocumentFrame(CVornFrame* frame) {
    std::erase(m_documentFrames, frame);
}

// The command is a toggle: it closes an open grab window, and otherwise opens one and minimises
// the main window.
void CMainFrame::OnGrab() {
    CFrameDocument* document = ActiveFrameDocument();
    if (document)
        document->BeginChange();
    if (m_grabDlg) {
        m_grabDlg->DestroyWindow();
    } else {
        // The grab window is given a reference to this source, so the source is made first and has
        // to outlive it.
        m_activation = std::make_unique<CDesktopActivationSource>();
        const HWND self = GetSafeHwnd();
        m_grabDlg = new CGrabDlg(*this, *m_activation, [self] {
            // The grab window has closed: the main window comes back.
            auto* frame = dynamic_cast<CMainFrame*>(CMessageWindow::FromHandle(self));
            if (!frame)
                return;
            QWidget* window = frame->GetMainWindow();
            if (window && window->isMinimized())
                window->showNormal();
            // The grab window may still be using the source while this callback runs, so the
            // release waits for the next pass of the loop. If a new grab has begun by then, the
            // source is its own and stays.
            QTimer::singleShot(0, window, [self] {
                if (auto* main = dynamic_cast<CMainFrame*>(CMessageWindow::FromHandle(self)))
                    if (!main->m_grabDlg)
                        main->m_activation.reset();
            });
        });
        m_grabDlg->Create();
        // Undone by the callback above when the grab window closes.
        if (QWidget* window = GetMainWindow(); window && !window->isMinimized())
            window->showMinimized();
    }
    if (document)
        document->EndChange();
}

void CMainFrame::OnUpdateGrab(CCmdUI* ui) {
    ui->SetCheck(m_grabDlg ? 1 : 0);
    ui->Enable(IsActiveDocumentEditable());
}

void CMainFrame::GrabToActiveDocument(WId window, const RECT& rect) {
    // The grab window has the activation now: the document frame active before it is the
    // MDI area's current one.
    CMDIChildWnd* frame = MDIGetActive();
    if (QMdiArea* area = GetMdiArea(); !frame && area && area->currentSubWindow()) {
        const QVariant handle = area->currentSubWindow()->property("tandrelFrame");
        frame = dynamic_cast<CMDIChildWnd*>(
            CMessageWindow::FromHandle(HWND::FromValue(handle.toUInt())));
    }
    // Only a CVornDoc can take the picture; with another document, or none, the call ends without
    // a message.
    auto* document = frame ? dynamic_cast<CVornDoc*>(frame->GetActiveDocument()) : nullptr;
    if (!document)
        return;
    // Both sides need an extent: 10, 10, 10, 50 has no width and counts as no rectangle. Then the
    // whole window is the target, and without a window there is nothing to do.
    const bool hasRect = rect.right != rect.left && rect.bottom != rect.top;
    if (!hasRect && !window)
        return;
    // One of the program's own windows that is minimised or hidden (the main window, which
    // the grab minimised) shows nothing to grab: as without a target.
    if (const QWidget* own = window && !hasRect ? QWidget::find(window) : nullptr;
        own && (own->isMinimized() || !own->isVisible()))
        return;
    if (!DesktopGrab::CanGrabScreen()) {
        ShowMessageBox("The screen cannot be grabbed on this desktop.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The wrapper is passed on only for a real window id; otherwise the document gets null and
    // works from the rectangle alone.
    CNativeWindow target(window);
    if (!document->GrabToBackground(window ? &target : nullptr, rect)) {
        ShowMessageBox(hasRect ? "The screen could not be grabbed."
                               : "The window cannot be grabbed: it is no longer there.",
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Null as the sender means that no view is left out of the update.
    document->UpdateAllViews(nullptr, 0);
}
