// The document's sharing commands: bring a host into the shared document, and register the
// user name that the peers see.
#include "document/AppServices.h"
#include "document/NetDialogs.h"
#include "document/VornDoc.h"
#include "platform/BrowseForComputer.h"
#include "platform/MessageBox.h"

namespace {

// What the participant table answers at a copy: the owner was asked.
constexpr BYTE kJoinPending = 0xFF;

} // namespace

void CVornDoc::OnShareInternet() {
    FlushPendingInput();
    CAppServices& app = AppServices();
    if (!app.IsTransportAvailable(TransportTcp) || app.GetNetUserName().IsEmpty())
        return;
    CString host;
    if (NetDialogs().RunInternetDialog(host) != IDOK || host.IsEmpty())
        return;
    NetDialogs().AddHostToHistory(host);
    ShareWith(TransportTcp, host);
}

void CVornDoc::OnShareWorkgroups() {
    FlushPendingInput();
    CAppServices& app = AppServices();
    if (!app.IsTransportAvailable(TransportNetDde) || app.GetNetUserName().IsEmpty())
        return;
    char computer[kComputerNameBuffer] = {};
    if (BrowseForComputer(nullptr, computer) != 1)
        return;
    ShareWith(TransportNetDde, CString("\\\\") + computer);
}

void CVornDoc::ShareWith(int transport, const CString& host) {
    const BYTE id = RequestJoin(host);
    if (id == kJoinPending)
        return;
    if (id == 0) {
        ShowMessageBox("No more connections available", MB_OK);
        return;
    }
    NetConnect(id, transport, host);
}

void CVornDoc::OnRegister() {
    CString name;
    if (NetDialogs().RunUserDialog(name) != IDOK || name.IsEmpty())
        return;
    // The dialog made it the user's name already.
    NetDialogs().AddUserToHistory(name);
}

void CVornDoc::OnUpdateShareInternet(CCmdUI* ui) {
    ui->Enable(AppServices().IsTransportAvailable(TransportTcp));
}

void CVornDoc::OnUpdateShareWorkgroups(CCmdUI* ui) {
    ui->Enable(AppServices().IsTransportAvailable(TransportNetDde));
}
