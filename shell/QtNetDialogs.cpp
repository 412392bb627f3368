#include "shell/QtNetDialogs.h"

#include "platform/MessageBox.h"
#include "platform/ProfileStrings.h"

#include <QInputDialog>
#include <QStringList>

namespace {

QString ToQt(const CString& text) {
    return QString::fromLatin1(text.c_str());
}

CString FromQt(const QString& text) {
    return CString(text.toLatin1().toStdString());
}

} // namespace

int CQtNetDialogs::RunHistoryDialog(const char* title, const char* label, const char* section,
                                    const char* key, CString& result) {
    const CString history = m_profile().GetProfileString(section, key, CString());
    QStringList items;
    if (!history.IsEmpty())
        items = ToQt(history).split(',');
    bool ok = false;
    const QString text =
        QInputDialog::getItem(m_parent(), title, label, items, 0, /*editable=*/true, &ok);
    if (!ok)
        return IDCANCEL;
    result = FromQt(text.trimmed());
    return IDOK;
}

void CQtNetDialogs::AddToHistory(const char* section, const char* key, const CString& entry) {
    CProfileStrings& profile = m_profile();
    profile.WriteProfileString(
        section, key, AddToHistoryString(profile.GetProfileString(section, key, CString()), entry));
}

int CQtNetDialogs::RunInternetDialog(CString& host) {
    return RunHistoryDialog("Internet Connection", "Host :", "Internet", "Hosts", host);
}

void CQtNetDialogs::AddHostToHistory(const CString& host) {
    AddToHistory("Internet", "Hosts", host);
}

int CQtNetDialogs::RunUserDialog(CString& userName) {
    return RunHistoryDialog("Network User Registration", "User name :", "Registration", "Users",
                            userName);
}

void CQtNetDialogs::AddUserToHistory(const CString& userName) {
    AddToHistory("Registration", "Users", userName);
}

BOOL CQtNetDialogs::GetNewestUser(CString& userName) {
    const CString history = m_profile().GetProfileString("Registration", "Users", CString());
    if (history.IsEmpty())
        return FALSE;
    userName = NewestInHistoryString(history);
    return TRUE;
}

int CQtNetDialogs::RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) {
    QStringList items;
    for (const CString& name : names)
        items << ToQt(name);
    items.sort();
    bool ok = false;
    const QString text = QInputDialog::getItem(m_parent(), "Remote Documents", "Documents :", items,
                                               0, /*editable=*/false, &ok);
    if (!ok || text.isEmpty())
        return IDCANCEL;
    chosen = FromQt(text);
    return IDOK;
}
