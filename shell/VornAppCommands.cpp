// The application's own commands (About, Open with its preview, Preferences, Print Setup),
// the Save As prompt and the dialogs the documents reach through their seams.
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "platform/AppValues.h"
#include "platform/CommandIds.h"
#include "shell/AboutDialog.h"
#include "shell/DocTemplate.h"
#include "shell/FindReplaceBar.h"
#include "shell/MainFrame.h"
#include "shell/PenDialog.h"
#include "shell/PreferencesDialog.h"
#include "shell/PreviewOpenDialog.h"
#include "shell/PrintLoop.h"
#include "shell/VornApp.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

// These numbers reach the handlers through the message map further down, so they have to match the
// ids the menu sends.
constexpr UINT ID_PREFERENCES = 32843;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;

// The Save As prompt: Qt's save dialog that takes on-screen keyboard characters.
class SaveAsDialog final : public QFileDialog, public CKeyboardCharTarget {
public:
    explicit SaveAsDialog(QWidget* parent) : QFileDialog(parent) {
        // The name field can only be found as a Qt child widget when Qt draws the dialog itself,
        // so this option has to be set before the findChild call below. A native dialog would
        // leave m_fileName null.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setNameFilters(
            {"Document Files (*.qvx *.QVX)", "Portable Format (*.pdf)", "All Files (*)"});
        setDefaultSuffix("qvx");
        setWindowTitle("Save As");
        m_fileName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }
    BOOL ForwardChar(UINT, UINT character) override { return TypeInto(m_fileName, character); }

private:
    QLineEdit* m_fileName = nullptr;
};

// Installs mine unless a test installed its own first, which then stays; answers whether mine
// went in.
template <class Service>
bool InstallUnlessSet(Service* (*install)(Service*), Service* mine) {
    // The setter answers the service that was installed before. A non-null answer is put straight
    // back, so mine is in place only for the moment between the two calls.
    if (Service* own = install(mine)) {
        install(own);
        return false;
    }
    return true;
}

QWidget* MainWindowOf(CMainFrame* frame) {
    return frame ? frame->GetMainWindow() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CVornApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_PREFERENCES, OnPreferences)
ON_UPDATE_COMMAND_UI(ID_PREFERENCES, OnUpdatePreferences)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
END_MESSAGE_MAP()

void CVornApp::InstallDialogs() {
    // The two flags record whether this object's services really went in; RemoveDialogs clears a
    // seam only when its flag is set, so a service installed earlier survives the shutdown.
    m_installedDocDialogs = InstallUnlessSet<CDocDialogs>(SetDocDialogs, &m_docDialogs);
    m_installedBrowser = InstallUnlessSet<CComputerBrowser>(SetComputerBrowser, &m_computerBrowser);
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The printer replaces whatever was set, without the check used for the two services, and the
    // seam gets a raw pointer while m_printer keeps the ownership.
    SetJobPrinter(m_printer.get());
}

void CVornApp::RemoveDialogs() {
    if (m_installedDocDialogs)
        SetDocDialogs(nullptr);
    m_installedDocDialogs = false;
    if (m_installedBrowser)
        SetComputerBrowser(nullptr);
    m_installedBrowser = false;
    // No flag exists for the printer, so the pointers are compared: another printer set since then
    // stays. The seam is cleared before the reset, or it would keep the address of a deleted
    // printer.
    if (JobPrinter() == m_printer.get())
        SetJobPrinter(nullptr);
    m_printer.reset();
}

void CVornApp::OnAppAbout() {
    AboutDialog dialog(MainWindowOf(GetMainFrame()));
    dialog.exec();
}

// Runs the preview dialog and then takes one of two ways: a chosen file that is also the previewed
// one reuses the document already loaded, any other name is opened from disk.
void CVornApp::OnFileOpen() {
    CMainFrame* frame = GetMainFrame();
    CVornDoc* adopted = nullptr;
    std::string chosen;
    {
        PreviewOpenDialog dialog(MainWindowOf(frame), m_documentList.GetCount());
        // The dialog lives on the stack, so the application and the frame may hold its address
        // only while exec runs; both pointers are cleared before the cancel return.
        m_openDialog = &dialog;
        if (frame)
            frame->m_openFileDialog = &dialog;
        const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        m_openDialog = nullptr;
        // The frame is asked for again because exec runs an event loop, during which the main
        // frame may have gone.
        if ((frame = GetMainFrame()))
            frame->m_openFileDialog = nullptr;
        if (!ok)
            return; // the dialog takes its preview document with it
        chosen = dialog.selectedFiles().front().toLocal8Bit().toStdString();
        // Taking the document has to happen inside this block: one still held by the dialog goes
        // when the dialog does. From here on this function owns it.
        if (chosen == dialog.GetPreviewedPath())
            adopted = dialog.TakePreviewDocument();
    }
    if (!adopted) {
        // Another name than the one previewed: that file, as File Open opens it.
        OpenDocumentFile(chosen.c_str());
        return;
    }
    // It left the list while it was only a preview; it is in it again before its frame
    // comes, as an opened document is.
    AddDocument(adopted);
    // When there is no template or the adoption fails, the document still belongs to this
    // function, so the list entry is undone and the document is emptied and deleted here.
    if (!m_docTemplate || !m_docTemplate->AdoptDocument(adopted, chosen.c_str())) {
        RemoveDocument(adopted);
        // The document is made current for the scope, so that code reached from DeleteContents
        // that relies on the current document finds this one.
        ScopedCurrentDocument going(adopted, true);
        adopted->DeleteContents();
        delete adopted;
        return;
    }
    adopted->MakeCurrent();
    if ((frame = GetMainFrame()))
        frame->UpdateToolBar(TRUE);
}

void CVornApp::OnPreferences() {
    PreferencesDialog dialog(MainWindowOf(GetMainFrame()), m_settings, AppOptionFlags,
                             ViewScalePercent, InputTimeout);
    // A cancelled dialog leaves the three globals and the stored settings as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    AppOptionFlags = dialog.GetOptions();
    ViewScalePercent = dialog.GetScale();
    InputTimeout = dialog.GetTimeout();
    // Only the scale and the timeout are written to the settings here; the option flags are just
    // set in memory by this function.
    m_settings.WriteViewScalePercent(ViewScalePercent);
    m_settings.WriteInputTimeout(InputTimeout);
}

void CVornApp::OnUpdatePreferences(CCmdUI* ui) {
    ui->Enable(TRUE);
}

void CVornApp::OnFilePrintSetup() {
    // The printer exists only between InstallDialogs and RemoveDialogs.
    if (!m_printer)
        return;
    QPageSetupDialog dialog(m_printer.get(), MainWindowOf(GetMainFrame()));
    dialog.exec();
}

BOOL CVornApp::PromptSaveAsName(CString& path) {
    // Emptied first, so a cancelled prompt leaves no earlier name behind in the caller's string.
    path.Empty();
    CMainFrame* frame = GetMainFrame();
    SaveAsDialog dialog(MainWindowOf(frame));
    m_saveAsDialog = &dialog;
    if (frame)
        frame->m_saveAsDialog = &dialog;
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_saveAsDialog = nullptr;
    // Asked for again after the event loop of exec, as in OnFileOpen; the frame must not keep the
    // address of a dialog about to leave the stack.
    if ((frame = GetMainFrame()))
        frame->m_saveAsDialog = nullptr;
    if (!ok)
        return FALSE;
    path = CString(dialog.selectedFiles().front().toLocal8Bit().toStdString());
    return path.IsEmpty() ? FALSE : TRUE;
}
