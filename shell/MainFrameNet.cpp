/*
 * Opens a connection to a peer: each command checks that its transport is available, asks for a
 * host or computer, and hands the name to the application's Connect. The update handlers make the
 * same transport test, so a command is enabled just when its handler would get past that check.
 */
#include "document/NetDialogs.h"
#include "document/NetDoc.h"
#include "net/Talk.h"
#include "net/TalkNDDE.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"

void CMainFrame::OnOpenInternet() {
    CVornApp* app = CVornApp::GetApp();
    if (!app || !app->IsTransportAvailable(TransportTcp))
        return;
    CString host;
    if (NetDialogs().RunInternetDialog(host) != IDOK || host.IsEmpty())
        return;
    // Reached only after OK with a name, so a cancelled or empty entry leaves the history as it
    // was.
    NetDialogs().AddHostToHistory(host);
    app->Connect(TalkKindTcp, host);
}

void CMainFrame::OnOpenWorkgroups() {
    CVornApp* app = CVornApp::GetApp();
    if (!app || !app->IsTransportAvailable(TransportNetDde))
        return;
    const CString computer = CTalkNDDE::BrowseNodeName();
    if (computer.IsEmpty())
        return;
    // The literal is two backslash characters: a computer named DESK is passed on as \\DESK.
    app->Connect(TalkKindNetDde, "\\\\" + computer);
}

void CMainFrame::OnUpdateOpenInternet(CCmdUI* ui) {
    CVornApp* app = CVornApp::GetApp();
    ui->Enable(app && app->IsTransportAvailable(TransportTcp));
}

void CMainFrame::OnUpdateOpenWorkgroups(CCmdUI* ui) {
    CVornApp* app = CVornApp::GetApp();
    ui->Enable(app && app->IsTransportAvailable(TransportNetDde));
}
