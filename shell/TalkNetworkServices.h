// The network services of the program: the sockets and network-DDE libraries, the program's
// one station over the application, and its transports started last and stopped first.
#pragma once

#include "net/NetAppServices.h"
#include "net/NetStation.h"
#include "net/TalkHandlers.h"
#include "platform/PosixWinSock.h"
#include "platform/qt/QtSocketReadiness.h"
#include "shell/NetworkServices.h"

class CVornApp;

// What the network asks of the application, answered from CVornApp.
class CAppNetServices final : public CNetAppServices {
public:
    // Connect makes TCP talks on station; the network-DDE transport is not here.
    CAppNetServices(CVornApp& app, CNetStation& station);

    const CObList& GetDocumentList() const override;
    CObList& GetPendingTalks() override;
    CString GetUserName() const override;
    void SetUserName(const CString& name) override;
    CVornDoc* CreateDocumentForPeer() override;
    void SetStationName(const CString& name) override;
    CString GetStationName() const override;
    void SetHostStrings(const CString& hostName, const CString& address) override;
    CString GetHostName() const override { return m_hostName; }
    CString GetHostAddress() const override { return m_address; }
    void SetStatusText(std::string_view text) override;

private:
    CVornApp& m_app;
    CNetStation& m_station;
    CString m_hostName;
    CString m_address;
};

class CTalkNetworkServices final : public CNetworkServices {
public:
    explicit CTalkNetworkServices(CVornApp& app) : m_appServices(app, m_station) {}
    // Takes the POSIX sockets library out again when exit did not.
    ~CTalkNetworkServices() override;

    // The sockets library (the POSIX one unless a test installed its own), then the
    // network-DDE library; neither missing is an error.
    void LoadLibraries() override;
    // The TCP transport listens on the port that TANDREL_TCP_PORT names and connects to the
    // one that TANDREL_TCP_PEER_PORT names (1878 both by default), and TANDREL_TCP_LISTEN
    // can name the one address it listens on (every address by default): two stations on one
    // machine for trying things out, and tests that stay on the loopback address.
    void StartTransports(HWND mainWindow) override;
    void StopTransports() override;
    void FreeLibraries() override;
    void OnSocketMessage(WPARAM wParam, LPARAM lParam) override;

    CNetStation& GetStation() { return m_station; }
    CAppNetServices& GetAppServices() { return m_appServices; }

private:
    CQtSocketReadiness m_readiness;
    CPosixWinSock m_sockets{m_readiness};
    bool m_installedSockets = false;
    CTalkHandlers m_handlers;
    CAppNetServices m_appServices;
    CNetStation m_station{m_appServices, m_handlers};
};
