/*
 * Carries what talks share whatever their transport: sequence numbers, time-outs, liveness, lookup
 * by link handle and relaying through a document's tree of stations. Events reach a talk by its
 * handle, through the documents' talk lists or the pending list, and go on to the document's
 * network part if there is one. Many of these calls can delete the talk, so code that follows them
 * either leaves it alone or asks a TalkGuard.
 */
#include "net/Talk.h"

#include "document/VornDoc.h"
#include "net/NetAppServices.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/TalkHandlers.h"
#include "net/TalkSenders.h"
#include "net/TimerWheel.h"
#include "platform/Diagnostics.h"
#include "platform/WrapArith.h"

#include <string>

IMPLEMENT_DYNAMIC(CTalk, CTimerClient)

namespace {

constexpr const char* kWrongSequence = "Wrong Input Packet Sequence";

// A time-out or a failed connect, to whoever the talk belongs to.
void ReportTimeout(CTalk* talk, UINT id) {
    // Callers must not use the talk afterwards, as either receiver may delete it.
    if (CVornDoc* document = talk->GetDocument())
        document->GetNetDoc().OnTalkTimeout(id, talk);
    else
        talk->GetStation().App().OnConnectTimeout(id, talk);
}

CTalk* TalkAt(const CObList& list, POSITION position) {
    return static_cast<CTalk*>(list.GetAt(position));
}

// The first talk of list that answers for (kind, handle), into ref.
bool FindInList(CObList& list, UINT kind, bool incoming, TalkRef& ref) {
    // The position moves on only after a miss, so on a hit it still names the found talk.
    for (POSITION position = list.GetHeadPosition(); position; list.GetNext(position)) {
        CTalk* talk = TalkAt(list, position);
        if (incoming ? talk->IsIncomingHandle(kind, ref.handle)
                     : talk->IsOutgoingHandle(kind, ref.handle)) {
            ref.talk = talk;
            ref.position = position;
            return true;
        }
    }
    return false;
}

void FindDocTalk(CNetStation& station, UINT kind, bool incoming, TalkRef& ref) {
    // Cleared up front so that a miss leaves nulls; ref.handle is kept, being the key of the
    // search.
    ref.talk = nullptr;
    ref.document = nullptr;
    ref.position = nullptr;
    const CObList& documents = station.App().GetDocumentList();
    for (POSITION position = documents.GetHeadPosition(); position;) {
        auto* document = static_cast<CVornDoc*>(documents.GetNext(position));
        if (FindInList(document->GetNetDoc().GetTalkList(), kind, incoming, ref)) {
            ref.document = document;
            return;
        }
    }
}

void FindPendingTalk(CNetStation& station, UINT kind, bool incoming, TalkRef& ref) {
    ref.talk = nullptr;
    // Stays null even on a hit, which tells a pending talk from one of a document.
    ref.document = nullptr;
    ref.position = nullptr;
    FindInList(station.App().GetPendingTalks(), kind, incoming, ref);
}

} // namespace

CTalk::CTalk(CNetStation& station, WORD kind)
    : m_kind(static_cast<std::int16_t>(kind)), m_station(station), m_life(new Life) {
    TRACE("CTalk : Constructor\n");
}

CTalk::~CTalk() {
    // Done first, so that no time-out can reach a deleted talk.
    CTimerWheel::Current().KillAllTimers(this);
    TRACE("CTalk : Destructor\n");
    m_life->alive = false;
    // The record outlives the talk while guards hold it: with two guards the count goes from 3 to
    // 2, and the last guard deletes it.
    if (--m_life->holders == 0)
        delete m_life;
}

void CTalk::OnTimer(UINT id, void*) {
    // Killed while the talk still exists, since the report may delete it.
    CTimerWheel::Current().KillTimer(this, id, nullptr);
    ReportTimeout(this, id);
}

BOOL CTalk::CheckInputSequence(const NetPacketHeader& header) {
    // Counted before the comparison, so the first packet must carry 1, and 0 follows 65535.
    m_inputSequence = WrapU16Next(m_inputSequence);
    if (header.sequence == m_inputSequence)
        return TRUE;
    // Closed before the box shows: the box's modal loop could otherwise delete the talk under
    // this check.
    CNetStation& station = m_station;
    // The station was taken out of the talk beforehand because the box still needs it once this
    // object is gone.
    station.Handlers().CloseTalk(this, GetHandle(), kWrongSequence);
    ShowConnectionClosed(station, kWrongSequence);
    return FALSE;
}

BOOL CTalk::IsReadyFor(const NetPacketHeader& header) const {
    if (header.type < NET_USER_NAME || m_ready)
        return TRUE;
    TRACE("Talk : Not Ready to Send : %d\n", header.type);
    return FALSE;
}

void CTalk::StampSequence(BYTE* packet, UINT length) {
    // Refused before the count moves, so a bad packet uses up no number.
    if (!packet || length < NetPacketHeaderSize) {
        ASSERT(false);
        return;
    }
    // Each number stamped must really be sent: if 5 were stamped and dropped, the peer would
    // expect 5, get 6 and close the talk.
    m_outputSequence = WrapU16Next(m_outputSequence);
    LittleEndianWriter(std::span<BYTE>(packet, length))
        .PutU16At(PacketSequenceOffset, m_outputSequence);
}

TalkGuard::TalkGuard(CTalk* talk) : m_talk(talk), m_life(talk ? talk->m_life : nullptr) {
    // A null talk has no record, so nothing is counted and IsAlive stays false.
    if (m_life)
        ++m_life->holders;
}

TalkGuard::~TalkGuard() {
    if (m_life && --m_life->holders == 0)
        delete m_life;
}

void FindDocTalkByIncomingHandle(CNetStation& station, UINT kind, TalkRef& ref) {
    FindDocTalk(station, kind, true, ref);
}

void FindPendingTalkByIncomingHandle(CNetStation& station, UINT kind, TalkRef& ref) {
    FindPendingTalk(station, kind, true, ref);
}

void FindDocTalkByOutgoingHandle(CNetStation& station, UINT kind, TalkRef& ref) {
    FindDocTalk(station, kind, false, ref);
}

void FindPendingTalkByOutgoingHandle(CNetStation& station, UINT kind, TalkRef& ref) {
    FindPendingTalk(station, kind, false, ref);
}

CTalk* FindTalkByIncomingHandle(CNetStation& station, UINT kind, DWORD handle) {
    TalkRef ref;
    ref.handle = handle;
    FindDocTalkByIncomingHandle(station, kind, ref);
    if (!ref.talk)
        FindPendingTalkByIncomingHandle(station, kind, ref);
    return ref.talk;
}

void ForgetWhenRegistered(CObList& incoming, CTalk* talk) {
    POSITION position = incoming.Find(talk);
    if (!position)
        return;
    // Until one of the two lists has the talk it stays in incoming, so that it remains on some
    // list.
    bool registered = talk->GetStation().App().GetPendingTalks().Find(talk) != nullptr;
    if (!registered) {
        if (CVornDoc* document = talk->GetDocument())
            registered = document->GetNetDoc().GetTalkList().Find(talk) != nullptr;
    }
    if (registered)
        incoming.RemoveAt(position);
}

void OnTalkConnectComplete(CNetStation& station, UINT kind, DWORD handle, BOOL success) {
    TalkRef ref;
    ref.handle = handle;
    FindDocTalkByOutgoingHandle(station, kind, ref);
    if (!ref.talk)
        FindPendingTalkByOutgoingHandle(station, kind, ref);
    CTalk* talk = ref.talk;
    if (!talk)
        return;
    const std::int16_t state = talk->GetConnectState();
    // Cleared before the reports below, which may delete the talk. A late completion for a closing
    // talk ends here too: its state goes from 2 to 0 and nothing is sent.
    talk->SetConnectState(TalkNotConnecting);
    if (state != TalkConnecting)
        return;
    // Otherwise the link timer could still report a time-out for a connect that has already been
    // settled.
    CTimerWheel::Current().KillTimer(talk, TalkLinkTimer, nullptr);
    if (!success)
        ReportTimeout(talk, TalkLinkTimer);
    else if (CVornDoc* document = talk->GetDocument())
        document->GetNetDoc().OnTalkConnected(talk);
    else
        SendNetConnect(talk);
}

void ShowConnectionClosed(CNetStation& station, std::string_view text) {
    std::string box = "Connection closed : ";
    box += text;
    station.App().MessageBox(box, MB_OK);
}

int RelayToParent(CTalk* talk, const NetPacketReader& packet) {
    CVornDoc* document = talk->GetDocument();
    ASSERT(document);
    // This 0 looks like the 0 of a relayed packet: to the caller both mean there is nothing to
    // handle here.
    if (!document)
        return 0;
    CNetDoc& net = document->GetNetDoc();
    if (!net.HasParent())
        return 1;
    net.GetParentTalk()->SendData(packet.Bytes().data(), static_cast<UINT>(packet.Length()));
    return 0;
}

BOOL RelayFromParent(CTalk* talk, const NetPacketReader& packet) {
    CVornDoc* document = talk->GetDocument();
    ASSERT(document);
    if (!document)
        return FALSE;
    CNetDoc& net = document->GetNetDoc();
    // Recorded before the broadcast, after which the talk may be gone and the function returns
    // early.
    if (packet.Type() == NET_GIVE_PEN)
        net.SetPenHolder(CString(packet.Text()));
    const BYTE cnid = packet.Cnid();
    // An id handed out to a station that asks through one of this station's children lives
    // behind that child from now on.
    if (const BYTE added = packet.Type() == NET_ANS_NODE ? packet.U8At(8) : 0;
        added != 0 && cnid != net.GetCnid()) {
        // If station 3 asked through a child and the answer hands out 7, the child that has 3
        // behind it gets 7 as well. Later answers for 7 then find their way to the same child.
        for (CObject* entry : net.GetTalkList()) {
            auto* child = static_cast<CTalk*>(entry);
            if (child != talk && child->IsCnidBehind(cnid))
                child->AddCnidBehind(added);
        }
    }
    // Taken before the broadcast, since a guard can only watch a talk that is still alive when it
    // is made.
    const TalkGuard guard(talk);
    net.BroadcastPacket(talk, packet.Bytes().data(), static_cast<DWORD>(packet.Length()));
    if (!guard.IsAlive())
        return FALSE;
    // Reached only with the talk alive; net is not read again once the talk has gone.
    return cnid == net.GetCnid() ? TRUE : FALSE;
}
