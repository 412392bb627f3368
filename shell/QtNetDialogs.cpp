/*
 * Runs the network dialogs for the document and records their results in the histories. The hooks
 * are asked again at each use, so a changed parent window or profile is picked up; an empty hook
 * that gets called throws. Accepting a dialog fills the caller's reference but adds nothing to a
 * history, which takes a separate call.
 */
#include "shell/QtNetDialogs.h"

#include "document/History.h"
#include "net/NetDocPart.h"
#include "platform/MessageBox.h"

int CQtNetDialogs::RunInternetDialog(CString& host) {
    // sockInfo is handed over as a function, not as its result.
    CInternetDialog dialog(m_hooks.parent(), m_hooks.profile(), m_hooks.sockInfo);
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    host = dialog.GetHostName();
    return IDOK;
}

void CQtNetDialogs::AddHostToHistory(const CString& host) {
    AddToHistory(m_hooks.profile(), host, kHostHistorySection, kHostHistoryKey, kHistorySeparator);
}

int CQtNetDialogs::RunUserDialog(CString& userName) {
    CNetUserDlg dialog(m_hooks.parent(), m_hooks.profile(), m_hooks.changeUserName);
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    userName = dialog.GetUserName();
    return IDOK;
}

void CQtNetDialogs::AddUserToHistory(const CString& userName) {
    AddToHistory(m_hooks.profile(), userName, kUserHistorySection, kUserHistoryKey,
                 kHistorySeparator);
}

BOOL CQtNetDialogs::GetNewestUser(CString& userName) {
    return CNetUserDlg::GetNewestUser(m_hooks.profile(), userName);
}

int CQtNetDialogs::RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) {
    CNetDocDlg dialog(m_hooks.parent(), names);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    chosen = dialog.GetSelectedName();
    return IDOK;
}

void CQtNetDialogs::RunConnections(CNetDoc& netDoc) {
    // The dialog needs a CNetDocPart; with another kind of CNetDoc nothing is shown.
    auto* part = dynamic_cast<CNetDocPart*>(&netDoc);
    if (!part)
        return;
    CConnectionsDlg dialog(m_hooks.parent(), *part);
    dialog.exec();
}
