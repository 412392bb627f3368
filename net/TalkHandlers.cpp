#include "net/TalkHandlers.h"

#include "document/VornDoc.h"
#include "net/NetAppServices.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "platform/Diagnostics.h"

void CTalkHandlers::OnPenRequest(CTalk*, BYTE cnid) {
    TRACE("NET_REQ_PEN from %d : not handled yet\n", cnid);
}

void CTalkHandlers::OnPenRelease(CTalk* talk, BYTE cnid) {
    talk->GetDocument()->GetNetDoc().ReleasePen(cnid);
}

void CTalkHandlers::OnPenGranted(CTalk* talk) {
    talk->GetDocument()->GetNetDoc().TakePen();
}

void CTalkHandlers::OnTransferPacket(CTalk* talk, const NetPacketReader& packet) {
    CNetDoc& net = talk->GetDocument()->GetNetDoc();
    switch (packet.Type()) {
    case NET_FILE_BEGIN:
        net.CreateReceiveFile(talk);
        return;
    case NET_FILE_DATA:
        net.WriteReceiveFile(talk, packet.Data().data(), packet.Data().size());
        return;
    case NET_FILE_END:
        net.LoadReceivedFile(talk);
        return;
    case NET_FILE_READY:
        net.OnRemoteTmpFile(talk, TRUE);
        return;
    case NET_FILE_FAIL:
        net.OnRemoteTmpFile(talk, FALSE);
        return;
    case NET_FILE_ACK:
        net.SendNextFileChunk(talk);
        return;
    case NET_FILE_LOADED:
        net.OnParentNetFileCloseOk(talk);
        return;
    default:
        ASSERT(false);
    }
}

void CTalkHandlers::OnExchangePacket(CTalk* talk, const NetPacketReader& packet) {
    CNetDoc& net = talk->GetDocument()->GetNetDoc();
    if (packet.Type() == NET_EXCH_ACK) {
        net.OnExchangeAck(talk, packet.Cnid(), 0);
        return;
    }
    net.OnExchangeItem(talk, packet.Cnid(), packet.Data().data(), packet.Data().size(),
                       packet.Type(), packet.U8At(8));
}

void CTalkHandlers::ApplyDocumentPacket(CVornDoc& document, const NetPacketReader& packet,
                                        CTalk* talk) {
    document.ApplyPacket(packet.Bytes().data(), static_cast<DWORD>(packet.Length()), talk);
}

void CTalkHandlers::CloseTalk(CTalk* talk, DWORD, const char* reason) {
    TRACE("CloseTalk : %s\n", reason ? reason : "");
    // Closed, the talk goes whatever the lists said of it.
    DetachTalk(talk);
    delete talk;
}

void CTalkHandlers::DisconnectHandler(CNetStation& station, UINT kind, DWORD handle) {
    CTalk* talk = FindTalkByIncomingHandle(station, kind, handle);
    if (!talk) {
        TRACE("DisconnectHandler() - FAILED !\n");
        return;
    }
    if (DetachTalk(talk))
        delete talk;
}
