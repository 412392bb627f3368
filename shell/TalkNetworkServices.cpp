/*
 * Connects the network code to the application and runs the life cycle of the libraries and
 * transports. CAppNetServices passes most requests on to CVornApp, keeps the host name and address
 * itself, and installs the maker that creates a talk for a kind. The order is LoadLibraries,
 * StartTransports, StopTransports, FreeLibraries; m_installedSockets records whether this object
 * put in the sockets library and so has to take it out.
 */
#include "shell/TalkNetworkServices.h"

#include "net/Talk.h"
#include "net/TalkNDDE.h"
#include "net/TalkTCP.h"
#include "platform/NDdeApi.h"
#include "platform/WinSock.h"
#include "shell/VornApp.h"

#include <cstdlib>
#include <string>

namespace {

// A port from the environment, or the default.
WORD PortFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return TcpDefaultPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 65535: "2000" gives 2000, while "2000x", "0" and
    // "70000" give the default.
    return *end == '\0' && port > 0 && port <= 0xffff ? static_cast<WORD>(port) : TcpDefaultPort;
}

} // namespace

CAppNetServices::CAppNetServices(CVornApp& app, CNetStation& station)
    : m_app(app), m_station(station) {
    // CTalkNetworkServices declares m_appServices before m_station, so the station is not yet
    // constructed at this point: its reference may be stored and captured here, but not used. An
    // unknown kind makes no talk and gives null.
    SetTalkMaker([&station](WORD kind) -> CTalk* {
        if (kind == TalkKindNetDde)
            return new CTalkNDDE(station);
        return kind == TalkKindTcp ? new CTalkTCP(station) : nullptr;
    });
}

const CObList& CAppNetServices::GetDocumentList() const {
    return m_app.GetDocumentList();
}

CObList& CAppNetServices::GetPendingTalks() {
    return m_app.m_pendingTalks;
}

CString CAppNetServices::GetUserName() const {
    return m_app.m_userName;
}

void CAppNetServices::SetUserName(const CString& name) {
    m_app.m_userName = name;
}

CVornDoc* CAppNetServices::CreateDocumentForPeer() {
    return m_app.CreateDocumentForPeer();
}

void CAppNetServices::SetStationName(const CString& name) {
    m_app.m_stationName = CStringExt(name.c_str());
}

CString CAppNetServices::GetStationName() const {
    return m_app.m_stationName;
}

void CAppNetServices::SetHostStrings(const CString& hostName, const CString& address) {
    m_hostName = hostName;
    m_address = address;
}

void CAppNetServices::SetStatusText(std::string_view text) {
    m_app.SetStatusText(std::string(text).c_str());
}

CTalkNetworkServices::~CTalkNetworkServices() {
    // The installed library is the member m_sockets, which dies with this object, so its pointer
    // must not stay registered. FreeLibraries clears the flag, which keeps this from running a
    // second time.
    if (m_installedSockets) {
        FreeWinSock();
        SetWinSockLibrary(nullptr);
    }
}

void CTalkNetworkServices::LoadLibraries() {
    if (!IsWinSockLibraryInstalled()) {
        SetWinSockLibrary(&m_sockets);
        m_installedSockets = true;
    }
    LoadWinSock();
    LoadNDdeApi();
}

void CTalkNetworkServices::StartTransports(HWND mainWindow) {
    // Ports and listen address are set first, so that they are in place when InitTalkTransports
    // runs.
    m_station.Tcp().SetPorts(PortFromEnvironment("TANDREL_TCP_PORT"),
                             PortFromEnvironment("TANDREL_TCP_PEER_PORT"));
    if (const char* address = std::getenv("TANDREL_TCP_LISTEN"); address && *address)
        m_station.Tcp().SetListenAddress(winsock::inet_addr(address));
    InitTalkTransports(m_station, mainWindow);
}

void CTalkNetworkServices::StopTransports() {
    ExitTalkTransports(m_station);
}

void CTalkNetworkServices::FreeLibraries() {
    // The DDE agent's links are sockets of the sockets library: they go first.
    FreeNDdeApi();
    FreeWinSock();
    // A library that was installed elsewhere stays in place.
    if (m_installedSockets)
        SetWinSockLibrary(nullptr);
    m_installedSockets = false;
}

void CTalkNetworkServices::OnSocketMessage(WPARAM wParam, LPARAM lParam) {
    CTalkTCP::OnSocketMessage(m_station, wParam, static_cast<DWORD>(lParam));
}
