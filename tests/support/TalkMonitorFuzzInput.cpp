/*
 * Feeds length-prefixed packets to one talk of a test station and compares counters around each
 * packet to detect side effects of refused ones. The flag byte decides which station FuzzStation
 * builds, and the main loop runs until the input or the talk ends. A broken promise stops the run
 * and comes back as a result with a reason, not as an abort. The seed builders below write the
 * same record format and use the same flag bits, so a change to either must be made on both sides.
 */
#include "tests/support/TalkMonitorFuzzInput.h"

#include "document/DocumentPacket.h"
#include "net/NetPacket.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "tests/support/NetStationHarness.h"

#include <string_view>

namespace {

constexpr std::uint8_t kDocumentTalk = 1;
// This bit and kNotAccepting matter only together with kDocumentTalk, because the constructor
// returns before reading them for a pending talk.
constexpr std::uint8_t kCopy = 2;
constexpr std::uint8_t kNetDde = 4;
constexpr std::uint8_t kNotAccepting = 8;
constexpr std::uint8_t kRawSequence = 16;
// The seeds carry this value low byte first as their link id, so the two must change together.
constexpr DWORD kPendingOutgoing = 0x11223344;

// Everything a refused packet must leave alone.
struct Footprint {
    std::size_t handlerCalls = 0;
    std::size_t closes = 0;
    std::size_t broadcasts = 0;
    // Counts what was sent on the bystander talks only. Traffic on the talk under test is left
    // out, so a reply on it does not count as a breach.
    std::size_t sends = 0;
    std::size_t penHolders = 0;
    std::size_t removed = 0;
};

class FuzzStation {
public:
    explicit FuzzStation(std::uint8_t flags) {
        const WORD kind = (flags & kNetDde) ? TalkKindNetDde : TalkKindTcp;
        // Added in every configuration, before the talk under test, so that there is a pending
        // talk with a known outgoing handle besides the one being fed.
        m_answered = m_station.AddTalk(nullptr, 0, false, false, kind);
        m_answered->outgoingHandle = kPendingOutgoing;
        // A pending talk leaves m_document null and m_others empty; Measure then reports zero for
        // the document counters.
        if (!(flags & kDocumentTalk)) {
            m_talk = m_station.AddTalk(nullptr, 0, false, false, kind);
            return;
        }
        const bool copy = (flags & kCopy) != 0;
        m_document = m_station.MakeDocument(copy ? 2 : 1);
        m_document->m_acceptsPackets = (flags & kNotAccepting) ? 0 : 1;
        m_talk = m_station.AddTalk(m_document, 2, copy, true, kind);
        // These two siblings on the same document make a packet passed on to other talks visible
        // in the sum of sends.
        m_others.push_back(m_station.AddTalk(m_document, 3));
        m_others.push_back(m_station.AddTalk(m_document, 4, false, false));
    }

    CTestTalk* Talk() const { return m_talk; }
    TestStation& Station() { return m_station; }

    Footprint Measure() {
        Footprint print;
        print.handlerCalls = m_station.handlers.calls.size();
        print.closes = static_cast<std::size_t>(m_station.handlers.Count("CloseTalk"));
        if (m_document) {
            CRecordingNetDoc& net = TestStation::Net(m_document);
            print.broadcasts = net.broadcasts.size();
            print.penHolders = net.penHolders.size();
            print.removed = net.removedParticipants.size();
        }
        for (CTestTalk* talk : m_others)
            print.sends += talk->sent.size();
        // A packet may have made the station drop this talk, so it is looked up before it is
        // dereferenced.
        if (m_station.Has(m_answered))
            print.sends += m_answered->sent.size();
        return print;
    }

private:
    TestStation m_station;
    CVornDoc* m_document = nullptr;
    CTestTalk* m_talk = nullptr;
    CTestTalk* m_answered = nullptr;
    std::vector<CTestTalk*> m_others;
};

// Builds a fresh result, so the packet counts gathered up to the failure are not carried over.
TalkMonitorFuzzResult Broken(std::string detail) {
    TalkMonitorFuzzResult result;
    result.consistent = false;
    result.detail = std::move(detail);
    return result;
}

} // namespace

TalkMonitorFuzzResult RunTalkMonitorFuzzInput(std::span<const std::uint8_t> input) {
    if (input.empty())
        return {};
    // These three are declared ahead of the station so that they are destroyed after it and still
    // cover its teardown.
    NetTestWorld world;
    CDiagnosticCapture capture;
    CRecordingMessageBox boxes;
    const std::uint8_t flags = input[0];
    FuzzStation fuzz(flags);
    TestStation& station = fuzz.Station();
    CTalk* talk = fuzz.Talk();
    TalkMonitorFuzzResult result;
    std::size_t at = 1;
    // A record needs both length bytes; a single byte left at the end is ignored.
    while (talk && at + 2 <= input.size()) {
        const std::size_t length = input[at] | (input[at + 1] << 8);
        at += 2;
        // A length beyond the end is cut to what is left, so a shortened input still feeds its
        // last record: 500 announced with 20 left feeds 20. This also keeps the position within
        // the input, so the subtraction cannot wrap. A length of 0 feeds an empty packet.
        const std::size_t take = std::min(length, input.size() - at);
        std::vector<std::uint8_t> packet(input.begin() + static_cast<std::ptrdiff_t>(at),
                                         input.begin() + static_cast<std::ptrdiff_t>(at + take));
        at += take;
        // The size test keeps the write inside the packet; shorter ones go through unchanged. The
        // cast lets the number wrap to 0 after 65535.
        if (!(flags & kRawSequence) && packet.size() >= NetPacketHeaderSize)
            LittleEndianWriter(packet).PutU16At(PacketSequenceOffset,
                                                static_cast<WORD>(talk->GetInputSequence() + 1));
        // Judged after the sequence number is patched, so the verdict concerns the very bytes the
        // station receives.
        const bool refused = !NetPacketReader(packet.data(), packet.size()).IsAccepted();
        ++result.packetsFed;
        result.packetsAccepted += refused ? 0 : 1;
        const Footprint before = fuzz.Measure();
        const int kept = station.FeedRaw(talk, packet);
        // Feeding can end the talk, so the old pointer is not used again; the next record goes to
        // the talk the harness now refers to.
        talk = station.lastRef.talk;
        if (capture.AssertionCount() != 0)
            return Broken("an assertion failed");
        if (kept && talk && !station.Has(talk))
            return Broken("a kept talk is on no list");
        const bool dropped = !kept;
        if (dropped)
            talk = nullptr; // dropped: the harness closed it as the transport would
        if (refused) {
            const Footprint after = fuzz.Measure();
            const std::size_t closes = after.closes - before.closes;
            const std::size_t losses = closes + (dropped ? 1 : 0);
            // Each handler call during a refused packet has to be a CloseTalk. One CloseTalk
            // raises both counts by 1 and passes; one other handler raises only the first and
            // fails. Broadcasts, sends and pen holders must not move at all. Removed participants
            // have an upper limit instead of an exact value: a drop without CloseTalk gives losses
            // = 1, so none or one may be gone.
            if (after.handlerCalls - before.handlerCalls != closes ||
                after.broadcasts != before.broadcasts || after.sends != before.sends ||
                after.penHolders != before.penHolders ||
                after.removed - before.removed > losses) // a lost child is a participant gone
                return Broken("a refused packet reached a handler, a broadcast or a send");
        }
    }
    return result;
}

namespace {

// Records of a seed: each packet with its received length in front.
class SeedWriter {
public:
    explicit SeedWriter(std::uint8_t flags) { m_bytes.push_back(flags); }
    SeedWriter& Add(const std::vector<std::uint8_t>& packet) {
        // Low byte first, as the main loop reads it: 300 is stored as 0x2C, 0x01. Two bytes limit
        // a packet to 65535.
        m_bytes.push_back(static_cast<std::uint8_t>(packet.size()));
        m_bytes.push_back(static_cast<std::uint8_t>(packet.size() >> 8));
        m_bytes.insert(m_bytes.end(), packet.begin(), packet.end());
        return *this;
    }
    // Returns a copy, so the result outlives the temporary writer of a chained expression.
    std::vector<std::uint8_t> Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> Body(std::initializer_list<std::uint8_t> bytes) {
    return bytes;
}

// The first argument is taken by value, so linkId stays intact when several packets are built from
// it.
std::vector<std::uint8_t> Append(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint8_t> Chunk(WORD type, BYTE value, std::size_t length) {
    // Four bytes precede the data: the value, a zero and the length, low byte first. A length of
    // 512 is written as 0x00, 0x02 and makes a body of 516 bytes.
    std::vector<std::uint8_t> body{value, 0, static_cast<std::uint8_t>(length),
                                   static_cast<std::uint8_t>(length >> 8)};
    for (std::size_t i = 0; i < length; ++i)
        body.push_back(static_cast<std::uint8_t>(i * 7));
    return MakePacket(type, 2, body);
}

std::vector<std::uint8_t> PenPoints(int count) {
    // The count fills a single byte, so keep it below 256. The body takes 8 bytes plus 8 for each
    // point: 16 for one point, 88 for ten.
    std::vector<std::uint8_t> body{1, 0, 1, 0, 20, 0, static_cast<std::uint8_t>(count), 0};
    for (int i = 0; i < count; ++i)
        for (int word = 0; word < 2; ++word) {
            // Point 0 is 1000 and 1011, point 1 is 1037 and 1048. Each value goes out as four
            // bytes, lowest first, so 1000 becomes E8 03 00 00.
            const std::uint32_t value = static_cast<std::uint32_t>(1000 + 37 * i + word * 11);
            for (int b = 0; b < 4; ++b)
                body.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
        }
    // A single point travels under a different packet type from a run of points.
    return MakePacket(count == 1 ? 29 : 33, 2, body);
}

} // namespace

std::vector<std::vector<std::uint8_t>> TalkMonitorFuzzSeeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    // The bytes of kPendingOutgoing, lowest first, which lets the answer packet name the pending
    // talk set up by FuzzStation.
    const std::vector<std::uint8_t> linkId{0x44, 0x33, 0x22, 0x11};
    // The handshake on a pending talk, both transports.
    for (std::uint8_t flags : {std::uint8_t{0}, kNetDde})
        seeds.push_back(SeedWriter(flags)
                            .Add(MakePacket(NET_CONNECT, 0, Append(linkId, TextBody("alpha"))))
                            .Add(MakePacket(NET_ANS_CONNECT, 0,
                                            Append(Append(linkId, Body({1, 0, 2, 0})),
                                                   Append(TextBody("Notes"), TextBody("Plan")))))
                            .Add(MakePacket(NET_OPEN_DOC, 0, ByteAndText(0, "Notes")))
                            .Add(MakePacket(NET_ANS_OPEN_DOC, 0, Body({0, 0})))
                            .Add(MakePacket(NET_CREATE_DOC, 1, ByteAndText(2, "\\Notes")))
                            .Add(MakePacket(NET_ANS_CREATE_DOC, 1, Body({1, 0})))
                            .Bytes());
    // Document packets at the owner and at a copy, accepted or not.
    const std::vector<std::uint8_t> penDown = PenPoints(1);
    // The offset counts from the start of the finished packet, not of the body PenPoints built;
    // what follows becomes the new body.
    const std::vector<std::uint8_t> penUp =
        MakePacket(31, 2, std::vector<std::uint8_t>(penDown.begin() + 8, penDown.end()));
    // The casts are needed because | yields int, while the braced list must have one element type.
    for (std::uint8_t flags : {kDocumentTalk, std::uint8_t(kDocumentTalk | kCopy),
                               std::uint8_t(kDocumentTalk | kNotAccepting)})
        seeds.push_back(SeedWriter(flags)
                            .Add(penDown)
                            .Add(PenPoints(10))
                            .Add(penUp)
                            .Add(MakePacket(28, 2, Body({0x4d, 0x80})))
                            .Add(MakePacket(52, 2, Body({0, 0, 255, 0, 3, 0})))
                            .Bytes());
    // A transfer's chunks at a copy.
    seeds.push_back(SeedWriter(kDocumentTalk | kCopy)
                        .Add(MakePacket(NET_FILE_BEGIN, 1))
                        .Add(Chunk(NET_FILE_DATA, 0, 512))
                        .Add(Chunk(NET_FILE_DATA, 0, 100))
                        .Add(MakePacket(NET_FILE_END, 1))
                        .Add(MakePacket(NET_FILE_ACK, 1))
                        .Bytes());
    // An exchange run.
    seeds.push_back(SeedWriter(kDocumentTalk)
                        .Add(Chunk(NET_EXCH_BEGIN, 3, 12))
                        .Add(Chunk(NET_EXCH_ITEM, 2, 300))
                        .Add(MakePacket(NET_EXCH_ACK, 2))
                        .Bytes());
    // Requests from a child at the owner; answers from the parent at a copy.
    seeds.push_back(SeedWriter(kDocumentTalk)
                        .Add(MakePacket(NET_USER_NAME, 2, TextBody("Ann")))
                        .Add(MakePacket(NET_REQ_PEN, 2))
                        .Add(MakePacket(NET_FREE_PEN, 2))
                        .Add(MakePacket(NET_REQ_NODE, 2, ByteAndText(0, "beta\x0c\\\\gamma")))
                        .Add(MakePacket(NET_DEL_CNID, 2, ByteAndText(0, "Ann")))
                        .Bytes());
    // The first text is split after \x0c because the b and e of beta are hexadecimal digits and
    // would be read into the escape. The g of gamma is not one, so that text needs no split.
    seeds.push_back(SeedWriter(kDocumentTalk | kCopy)
                        .Add(MakePacket(NET_GIVE_PEN, 2,
                                        TextBody("Ann\x0c"
                                                 "beta")))
                        .Add(MakePacket(NET_ANS_NODE, 2, ByteAndText(5, "alpha\x0cgamma")))
                        .Add(MakePacket(NET_NOTIFY, 3))
                        .Add(MakePacket(NET_DEBUG, 1, Append(Body({0, 0}), TextBody("DBG"))))
                        .Add(MakePacket(99, 1))
                        .Add(MakePacket(16, 1))
                        .Bytes());
    return seeds;
}
