// The application's network services: what the network's application interface does, on the
// program's station, and the documents made for a peer.
#include "document/VornDoc.h"
#include "net/NetStation.h"
#include "shell/DocTemplate.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"

#include <QMainWindow>

CNetAppServices& CVornApp::NetServices() {
    return m_network.GetAppServices();
}

void CVornApp::InstallNetDialogs() {
    // The setter answers the dialogs installed before; when there were some they are put back and
    // the flag stays unset, so it tells whether this object's own dialogs are the installed ones.
    if (CNetDialogs* own = SetNetDialogs(&m_netDialogs)) // a test's own stays
        SetNetDialogs(own);
    else
        m_installedNetDialogs = true;
}

QWidget* CVornApp::NetDialogParent() const {
    CMainFrame* frame = GetMainFrame();
    // Null without a main frame, which gives a dialog no parent and makes it a top-level window.
    return frame ? frame->GetMainWindow() : nullptr;
}

SockInfo CVornApp::GetSockInfo() {
    CNetAppServices& services = NetServices();
    // Joins two sources: the startup data comes from the station's TCP transport, the host's name
    // and address from the network services.
    return SockInfo{m_network.GetStation().Tcp().GetStartupData(), services.GetHostName(),
                    services.GetHostAddress()};
}

void CVornApp::Connect(WORD kind, const CString& host) {
    NetServices().Connect(kind, host);
}

int CVornApp::CloseTalk(CTalk* talk) {
    return NetServices().CloseTalk(talk);
}

void CVornApp::ChooseRemoteDocument(CTalk* talk, const std::vector<CString>& names,
                                    const CString& host) {
    NetServices().ChooseRemoteDocument(talk, names, host);
}

void CVornApp::OnConnectTimeout(UINT id, CTalk* talk) {
    NetServices().OnConnectTimeout(id, talk);
}

void CVornApp::ReportOpenFailure(CTalk* talk) {
    NetServices().ReportOpenFailure(talk);
}

int CVornApp::ListOwnedDocuments(std::vector<CString>& titles) {
    return NetServices().ListOwnedDocuments(titles);
}

CVornDoc* CVornApp::FindDocumentByTitle(const CString& title) {
    return NetServices().FindDocumentByTitle(title);
}

CVornDoc* CVornApp::CreateDocumentForPeer() {
    if (!m_docTemplate)
        return nullptr;
    // Raised only around the open call, so that code running inside it can tell a peer's document
    // from one the user opens. It is lowered before the result is looked at, and so after a failed
    // open too.
    m_createdForPeer = 1;
    // A null path asks for a new, untitled document instead of a file.
    CDocument* document = m_docTemplate->OpenDocumentFile(nullptr);
    m_createdForPeer = 0;
    // Null when the open failed or when the template made another kind of document.
    return dynamic_cast<CVornDoc*>(document);
}

CString CVornApp::GetUserName() {
    return NetServices().RequireUserName();
}

void CVornApp::ChangeUserName(const CString& name) {
    NetServices().ChangeUserName(name);
}

BOOL CVornApp::IsTransportAvailable(int transport) const {
    // The cast is needed because the station is reached through a non-const accessor; the station
    // is then held as const and only asked for its state.
    const CNetStation& station = const_cast<CVornApp*>(this)->m_network.GetStation();
    if (transport == TransportTcp)
        return station.IsTcpUp();
    if (transport == TransportNetDde)
        return station.IsNetDdeUp();
    // A transport other than the two above counts as unavailable.
    return FALSE;
}
