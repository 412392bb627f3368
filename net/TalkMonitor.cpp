#include "net/TalkMonitor.h"

#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "net/NetAppServices.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "net/TalkHandlers.h"
#include "platform/Diagnostics.h"

namespace {

// The talk's document current while its packet is handled, and the one current before current
// again afterwards when it is still one of the station's open documents (a handler's box may
// close documents); otherwise the current document stays as the handling left it.
class PacketDocumentScope {
public:
    PacketDocumentScope(CNetStation& station, CVornDoc* document)
        : m_station(station), m_previous(CurrentDocument),
          m_active(document && CurrentDocument != static_cast<CModelDocument*>(document)) {
        if (!m_active)
            return;
        m_metrics = PageMetrics;
        document->MakeCurrent();
    }
    ~PacketDocumentScope() {
        if (!m_active)
            return;
        if (!m_previous) {
            CurrentDocument = nullptr;
            PageMetrics = m_metrics;
            return;
        }
        const CObList& documents = m_station.App().GetDocumentList();
        for (POSITION position = documents.GetHeadPosition(); position;) {
            auto* open = static_cast<CVornDoc*>(documents.GetNext(position));
            if (static_cast<CModelDocument*>(open) == m_previous) {
                open->MakeCurrent();
                return;
            }
        }
    }
    PacketDocumentScope(const PacketDocumentScope&) = delete;
    PacketDocumentScope& operator=(const PacketDocumentScope&) = delete;

private:
    CNetStation& m_station;
    CModelDocument* m_previous;
    PageMetricsValues m_metrics;
    bool m_active;
};

bool IsRequest(WORD type) {
    return type == NET_REQ_NODE || type == NET_DEL_CNID || type == NET_USER_NAME ||
           type == NET_REQ_PEN || type == NET_FREE_PEN;
}

bool IsAnswer(WORD type) {
    return type == NET_ANS_NODE || type == NET_GIVE_PEN || type == NET_NOTIFY;
}

bool MayComeOnPendingTalk(WORD type) {
    return type >= NET_CONNECT && type <= NET_ANS_OPEN_DOC;
}

bool IsParentTalk(CTalk* talk) {
    return talk->GetDocument()->GetNetDoc().GetParentTalk() == talk;
}

// The monitor's work on one packet that passed the framing and the sequence check.
class Dispatch {
public:
    Dispatch(TalkRef& ref, const NetPacketReader& packet)
        : m_ref(ref), m_talk(ref.talk), m_station(ref.talk->GetStation()),
          m_handlers(m_station.Handlers()), m_packet(packet), m_guard(ref.talk) {}

    int Run();

private:
    // After a call that can delete the talk: false (and ref.talk null) when it is gone.
    bool TalkLives() {
        if (m_guard.IsAlive())
            return true;
        m_ref.talk = nullptr;
        return false;
    }
    // The handler's answer, or 0 when the talk went during it.
    int Kept(int answer) { return TalkLives() ? answer : 0; }
    int Refuse(const char* why) {
        TRACE("TalkMonitor : packet %d refused : %s\n", m_packet.Type(), why);
        return 1;
    }
    int Broadcast();
    int Request();
    int DelCnid();
    int Answer();
    int DocumentPacket();
    int Alien();

    TalkRef& m_ref;
    CTalk* m_talk;
    CNetStation& m_station;
    CTalkHandlers& m_handlers;
    const NetPacketReader& m_packet;
    TalkGuard m_guard;
};

int Dispatch::Run() {
    const WORD type = m_packet.Type();
    const PacketDocumentScope scope(m_station, m_talk->GetDocument());
    switch (type) {
    case NET_DEBUG:
        return Broadcast();
    case NET_CONNECT:
        return Kept(m_handlers.OnNetConnect(m_ref, m_packet));
    case NET_ANS_CONNECT:
        return Kept(m_handlers.OnNetAnsConnect(m_ref, m_packet));
    case NET_CREATE_DOC:
        return Kept(m_handlers.OnNetCreateDoc(m_talk, m_packet));
    case NET_ANS_CREATE_DOC:
        return Kept(m_handlers.OnNetAnsCreateDoc(m_talk, m_packet));
    case NET_OPEN_DOC:
        return Kept(m_handlers.OnNetOpenDoc(m_talk, m_packet));
    case NET_ANS_OPEN_DOC:
        return Kept(m_handlers.OnNetAnsOpenDoc(m_talk, m_packet));
    default:
        break;
    }
    if (type == NET_DEL_CNID)
        return DelCnid();
    if (IsRequest(type))
        return Request();
    if (IsAnswer(type))
        return Answer();
    if (type >= NET_FILE_BEGIN && type <= NET_FILE_FAIL) {
        return Kept(m_handlers.OnTransferPacket(m_talk, m_packet));
    }
    if (type >= NET_EXCH_ITEM && type <= NET_EXCH_BEGIN) {
        return Kept(m_handlers.OnExchangePacket(m_talk, m_packet));
    }
    if (IsDocumentPacketType(type))
        return DocumentPacket();
    return Alien();
}

int Dispatch::Broadcast() {
    m_talk->GetDocument()->GetNetDoc().BroadcastPacket(m_talk, m_packet.Bytes().data(),
                                                       static_cast<DWORD>(m_packet.Length()));
    return Kept(1);
}

// Requests travel up from a child talk only; the owner acts on one for a cnid that the talk
// carries.
int Dispatch::Request() {
    if (IsParentTalk(m_talk) || m_talk->IsParent())
        return Refuse("request from the parent talk");
    const int atOwner = RelayToParent(m_talk, m_packet);
    if (!TalkLives())
        return 0;
    if (!atOwner)
        return 1;
    const BYTE cnid = m_packet.Cnid();
    if (!m_handlers.IsCnidBehindTalk(m_talk, cnid))
        return Refuse("request for a cnid that the talk does not carry");
    switch (m_packet.Type()) {
    case NET_REQ_PEN:
        m_handlers.OnPenRequest(m_talk, cnid);
        break;
    case NET_FREE_PEN:
        m_handlers.OnPenRelease(m_talk, cnid);
        break;
    default:
        m_handlers.OnOwnerRequest(m_talk, m_packet);
        break;
    }
    return Kept(1);
}

// A station leaves. The child talk it came by is dropped only when the leaving station is that
// child; one further down leaves the child and its subtree in place.
int Dispatch::DelCnid() {
    if (IsParentTalk(m_talk) || m_talk->IsParent())
        return Refuse("request from the parent talk");
    const int atOwner = RelayToParent(m_talk, m_packet);
    if (!TalkLives())
        return 0;
    const BYTE cnid = m_packet.Cnid();
    if (atOwner && !m_handlers.IsCnidBehindTalk(m_talk, cnid))
        return Refuse("request for a cnid that the talk does not carry");
    CNetDoc& net = m_talk->GetDocument()->GetNetDoc();
    bool removed = false;
    if (cnid == m_talk->GetCnid()) {
        m_talk->Disconnect();
        removed = net.RemTalkFromDocList(m_talk) != 0;
    } else if (!atOwner) {
        TRACE("NET_DEL_CNID : ERROR - Talk not found in parent!\n");
    }
    if (atOwner) {
        net.RemoveParticipant(cnid);
        if (!TalkLives())
            return 0;
    } else {
        TRACE("NET_DEL_CNID : done\n");
    }
    return removed ? 0 : 1;
}

// Answers travel down the parent talk only, and are acted on where they are addressed.
int Dispatch::Answer() {
    if (!IsParentTalk(m_talk))
        return Refuse("answer that did not come from the parent talk");
    if (!RelayFromParent(m_talk, m_packet))
        return Kept(1);
    if (m_packet.Type() == NET_ANS_NODE)
        m_handlers.OnAddressedAnswer(m_talk, m_packet);
    else if (m_packet.Type() == NET_GIVE_PEN)
        m_handlers.OnPenGranted(m_talk, m_packet);
    return Kept(1);
}

int Dispatch::DocumentPacket() {
    CVornDoc* document = m_talk->GetDocument();
    document->GetNetDoc().BroadcastPacket(m_talk, m_packet.Bytes().data(),
                                          static_cast<DWORD>(m_packet.Length()));
    if (!TalkLives())
        return 0;
    if (document->m_acceptsPackets)
        m_handlers.ApplyDocumentPacket(*document, m_packet, m_talk);
    return Kept(1);
}

int Dispatch::Alien() {
    if (m_talk->m_alienShown) {
        TRACE("TalkMonitor : Alien Packet %d\n", m_packet.Type());
        return 1;
    }
    m_talk->m_alienShown = true;
    m_station.App().MessageBox("Alien Packet !!!", MB_OK);
    return Kept(1);
}

// A network-DDE NET_ANS_CONNECT arrives on the conversation the peer opened, not on the pending
// talk that asked: that one is found by its outgoing handle (the link id at +8), the arriving
// talk is deleted, and the found one stands for the link. False when none is found. Only a
// talk that the transport has just made for the conversation (on no list yet) is handed
// over; a talk that belongs somewhere keeps its packet.
bool HandOverNetDdeAnswer(TalkRef& ref, const NetPacketReader& packet) {
    CTalk* arriving = ref.talk;
    CNetStation& station = arriving->GetStation();
    if (arriving->HasDocument() || station.App().GetPendingTalks().Find(arriving))
        return true;
    TalkRef found;
    found.handle = packet.U32At(8);
    FindPendingTalkByOutgoingHandle(station, arriving->GetKind(), found);
    // The answer must come from the agent that talk connected to: a peer cannot take over
    // another's pending talk by naming its link.
    if (!found.talk || !found.talk->IsSamePeer(ref.handle))
        return false;
    delete arriving;
    ref.talk = found.talk;
    ref.position = found.position;
    ref.document = nullptr;
    return true;
}

} // namespace

int TalkMonitor(TalkRef& ref, const void* packet, std::size_t length) {
    ASSERT(ref.talk);
    if (!ref.talk)
        return 0;
    const NetPacketReader reader(packet, length);
    if (reader.GetVerdict() == NetPacketReader::Verdict::brokenFraming) {
        TRACE("TalkMonitor : broken packet : %s\n", reader.GetRefusal());
        return 0;
    }
    const WORD type = reader.Type();
    if (type == NET_ANS_CONNECT && ref.talk->GetKind() == TalkKindNetDde && reader.IsAccepted() &&
        !HandOverNetDdeAnswer(ref, reader))
        return 0;
    CTalk* talk = ref.talk;
    // A talk that belongs to no document, or is still in the handshake, takes nothing else.
    if ((!talk->HasDocument() || talk->InHandshake()) && !MayComeOnPendingTalk(type))
        return 0;
    if (!talk->CheckInputSequence(reader.Header())) {
        ref.talk = nullptr;
        return 0;
    }
    if (!reader.IsAccepted()) {
        TRACE("TalkMonitor : packet %d refused : %s\n", type, reader.GetRefusal());
        return 1;
    }
    return Dispatch(ref, reader).Run();
}
