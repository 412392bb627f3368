/*
 * Drives CTalkTCP over an in-memory Winsock, from raw stream bytes to the packets the monitor's
 * handlers get, and back out through the send queue. A test usually dials the station with Link,
 * writes at the peer's end or calls SendData, and then runs queue.DeliverAll so that the socket
 * notifications take effect. Results are read from shared records: handler calls, close reasons,
 * boxes, time-outs and the trace. The fake library must be in place before a station starts and
 * stay until it has stopped.
 */
#include "net/TalkTCP.h"

#include "document/DocumentPacket.h"
#include "net/NetPacket.h"
#include "net/TcpTransport.h"
#include "net/TransportStartup.h"
#include "platform/Diagnostics.h"
#include "platform/FakeWinSock.h"
#include "platform/MessageBox.h"
#include "platform/RecordingMessageQueue.h"
#include "tests/support/TcpTestStation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using winsock::SOCKET;

// Used both as the port the station listens on and as the one it connects to, so a talk can link
// to its own station.
constexpr WORD kPort = 1878;

// Runs the packets together without any mark between them, as a TCP stream does; the talk has to
// find the borders from the length fields.
std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& packets) {
    std::vector<std::uint8_t> bytes;
    for (const auto& packet : packets)
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    return bytes;
}

// NET_CONNECT packets numbered by their cnid, with sequence numbers from first on.
std::vector<std::vector<std::uint8_t>> Connects(const std::vector<std::size_t>& lengths,
                                                WORD first = 1) {
    std::vector<std::vector<std::uint8_t>> packets;
    // The cnid is one byte, so it would start again at 0 after 256 packets; the longest list here
    // has 200. Sequence numbers count on from first, because a packet out of sequence closes the
    // link.
    for (std::size_t i = 0; i < lengths.size(); ++i)
        packets.push_back(SequencedPacket(NET_CONNECT, static_cast<BYTE>(i), lengths[i],
                                          static_cast<WORD>(first + i)));
    return packets;
}

// Runs one started station on the fake library. Members are built in the order they are declared,
// so m_previous, the last, installs the fake once the fake and the station object exist. Start
// comes later, in the constructor's body.
class CTalkTCPTest : public ::testing::Test {
protected:
    CTalkTCPTest() : m_previous(SetWinSockLibrary(&fake)) {
        // Gives the station its own host name and address before Start, which takes both over.
        fake.hosts["fakehost"] = fake.inet_addr("127.0.0.1");
        LoadWinSock();
        EXPECT_TRUE(node.Start());
    }
    ~CTalkTCPTest() override {
        // The reverse of the set-up: the station closes its sockets while the library is still
        // loaded, and the previous library comes back last.
        node.Stop();
        FreeWinSock();
        SetWinSockLibrary(m_previous);
    }

    // A peer links to the station: answers the peer's end; talk is the link's new talk.
    SOCKET Link() {
        const SOCKET end = fake.Dial(kPort);
        // The station takes the dialled link when the notification is delivered; until then there
        // is no new talk to find.
        queue.DeliverAll();
        talk = node.NewestIncoming();
        EXPECT_NE(talk, nullptr);
        return end;
    }
    // The cnids of the NET_CONNECT packets that reached the monitor, in order.
    std::vector<BYTE> Handed() const {
        // The record grows over the whole test, so a test that repeats its steps has to clear
        // node.handlers.calls in between.
        std::vector<BYTE> cnids;
        for (const auto& call : node.handlers.calls)
            if (call.name == "OnNetConnect")
                cnids.push_back(call.cnid);
        return cnids;
    }
    // The FD_WRITE notifications posted (by anyone) so far.
    int PostedWrites() const {
        // Delivered messages stay in the record, so tests compare the count with an earlier one
        // and do not expect it to fall.
        int count = 0;
        for (const Message& message : queue.MessagesOf(CRecordingMessageQueue::Kind::Post))
            if (message.message == WM_SOCKET_MESSAGE &&
                winsock::WSAGETSELECTEVENT(message.lParam) == winsock::FD_WRITE)
                ++count;
        return count;
    }

    CDiagnosticCapture diagnostics;
    CRecordingMessageBox boxes;
    NetTestWorld world;
    CRecordingMessageQueue queue;
    CFakeWinSock fake;
    TcpTestStation node{kPort, kPort};
    CTalkTCP* talk = nullptr;

private:
    CWinSockLibrary* m_previous;
};

// --- Framing ----------------------------------------------------------------------------------

struct FramingCase {
    const char* name;
    std::vector<std::size_t> lengths; // the packets, in order
    int recvChunk;                    // bytes per recv (0: all)
    std::vector<BYTE> handed;         // the packets that reach the monitor
};

class CTalkTCPFramingTest : public CTalkTCPTest,
                            public ::testing::WithParamInterface<FramingCase> {};

TEST_P(CTalkTCPFramingTest, HandsWholePacketsInOrder) {
    const FramingCase& c = GetParam();
    const SOCKET end = Link();
    // Limits what one recv gives, so that packet borders and read borders fall in different
    // places.
    fake.SetRecvChunk(talk->GetSocket(), c.recvChunk);
    fake.Write(end, Joined(Connects(c.lengths)));
    queue.DeliverAll();
    EXPECT_EQ(Handed(), c.handed);
    // Nothing may be left over after the last packet, and a buffer that grew for a long one must
    // be back at its normal size.
    EXPECT_EQ(talk->GetHeldBytes(), 0u);
    EXPECT_EQ(talk->GetCapacity(), CTalkTCP::ReceiveCapacity);
}

// A chunk of 5 ends inside the 8-byte header, so 20 bytes take four reads. 3000 bytes at 1024 a
// read need at least three. ByteByByte puts 13 + 14 = 27 bytes together one at a time.
INSTANTIATE_TEST_SUITE_P(
    Streams, CTalkTCPFramingTest,
    ::testing::Values(FramingCase{"ThreeInOneRead", {20, 30, 40}, 0, {0, 1, 2}},
                      FramingCase{"SplitHeaderOnANewLink", {20}, 5, {0}},
                      FramingCase{"LongerThanTheBuffer", {3000, 20}, 1024, {0, 1}},
                      FramingCase{"LargestPacket", {32767}, 0, {0}},
                      FramingCase{"ByteByByte", {13, 14}, 1, {0, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CTalkTCPTest, ThreeInOneReadComeFromTheOneBuffer) {
    const SOCKET end = Link();
    fake.Write(end, Joined(Connects({20, 30, 40})));
    // Counted after the write, so the read notification that the write itself causes is included
    // already.
    const std::size_t posts = queue.MessagesOf(CRecordingMessageQueue::Kind::Post).size();
    queue.DeliverAll();
    EXPECT_EQ(Handed(), (std::vector<BYTE>{0, 1, 2}));
    // One read notification, one recv: nothing is posted again.
    EXPECT_EQ(queue.MessagesOf(CRecordingMessageQueue::Kind::Post).size(), posts);
}

TEST_F(CTalkTCPTest, BufferGrowsToALongPacketAndBack) {
    const SOCKET end = Link();
    fake.SetRecvChunk(talk->GetSocket(), 1024);
    const auto packet = SequencedPacket(NET_CONNECT, 7, 3000, 1);
    fake.Write(end, std::vector<std::uint8_t>(packet.begin(), packet.begin() + 1024));
    queue.DeliverAll();
    // The length field is in the first 1024 bytes, so the buffer grows at once to the packet's
    // exact size, while the monitor hears nothing until the other 1976 bytes have come.
    EXPECT_EQ(talk->GetCapacity(), 3000);
    EXPECT_EQ(talk->GetHeldBytes(), 1024u);
    EXPECT_TRUE(Handed().empty());
    fake.Write(end, std::vector<std::uint8_t>(packet.begin() + 1024, packet.end()));
    queue.DeliverAll();
    EXPECT_EQ(Handed(), (std::vector<BYTE>{7}));
    EXPECT_EQ(talk->GetCapacity(), CTalkTCP::ReceiveCapacity);
    EXPECT_EQ(talk->GetHeldBytes(), 0u);
}

TEST_F(CTalkTCPTest, MonitorDroppingTheSecondOfTwoClosesBeforeReadingOn) {
    const SOCKET end = Link();
    // Kept apart because the talk is gone when the socket is checked.
    const SOCKET socket = talk->GetSocket();
    node.handlers.during["OnNetConnect"] = [&](CTalk*) {
        // The call is recorded before its hook runs, so the size is 2 within the second packet.
        // That answer of 0 makes the station close the link, and the third packet, though read
        // already, is not handed over.
        node.handlers.answers["OnNetConnect"] = Handed().size() == 2 ? 0 : 1;
    };
    fake.Write(end, Joined(Connects({20, 20, 20})));
    queue.DeliverAll();
    EXPECT_EQ(Handed(), (std::vector<BYTE>{0, 1}));
    EXPECT_EQ(node.handlers.closeReasons, (std::vector<std::string>{"TalkMon delets CTalkTCP\n"}));
    EXPECT_FALSE(fake.IsOpen(socket));
    EXPECT_EQ(node.NewestIncoming(), nullptr);
}

TEST_F(CTalkTCPTest, ImpossibleLengthsDropTheLinkAndNothingElse) {
    // 7 is one less than the header's 8 bytes, and 32768 is one more than the largest packet of
    // the framing cases.
    for (const unsigned length : {0u, 7u, 32768u}) {
        SCOPED_TRACE(length);
        // The bystander is linked first, so that the link to be dropped is the newest; after the
        // drop NewestIncoming must find the bystander again.
        const SOCKET other = Link();
        CTalkTCP* bystander = talk;
        const SOCKET end = Link();
        const SOCKET socket = talk->GetSocket();
        auto packet = SequencedPacket(NET_CONNECT, 0, 20, 1);
        // Low byte first: 32768 is 0x8000 and is stored as 00 80.
        packet[PacketLengthOffset] = static_cast<std::uint8_t>(length & 0xff);
        packet[PacketLengthOffset + 1] = static_cast<std::uint8_t>(length >> 8);
        fake.Write(end, packet);
        queue.DeliverAll();
        EXPECT_TRUE(Handed().empty());
        EXPECT_FALSE(fake.IsOpen(socket));
        EXPECT_EQ(node.handlers.closeReasons.back(), "Wrong packet length");
        // The other link still carries packets.
        fake.Write(other, SequencedPacket(NET_CONNECT, 9, 20, 1));
        queue.DeliverAll();
        EXPECT_EQ(Handed(), (std::vector<BYTE>{9}));
        EXPECT_EQ(node.NewestIncoming(), bystander);
        // Clears the record and closes the bystander's link, so that the next length begins with
        // no packets handed over and no old talk.
        node.handlers.calls.clear();
        fake.Close(other);
        queue.DeliverAll();
    }
}

TEST_F(CTalkTCPTest, RandomSplitsHandTheReferenceParse) {
    // The fixed seed repeats the same run with a given standard library, so a failure can be
    // brought about again.
    std::mt19937 random(38);
    std::uniform_int_distribution<std::size_t> length(13, 4000);
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 200; ++i)
        lengths.push_back(length(random));
    const auto bytes = Joined(Connects(lengths));
    const SOCKET end = Link();
    std::uniform_int_distribution<int> chunk(1, 3000);
    // The size written and the size one recv may give are drawn separately, so a read may end
    // within a write. The minimum with the bytes left keeps the last piece inside the stream.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t size =
            std::min<std::size_t>(static_cast<std::size_t>(chunk(random)), bytes.size() - at);
        fake.SetRecvChunk(talk->GetSocket(), chunk(random));
        fake.Write(end, std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at),
                                                  bytes.begin() + static_cast<long>(at + size)));
        queue.DeliverAll();
        at += size;
    }
    // The i-th packet carries cnid i, so the numbers 0 to 199 in order show that none was lost,
    // doubled or moved.
    std::vector<BYTE> expected;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        expected.push_back(static_cast<BYTE>(i));
    EXPECT_EQ(Handed(), expected);
    EXPECT_EQ(talk->GetHeldBytes(), 0u);
}

TEST_F(CTalkTCPTest, PeerCloseDropsTheNewLinkAndResetReachesTheCloseOfARegisteredOne) {
    const SOCKET first = Link();
    const SOCKET firstSocket = talk->GetSocket();
    fake.Close(first);
    queue.DeliverAll();
    EXPECT_EQ(node.NewestIncoming(), nullptr);
    EXPECT_FALSE(fake.IsOpen(firstSocket));

    // Registered by the peer protocol on the pending list: a reset is the close path's.
    const SOCKET second = Link();
    CTalkTCP* registered = talk;
    // Does what the peer protocol does on NET_CONNECT: the talk goes to the pending list and is no
    // longer found among the incoming ones.
    node.handlers.during["OnNetConnect"] = [&](CTalk* t) { node.app.GetPendingTalks().AddTail(t); };
    fake.Write(second, SequencedPacket(NET_CONNECT, 0, 20, 1));
    queue.DeliverAll();
    EXPECT_EQ(node.NewestIncoming(), nullptr);
    EXPECT_TRUE(node.Has(registered));
    fake.Reset(second);
    queue.DeliverAll();
    // A registered talk is closed through DisconnectHandler, which also takes it off the pending
    // list.
    EXPECT_EQ(node.handlers.Count("DisconnectHandler"), 1);
    EXPECT_TRUE(node.app.GetPendingTalks().IsEmpty());
}

struct ReadErrorCase {
    const char* name;
    int error;
    bool registered; // on the pending list (else a new link's talk)
    // Whether the talk must be gone after the delivery.
    bool dropped;
    int disconnects; // DisconnectHandler calls
};

class CTalkTCPReadErrorTest : public CTalkTCPTest,
                              public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(CTalkTCPReadErrorTest, WouldBlockWaitsInProgressTriesAgainTheRestDrops) {
    const ReadErrorCase& c = GetParam();
    const SOCKET end = Link();
    // The registered case takes one packet first, so its next one must have sequence number 2; a
    // new link begins with 1.
    if (c.registered) {
        node.app.GetPendingTalks().AddTail(talk);
        fake.Write(end, SequencedPacket(NET_CONNECT, 0, 20, 1));
        queue.DeliverAll();
    }
    // Tells whether the talk still exists without touching the talk, which may have been deleted.
    const TalkGuard guard(talk);
    // Set after the first packet has been delivered, so that the failure meets the recv for the
    // second one.
    fake.FailNext("recv", c.error);
    fake.Write(end, SequencedPacket(NET_CONNECT, 1, 20, c.registered ? 2 : 1));
    queue.DeliverAll();
    EXPECT_EQ(!guard.IsAlive(), c.dropped);
    EXPECT_EQ(node.handlers.Count("DisconnectHandler"), c.disconnects);
    if (!c.dropped) {
        EXPECT_EQ(Handed().back(), 1); // read when it came again
    }
}

// Both resets drop the talk, but DisconnectHandler is called for the registered one alone. The two
// passing errors leave the link up, and the packet is read later.
INSTANTIATE_TEST_SUITE_P(
    Errors, CTalkTCPReadErrorTest,
    ::testing::Values(ReadErrorCase{"WouldBlock", winsock::WSAEWOULDBLOCK, false, false, 0},
                      ReadErrorCase{"InProgress", winsock::WSAEINPROGRESS, false, false, 0},
                      ReadErrorCase{"ResetOfANewLink", winsock::WSAECONNRESET, false, true, 0},
                      ReadErrorCase{"ResetOfARegisteredLink", winsock::WSAECONNRESET, true, true,
                                    1}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Faults -----------------------------------------------------------------------------------

TEST_F(CTalkTCPTest, NestedReadsOfTwoSocketsBothReachTheMonitor) {
    const SOCKET a = Link();
    // Link overwrites talk, so A's is kept before B is dialled.
    CTalkTCP* talkA = talk;
    const SOCKET b = Link();
    CTalkTCP* talkB = talk;
    // A box inside A's packet: B's read notification arrives in its modal loop.
    node.handlers.during["OnNetConnect"] = [&](CTalk* t) {
        // Acts on A's packet alone; otherwise B's packet would run the same steps again from
        // inside.
        if (t == talkA) {
            fake.Write(b, SequencedPacket(NET_CONNECT, 2, 20, 1));
            queue.DeliverAll();
        }
    };
    fake.Write(a, SequencedPacket(NET_CONNECT, 1, 20, 1));
    queue.DeliverAll();
    // A's call is recorded before its hook, so 1 stands before 2 although B's packet is finished
    // first. Both reads need their own data, as the inner one runs while the outer is not done.
    EXPECT_EQ(Handed(), (std::vector<BYTE>{1, 2}));
    EXPECT_EQ(node.handlers.calls.back().talk, talkB);
}

TEST_F(CTalkTCPTest, TalkClosedDuringABoxEndsTheLoop) {
    const SOCKET end = Link();
    node.handlers.during["OnNetConnect"] = [&](CTalk* t) {
        // The action runs while the box is up, so the talk is closed in the middle of its own
        // packet handler.
        boxes.QueueAnswer(IDOK, [&, t] { node.handlers.CloseTalk(t, t->GetHandle(), "box"); });
        node.app.MessageBox("a box", MB_OK);
    };
    fake.Write(end, Joined(Connects({20, 20, 20})));
    queue.DeliverAll();
    // Three packets came in together. After the handler the loop must find out that the talk is
    // gone before it goes on to the second.
    EXPECT_EQ(Handed(), (std::vector<BYTE>{0}));
    EXPECT_EQ(node.handlers.closeReasons, (std::vector<std::string>{"box"}));
}

TEST_F(CTalkTCPTest, DottedAddressConnectsWithoutAReverseLookUp) {
    auto* outgoing = new CTalkTCP(node.station);
    // The talk has to be on the pending list before the notification is delivered, as the
    // connected event is handled for a talk found there.
    node.app.GetPendingTalks().AddTail(outgoing);
    EXPECT_TRUE(outgoing->Connect("127.0.0.1"));
    EXPECT_EQ(fake.reverseLookups, 0);
    EXPECT_EQ(outgoing->GetConnectState(), TalkConnecting);
    EXPECT_EQ(outgoing->GetRemoteName(), CString("127.0.0.1"));
    // Connected: the pending talk says NET_CONNECT.
    queue.DeliverAll();
    EXPECT_EQ(outgoing->GetConnectState(), TalkNotConnecting);
    EXPECT_EQ(outgoing->GetOutputSequence(), 1);

    auto* unknown = new CTalkTCP(node.station);
    EXPECT_FALSE(unknown->Connect("nohost"));
    EXPECT_NE(diagnostics.TraceText().find("Connect : gethostbyname() failed."), std::string::npos);
    EXPECT_EQ(unknown->GetSocket(), CTalkTCP::NoSocket);
    // This talk was never put on a list, so the test deletes it itself.
    delete unknown;
}

TEST_F(CTalkTCPTest, RefusedConnectIsAFailedConnect) {
    // The second port is the one to connect to, and nothing listens on 9999.
    node.Tcp().SetPorts(kPort, 9999);
    auto* outgoing = new CTalkTCP(node.station);
    node.app.GetPendingTalks().AddTail(outgoing);
    // Closes the talk when the failure is reported, which is why the pending list must be empty at
    // the end.
    node.app.onConnectTimeout = [&](UINT, CTalk* t) {
        node.handlers.CloseTalk(t, t->GetHandle(), "refused");
    };
    // Connect still answers TRUE, since the refusal arrives later as a notification.
    ASSERT_TRUE(outgoing->Connect("127.0.0.1"));
    queue.DeliverAll();
    ASSERT_EQ(node.app.timeouts.size(), 1u);
    EXPECT_EQ(node.app.timeouts[0].id, TalkLinkTimer);
    EXPECT_TRUE(node.app.GetPendingTalks().IsEmpty());
}

TEST_F(CTalkTCPTest, PeerNameLosesTwoBackslashes) {
    CTalkTCP names(node.station);
    // The literal stands for two backslashes and the name. Exactly two are taken off; a single one
    // stays, as the next line checks.
    EXPECT_EQ(names.GetPeerName("\\\\peer"), CString("peer"));
    EXPECT_EQ(names.GetPeerName("\\peer"), CString("\\peer"));
    EXPECT_EQ(names.GetPeerName("peer"), CString("peer"));
    EXPECT_EQ(names.GetDescription(0x12345), CString("Socket : 9029"));
    EXPECT_EQ(names.GetLocalName(), CString("fakehost"));
}

TEST_F(CTalkTCPTest, NoDelayOnlyOnALinkToTheStationsOwnAddress) {
    auto* own = new CTalkTCP(node.station);
    node.app.GetPendingTalks().AddTail(own);
    // The address is the one the fixture gave to the station's own host name.
    ASSERT_TRUE(own->Connect("127.0.0.1"));
    EXPECT_TRUE(fake.HasNoDelay(own->GetSocket()));
    auto* other = new CTalkTCP(node.station);
    node.app.GetPendingTalks().AddTail(other);
    ASSERT_TRUE(other->Connect("10.1.2.3"));
    EXPECT_FALSE(fake.HasNoDelay(other->GetSocket()));
}

// --- Sending ----------------------------------------------------------------------------------

TEST_F(CTalkTCPTest, WouldBlockQueuesTheWholePacketUntilWritable) {
    const SOCKET end = Link();
    fake.Read(end);
    // A limit of 0 makes send answer that it would block, so none of the packet goes out and the
    // whole of it is queued.
    fake.SetSendLimit(talk->GetSocket(), 0);
    const auto packet = SequencedPacket(NET_CONNECT, 3, 40, 0);
    EXPECT_TRUE(talk->SendData(packet.data(), 40));
    EXPECT_EQ(talk->GetQueuedBlocks(), 1u);
    EXPECT_TRUE(fake.Read(end).empty());
    fake.MakeWritable(talk->GetSocket());
    queue.DeliverAll();
    EXPECT_EQ(talk->GetQueuedBlocks(), 0u);
    const auto arrived = fake.Read(end);
    ASSERT_EQ(arrived.size(), 40u);
    // The packet was built with sequence number 0, so the 1 was put in by SendData on its way out.
    EXPECT_EQ(arrived[PacketSequenceOffset], 1); // stamped
}

TEST_F(CTalkTCPTest, PartialSendsPostOneFlushPerTalk) {
    const SOCKET endA = Link();
    CTalkTCP* talkA = talk;
    const SOCKET endB = Link();
    CTalkTCP* talkB = talk;
    // Delivers what is left from linking, so that the count taken next is changed by the sends
    // alone.
    queue.DeliverAll();
    const int before = PostedWrites();
    fake.SetSendLimit(talkA->GetSocket(), 100);
    const auto packet = SequencedPacket(NET_CONNECT, 0, 300, 0);
    // 100 of the 300 bytes go out and 200 are queued. Winsock sends FD_WRITE only after a send
    // that would block, not after a partial one, so the talk has to post its own.
    EXPECT_TRUE(talkA->SendData(packet.data(), 300));
    EXPECT_EQ(fake.Read(endA).size(), 100u);
    EXPECT_EQ(talkA->GetQueuedBlocks(), 1u);
    EXPECT_EQ(PostedWrites(), before + 1);
    // A flush that is partial again, with that FD_WRITE waiting: no second one.
    talkA->FlushSendQueue();
    EXPECT_EQ(fake.Read(endA).size(), 100u);
    EXPECT_EQ(PostedWrites(), before + 1);
    // Another talk's partial send posts its own.
    fake.SetSendLimit(talkB->GetSocket(), 100);
    EXPECT_TRUE(talkB->SendData(packet.data(), 300));
    EXPECT_EQ(PostedWrites(), before + 2);
    // -1 takes the limits away. A's last 100 bytes complete its 300, while B's end, not read
    // before, gets 100 + 200 at once.
    fake.SetSendLimit(talkA->GetSocket(), -1);
    fake.SetSendLimit(talkB->GetSocket(), -1);
    queue.DeliverAll();
    EXPECT_EQ(fake.Read(endA).size(), 100u);
    EXPECT_EQ(fake.Read(endB).size(), 300u);
    EXPECT_EQ(talkA->GetQueuedBlocks() + talkB->GetQueuedBlocks(), 0u);
}

TEST_F(CTalkTCPTest, APacketSentWhileDataWaitsGoesBehindIt) {
    const SOCKET end = Link();
    fake.Read(end);
    fake.SetSendLimit(talk->GetSocket(), 0);
    const auto first = SequencedPacket(NET_CONNECT, 1, 50, 0);
    const auto second = SequencedPacket(NET_CONNECT, 2, 60, 0);
    EXPECT_TRUE(talk->SendData(first.data(), 50));
    fake.SetSendLimit(talk->GetSocket(), -1); // could take it now, but the queue goes first
    EXPECT_TRUE(talk->SendData(second.data(), 60));
    EXPECT_TRUE(fake.Read(end).empty());
    fake.MakeWritable(talk->GetSocket());
    queue.DeliverAll();
    const auto arrived = fake.Read(end);
    ASSERT_EQ(arrived.size(), 110u);
    // Byte 6 of a packet is the cnid, so at offset 50 + 6 it is the second packet's.
    EXPECT_EQ(arrived[6], 1);      // the first's cnid
    EXPECT_EQ(arrived[50 + 6], 2); // then the second
    EXPECT_EQ(arrived[50 + PacketSequenceOffset], 2);
}

TEST_F(CTalkTCPTest, WrongLengthFieldSendsNothingAndUsesNoSequence) {
    const SOCKET end = Link();
    fake.Read(end);
    auto packet = SequencedPacket(NET_CONNECT, 1, 50, 0);
    // The length field says 50, so 49 disagrees with it. The link stays open; a wrong call is
    // reported and costs no sequence number.
    EXPECT_FALSE(talk->SendData(packet.data(), 49));
    EXPECT_EQ(talk->GetOutputSequence(), 0);
    EXPECT_TRUE(fake.Read(end).empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wrong packet size !");
}

struct SendFailureCase {
    const char* name;
    const char* reason; // of the posted close
    // The texts shown, in order; the last one comes from the close.
    std::vector<std::string> boxes;
};

class CTalkTCPSendFailureTest : public CTalkTCPTest,
                                public ::testing::WithParamInterface<SendFailureCase> {};

TEST_P(CTalkTCPSendFailureTest, ClosesFromTheMessageLoopAfterTheSend) {
    const SendFailureCase& c = GetParam();
    const SOCKET end = Link();
    fake.Read(end);
    const std::string which = c.name;
    UINT length = 50;
    if (which == "SocketError")
        fake.FailNext("send", winsock::WSAECONNRESET);
    else if (which == "NoSendBlock") {
        fake.SetSendLimit(talk->GetSocket(), 0);
        node.Tcp().RefuseSendBlocks(1);
    } else {
        // One byte above the longest packet allowed. The header gives this same length, so the
        // check of length against field is not what refuses it.
        length = CTalkTCP::MaxPacket + 1;
    }
    std::vector<std::uint8_t> packet(length, 0);
    InitPacketHeader(packet, static_cast<WORD>(length), NET_CONNECT, 0);
    const WORD sequence = talk->GetOutputSequence();
    EXPECT_FALSE(talk->SendData(packet.data(), length));
    EXPECT_TRUE(node.handlers.closeReasons.empty()); // not inside the send
    // An over-long packet is refused before it gets a number. The other two fail after numbering,
    // and the number is not given back, as the link is about to close.
    EXPECT_EQ(talk->GetOutputSequence(), which == "TooLong" ? sequence : sequence + 1);
    // Nothing more goes out on it meanwhile.
    const auto small = SequencedPacket(NET_CONNECT, 0, 20, 0);
    EXPECT_FALSE(talk->SendData(small.data(), 20));
    // Runs the close that the failed send posted. Closing inside SendData would delete the talk
    // under its caller.
    queue.DeliverAll();
    EXPECT_EQ(node.handlers.closeReasons, (std::vector<std::string>{c.reason}));
    std::vector<std::string> shown;
    for (const auto& box : boxes.Boxes())
        shown.push_back(box.text);
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(node.NewestIncoming(), nullptr);
}

// The 3 in the texts is the number the fake gives to the link's socket, so it depends on how many
// sockets the fixture has opened before.
INSTANTIATE_TEST_SUITE_P(
    Failures, CTalkTCPSendFailureTest,
    ::testing::Values(
        SendFailureCase{"SocketError", "Write sock. failed", {"Connection closed : Socket : 3"}},
        SendFailureCase{"NoSendBlock",
                        "No mem. for send data buf.!",
                        {"SCB : No memory !!", "No mem. for send data buf.!",
                         "Connection closed : Socket : 3"}},
        SendFailureCase{
            "TooLong", "Write sock.: bad count!\n", {"Connection closed : Socket : 3"}}),
    [](const auto& param) { return std::string(param.param.name); });

// --- Notifications ----------------------------------------------------------------------------

struct NotificationCase {
    const char* name;
    WORD event;
    WORD error;
    std::vector<std::string> calls; // of the handlers
    std::size_t timeouts;           // reported to the application
    std::size_t sent;               // packets the talk sent
};

class CTalkTCPNotificationTest : public CTalkTCPTest,
                                 public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(CTalkTCPNotificationTest, ActsOnTheErrorHalfThenTheEvent) {
    const NotificationCase& c = GetParam();
    TcpTestStation& s = node;
    CTestTalk* pending = s.AddTalk(nullptr, 0);
    // Both handles are set, so the talk is found whether an event looks for an incoming or an
    // outgoing socket.
    pending->handle = 77;
    pending->outgoingHandle = 77;
    pending->SetConnectState(TalkConnecting);
    // Does nothing, so a reported time-out is counted and the talk stays on the list.
    node.app.onConnectTimeout = [&](UINT, CTalk*) {};
    // Called directly and not through the queue. The event is in the low word and the error in the
    // high word, the form WSAAsyncSelect uses.
    CTalkTCP::OnSocketMessage(node.station, 77, MAKELONG(c.event, c.error));
    EXPECT_EQ(node.handlers.Names(), c.calls);
    EXPECT_EQ(node.app.timeouts.size(), c.timeouts);
    // A disconnect may have removed the talk, and its count of sent packets must not be read then.
    if (node.Has(pending)) {
        EXPECT_EQ(pending->sent.size(), c.sent);
    }
}

// An error with FD_CONNECT is reported as a time-out. FD_CLOSE ends the talk with or without an
// error, and so does FD_READ with one. FD_WRITE does nothing here because this talk is no CTalkTCP
// with a queue to flush.
INSTANTIATE_TEST_SUITE_P(
    Events, CTalkTCPNotificationTest,
    ::testing::Values(
        NotificationCase{"Refused", winsock::FD_CONNECT, winsock::WSAECONNREFUSED, {}, 1, 0},
        NotificationCase{"ConnectTimedOut", winsock::FD_CONNECT, winsock::WSAETIMEDOUT, {}, 1, 0},
        NotificationCase{"Connected", winsock::FD_CONNECT, 0, {}, 0, 1},
        NotificationCase{
            "Reset", winsock::FD_CLOSE, winsock::WSAECONNRESET, {"DisconnectHandler"}, 0, 0},
        NotificationCase{
            "ReadError", winsock::FD_READ, winsock::WSAENETDOWN, {"DisconnectHandler"}, 0, 0},
        NotificationCase{"PeerClosed", winsock::FD_CLOSE, 0, {"DisconnectHandler"}, 0, 0},
        NotificationCase{"WriteOfAnotherKind", winsock::FD_WRITE, 0, {}, 0, 0},
        NotificationCase{"OutOfBand", winsock::FD_OOB, 0, {}, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CTalkTCPTest, WriteNotificationFlushesAPendingTalk) {
    const SOCKET end = Link();
    fake.Read(end);
    CTalkTCP* registered = talk;
    node.app.GetPendingTalks().AddTail(registered);
    fake.SetSendLimit(registered->GetSocket(), 0);
    const auto packet = SequencedPacket(NET_CONNECT, 0, 30, 0);
    registered->SendData(packet.data(), 30);
    fake.MakeWritable(registered->GetSocket());
    queue.DeliverAll();
    EXPECT_EQ(fake.Read(end).size(), 30u);
    // Added by hand above while it was still among the incoming talks, so it is taken off again
    // before the fixture shuts the station down.
    node.app.GetPendingTalks().RemoveAt(node.app.GetPendingTalks().Find(registered));
}

// --- Start-up ---------------------------------------------------------------------------------

struct StartupCase {
    const char* name;
    const char* box;   // null: none
    const char* trace; // null: none
};

// Installs no library in its constructor, because each case has to change the fake before
// LoadWinSock runs.
class TcpStartupTest : public ::testing::TestWithParam<StartupCase> {
protected:
    CDiagnosticCapture diagnostics;
    CRecordingMessageBox boxes;
    NetTestWorld world;
    CRecordingMessageQueue queue;
    CFakeWinSock fake;
};

TEST_P(TcpStartupTest, RefusesWithItsMessage) {
    const StartupCase& c = GetParam();
    const std::string which = c.name;
    CWinSockLibrary* previous = SetWinSockLibrary(&fake);
    fake.present = which != "NotLoaded";
    if (which == "StartupFails")
        fake.startupAnswer = winsock::WSASYSNOTREADY;
    if (which == "Version10")
        fake.offeredVersion = 0x0001;
    if (which == "FiveSockets")
        fake.maxSockets = 5;
    if (which == "SelectFails")
        fake.FailNext("WSAAsyncSelect", winsock::WSAENETDOWN);
    LoadWinSock();
    // A port already taken: another station listens on it.
    TcpTestStation first(kPort, kPort);
    if (which == "PortTaken") {
        ASSERT_TRUE(first.Start());
    }
    // In the PortTaken case this includes the first station's socket, so the check is for no
    // change and not for zero.
    const int open = fake.OpenCount();
    {
        TcpTestStation station(kPort, kPort);
        EXPECT_FALSE(station.Start());
        // Checked while the station still exists: the failed Start has to close its own socket and
        // not leave that to the destructor.
        EXPECT_EQ(fake.OpenCount(), open); // no socket left behind
    }
    std::vector<std::string> shown;
    for (const auto& box : boxes.Boxes())
        shown.push_back(box.text);
    // Without an expected box the list must be empty, so a message shown in a silent case fails as
    // well.
    EXPECT_EQ(shown, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    if (c.trace) {
        EXPECT_NE(diagnostics.TraceText().find(c.trace), std::string::npos);
    }
    first.Stop();
    FreeWinSock();
    SetWinSockLibrary(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TcpStartupTest,
    ::testing::Values(
        StartupCase{"NotLoaded", nullptr, nullptr}, StartupCase{"StartupFails", nullptr, nullptr},
        StartupCase{"Version10", "Windows Sockets version 1.0 not supported by winsock.dll",
                    nullptr},
        StartupCase{"FiveSockets", "This application requires a minimum of 6 supported sockets.",
                    nullptr},
        StartupCase{"PortTaken", nullptr, "bind() failed"},
        StartupCase{"SelectFails", nullptr, "WSAAsyncSelect() failed"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CTalkTCPTest, StartupNamesTheStationAndShutdownClosesEverything) {
    EXPECT_EQ(node.app.GetStationName(), CString("fakehost"));
    EXPECT_EQ(node.app.GetHostAddress(), CString("127.0.0.1"));
    Link();
    EXPECT_GT(fake.OpenCount(), 0);
    // The fixture's destructor calls Stop once more, so a second Stop must do no harm.
    node.Stop();
    // The listening socket and the accepted one are closed; the end returned by Link belongs to
    // the peer and stays open.
    EXPECT_EQ(fake.OpenCount(), 1); // the peer's end alone
    EXPECT_TRUE(node.app.GetHostName().IsEmpty());
    EXPECT_EQ(node.NewestIncoming(), nullptr);
}

} // namespace
