// The document's members around its network part: the change brackets, the parent talk and the
// replay of the view state to a peer that has loaded the document.
#include "document/AppServices.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"

namespace {

// The views' timer of the pen holder's idle countdown.
constexpr WORD PenRequestTimer = 16;

} // namespace

BOOL CVornDoc::NetSetParentTalk(BYTE cnid, CTalk* talk) {
    const BOOL set = m_netDoc->SetParentTalk(cnid, talk);
    if (set)
        AppServices().RestoreMainWindow();
    return set;
}

void CVornDoc::OnNetFileCloseOk(CTalk* talk, DWORD) {
    m_netDoc->OnParentNetFileCloseOk(talk);
    if (m_viewFlags & 1)
        SendCommandPacket(32845); // Show remote view
    if (IsBoxedWriting())
        SendCommandPacket(32850); // Show guides
}

void CVornDoc::BeginChange() {
    FlushPendingInput();
    for (POSITION position = GetFirstViewPosition(); position;)
        if (CViewServices* view = ViewServicesOf(GetNextView(position)))
            view->CancelViewTimer(PenRequestTimer);
}

void CVornDoc::EndChange() {
    if (!IsPenTokenOn())
        return;
    POSITION position = GetFirstViewPosition();
    if (!position)
        return;
    if (CViewServices* view = ViewServicesOf(GetNextView(position)))
        view->StartViewTimer(PenRequestTimer, GetPenTick());
}

void CVornDoc::OnGetPen() {
    FlushPendingInput();
    m_netDoc->OnGetPen();
}

void CVornDoc::OnConnections() {
    m_netDoc->ShowConnections();
}
