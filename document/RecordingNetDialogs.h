// Network dialogs for tests: every call recorded by name, each dialog answering what a test
// scripts (IDCANCEL by default), the histories kept in order, newest first. A user name
// answered with IDOK is made the application's, as the real dialog does.
#pragma once

#include "document/AppServices.h"
#include "document/NetDialogs.h"
#include "platform/MessageBox.h"

#include <string>
#include <vector>

class CRecordingNetDialogs final : public CNetDialogs {
public:
    int RunInternetDialog(CString& out) override {
        calls.emplace_back("RunInternetDialog");
        out = host;
        return internetAnswer;
    }
    void AddHostToHistory(const CString& entry) override {
        hosts.insert(hosts.begin(), entry.Std());
    }
    int RunUserDialog(CString& out) override {
        calls.emplace_back("RunUserDialog");
        out = userName;
        if (userAnswer == IDOK && !userName.IsEmpty())
            AppServices().ChangeNetUserName(userName);
        return userAnswer;
    }
    void AddUserToHistory(const CString& entry) override {
        users.insert(users.begin(), entry.Std());
    }
    BOOL GetNewestUser(CString& name) override {
        if (users.empty())
            return FALSE;
        name = users.front().c_str();
        return TRUE;
    }
    int RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) override {
        calls.emplace_back("RunRemoteDocuments");
        offered = names;
        chosen = document;
        return documentAnswer;
    }
    void RunConnections(CNetDoc&) override { calls.emplace_back("RunConnections"); }

    std::vector<std::string> calls;
    CString host;
    int internetAnswer = IDCANCEL;
    CString userName;
    int userAnswer = IDCANCEL;
    CString document;
    int documentAnswer = IDCANCEL;
    std::vector<CString> offered;
    std::vector<std::string> hosts; // newest first
    std::vector<std::string> users; // newest first
};
