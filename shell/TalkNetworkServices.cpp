#include "shell/TalkNetworkServices.h"

#include "net/Talk.h"
#include "platform/NDdeApi.h"
#include "platform/WinSock.h"
#include "shell/VornApp.h"

#include <string>

const CObList& CAppNetServices::GetDocumentList() const {
    return m_app.GetDocumentList();
}

CObList& CAppNetServices::GetPendingTalks() {
    return m_app.m_pendingTalks;
}

void CAppNetServices::OnConnectTimeout(UINT id, CTalk* talk) {
    if (id != TalkLinkTimer && id != TalkAnswerTimer)
        return;
    const CString remote = talk->GetRemoteName();
    m_station.Handlers().CloseTalk(talk, talk->GetHandle(), "Connect time-out");
    std::string status = "Connect : Can't connect to ";
    status += remote.Mid(remote.ReverseFind('\\') + 1).View();
    SetStatusText(status);
    MessageBox("Connection failed", MB_OK);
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

void CTalkNetworkServices::LoadLibraries() {
    LoadWinSock();
    LoadNDdeApi();
}

void CTalkNetworkServices::StartTransports(HWND mainWindow) {
    InitTalkTransports(m_station, mainWindow);
}

void CTalkNetworkServices::StopTransports() {
    ExitTalkTransports(m_station);
}

void CTalkNetworkServices::FreeLibraries() {
    FreeWinSock();
    FreeNDdeApi();
}
