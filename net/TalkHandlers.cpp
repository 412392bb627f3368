/*
 * Hands packets that the talk monitor has already checked to the document of the talk they came
 * on. Pen calls run with that document made current for their duration. Transfer and exchange
 * packets go to the document's CNetDoc, whose int answer travels back through the monitor: 0 drops
 * the talk. The two closing methods both detach a talk before deleting it, but differ in whether
 * the detach has a say in the deletion.
 */
#include "net/TalkHandlers.h"

#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "net/NetAppServices.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "platform/Diagnostics.h"

void CTalkHandlers::OnPenRequest(CTalk* talk, BYTE cnid) {
    CVornDoc* document = talk->GetDocument();
    ScopedCurrentDocument current(document);
    document->RequestPen(talk, cnid);
}

void CTalkHandlers::OnPenRelease(CTalk* talk, BYTE cnid) {
    CVornDoc* document = talk->GetDocument();
    ScopedCurrentDocument current(document);
    document->ReleasePen(cnid);
}

void CTalkHandlers::OnPenGranted(CTalk* talk, const NetPacketReader& packet) {
    // The text is checked before the document is touched, so a refused grant changes nothing and
    // the talk stays open.
    if (!IsPenHolderText(packet.Text())) {
        TRACE("NET_GIVE_PEN refused : not a user and a station name after a form feed\n");
        return;
    }
    CVornDoc* document = talk->GetDocument();
    ScopedCurrentDocument current(document);
    document->OnPenGranted();
}

int CTalkHandlers::OnTransferPacket(CTalk* talk, const NetPacketReader& packet) {
    CVornDoc* document = talk->GetDocument();
    CNetDoc& net = document->GetNetDoc();
    switch (packet.Type()) {
    case NET_FILE_BEGIN:
        return net.CreateReceiveFile(talk);
    case NET_FILE_DATA:
        return net.WriteReceiveFile(talk, packet.Data().data(), packet.Data().size());
    case NET_FILE_END: {
        if (net.LoadReceivedFile(talk))
            return 1;
        auto* part = dynamic_cast<CNetDocPart*>(&net);
        // Without a copy to discard, 0 is enough: the talk is still there and the transport closes
        // it. Otherwise both are closed here, because the document can only go after its talk.
        if (!part || !part->DiscardsCopy())
            return 0;
        // The talk goes first (the shared state of the copy ends with it), then the copy.
        const TalkGuard alive(talk);
        if (alive.IsAlive())
            CloseTalk(talk, talk->GetHandle(), "document not loaded");
        if (document->AcceptsPackets())
            document->OnCloseDocument();
        // If CloseTalk has deleted the talk, the monitor's own guard sees it and nulls ref.talk,
        // so the transport does not delete it a second time.
        return 0;
    }
    case NET_FILE_READY:
        return net.OnRemoteTmpFile(talk, TRUE);
    case NET_FILE_FAIL:
        return net.OnRemoteTmpFile(talk, FALSE);
    case NET_FILE_ACK:
        return net.SendNextFileChunk(talk);
    case NET_FILE_LOADED:
        return document->OnNetFileCloseOk(talk, 0);
    default:
        ASSERT(false);
        return 0;
    }
}

int CTalkHandlers::OnExchangePacket(CTalk* talk, const NetPacketReader& packet) {
    CNetDoc& net = talk->GetDocument()->GetNetDoc();
    if (packet.Type() == NET_EXCH_ACK)
        return net.OnExchangeAck(talk, packet.Cnid());
    // Every type but the ack lands here, and the type is passed along to tell them apart.
    return net.OnExchangeItem(talk, packet.Cnid(), packet.Data().data(), packet.Data().size(),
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
    // Unlike in CloseTalk, the answer of DetachTalk decides: on false the talk is not deleted
    // here.
    if (DetachTalk(talk))
        delete talk;
}
