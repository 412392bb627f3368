// The main frame's places for the picture and sound browser and for the mail sender.
#include "document/ProfileSettings.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/SystemMetrics.h"
#include "shell/FrameDocument.h"
#include "shell/MDIChildWnd.h"
#include "shell/MainFrame.h"
#include "shell/PaneView.h"
#include "shell/QtView.h"
#include "shell/VornApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

// The widest character of the font's Latin-1 range: the characters a system font holds. (The
// font's own largest advance counts symbols far wider than any name's letters.)
int WidestCharacter(const QFontMetrics& metrics) {
    int widest = 1;
    for (char16_t ch = 0x20; ch <= 0xff; ++ch)
        if (ch < 0x7f || ch >= 0xa0)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(ch)));
    return widest;
}

// The browser's sizes from the window system: the style's caption and size box, the screen's
// width and the widest character of the default font.
ImageDlgMetrics BrowserMetrics(const QWidget* window) {
    ImageDlgMetrics metrics;
    metrics.sizeBoxHeight = GetSystemMetrics(SM_CYSIZE);
    metrics.borderWidth = GetSystemMetrics(SM_CXBORDER);
    metrics.captionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics.maxCharWidth = WidestCharacter(QFontMetrics(QApplication::font()));
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        metrics.screenWidth = screen->geometry().width();
    return metrics;
}

// A directory setting as the browser keeps it: the stored pair, or the working directory and
// the default pattern when the setting is empty.
ImageFilePair StoredPair(WORD kind, const char* defaultPattern) {
    CString value;
    if (CVornApp* app = CVornApp::GetApp())
        app->LoadSettings(0, kind, value); // answers whether the directory exists; read anyway
    ImageFilePair pair = ImageFilePair::FromSetting(value.Std(), defaultPattern);
    if (pair.directory.empty()) {
        std::error_code error;
        pair.directory = std::filesystem::current_path(error);
    }
    return pair;
}

constexpr const char* kMailCaption = "Mail";

void ShowMailFailure(const std::string& reason, const std::string& copy) {
    ShowMessageBox(reason + "\n\nThe document was saved as\n" + copy +
                       "\nYou can attach that file to a mail yourself.",
                   MB_OK | MB_ICONEXCLAMATION, kMailCaption);
}

} // namespace

CVornDoc* CMainFrame::ActiveVornDoc() const {
    CMDIChildWnd* frame = MDIGetActive();
    return frame ? dynamic_cast<CVornDoc*>(frame->GetActiveDocument()) : nullptr;
}

// --- The browser ------------------------------------------------------------------------------

void CMainFrame::OnOpenImage() {
    CFrameDocument* document = ActiveFrameDocument();
    if (document)
        document->BeginChange();
    if (!m_imageDlg) {
        auto browser = std::make_unique<CImageDlg>(*this, BrowserMetrics(GetMainWindow()));
        if (browser->Create(GetMainWindow())) {
            CImageDlg* shown = browser.release();
            m_imageDlg = shown;
            CImageDlgModel& model = shown->Model();
            model.SoundPair() = StoredPair(SettingKind::soundDirectory, "*.wav");
            model.PicturePair() = StoredPair(SettingKind::imageDirectory, "*.bmp");
            model.SetPictureMode(true);
            const ImageFilePair& pictures = model.PicturePair();
            shown->FillFromList(ListImageFiles(pictures.directory, pictures.pattern),
                                pictures.directory);
        }
    }
    if (document)
        document->EndChange();
}

CImageDlg* CMainFrame::GetImageDlg() const {
    return m_imageDlg.data();
}

void CMainFrame::OnUpdateOpenImage(CCmdUI* ui) {
    ui->Enable(IsActiveDocumentEditable() && !m_imageDlg);
}

void CMainFrame::SetImagePlacement(BOOL on) {
    CFrameDocument* frameDocument = ActiveFrameDocument();
    CVornDoc* document = ActiveVornDoc();
    if (!document || !frameDocument || !frameDocument->IsEditable())
        return;
    ScopedCurrentDocument current(document);
    CMDIChildWnd* frame = MDIGetActive();
    CPaneView* pane = frame ? AsPaneView(dynamic_cast<CQtView*>(frame->GetActiveView())) : nullptr;
    if (pane)
        pane->HideCaret();
    document->SelectMediaTool(on);
    if (pane)
        pane->ShowCaret();
}

CImage* CMainFrame::GetPickedImage(CString* path) const {
    return m_imageDlg ? m_imageDlg->GetSelectedFile(path) : nullptr;
}

void CMainFrame::WriteImageSetting(WORD kind, const std::string& value) {
    if (CVornApp* app = CVornApp::GetApp())
        app->SaveSettings(0, kind, CString(value));
}

void CMainFrame::SetImageFileDialog(CKeyboardCharTarget* dialog) {
    m_imageFileDialog = dialog;
}

void CMainFrame::OnImageDlgClosed() {
    // The browser's own handler is still running: it goes once that has returned.
    QTimer::singleShot(0, GetMainWindow(), [self = GetSafeHwnd()] {
        if (auto* frame = dynamic_cast<CMainFrame*>(CMessageWindow::FromHandle(self)))
            if (CImageDlg* browser = frame->m_imageDlg.data(); browser && browser->isHidden())
                delete browser;
    });
}

void CMainFrame::CloseImageDlg() {
    if (!m_imageDlg)
        return;
    m_imageDlg->SaveDirectories();
    m_imageFileDialog = nullptr;
    delete m_imageDlg.data();
}

// --- Mail -------------------------------------------------------------------------------------

void CMainFrame::OnMail() {
    CVornDoc* document = ActiveVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    CString copy;
    if (!document->SaveMailCopy(copy)) {
        ShowMessageBox("The document could not be saved for mail.", MB_OK | MB_ICONEXCLAMATION,
                       kMailCaption);
        return;
    }
    if (!m_mailSender.SendDocument(GetSafeHwnd(), copy)) {
        ShowMailFailure("No mail program was found (xdg-email, of the xdg-utils package).",
                        copy.Std());
        return;
    }
    // The mailer reads the file after xdg-email has returned: the copy stays until the frame
    // goes.
    m_mailCopies.push_back(copy.Std());
}

LRESULT CMainFrame::OnMailSent(WPARAM, LPARAM lParam) {
    const std::optional<MailSendOutcome> outcome = TakeMailOutcome(lParam);
    if (!outcome || outcome->status == 0)
        return 0;
    // Kept for the user to attach by hand.
    std::erase(m_mailCopies, outcome->path);
    ShowMailFailure(outcome->status < 0 ? "The mail program could not be started."
                                        : "The mail program failed (exit status " +
                                              std::to_string(outcome->status) + ").",
                    outcome->path);
    return 0;
}

void CMainFrame::RemoveMailCopies() {
    for (const std::string& copy : m_mailCopies) {
        std::error_code error;
        if (!std::filesystem::remove(copy, error))
            TRACE("Mail copy %s not removed\n", copy.c_str());
    }
    m_mailCopies.clear();
}
