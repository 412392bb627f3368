// The network's dialogs in the shell (shell/NetworkDialogs.h) behind the document's seam, modal
// over the main window. The histories live in the profile ("Internet"/"Hosts",
// "Registration"/"Users").
#pragma once

#include "document/NetDialogs.h"
#include "shell/NetworkDialogs.h"

#include <functional>

class QWidget;
class CProfileStrings;

class CQtNetDialogs final : public CNetDialogs {
public:
    struct Hooks {
        // The window the dialogs are modal over (null: none), at the time of the call.
        std::function<QWidget*()> parent;
        // Where the histories are kept, at the time of the call.
        std::function<CProfileStrings&()> profile;
        // What "TCP / IP" shows.
        std::function<SockInfo()> sockInfo;
        // Takes a registered name as the application's user name and tells the peers.
        std::function<void(const CString&)> changeUserName;
    };
    explicit CQtNetDialogs(Hooks hooks) : m_hooks(std::move(hooks)) {}

    int RunInternetDialog(CString& host) override;
    void AddHostToHistory(const CString& host) override;
    int RunUserDialog(CString& userName) override;
    void AddUserToHistory(const CString& userName) override;
    BOOL GetNewestUser(CString& userName) override;
    int RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) override;
    void RunConnections(CNetDoc& netDoc) override;

private:
    Hooks m_hooks;
};
