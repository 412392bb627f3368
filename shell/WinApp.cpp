/*
 * Runs the application on top of Qt: it starts up, turns the event loop and its idle moments, and
 * carries out the file commands. WinMain goes through the two initialisation steps to Run, which
 * ends in ExitInstance, where the recent file list is written back. New, open and recent file
 * commands all meet in OpenDocumentFile, which hands the path to the first registered template. A
 * QApplication must exist before the object is constructed, and only one such object may live at a
 * time.
 */
#include "shell/WinApp.h"

#include "platform/Diagnostics.h"
#include "platform/Document.h"
#include "platform/qt/QtCursors.h"
#include "platform/qt/QtMessageLayer.h"
#include "shell/DocTemplate.h"
#include "shell/FrameWnd.h"
#include "shell/QtMessageBox.h"
#include "shell/StyleMetrics.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <string>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnUpdateRecentFileMenu)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

// Set by the constructor and cleared at the very end of the destructor, so Get still answers while
// windows and documents are being torn down.
CWinApp* g_app = nullptr;

} // namespace

CWinApp::CWinApp()
    : m_messageLayer(std::make_unique<CQtMessageLayer>()),
      m_cursors(std::make_unique<CQtCursors>()), m_messageBoxes(std::make_unique<CQtMessageBox>()) {
    ASSERT(qobject_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT(!g_app);
    g_app = this;
    // The run ends when the main window is destroyed, not when a message box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    LoadSystemMetrics(*QApplication::style());
    // The earlier presenter is kept so that the destructor can put it back.
    m_previousMessageBoxes = SetMessageBoxPresenter(m_messageBoxes.get());
}

// The windows and documents go first, while the message boxes and Get still work. The presenter is
// then replaced before the member that owns it is freed, or a dangling pointer would stay
// installed.
CWinApp::~CWinApp() {
    ReleaseApplicationState();
    SetMessageBoxPresenter(m_previousMessageBoxes);
    g_app = nullptr;
}

void CWinApp::ReleaseApplicationState() {
    if (m_pMainWnd)
        m_pMainWnd->DestroyWindow();
    m_templates.clear(); // documents still open go without their close operation
    // Widgets of the frames leave through the loop; let them go before the layer does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CWinApp* CWinApp::Get() {
    return g_app;
}

// A failed start returns before Run, so ExitInstance is skipped and the recent file list is not
// written.
int CWinApp::WinMain() {
    if (!InitApplication() || !InitInstance())
        return m_startFailureStatus;
    return Run();
}

// Without a main window the loop is skipped, but ExitInstance still runs.
int CWinApp::Run() {
    if (m_pMainWnd) {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        // Qt signals aboutToBlock when the event queue has run dry, which serves as the idle
        // moment for refreshing the command state.
        const QMetaObject::Connection idle =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
                // Idle work that enters a nested event loop would raise the signal again; the flag
                // stops that recursion.
                if (m_inIdle)
                    return;
                m_inIdle = true;
                OnIdle();
                m_inIdle = false;
            });
        QApplication::exec();
        // The handler captures this object, so it must not outlive the run.
        QObject::disconnect(idle);
    }
    return ExitInstance();
}

void CWinApp::OnIdle() {
    if (m_pMainWnd)
        m_pMainWnd->OnIdleUpdateCmdUI();
}

int CWinApp::ExitInstance() {
    m_recentFiles.WriteList(*m_profile);
    return 0;
}

// The order of registration matters: OpenDocumentFile uses only the first template.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    m_templates.emplace_back(docTemplate);
}

// A null path asks for a new document, as OnFileNew does. Without a template the result is null.
CDocument* CWinApp::OpenDocumentFile(const char* path) {
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(path);
}

// Stops at the first template that reports failure; those after it are not asked.
BOOL CWinApp::SaveAllModified() {
    for (const auto& docTemplate : m_templates)
        if (!docTemplate->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments() {
    for (const auto& docTemplate : m_templates)
        docTemplate->CloseAllDocuments();
}

int CWinApp::GetOpenDocumentCount() const {
    int count = 0;
    for (const auto& docTemplate : m_templates)
        count += docTemplate->GetDocumentCount();
    return count;
}

void CWinApp::LoadStdProfileSettings() {
    m_recentFiles.ReadList(*m_profile);
}

void CWinApp::AddToRecentFileList(const CString& path) {
    m_recentFiles.Add(path);
}

// On cancel the path is overwritten with an empty string, unlike RunFileDialog, which leaves it as
// it was.
BOOL CWinApp::PromptOpenName(CString& path) {
    const QString name = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QString(), QString(),
        QStringLiteral("Tandrel documents (*.qvx *.QVX *.Qvx);;All files (*)"), nullptr,
        QFileDialog::Option::DontUseNativeDialog);
    path = CString(name.toLocal8Bit().toStdString());
    return name.isEmpty() ? FALSE : TRUE;
}

BOOL CWinApp::PromptSaveAsName(CString& path) {
    return RunFileDialog(QApplication::activeWindow(), true,
                         {"Tandrel documents (*.qvx *.QVX *.Qvx)", "All files (*)"}, "qvx", path);
}

BOOL CWinApp::RunFileDialog(QWidget* parent, bool save, const std::vector<const char*>& filters,
                            const char* suffix, CString& path) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList names;
    for (const char* filter : filters)
        names.push_back(QString::fromUtf8(filter));
    dialog.setNameFilters(names);
    // Qt appends this suffix to a typed name that has none, so "report" becomes "report.qvx" when
    // saving.
    dialog.setDefaultSuffix(QString::fromUtf8(suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    path = CString(dialog.selectedFiles().front().toLocal8Bit().toStdString());
    return TRUE;
}

void CWinApp::OnFileNew() {
    OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CString path;
    if (PromptOpenName(path))
        OpenDocumentFile(path.c_str());
}

void CWinApp::OnOpenRecentFile(UINT id) {
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index >= m_recentFiles.GetCount())
        return;
    // A copy of its own, so the text passed on does not depend on the list while the document
    // opens.
    const CString path = m_recentFiles[index];
    // An entry that cannot be opened leaves the list, so the menu stops offering it.
    if (!OpenDocumentFile(path.c_str()))
        m_recentFiles.Remove(index);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
    const int index = static_cast<int>(ui->GetID() - ID_FILE_MRU_FILE1);
    // The menu has a fixed range of ids; those beyond the current list are hidden as well as
    // disabled.
    if (index >= m_recentFiles.GetCount()) {
        ui->SetVisible(false);
        ui->Enable(FALSE);
        return;
    }
    // "&1 /path/name.qvx"; an ampersand of the path is doubled to show as itself.
    std::string text = "&" + std::to_string(index + 1) + " ";
    // For the first entry, "/a&b.qvx" becomes "&1 /a&&b.qvx", where only the digit acts as the
    // menu key.
    for (char ch : m_recentFiles[index].Std()) {
        text += ch;
        if (ch == '&')
            text += '&';
    }
    ui->SetText(text.c_str());
    ui->SetVisible(true);
    ui->Enable(TRUE);
}

// Posting lets this command return before the window handles the close through its ordinary
// message path.
void CWinApp::OnAppExit() {
    if (m_pMainWnd)
        PostMessage(m_pMainWnd->GetSafeHwnd(), WM_CLOSE);
}
