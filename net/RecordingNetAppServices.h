// An application for the network's tests: real lists of documents and pending talks, names
// kept as set, every status text and time-out recorded. Message boxes go to the platform's
// service, where a test's CRecordingMessageBox records and answers them.
#pragma once

#include "net/NetAppServices.h"

#include <functional>
#include <string>
#include <vector>

class CRecordingNetAppServices final : public CNetAppServices {
public:
    struct Timeout {
        UINT id;
        CTalk* talk;
    };

    const CObList& GetDocumentList() const override { return m_documents; }
    CObList& Documents() { return m_documents; }
    CObList& GetPendingTalks() override { return m_pending; }
    // Recorded; then onConnectTimeout runs (a test's close of the talk) when set, else the
    // application's own handling.
    void OnConnectTimeout(UINT id, CTalk* talk) override {
        timeouts.push_back({id, talk});
        if (onConnectTimeout)
            onConnectTimeout(id, talk);
        else if (realTimeouts)
            CNetAppServices::OnConnectTimeout(id, talk);
    }
    bool realTimeouts = false;
    void SetStationName(const CString& name) override { m_stationName = name; }
    CString GetStationName() const override { return m_stationName; }
    void SetHostStrings(const CString& hostName, const CString& address) override {
        m_hostName = hostName;
        m_address = address;
    }
    CString GetHostName() const override { return m_hostName; }
    CString GetHostAddress() const override { return m_address; }
    void SetStatusText(std::string_view text) override { statusTexts.emplace_back(text); }
    CString GetUserName() const override { return userName; }
    void SetUserName(const CString& name) override { userName = name; }
    CVornDoc* CreateDocumentForPeer() override {
        return onCreateDocument ? onCreateDocument() : nullptr;
    }
    std::function<CVornDoc*()> onCreateDocument;
    // Counted; onPump runs (a test's messages) and answers, else TRUE.
    BOOL PumpWaitingMessages() override {
        ++pumps;
        return onPump ? onPump() : TRUE;
    }

    // When set, answers every message box in place of the platform's service.
    std::function<int(std::string_view text, unsigned type)> onMessageBox;
    int MessageBox(std::string_view text, unsigned type = MB_OK) override {
        return onMessageBox ? onMessageBox(text, type) : CNetAppServices::MessageBox(text, type);
    }

    std::vector<Timeout> timeouts;
    std::function<void(UINT, CTalk*)> onConnectTimeout;
    std::vector<std::string> statusTexts;
    CString userName;
    int pumps = 0;
    std::function<BOOL()> onPump;

private:
    CObList m_documents{10};
    CObList m_pending{10};
    CString m_stationName;
    CString m_hostName;
    CString m_address;
};
