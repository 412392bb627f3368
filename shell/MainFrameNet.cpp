#include "document/NetDialogs.h"
#include "document/NetDoc.h"
#include "net/Talk.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"

void CMainFrame::OnOpenInternet() {
    CVornApp* app = CVornApp::GetApp();
    if (!app || !app->IsTransportAvailable(TransportTcp))
        return;
    CString host;
    if (NetDialogs().RunInternetDialog(host) != IDOK || host.IsEmpty())
        return;
    NetDialogs().AddHostToHistory(host);
    app->Connect(TalkKindTcp, host);
}

void CMainFrame::OnOpenWorkgroups() {
    // The computer browse and the network-DDE talks come with that transport.
    CVornApp* app = CVornApp::GetApp();
    if (!app || !app->IsTransportAvailable(TransportNetDde))
        return;
}

void CMainFrame::OnUpdateOpenInternet(CCmdUI* ui) {
    CVornApp* app = CVornApp::GetApp();
    ui->Enable(app && app->IsTransportAvailable(TransportTcp));
}

void CMainFrame::OnUpdateOpenWorkgroups(CCmdUI* ui) {
    CVornApp* app = CVornApp::GetApp();
    ui->Enable(app && app->IsTransportAvailable(TransportNetDde));
}
