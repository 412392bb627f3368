/*
 * Brings the application up, keeps the services that documents reach through global slots, and
 * takes it all down again. The constructor fills those slots with its own members, InitInstance
 * loads settings and tables, makes the templates and the main frame and applies the command line,
 * and ExitInstance closes what is still open before the destructor empties the slots. The option
 * word AppOptionFlags and the document list are the state these steps share. Many of the later
 * methods only pass a call on to the main frame and do nothing while there is none.
 */
#include "shell/VornApp.h"

#include "document/VornDoc.h"
#include "imagelib/Palettes.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/InkCodecTables.h"
#include "net/TimerWheel.h"
#include "platform/AppValues.h"
#include "platform/CommandLine.h"
#include "platform/Diagnostics.h"
#include "platform/HandOverBlock.h"
#include "platform/MemoryState.h"
#include "platform/MessageBox.h"
#include "platform/NDdeApi.h"
#include "platform/PenExtension.h"
#include "platform/SchemeBrushCache.h"
#include "platform/mirqual/MirqualRecognizer.h"
#include "platform/qt/InstanceHandOver.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"
#include "platform/qt/QtImagingKit.h"
#include "shell/DesktopIntegration.h"
#include "shell/DocTemplate.h"
#include "shell/FindReplaceBar.h"
#include "shell/FindReplaceDlg.h"
#include "shell/MainFrame.h"
#include "shell/Menus.h"
#include "shell/NetworkServices.h"
#include "shell/ViewDataBase.h"
#include "shell/VornFrame.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QMainWindow>
#include <QPalette>
#include <QPrinter>
#include <QWidget>
#include <vector>

// The memory-state records of the leak report: the start checkpoint, taken when the
// application object is made, the end checkpoint and their difference.
CMemoryState StartMemoryState;
CMemoryState EndMemoryState;
CMemoryState DifferenceMemoryState;

// The private profile file as the class library's settings (the recent-file list) use it.
class CProfileFileStrings final : public CProfileStrings {
public:
    // Keeps a reference, not a copy, so the profile file must outlive this adapter. In CVornApp it
    // does: m_profileFile is declared before m_profileStrings and is therefore destroyed after it.
    explicit CProfileFileStrings(CProfileFile& file) : m_file(file) {}
    CString GetProfileString(const CString& section, const CString& key,
                             const CString& defaultValue) override {
        return CString(m_file.GetProfileString(section.c_str(), key.c_str(), defaultValue.c_str()));
    }
    void WriteProfileString(const CString& section, const CString& key,
                            const CString& value) override {
        m_file.WriteProfileString(section.c_str(), key.c_str(), value.c_str());
    }

private:
    CProfileFile& m_file;
};

namespace {

// The document class of templates 3 and 4.
const CRuntimeClass* DocumentClass() {
    return RUNTIME_CLASS(CVornDoc);
}

// Slots of the cursor table: the system arrow and hourglass, then the resource cursors.
constexpr std::array<WORD, 14> kResourceCursors = {142,   143, 144, 145, 146, 147, 154,
                                                   30982, 148, 159, 164, 160, 165, 175};
// Not in kResourceCursors, because the hourglass is a system cursor with a fixed slot; GetCursor
// has to test for it before it searches the table.
constexpr WORD kHourglassId = 149;

} // namespace

// Members are built in the order the class declares them, not the order written here.
// m_profileFile must stay declared ahead of m_settings and m_profileStrings, which are both built
// from it.
CVornApp::CVornApp(std::string commandLine, CProfileFile profile,
                   std::unique_ptr<CInstanceHandOver> handOver)
    : m_commandLine(std::move(commandLine)), m_profileFile(std::move(profile)),
      m_settings(m_profileFile),
      m_profileStrings(std::make_unique<CProfileFileStrings>(m_profileFile)),
      m_handOver(std::move(handOver)), m_fontBackEnd(std::make_unique<CQtFontBackEnd>()),
      m_imagingKit(std::make_unique<CQtImagingKit>()) {
    CTimerWheel::Current(); // lives to the end of the process, so it is made before the check
    StartMemoryState.Checkpoint(); // the report covers everything made from here on
    SetProfile(m_profileStrings.get());
    SetFontBackEnd(m_fontBackEnd.get());
    SetImagingKit(m_imagingKit.get());
    m_fontTable = std::make_unique<CDocFontHandler>();
    // Both setters answer what was installed before. The destructor puts those values back, so an
    // application object made while another's services are installed leaves them as it found them.
    m_previousApp = SetAppServices(this);
    m_previousParts = SetDocParts(&m_docParts);
    m_docParts.SetStation(&m_network.GetStation());
    // The bridge loads at the first recognition, so a missing engine costs nothing until then.
    m_recognizer = std::make_unique<CMirqualRecognizer>(CMirqualRecognizer::LibraryBesideProgram());
    InstallPenExtension(m_recognizer.get());
    if (!NetworkServicesInstalled()) // a test's own stay
    {
        SetNetworkServices(&m_network);
        m_installedNetwork = true;
    }
    InstallNetDialogs();
    // Installs first and looks afterwards: the setter answers the previous object, and when there
    // was one the second call puts it back. The flag then stays false, so the destructor leaves
    // that slot alone. The pen prompt, the beeper and the clipboard below follow the same pattern.
    if (CScreenCapture* own = SetScreenCapture(&m_screenCapture)) // a test's own stays
        SetScreenCapture(own);
    else
        m_installedCapture = true;
    if (CPenPrompt* own = SetPenPrompt(&m_penPrompt)) // a test's own stays
        SetPenPrompt(own);
    else
        m_installedPenPrompt = true;
    FindReplaceMessage(); // the find dialog's notification is registered at start
    if (CBeepPlayer* own = SetBeepPlayer(&m_beeper)) // a test's own stays
        SetBeepPlayer(own);
    else
        m_installedBeeper = true;
    InstallDialogs();
    if (CClipboard* own = SetClipboard(&m_clipboard)) // a test's own stays
        SetClipboard(own);
    else
        m_installedClipboard = true;
}

// Empties the global slots while the members they point to still exist, since members are
// destroyed only after this body ends. Slots whose flag is false hold someone else's object and
// are not touched.
CVornApp::~CVornApp() {
    // Documents that outlive this (deleted by the templates of the base) ask nothing of it.
    if (m_installedNetwork)
        SetNetworkServices(nullptr);
    if (m_installedNetDialogs)
        SetNetDialogs(nullptr);
    if (m_installedCapture)
        SetScreenCapture(nullptr);
    if (m_installedPenPrompt)
        SetPenPrompt(nullptr);
    if (m_installedBeeper)
        SetBeepPlayer(nullptr);
    RemoveDialogs();
    if (m_installedClipboard)
        SetClipboard(nullptr);
    SetDocParts(m_previousParts);
    // The extension was given a plain pointer to the recognizer, so it has to let go before the
    // recognizer is deleted.
    RemovePenExtension();
    m_recognizer.reset();
    SetAppServices(m_previousApp);
    // Members would otherwise keep their text until after the leak report below, so the strings
    // are emptied by hand here.
    m_userName.Empty();
    m_stationName.Empty();
    // The wheel lives until the process ends, so it is shut down here rather than deleted.
    CTimerWheel::Current().Shutdown();
    // FontTable points to this object's table only once InitInstance has got that far. The
    // comparison leaves a table set by someone else in place, and clearing comes before the reset
    // so that the global never points to a deleted table.
    if (FontTable == m_fontTable.get())
        FontTable = nullptr;
    m_fontTable.reset();
    ReleaseApplicationState();
    ReportMemoryLeaks(StartMemoryState, EndMemoryState, DifferenceMemoryState);
    // These come last because the steps above may still use the back ends and the profile; the
    // objects themselves go after this body.
    SetImagingKit(nullptr);
    SetFontBackEnd(nullptr);
    SetProfile(nullptr);
}

// Null when there is no application object or when it is of another class.
CVornApp* CVornApp::GetApp() {
    return dynamic_cast<CVornApp*>(CWinApp::Get());
}

// Null until CreateMainFrame has stored the frame in m_pMainWnd, so every caller has to test the
// answer.
CMainFrame* CVornApp::GetMainFrame() const {
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

BOOL CVornApp::InitApplication() {
    // A process's message queue has no size to set here: the first size asked is the one.
    TRACE("Message Queue set to : %d\n", 120);
    return CWinApp::InitApplication();
}

// Answers FALSE after a successful hand-over, when the ink tables fail to load, or when the main
// frame cannot be made. In those cases m_started stays false and ExitInstance does nothing. A
// second copy whose hand-over fails carries on as an ordinary start.
BOOL CVornApp::InitInstance() {
    if (m_handOver && m_handOver->GetRole() == CInstanceHandOver::secondCopy &&
        m_handOver->HandOver(m_commandLine)) {
        SetStartFailureStatus(0); // handed over: this copy ends, and that is a success
        return FALSE;
    }
    AppOptionFlags = 0;
    SetNDdeApiPort(m_settings.ReadNetDdePort());
    NetworkServices().LoadLibraries();
    // Starts from the current palette so that only two colours change, and the class name limits
    // the change to QDialog and the classes derived from it.
    QPalette dialogs = QApplication::palette();
    dialogs.setColor(QPalette::Window, QColor(192, 192, 192));
    dialogs.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(dialogs, "QDialog");
    LoadStdProfileSettings();
    LoadCursors();
    if (!LoadInkCodecTables()) {
        ShowMessageBox("Unable to Init Compression subsystem", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    m_docTemplate =
        new CDocTemplate(3, DocumentClass(), RUNTIME_CLASS(CVornFrame), RUNTIME_CLASS(CVornView));
    m_docTemplate->SetMenu(DocumentMenu());
    AddDocTemplate(m_docTemplate);
    m_dataBaseTemplate = new CDocTemplate(4, DocumentClass(), RUNTIME_CLASS(CViewDataBaseFrame),
                                          RUNTIME_CLASS(CViewDataBase));
    m_dataBaseTemplate->SetMenu(DocumentMenu());
    AddDocTemplate(m_dataBaseTemplate);

    LOGFONT defaultFont;
    m_settings.LoadSettings(0, SettingKind::defaultFont, defaultFont); // built-in when missing
    FontTable = m_fontTable.get();
    FontTable->SetDefaultLogFont(defaultFont);

    // Off unless stored: the bit is set only when the row exists and is not 0.
    std::int16_t on = 0;
    if (m_settings.LoadSettings(kSettingImmediateRecognition, 0, on) && on)
        AppOptionFlags |= kOptionImmediateRecognition;
    // On unless stored otherwise: the bit is set first and removed only when a row exists and
    // holds 0. A missing row or a stored 1 leaves it set.
    AppOptionFlags |= kOptionRemoteWriting;
    on = 1;
    if (m_settings.LoadSettings(kSettingRemoteWriting, 0, on) && !on)
        AppOptionFlags &= ~kOptionRemoteWriting;
    ViewScalePercent = m_settings.ReadViewScalePercent();
    InputTimeout = m_settings.ReadInputTimeout();
    // ExitInstance writes this same bit back to the profile, so a change made during the run is
    // kept.
    if (m_settings.ReadSavePositionOnExit())
        AppOptionFlags |= kOptionSavePosition;

    if (!CreateMainFrame())
        return FALSE;
    // From here on ExitInstance does its full work, including writing the settings.
    m_started = true;

    if (!LoadPaletteResource(kPaletteResource, m_palette))
        MakeIdentityPalette(m_palette);
    InitSchemeBrushes();
    // Runs after the templates and the main frame exist, as a new or opened document needs both.
    ApplyCommandLine(m_commandLine);
    NetworkServices().StartTransports(m_pMainWnd->GetSafeHwnd());
    return TRUE;
}

BOOL CVornApp::CreateMainFrame() {
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) {
        // A frame that failed to load goes through DestroyWindow, and m_pMainWnd is never set to
        // it, so GetMainFrame keeps answering null.
        frame->DestroyWindow();
        return FALSE;
    }
    // Set before listening starts, because OnSecondInstanceBlock drops any block that arrives
    // while this is null.
    m_pMainWnd = frame;
    frame->ShowWindow(true);
    if (m_handOver)
        m_handOver->Listen([this](const CHandOverBlock& block) { OnSecondInstanceBlock(block); });
    CTimerWheel::Current().Init(frame->GetSafeHwnd());
    AcceptDroppedFiles(*frame);
    RegisterWithDesktop();
    return TRUE;
}

void CVornApp::OnSecondInstanceBlock(const CHandOverBlock& block) {
    if (!m_pMainWnd)
        return;
    // The text is copied to get a terminated string. Both locals must last until the message is
    // handled, which holds because SendMessage returns only then; a posted message would outlive
    // them.
    const std::string text(block.Text());
    const ScopedMessageText message(text.c_str());
    SendMessage(m_pMainWnd->GetSafeHwnd(), WM_SECOND_INSTANCE, 0, message.Param());
}

void CVornApp::ApplyCommandLine(std::string_view commandLine) {
    const CommandLineAction action = ClassifyCommandLine(commandLine);
    switch (action.kind) {
    case CommandLineAction::newDocument:
        OnFileNew();
        return;
    case CommandLineAction::openFile:
        OpenDocumentFile(action.path.c_str());
        return;
    case CommandLineAction::noDocument:
    case CommandLineAction::nothing:
        return;
    }
}

void CVornApp::RegisterWithDesktop() {
    RegisterDesktopFileTypes(DesktopDataDirectory());
}

// A start that failed has nothing to close or save, so it returns before the base class is called.
int CVornApp::ExitInstance() {
    if (!m_started)
        return 0;
    // The main frame's close has closed most documents already; close only those still open.
    std::vector<CVornDoc*> documents;
    // Works from a copy because closing a document can take it off m_documentList through
    // RemoveDocument, which would upset a walk over the list itself.
    for (POSITION position = m_documentList.GetHeadPosition(); position;)
        documents.push_back(static_cast<CVornDoc*>(m_documentList.GetNext(position)));
    // Find compares pointers only, so a document that went away while an earlier one closed is
    // skipped without being touched.
    for (CVornDoc* document : documents)
        if (m_documentList.Find(document))
            document->OnCloseDocument();
    m_documentList.RemoveAll();
    // The transports stop before the libraries are freed, the reverse of the order in
    // InitInstance.
    NetworkServices().StopTransports();
    m_settings.WriteSavePositionOnExit((AppOptionFlags & kOptionSavePosition) != 0);
    NetworkServices().FreeLibraries();
    FreeSchemeBrushes();
    FreeInkCodecTables();
    if (m_fontTable) {
        // A negative number means there is no default font to save. The font is read and written
        // before the releases, since the number may not be valid after them.
        const int number = m_fontTable->RefDefaultFont();
        if (number >= 0) {
            m_settings.SaveSettings(0, SettingKind::defaultFont, *m_fontTable->GetLogFont(number));
            m_fontTable->Release(number);
            m_fontTable->Release(number);
        }
    }
    return CWinApp::ExitInstance();
}

// Resource cursor i goes to slot i + 2, after the two system cursors: 142 lands in slot 2 and 175,
// the fourteenth, in slot 15. That fills the 16 slots of m_cursors exactly, so another id needs a
// larger array.
void CVornApp::LoadCursors() {
    CCursorSystem& cursors = Cursors();
    m_cursors[0] = cursors.LoadSystemCursor(IDC_ARROW);
    m_cursors[1] = cursors.LoadSystemCursor(IDC_WAIT);
    for (std::size_t i = 0; i < kResourceCursors.size(); ++i)
        m_cursors[i + 2] = cursors.LoadCursor(kResourceCursors[i]);
}

HCURSOR CVornApp::GetCursor(WORD id) {
    if (id == kHourglassId)
        return m_cursors[1];
    // Id 154 is at index 6, so its cursor is in slot 8. A cursor that failed to load gives the
    // arrow, as an unknown id does.
    for (std::size_t i = 0; i < kResourceCursors.size(); ++i)
        if (kResourceCursors[i] == id)
            return m_cursors[i + 2] ? m_cursors[i + 2] : m_cursors[0];
    return m_cursors[0];
}

// Adding a document twice has no effect. The tool bar is updated only when the count reaches 1, as
// further documents do not change whether the list is empty.
void CVornApp::AddDocument(CVornDoc* document) {
    if (m_documentList.Find(document))
        return;
    m_documentList.AddTail(document);
    if (m_documentList.GetCount() == 1 && !m_openDialog) // a preview leaves the tool bar alone
        UpdateToolBar();
}

void CVornApp::RemoveDocument(CVornDoc* document) {
    if (const POSITION position = m_documentList.Find(document)) {
        m_documentList.RemoveAt(position);
        if (m_documentList.IsEmpty() && !m_openDialog)
            UpdateToolBar();
    }
}

// The kind alone decides what out is cast to, so the caller must pass a pointer to exactly that
// type. The default font is not served here; InitInstance reads it from m_settings directly.
BOOL CVornApp::LoadSettings(WORD type, WORD kind, void* out) {
    if (type != 0 || !out)
        return FALSE;
    switch (kind) {
    case SettingKind::tool:
    case SettingKind::toolWidth:
    case SettingKind::eraserWidth:
    case SettingKind::viewsConfiguration:
        return m_settings.LoadSettings(type, kind, *static_cast<std::int16_t*>(out));
    case SettingKind::toolColor:
        return m_settings.LoadSettings(type, kind, *static_cast<COLORREF*>(out));
    case SettingKind::page:
        return m_settings.LoadSettings(type, kind, *static_cast<PageSetup*>(out));
    case SettingKind::paperPicture:
        return m_settings.LoadSettings(type, kind, *static_cast<CString*>(out));
    default:
        return FALSE;
    }
}

// The same pairing of kind and type as in LoadSettings, with the default font accepted as a
// LOGFONT. A null value, another type or an unknown kind is ignored without notice.
void CVornApp::SaveSettings(WORD type, WORD kind, const void* value) {
    if (type != 0 || !value)
        return;
    switch (kind) {
    case SettingKind::tool:
    case SettingKind::toolWidth:
    case SettingKind::eraserWidth:
        m_settings.SaveSettings(type, kind, *static_cast<const std::int16_t*>(value));
        return;
    case SettingKind::toolColor:
        m_settings.SaveSettings(type, kind, *static_cast<const COLORREF*>(value));
        return;
    case SettingKind::viewsConfiguration:
        m_settings.SaveSettings(type, kind, *static_cast<const std::int16_t*>(value));
        return;
    case SettingKind::defaultFont:
        m_settings.SaveSettings(type, kind, *static_cast<const LOGFONT*>(value));
        return;
    case SettingKind::page:
        m_settings.SaveSettings(type, kind, *static_cast<const PageSetup*>(value));
        return;
    case SettingKind::paperPicture:
        m_settings.SaveSettings(type, kind, *static_cast<const CString*>(value));
        return;
    default:
        return;
    }
}

CFindReplaceDialogWindow* CVornApp::NewFindReplaceDialog() {
    return new CFindReplaceDlg;
}

CFindReplaceBarWindow* CVornApp::NewFindReplaceBar(CFindReplaceDialogWindow& dialog,
                                                   std::int16_t findOnly) {
    return new FindReplaceBar(dialog, findOnly);
}

BOOL CVornApp::PromptBackgroundName(CString& path) {
    CMainFrame* frame = GetMainFrame();
    return RunFileDialog(frame ? frame->GetMainWindow() : nullptr, false,
                         {"Bitmap Files (*.bmp)", "All Files (*.*)"}, "bmp", path);
}

std::unique_ptr<CDC> CVornApp::CreateFileOpenDialogDC() {
    if (!m_openDialog)
        return nullptr;
    // One by one is enough, since the surface serves for measuring and not for showing anything.
    return std::make_unique<CQtDC>(1, 1);
}

DWORD CVornApp::GetOptionFlags() const {
    return AppOptionFlags;
}

void CVornApp::EditWordGuides(CVornDoc& document, CRectObList* word, BOOL mayWrite) {
    if (CMainFrame* frame = GetMainFrame())
        frame->EditWordGuides(document, word, mayWrite);
}

// Null at whichever step fails: no main frame, no active child, no active view, or a view that is
// not a CVornView.
CView* CVornApp::GetActiveVornView() {
    CMainFrame* frame = GetMainFrame();
    CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CVornView*>(child->GetActiveView()) : nullptr;
}

// Reads the list as it stands, so AddDocument and RemoveDocument change the list before they call
// this.
void CVornApp::UpdateToolBar() {
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateToolBar(m_documentList.IsEmpty() ? FALSE : TRUE);
}

// As with the forwarders below, a call made before the main frame exists is dropped, not kept for
// later.
void CVornApp::ShowFontName(const char* face) {
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowFontName(face);
}

void CVornApp::ShowFontSize(int points) {
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowFontSize(points);
}

void CVornApp::ShowPenButton(BOOL show) {
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowPenButton(show);
}

void CVornApp::SetPenButtonState(int state) {
    if (CMainFrame* frame = GetMainFrame())
        frame->SetPenButtonState(state);
}

void CVornApp::CheckToolBarControl(UINT id, int check) {
    if (CMainFrame* frame = GetMainFrame())
        frame->CheckToolBarControl(id, check);
}

void CVornApp::ShowToolInPenBar(int width, COLORREF color) {
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowToolInPenBar(width, color);
}

void CVornApp::SetBreakJoinButton(UINT command, int state) {
    if (CMainFrame* frame = GetMainFrame())
        frame->SetBreakJoinButton(command, state);
}

void CVornApp::SetStatusText(const char* text) {
    if (CMainFrame* frame = GetMainFrame())
        frame->SetStatusText(text);
}

void CVornApp::SetPageIndicator(int page, int lastPage) {
    if (CMainFrame* frame = GetMainFrame())
        frame->SetPageIndicator(page, lastPage);
}

// Qt's beep takes no type, so every type sounds the same.
void CQtBeepPlayer::Beep(UINT) {
    QApplication::beep();
}

// --- The picture browser's pick -----------------------------------------------------------------

CImage* CVornApp::GetPickedImage(CString* fileName) {
    // Without a main frame fileName is left as it was.
    const CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPickedImage(fileName) : nullptr;
}
