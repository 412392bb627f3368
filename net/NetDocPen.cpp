// The pen token: only the station that holds it writes. The owner keeps the participant table,
// queues the requests and decides who gets the pen next; a copy asks its parent and gives the
// pen back through it. A holder that stays idle for the hold time gives the pen back by itself.
#include "document/ScopedCurrentDocument.h"
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "net/Joining.h"
#include "net/NetAppServices.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"

#include <string>
#include <vector>

namespace {

// The order is user, form feed, station, the one SetPenHolder splits: "Ann" and "Desk" give
// "Ann\fDesk".
CString HolderNames(const CString& user, const CString& station) {
    return user + '\f' + station;
}

} // namespace

// The first form feed is the separator, and both sides must pass IsPeerName. A text without a form
// feed fails before either side is looked at.
bool IsPenHolderText(std::string_view text) {
    const std::size_t feed = text.find('\f');
    return feed != std::string_view::npos && IsPeerName(text.substr(0, feed)) &&
           IsPeerName(text.substr(feed + 1));
}

// TRUE means that this station itself holds the pen when the call returns. A request that arrives
// over a talk returns FALSE even when it is granted at once, because the grant travels as the
// NET_GIVE_PEN broadcast. On a copy the arguments play no part: the request goes to the parent.
BOOL CNetDocPart::RequestPen(CTalk* talk, BYTE id) {
    if (m_parentTalk) {
        if (m_penState == PenStateHolding)
            return TRUE;
        if (m_penState == PenStateRequested)
            return FALSE;
        // Set along with the send, so that asking again while the answer is outstanding sends no
        // second request.
        m_penState = PenStateRequested;
        SendPenRequest(m_parentTalk);
        return FALSE;
    }
    if (!talk) {
        if (m_penState == PenStateFree) {
            TakePen();
            return TRUE;
        }
        if (m_penState == PenStateHolding)
            return TRUE;
        // Another station has the pen. The owner queues under its own id with a null talk, which
        // is how PassPenOn later tells it from a station reached over a link.
        m_nodes.SetRequest(NodeTable::kOwnerId, nullptr);
        return FALSE;
    }
    ScopedCurrentDocument current(&m_document);
    // The first test keeps a peer from queueing under the owner's id. SetRequest records the
    // request as well as testing the id, and while the pen is taken that record is all this call
    // leaves for PassPenOn to work from.
    if (id == NodeTable::kOwnerId || !m_nodes.SetRequest(id, talk)) {
        TRACE("NET_REQ_PEN refused : connection id %d is no participant\n", id);
        return FALSE;
    }
    if (m_penState == PenStateFree) {
        m_penState = PenStateOther;
        m_nodes.SetHolder(id, talk);
        const CString user = m_nodes.GetUserName(id);
        const CString station = m_nodes.GetStationName(id);
        SetPenHolder(HolderNames(user, station));
        BroadcastPenGrant(id, station, user);
    }
    return FALSE;
}

// The parameters come as station, then user, but the text is built the other way round.
// "Ann\fDesk" has 8 characters, so the packet is 8 + 8 + 1 = 17 bytes, the last one the NUL that
// the reader insists on.
void CNetDocPart::BroadcastPenGrant(BYTE id, const CString& station, const CString& user) {
    const CString text = HolderNames(user, station);
    const std::size_t size = NetPacketReader::TextOffset(NET_GIVE_PEN) + text.GetLength() + 1;
    if (size > MaxNetPacketLength) {
        TRACE("NET_GIVE_PEN too long to send\n");
        return;
    }
    std::vector<BYTE> packet(size, 0);
    InitPacketHeader(packet, static_cast<WORD>(size), NET_GIVE_PEN, id);
    LittleEndianWriter(packet).PutTextAt(NetPacketReader::TextOffset(NET_GIVE_PEN), text.View());
    BroadcastPacket(nullptr, packet.data(), static_cast<DWORD>(packet.size()));
}

// On a copy this changes only the state, the button and the countdown, since the owner announces
// the holder. The owner also enters itself in the table, with no talk, and tells the others.
void CNetDocPart::TakePen() {
    m_penState = PenStateHolding;
    if (!m_parentTalk) {
        CNetAppServices& app = m_station.App();
        const CString user = app.GetUserName();
        const CString station = app.GetStationName();
        m_nodes.SetHolder(NodeTable::kOwnerId, nullptr);
        SetPenHolder(HolderNames(user, station));
        BroadcastPenGrant(NodeTable::kOwnerId, station, user);
    }
    m_document.SetPenButtonState(0);
    // An owner without connections has nobody to yield to, so its hold does not run out.
    if (m_parentTalk || m_connectionCount > 0)
        StartPenCountdown();
}

// Runs when a new copy reports the document loaded. The copy has not heard who holds the pen, so
// the owner broadcasts it again: as its own grant when the pen is free or already here, otherwise
// as the present holder's.
void CNetDocPart::TakePenAfterTransfer() {
    if (m_parentTalk)
        return;
    if (m_penState == PenStateFree || m_penState == PenStateHolding) {
        TakePen();
        return;
    }
    const NodeTable::Entry holder = m_nodes.GetHolder();
    if (m_nodes.IsValid(holder.id))
        BroadcastPenGrant(holder.id, m_nodes.GetStationName(holder.id),
                          m_nodes.GetUserName(holder.id));
}

BOOL CNetDocPart::ReleasePen(BYTE id) {
    return ReleasePenBy(id, false);
}

// A copy ignores the id and can give back only its own pen, while the owner checks the id against
// the recorded holder. FALSE means that nothing was released.
BOOL CNetDocPart::ReleasePenBy(BYTE id, bool timedOut) {
    if (m_parentTalk) {
        StopPenCountdown();
        if (!HasPen())
            return FALSE;
        // On a copy, free means neither holding nor waiting, so the next RequestPen asks the
        // parent again.
        m_penState = PenStateFree;
        SendPenRelease(m_parentTalk);
        return TRUE;
    }
    // Only the holder gives the pen back: another's release would leave two writers.
    const bool holds =
        id == m_ownCnid ? HasPen() != FALSE : id != 0 && m_nodes.GetHolder().id == id;
    if (!holds) {
        TRACE("NET_FREE_PEN refused : connection id %d does not hold the pen\n", id);
        return FALSE;
    }
    ScopedCurrentDocument current(&m_document);
    // Must come before PassPenOn: the pen may return to the owner there, and TakePen then starts a
    // new countdown that a later stop would cancel.
    StopPenCountdown();
    PassPenOn(id, timedOut);
    return TRUE;
}

// Ends in one of three ways: a station with a talk gets the pen, the owner takes it, or it becomes
// free. It also serves holders that left, so the releasing id need not come from a release packet.
void CNetDocPart::PassPenOn(BYTE releasing, bool timedOut) {
    ASSERT(!m_parentTalk);
    // A pen handed to a station that did not ask goes back to nobody in particular, as does
    // one given back by an idle countdown: idle stations do not pass it back and forth.
    const bool unasked = m_nodes.HolderWasUnasked() && m_nodes.GetHolder().id == releasing;
    // The last argument is true only for a release that was neither timed out nor of an unasked
    // pen; a timeout gives !true, so false.
    const NodeTable::Entry next = m_nodes.NextHolder(releasing, !timedOut && !unasked);
    if (next.talk) {
        m_penState = PenStateOther;
        const CString user = m_nodes.GetUserName(next.id);
        const CString station = m_nodes.GetStationName(next.id);
        SetPenHolder(HolderNames(user, station));
        BroadcastPenGrant(next.id, station, user);
    } else if (next.id == NodeTable::kOwnerId) {
        TakePen();
    } else {
        // No packet goes out for a free pen, and the last holder's names stay in place.
        m_penState = PenStateFree;
    }
}

// The text is checked before anything changes, so a refused one leaves the earlier names and
// status. "Ann\fDesk" is stored as "Ann" and "Desk" and shown as "Ann at Desk".
void CNetDocPart::SetPenHolder(const CString& names) {
    if (!IsPenHolderText(names.View())) {
        TRACE("Pen holder refused : not a user and a station name after a form feed\n");
        return;
    }
    const int feed = names.Find('\f');
    m_holderUser = names.Left(feed);
    m_holderStation = names.Mid(feed + 1);
    CString text;
    GetPenHolderText(text);
    SetStatusText(text.Std());
}

void CNetDocPart::GetPenHolderText(CString& out) const {
    out = m_holderUser;
    out += " at ";
    out += m_holderStation;
}

void CNetDocPart::OnGetPen() {
    if (!m_active)
        return;
    ScopedCurrentDocument current(&m_document);
    if (HasPen()) {
        m_document.SetPenButtonState(2);
        ReleasePen(m_ownCnid);
        return;
    }
    // Set before the request, because a free pen is taken inside RequestPen and TakePen then sets
    // the button to 0. The release above keeps the same order, as PassPenOn can also reach
    // TakePen.
    m_document.SetPenButtonState(1);
    RequestPen(nullptr, m_ownCnid);
}

void CNetDocPart::OnPenRequestTick() {
    ScopedCurrentDocument current(&m_document);
    if (!m_penRequest)
        return;
    if (!m_active || !HasPen()) {
        StopPenCountdown(); // a tick left over from a hold that ended
        return;
    }
    const int left = m_penRequest->Tick();
    if (left > 0) {
        CString text;
        GetPenHolderText(text);
        SetStatusText(text.Std() + " : " + std::to_string(left));
        return;
    }
    m_document.SetPenButtonState(2);
    // Shown before the release, so that the names of a new holder, set in PassPenOn, can replace
    // it.
    SetStatusText("Ask for Pen !!");
    StopPenCountdown();
    ReleasePenBy(m_ownCnid, true);
}

// Starts the hold time over without touching the views' timer.
void CNetDocPart::ClearPenRequest() {
    if (m_penRequest)
        m_penRequest->m_tickCount = 0;
}

void CNetDocPart::StartPenCountdown() {
    if (!m_active || !m_penRequest)
        return;
    m_penRequest->m_tickCount = 0;
    // The hint lives on the stack, so its pointer is good only during the UpdateAllViews call.
    ViewHintArg timer(HintTimer{m_penRequest->m_tickPeriodMs});
    m_document.UpdateAllViews(nullptr, HintStartPenHold, &timer);
}

// Only the views are told; m_penRequest keeps its count until the next start clears it.
void CNetDocPart::StopPenCountdown() {
    m_document.UpdateAllViews(nullptr, HintCancelPenHold);
}

void CNetDocPart::RemoveParticipant(BYTE cnid) {
    TRACE("Participant %d left\n", cnid);
    if (m_parentTalk) {
        // Only the owner keeps the table: it learns that the station behind this copy is gone.
        if (IsJoinCnid(cnid) && m_document.AcceptsPackets())
            SendDelCnidFor(cnid, m_station.App().GetUserName(), m_parentTalk);
        return;
    }
    // A child that leaves takes the stations behind it along.
    if (CTalk* route = m_nodes.GetRoute(cnid);
        route && (m_talks.IsEmpty() || !m_talks.Find(route))) {
        RemoveRoutedThrough(route, cnid);
        return;
    }
    // The pen moves on while the leaving station is still in the table, since PassPenOn compares
    // its id with the recorded holder.
    if (cnid != NodeTable::kOwnerId && m_nodes.GetHolder().id == cnid)
        PassPenOn(cnid);
    m_nodes.Remove(cnid);
    for (CObject* talk : m_talks)
        static_cast<CTalk*>(talk)->RemoveCnidBehind(cnid);
    EndSharingWhenAlone();
}

void CNetDocPart::RemoveRoutedThrough(CTalk* talk) {
    if (talk)
        RemoveRoutedThrough(talk, talk->GetCnid());
}

// The id comes separately because RemoveParticipant passes a talk that is no longer in m_talks;
// the pointer is compared here, not read through.
void CNetDocPart::RemoveRoutedThrough(const CTalk* talk, BYTE cnid) {
    if (m_parentTalk)
        return;
    // The talk's own station is reached through it, whatever the table recorded.
    if (m_nodes.IsValid(cnid) && !m_nodes.GetRoute(cnid))
        m_nodes.SetRoute(cnid, const_cast<CTalk*>(talk));
    // Holder and route are noted before the entries go. The pen is passed on only afterwards, so
    // that no station behind the lost link is picked next.
    const NodeTable::Entry holder = m_nodes.GetHolder();
    const bool held = m_nodes.IsValid(holder.id) && m_nodes.GetRoute(holder.id) == talk;
    TRACE("Participants behind %d left : %d\n", cnid, m_nodes.RemoveRoutedThrough(talk));
    if (held)
        PassPenOn(holder.id);
    EndSharingWhenAlone();
}

// The connection count must already have been lowered: with any connection left, or on a copy,
// this does nothing.
void CNetDocPart::EndSharingWhenAlone() {
    if (m_parentTalk || m_connectionCount != 0 || !m_active)
        return;
    const CString title = m_document.GetTitle();
    m_document.SetTitle(title);
    SetActive(FALSE, 0);
    m_holderStation.Empty();
    m_holderUser.Empty();
    SetStatusText("");
}
