// The network's dialogs: the host to connect to, the user name to register, the connections of
// a shared document, and the document to open on a peer, with the host and user histories
// they keep (document/History.h). The document's sharing
// commands and the application's network services run them; the shell puts its dialogs behind
// this seam at start-up. Until one is installed every dialog answers IDCANCEL and the
// histories are empty.
#pragma once

#include "platform/String.h"
#include "platform/WinTypes.h"

#include <vector>

class CNetDoc;

class CNetDialogs {
public:
    virtual ~CNetDialogs() = default;
    // "Internet Connection": IDOK with the host typed or picked, else IDCANCEL.
    virtual int RunInternetDialog(CString& host) = 0;
    // Puts host first in the host history.
    virtual void AddHostToHistory(const CString& host) = 0;
    // "Network User Registration": IDOK with the user name typed or picked, which the dialog
    // has already made the application's (CAppServices::ChangeNetUserName), else IDCANCEL.
    virtual int RunUserDialog(CString& userName) = 0;
    // Puts the name first in the user history.
    virtual void AddUserToHistory(const CString& userName) = 0;
    // The newest entry of the user history, without a dialog; FALSE when the history is empty.
    virtual BOOL GetNewestUser(CString& userName) = 0;
    // "Remote Documents": IDOK with one of names chosen, else IDCANCEL.
    virtual int RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) = 0;
    // "Connections" over a shared document's network part: its talks, to drop one.
    virtual void RunConnections(CNetDoc&) {}
};

// Why a user name cannot be registered, or null when it can: it must not be empty, and a ','
// (it would split in the history) or a control character (a form feed would shift the pen
// holder's text, user name, form feed, station name, at every station) is refused.
const char* RefusedUserNameReason(const CString& name);

// The installed dialogs; until others are installed, ones that cancel.
CNetDialogs& NetDialogs();
// Installs dialogs and answers the ones they replace; null restores the default.
CNetDialogs* SetNetDialogs(CNetDialogs* dialogs);

class ScopedNetDialogs {
public:
    explicit ScopedNetDialogs(CNetDialogs& dialogs) : m_previous(SetNetDialogs(&dialogs)) {}
    ~ScopedNetDialogs() { SetNetDialogs(m_previous); }
    ScopedNetDialogs(const ScopedNetDialogs&) = delete;
    ScopedNetDialogs& operator=(const ScopedNetDialogs&) = delete;

private:
    CNetDialogs* m_previous;
};
