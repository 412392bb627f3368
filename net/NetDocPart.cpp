#include "net/NetDocPart.h"

#include "document/AppServices.h"
#include "document/NetDialogs.h"
#include "document/ScopedCurrentDocument.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "net/Joining.h"
#include "net/NetAppServices.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "net/TalkHandlers.h"
#include "net/TalkNDDE.h"
#include "net/TalkSenders.h"
#include "net/TalkTCP.h"
#include "net/TimerWheel.h"
#include "platform/Diagnostics.h"

#include <array>
#include <optional>
#include <vector>

namespace {

CTalk* MakeTransportTalk(CNetStation& station, int transport) {
    if (transport == TransportTcp)
        return new CTalkTCP(station);
    if (transport == TransportNetDde)
        return new CTalkNDDE(station);
    return nullptr;
}

// The talks of a list as guards, so that a walk that sends (and may close talks) skips those
// gone. On the stack for the usual handful of talks.
class TalkWalk {
public:
    explicit TalkWalk(const CObList& talks) {
        if (talks.GetCount() > static_cast<int>(m_small.size()))
            m_large.reserve(static_cast<std::size_t>(talks.GetCount()));
        for (CObject* talk : talks) {
            auto* entry = static_cast<CTalk*>(talk);
            if (m_large.capacity())
                m_large.push_back(std::make_unique<TalkGuard>(entry));
            else
                m_small[m_count].emplace(entry);
            ++m_count;
        }
    }
    std::size_t Count() const { return m_count; }
    // The i-th talk while it lives, else null.
    CTalk* At(std::size_t i) const {
        return m_large.capacity() ? m_large[i]->Get() : m_small[i]->Get();
    }

private:
    std::array<std::optional<TalkGuard>, 24> m_small;
    std::vector<std::unique_ptr<TalkGuard>> m_large;
    std::size_t m_count = 0;
};

} // namespace

CNetDocPart::CNetDocPart(CVornDoc& document, CNetStation& station)
    : m_document(document), m_station(station), m_makeTalk(MakeTransportTalk),
      m_penRequest(static_cast<CPenRequest*>(RUNTIME_CLASS(CPenRequest)->CreateObject())) {
    if (m_penRequest)
        m_penRequest->m_document = &document;
    else
        TRACE("No pen countdown : out of memory\n"); // the holder keeps the pen until it gives it
                                                     // back
}

CNetDocPart::~CNetDocPart() {
    while (!m_transfers.empty())
        EndTransfer(m_transfers.back()->talk);
    m_holderStation.Empty();
    m_holderUser.Empty();
    CTimerWheel::Current().KillAllTimers(this);
    // The talks were disconnected and deleted by DisconnectAll; any left are not ours to
    // close, but they are ours to free.
    while (!m_talks.IsEmpty())
        delete static_cast<CTalk*>(m_talks.RemoveHead());
}

void CNetDocPart::OnTimer(UINT id, void* param) {
    auto* view = static_cast<CView*>(param);
    ScopedCurrentDocument current(&m_document);
    if (CViewServices* services = ViewServicesOf(view))
        services->OnWheelTimer(id);
}

int CNetDocPart::BroadcastPacket(CTalk* source, const void* packet, DWORD length) {
    NetPacketHeader header;
    if (!ReadPacketHeader({static_cast<const BYTE*>(packet), length}, header))
        return 0;
    const TalkWalk walk(m_talks);
    int took = 0;
    for (std::size_t i = 0; i < walk.Count(); ++i) {
        CTalk* talk = walk.At(i);
        if (!talk || talk == source || !talk->IsReadyFor(header))
            continue;
        if (talk->SendData(packet, length))
            ++took;
    }
    return took;
}

int CNetDocPart::BroadcastPacketData(CTalk* source, const void* header, DWORD headerSize,
                                     const void* data, DWORD dataSize) {
    std::vector<BYTE> packet(headerSize + dataSize);
    std::copy_n(static_cast<const BYTE*>(header), headerSize, packet.begin());
    if (dataSize)
        std::copy_n(static_cast<const BYTE*>(data), dataSize, packet.begin() + headerSize);
    return BroadcastPacket(source, packet.data(), static_cast<DWORD>(packet.size()));
}

BOOL CNetDocPart::SetParentTalk(BYTE cnid, CTalk* talk) {
    m_parentTalk = talk;
    m_ownCnid = cnid;
    return TRUE;
}

int CNetDocPart::RemTalkFromDocList(CTalk* talk) {
    const POSITION position = m_talks.IsEmpty() ? nullptr : m_talks.Find(talk);
    if (!position)
        return 0;
    m_talks.RemoveAt(position);
    EndTransfer(talk);
    OnExchangeTalkGone(talk);
    // A copy's child went, and with it the stations admitted through it: the owner is told
    // of those (the child's own id follows from the leave or the loss).
    if (m_parentTalk && talk != m_parentTalk && m_document.AcceptsPackets())
        for (BYTE id = FirstJoinCnid; id <= LastJoinCnid; ++id)
            if (id != talk->GetCnid() && talk->IsCnidBehind(id))
                SendDelCnidFor(id, m_station.App().GetUserName(), m_parentTalk);
    if (!m_parentTalk && m_connectionCount > 0)
        --m_connectionCount;
    else
        TRACE("RemTalkFromDocList : no connections\n");
    return 1;
}

void CNetDocPart::Connect(int transport, BYTE cnid, const CString& host) {
    CString status = "Connect : Connecting to ";
    ASSERT(transport == TransportTcp || transport == TransportNetDde);
    if (transport != TransportTcp && transport != TransportNetDde)
        return;
    CTalk* talk = m_makeTalk ? m_makeTalk(m_station, transport) : nullptr;
    if (!talk) {
        ReleaseJoinId(cnid);
        return;
    }
    talk->SetDocument(&m_document);
    talk->SetCnid(cnid);
    const CString& title = m_document.GetTitle();
    const int backslash = title.Find('\\');
    talk->SetDocName(backslash >= 0 ? title.Mid(backslash + 1) : title);
    const CString peer = talk->GetPeerName(host);
    status += peer;
    status += "...";
    SetStatusText(status.Std());
    if (talk->Connect(peer)) {
        m_station.App().GetPendingTalks().AddTail(talk);
        return;
    }
    SetStatusText(("Connect : Can't connect to " + peer).Std());
    delete talk;
    ReleaseJoinId(cnid);
    ShowNetError("Connection failed");
}

CTalk* CNetDocPart::FindTalkByRemoteName(const CString& name) {
    for (CObject* entry : m_talks) {
        auto* talk = static_cast<CTalk*>(entry);
        if (talk->GetRemoteName() == name)
            return talk;
    }
    return nullptr;
}

void CNetDocPart::ShowConnections() {
    NetDialogs().RunConnections(*this);
}

void CNetDocPart::DisconnectAll() {
    while (!m_talks.IsEmpty()) {
        auto* talk = static_cast<CTalk*>(m_talks.RemoveHead());
        if (talk == m_parentTalk)
            m_parentTalk = nullptr;
        EndTransfer(talk);
        talk->Disconnect();
        delete talk;
    }
    AppServices().RemoveDocument(&m_document);
}

void CNetDocPart::SetUserName(const CString& name) {
    // Only this station's own hold shows its user.
    if (m_penState == PenStateHolding)
        m_holderUser = name;
}

int CNetDocPart::AddConnection() {
    if (++m_connectionCount == 1)
        SetActive(TRUE, 0);
    return m_connectionCount;
}

void CNetDocPart::SetActive(BOOL on, int) {
    CAppServices& app = AppServices();
    if (on) {
        m_active = 1;
        app.ShowPenButton(TRUE);
        if (m_penState == PenStateHolding) {
            if (!m_parentTalk)
                m_nodes.SetHolder(NodeTable::kOwnerId, nullptr);
            m_document.SetPenButtonState(0);
            StartPenCountdown();
        } else {
            m_document.SetPenButtonState(2);
        }
        return;
    }
    m_document.SetPenButtonState(0);
    app.ShowPenButton(FALSE);
    m_active = 0;
    StopPenCountdown();
    m_penState = PenStateHolding;
    m_nodes.SetHolder(0, nullptr);
    m_nodes.CancelOwnerRequest();
}

void CNetDocPart::ResetSession(BYTE) {
    m_parentTalk = nullptr;
    SetActive(FALSE, 0);
    m_holderStation.Empty();
    m_holderUser.Empty();
    SetStatusText("");
}

void CNetDocPart::LeaveSession() {
    CTalk* parent = m_parentTalk;
    if (!parent)
        return;
    parent->SetConnectState(TalkClosing);
    StopPenCountdown();
    TalkGuard alive(parent);
    SendDelCnid(m_station.App().GetUserName(), parent);
    if (alive.IsAlive())
        PumpMessages();
}

BOOL CNetDocPart::PumpMessages() {
    for (;;) {
        const BOOL more = m_station.App().PumpWaitingMessages();
        // The loop's tests read only this part's own fields: a parent lost meanwhile was taken
        // off them before its talk was deleted.
        if (!m_parentTalk)
            return FALSE;
        if (m_parentTalk->GetConnectState() == TalkNotConnecting)
            return TRUE;
        if (!m_document.AcceptsPackets() || !more)
            return FALSE;
    }
}

void CNetDocPart::SetStatusText(std::string_view text) {
    m_station.App().SetStatusText(text);
}

void CNetDocPart::ShowNetError(std::string_view text) {
    std::string message = "Net Error : ";
    message += text;
    m_station.App().MessageBox(message, MB_OK);
}

UINT CNetDocPart::SetWheelTimer(UINT id, UINT periodMs, CView* view) {
    return CTimerWheel::Current().SetTimer(this, id, static_cast<int>(periodMs), view) ? id : 0;
}

BOOL CNetDocPart::KillWheelTimer(UINT id, CView* view) {
    // Inside a tick the wheel only marks the entry and answers FALSE; for the view that timer is
    // gone all the same (it is never called again), so a marked entry counts as killed.
    CTimerWheel& wheel = CTimerWheel::Current();
    const bool found = wheel.FindEntry(this, id, view) != nullptr;
    return wheel.KillTimer(this, id, view) || found ? TRUE : FALSE;
}

int DetachTalk(CTalk* talk) {
    talk->Disconnect();
    CObList& pending = talk->GetStation().App().GetPendingTalks();
    CVornDoc* document = talk->GetDocument();
    const POSITION position = pending.IsEmpty() ? nullptr : pending.Find(talk);
    const bool joining = position || talk->InHandshake();
    talk->SetJoinStep(JoinStep::none);
    if (joining) {
        if (position)
            pending.RemoveAt(position);
        // A station that did not get in after all: the id handed out for it is free again.
        if (document && document->AcceptsPackets()) {
            ScopedCurrentDocument current(document);
            document->GetNetDoc().ReleaseJoinId(talk->GetCnid());
        }
        return 1;
    }
    if (!document)
        return 1; // an incoming link that its transport still holds: on no list of ours
    ScopedCurrentDocument current(document);
    CNetDoc& net = document->GetNetDoc();
    if (!net.RemTalkFromDocList(talk))
        return 0;
    const bool parent = talk->IsParent() || net.GetParentTalk() == talk;
    if (!document->AcceptsPackets()) {
        TRACE("CVornDoc - Not Valid !\n");
        if (parent)
            net.SetParentTalkOnly(nullptr); // never left pointing at a deleted talk
        return 1;
    }
    auto* part = dynamic_cast<CNetDocPart*>(&net);
    if (parent)
        net.ResetSession(talk->GetCnid());
    else if (part && !part->HasParent())
        part->RemoveRoutedThrough(talk); // the stations behind the child went with it
    else
        net.RemoveParticipant(talk->GetCnid());
    return 1;
}

std::unique_ptr<CNetDoc> CNetDocParts::CreateNetDoc(CVornDoc& document) {
    if (!m_station)
        return CDocPartsFactory::CreateNetDoc(document);
    return std::make_unique<CNetDocPart>(document, *m_station);
}

void CNetDocParts::InitNetUserName(CNetDoc&) {
    if (m_station)
        ::InitNetUserName(m_station->App());
}
