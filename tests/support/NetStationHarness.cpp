/*
 * Lets tests run the talk layer without a real application. NetTestWorld swaps the process-wide
 * services for test ones and must exist before the documents are made. A TestStation owns its
 * documents and the talks on their lists or on the pending list. Packets come in through Feed or
 * FeedRaw to the monitor, and broadcasts go out through a callback on each document's network
 * part.
 */
#include "tests/support/NetStationHarness.h"

#include "document/DocumentPacket.h"
#include "model/FontTable.h"
#include "net/NetPacket.h"
#include "net/TalkMonitor.h"
#include "net/TransportStartup.h"

// Each replaced global is remembered here or in a scope member, so worlds must be destroyed in
// reverse order of creation.
NetTestWorld::NetTestWorld()
    : m_appScope(m_app), m_brushScope(m_brushes), m_wheelScope(wheel),
      m_previousParts(SetDocParts(this)), m_previousTable(FontTable) {
    wheel.Init(m_window.GetSafeHwnd());
    FontTable = &m_fonts;
    LOGFONT builtIn;
    builtIn.lfHeight = -333;
    builtIn.lfWeight = 400;
    builtIn.SetFaceName("Courier New");
    m_fonts.SetDefaultLogFont(builtIn);
}

// The font table and the parts factory point into this object, so both are put back before its
// members go.
NetTestWorld::~NetTestWorld() {
    CurrentDocument = nullptr;
    PageMetrics = PageMetricsValues{};
    FontTable = m_previousTable;
    SetDocParts(m_previousParts);
}

std::unique_ptr<CNetDoc> NetTestWorld::CreateNetDoc(CVornDoc&) {
    auto net = std::make_unique<CRecordingNetDoc>();
    net->logging = true;
    return net;
}

// The header's length covers header and body together and is 16 bits wide, so the two may come to
// at most 65535 bytes.
std::vector<std::uint8_t> MakePacket(WORD type, BYTE cnid, std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> packet(NetPacketHeaderSize + body.size(), 0);
    InitPacketHeader(packet, static_cast<WORD>(packet.size()), type, cnid);
    std::copy(body.begin(), body.end(), packet.begin() + NetPacketHeaderSize);
    return packet;
}

// After 8 leading bytes come twenty 32-bit values, low byte first, from 1000 in steps of 13: 1013
// goes out as f5 03 00 00. The body is 8 + 20 * 4 = 88 bytes.
std::vector<std::uint8_t> PenMovePacket() {
    std::vector<std::uint8_t> body{1, 0, 1, 0, 20, 0, 10, 0};
    for (int i = 0; i < 20; ++i)
        for (int b = 0; b < 4; ++b)
            body.push_back(static_cast<std::uint8_t>((1000 + 13 * i) >> (8 * b)));
    return MakePacket(33, 1, body);
}

std::vector<std::uint8_t> TextBody(std::string_view text) {
    std::vector<std::uint8_t> body(text.begin(), text.end());
    body.push_back(0);
    return body;
}

// Value 5 with the text "ab" gives the five bytes 5, 0, 'a', 'b', 0.
std::vector<std::uint8_t> ByteAndText(BYTE value, std::string_view text) {
    std::vector<std::uint8_t> body{value, 0};
    const std::vector<std::uint8_t> rest = TextBody(text);
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

TestStation::TestStation() = default;

// Each talk leaves the list before it is disconnected and deleted, and all of them go while the
// transports still run. Talks on the documents' lists are not touched.
void TestStation::StopTransports() {
    CObList& pending = app.GetPendingTalks();
    while (!pending.IsEmpty()) {
        auto* talk = static_cast<CTalk*>(pending.RemoveHead());
        talk->Disconnect();
        delete talk;
    }
    ExitTalkTransports(station);
}

TestStation::~TestStation() {
    // Talks first (as a document's close disconnects and deletes them), then the documents.
    CObList& pending = app.GetPendingTalks();
    while (!pending.IsEmpty())
        delete static_cast<CTalk*>(pending.RemoveHead());
    for (auto& document : m_documents) {
        CObList& talks = document->GetNetDoc().GetTalkList();
        while (!talks.IsEmpty())
            delete static_cast<CTalk*>(talks.RemoveHead());
        // The application's list holds plain pointers, so each document is taken off before clear
        // destroys it.
        app.Documents().RemoveAt(app.Documents().Find(document.get()));
    }
    m_documents.clear();
}

CVornDoc* TestStation::MakeDocument(BYTE ownCnid) {
    auto document = std::make_unique<CVornDoc>();
    // The station owns the document through m_documents, so it must not delete itself when its
    // last view closes.
    document->m_bAutoDelete = FALSE;
    CRecordingNetDoc& net = Net(document.get());
    net.cnid = ownCnid;
    // Answers how many talks took the packet: with three talks, one the source and one not ready,
    // at most 1. The callback is held by the network part it refers to, so the reference stays
    // good.
    net.onBroadcast = [&net](CTalk* source, const void* packet, DWORD length) {
        NetPacketHeader header;
        ReadPacketHeader({static_cast<const BYTE*>(packet), length}, header);
        // A copy of the list: a send may close talks.
        std::vector<CTalk*> talks;
        for (CObject* talk : net.GetTalkList())
            talks.push_back(static_cast<CTalk*>(talk));
        int took = 0;
        for (CTalk* talk : talks) {
            if (talk == source || !talk->IsReadyFor(header))
                continue;
            took += talk->SendData(packet, length) ? 1 : 0;
        }
        return took;
    };
    CVornDoc* raw = document.get();
    app.Documents().AddTail(raw);
    m_documents.push_back(std::move(document));
    return raw;
}

// The cast holds because NetTestWorld makes every network part a CRecordingNetDoc; a document
// created without that factory must not be passed.
CRecordingNetDoc& TestStation::Net(CVornDoc* document) {
    return static_cast<CRecordingNetDoc&>(document->GetNetDoc());
}

CTestTalk* TestStation::AddTalk(CVornDoc* document, BYTE cnid, bool parent, bool ready, WORD kind) {
    auto* talk = new CTestTalk(station, kind);
    talk->SetCnid(cnid);
    talk->SetReady(ready);
    talk->SetDocument(document);
    // A pending talk has no network part to lead, so parent has no effect here.
    if (!document) {
        app.GetPendingTalks().AddTail(talk);
        return talk;
    }
    CRecordingNetDoc& net = Net(document);
    net.GetTalkList().AddTail(talk);
    if (parent) {
        talk->SetParent(TRUE);
        net.parentTalk = talk;
    }
    return talk;
}

// The packet is taken by value, so the stamp does not reach the caller's copy. After input
// sequence 7 it gets 8, and after 65535 it wraps to 0. A packet shorter than a header goes in
// unstamped, which lets tests feed truncated ones.
int TestStation::Feed(CTalk* talk, std::vector<std::uint8_t> packet) {
    if (packet.size() >= NetPacketHeaderSize)
        LittleEndianWriter(packet).PutU16At(PacketSequenceOffset,
                                            static_cast<WORD>(talk->GetInputSequence() + 1));
    return FeedRaw(talk, packet);
}

int TestStation::FeedRaw(CTalk* talk, std::span<const std::uint8_t> bytes) {
    // A copy of exactly the received size, so that a read past it is caught.
    const std::vector<std::uint8_t> received(bytes.begin(), bytes.end());
    lastRef = TalkRef{};
    lastRef.talk = talk;
    const int kept = TalkMonitor(lastRef, received.data(), received.size());
    // The talk is read from lastRef, not from the argument, because the monitor may have changed
    // or cleared it. The qualified call runs the base class's CloseTalk directly, without virtual
    // dispatch. After a result of 0 the caller's pointer may be dead; ask Has first.
    if (!kept && lastRef.talk)
        handlers.CTalkHandlers::CloseTalk(lastRef.talk, lastRef.talk->GetHandle(), "dropped");
    return kept;
}

// Compares pointers without following talk, so it can be asked about a talk already deleted.
bool TestStation::Has(const CTalk* talk) {
    auto onList = [talk](const CObList& list) {
        for (CObject* entry : list)
            if (entry == talk)
                return true;
        return false;
    };
    if (onList(app.GetPendingTalks()))
        return true;
    for (const auto& document : m_documents)
        if (onList(document->GetNetDoc().GetTalkList()))
            return true;
    return false;
}

// Both callbacks keep references to the view and the document, so neither may fire after one of
// them is gone.
void RunPenHoldTimer(CRecordingDocView& view, CVornDoc& document) {
    constexpr WORD kPenHoldTimer = 16;
    view.onUpdate = [&view, &document](LPARAM hint, CObject* object) {
        if (hint == HintCancelPenHold) {
            document.KillWheelTimer(kPenHoldTimer, &view);
            return;
        }
        // The cast gives null for a missing or different hint object, and then no timer starts.
        // The period comes from the hint's timer part.
        const auto* arg = dynamic_cast<const ViewHintArg*>(object);
        if (hint == HintStartPenHold && arg && arg->Get<HintTimer>())
            document.SetWheelTimer(kPenHoldTimer, arg->Get<HintTimer>()->periodMs, &view);
    };
    view.onWheelTimer = [&document](UINT id) {
        // Other timers of the view pass through here too and must not count as a tick.
        if (id == kPenHoldTimer)
            document.OnPenTimer(15);
    };
}
