// The network's dialogs in the shell, as plain Qt input dialogs over the main window: a host
// text, a user name, a list to pick a document from. The histories live in the profile
// ("Internet"/"Hosts", "Registration"/"Users").
#pragma once

#include "document/NetDialogs.h"

#include <functional>

class QWidget;
class CProfileStrings;

class CQtNetDialogs final : public CNetDialogs {
public:
    // parent: the window the dialogs are modal over (null: none, at the time of the call);
    // profile: where the histories are kept, at the time of the call.
    CQtNetDialogs(std::function<QWidget*()> parent, std::function<CProfileStrings&()> profile)
        : m_parent(std::move(parent)), m_profile(std::move(profile)) {}

    int RunInternetDialog(CString& host) override;
    void AddHostToHistory(const CString& host) override;
    int RunUserDialog(CString& userName) override;
    void AddUserToHistory(const CString& userName) override;
    BOOL GetNewestUser(CString& userName) override;
    int RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) override;

private:
    int RunHistoryDialog(const char* title, const char* label, const char* section, const char* key,
                         CString& result);
    void AddToHistory(const char* section, const char* key, const CString& entry);

    std::function<QWidget*()> m_parent;
    std::function<CProfileStrings&()> m_profile;
};
