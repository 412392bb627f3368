// The network-DDE transport over the stations' DDE agents: its set-up and shut-down, the
// opening of a link, the pokes that carry packets, and what a peer's pokes may cause.
#include "net/TalkNDDE.h"

#include "net/NddeTransport.h"
#include "net/NetPacket.h"
#include "net/TransportStartup.h"
#include "platform/Clipboard.h"
#include "platform/DdeAgent.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/RecordingMessageQueue.h"
#include "tests/support/FakeSocketsLoaded.h"
#include "tests/support/NetStationHarness.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An agent whose chosen call fails, for the set-up's failure paths.
class FailingAgent final : public CDdeAgent {
public:
    using CDdeAgent::CDdeAgent;
    // Names the call that is to fail: "share", "initialize", "register", "data" or "poke". An
    // empty or other text lets the calls through to CDdeAgent, so clearing it brings normal
    // working back.
    std::string failing;
    // Counted on entry, before the hook and the failure check, so refused and nested calls are
    // included.
    int transactions = 0;
    std::function<void()> duringTransaction;

    UINT NDdeShareAdd(const char* server, UINT level, const NDDESHAREINFO* share,
                      DWORD size) override {
        return failing == "share" ? NDDE_ACCESS_DENIED
                                  : CDdeAgent::NDdeShareAdd(server, level, share, size);
    }
    UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags,
                       DWORD reserved) override {
        return failing == "initialize"
                   ? DMLERR_DLL_USAGE
                   : CDdeAgent::DdeInitialize(instance, callback, flags, reserved);
    }
    // Fails the registration alone. Other commands still reach the base class, so the clean-up
    // after the failure can run as usual.
    HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command) override {
        if (failing == "register" && command == DNS_REGISTER)
            return 0;
        return CDdeAgent::DdeNameService(instance, service, reserved, command);
    }
    HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size, DWORD offset,
                                 HSZ item, UINT format, UINT command) override {
        if (failing == "data")
            return 0;
        return CDdeAgent::DdeCreateDataHandle(instance, source, size, offset, item, format,
                                              command);
    }
    // The order is count, hook, then failure. The hook runs while the caller's send is still in
    // progress, which lets a test call SendData again from inside it.
    HDDEDATA DdeClientTransaction(const BYTE* data, DWORD length, HCONV conversation, HSZ item,
                                  UINT format, UINT type, DWORD timeout,
                                  DWORD* transaction) override {
        ++transactions;
        if (duringTransaction) {
            // Once: moved out before it runs, as it may send again.
            const std::function<void()> once = std::move(duringTransaction);
            // A moved-from std::function has an unspecified value; null makes sure that a nested
            // call finds no hook.
            duringTransaction = nullptr;
            once();
        }
        // The base class is called even so, with conversation 0, so that it takes the data handle
        // over. Without that call the handle could stay live and fail the LiveDataHandles check.
        if (failing == "poke" && type == XTYP_POKE) {
            // The data handle is the library's whatever comes.
            CDdeAgent::DdeClientTransaction(data, length, 0, item, format, type, timeout,
                                            transaction);
            return 0;
        }
        return CDdeAgent::DdeClientTransaction(data, length, conversation, item, format, type,
                                               timeout, transaction);
    }
};

Bytes Packet(WORD type, const Bytes& body = {}) {
    return MakePacket(type, 0, body);
}

// Low byte first: 0x12345678 becomes 78 56 34 12.
Bytes U32(DWORD value) {
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A NET_ANS_CONNECT that accepts the link id, with no document names.
Bytes AnsConnect(DWORD linkId) {
    // The body is 8 bytes, four of link id and four zeros. With the 8-byte header that makes the
    // 16 that callers pass to SendData.
    return Packet(NET_ANS_CONNECT, U32(linkId) + Bytes{0, 0, 0, 0});
}

// Two stations, each with its own agent, share one name table and one recorded message queue.
// Completions and pokes wait until queue.DeliverAll runs, so a test can look at the state before
// and after a delivery. The agents are declared before the stations and so outlive them.
class TalkNDDETest : public ::testing::Test {
protected:
    TalkNDDETest() {
        // Names and ports have to match those given to agentA and agentB below; the entry for
        // mallory serves agents that single tests create.
        resolver.AddName("alpha", {"127.0.0.1", 1879});
        resolver.AddName("beta", {"127.0.0.1", 1880});
        resolver.AddName("mallory", {"127.0.0.1", 1881});
        a.station.Ndde().SetLibrary(&agentA);
        b.station.Ndde().SetLibrary(&agentB);
    }
    ~TalkNDDETest() override {
        // This also runs for stations that a test never started or has stopped already, so
        // ExitTalkTransports must accept both.
        Stop(a);
        Stop(b);
    }
    void Start(TestStation& station) {
        InitTalkTransports(station.station, nullptr);
        // A failed ASSERT_TRUE leaves this function alone; the calling test goes on.
        ASSERT_TRUE(station.station.IsNetDdeUp());
    }
    void Stop(TestStation& station) { ExitTalkTransports(station.station); }

    // B connects to A; A's talk of the link is registered on NET_CONNECT, accepts the peer
    // and answers; B's talk takes A's conversation on the answer. Answers B's talk.
    CTalkNDDE* Join() {
        Start(a);
        Start(b);
        // The hooks must be in place before the first delivery. Putting the talk on the pending
        // list registers it, and accepted is read from that list below.
        a.handlers.during["OnNetConnect"] = [this](CTalk* talk) {
            a.app.GetPendingTalks().AddTail(talk);
            EXPECT_TRUE(talk->AcceptPeer("\\\\beta"));
        };
        b.handlers.during["OnNetAnsConnect"] = [this](CTalk* talk) {
            // A has opened its conversation to B by now, so the newest one agentB serves becomes
            // the incoming side of B's talk.
            talk->SetHandle(agentB.NewestServingConversation());
        };
        auto* talk = new CTalkNDDE(b.station);
        EXPECT_TRUE(talk->Connect("\\\\alpha"));
        b.app.GetPendingTalks().AddTail(talk);
        queue.DeliverAll();
        EXPECT_EQ(a.handlers.Count("OnNetConnect"), 1);
        // Tests send more NET_CONNECT packets after Join. With the hook left in place, they would
        // put the talk on the pending list again.
        a.handlers.during.clear();
        // Null when A registered nothing; the answer is then skipped and the OnNetAnsConnect count
        // below reports the failure.
        accepted = a.app.GetPendingTalks().IsEmpty()
                       ? nullptr
                       : static_cast<CTalkNDDE*>(a.app.GetPendingTalks().GetHead());
        if (accepted) {
            // A link a peer opened: the handshake's first step waits on it.
            EXPECT_EQ(accepted->GetJoinStep(), JoinStep::incoming);
            EXPECT_TRUE(accepted->SendData(AnsConnect(talk->GetLinkId()).data(), 16));
            queue.DeliverAll();
        }
        EXPECT_EQ(b.handlers.Count("OnNetAnsConnect"), 1);
        b.handlers.during.clear();
        return talk;
    }

    CDiagnosticCapture diagnostics;
    CRecordingMessageBox boxes;
    CRecordingMessageQueue queue;
    NetTestWorld world;
    FakeSocketsLoaded sockets;
    CTableDdeResolver resolver;
    FailingAgent agentA{"alpha", 1879, resolver};
    FailingAgent agentB{"beta", 1880, resolver};
    TestStation a;
    TestStation b;
    CTalkNDDE* accepted = nullptr;
};

TEST_F(TalkNDDETest, StartupRepublishesTheShareAndShutdownReleasesEveryHandleOnce) {
    NDDESHAREINFO old;
    // A share of the same name for another application is planted first, so the check of
    // lpszTargetApp shows that start-up replaced it.
    old.szShareName = "TANDRIL$";
    old.lpszTargetApp = "OLD";
    ASSERT_EQ(agentA.NDdeShareAdd(nullptr, 2, &old, sizeof old), NDDE_NO_ERROR);
    Start(a);
    CNddeTransport& transport = a.station.Ndde();
    EXPECT_NE(transport.GetInstance(), 0u);
    NDDESHAREINFO share;
    ASSERT_EQ(agentA.NDdeShareGetInfo(nullptr, "TANDRIL$", 2, &share, sizeof share), NDDE_NO_ERROR);
    EXPECT_EQ(share.lpszTargetApp, "TANDRIL");
    EXPECT_EQ(share.dwPermissions1, 0x1Fu);
    EXPECT_EQ(a.app.GetStationName(), "alpha");
    // RegisterClipboardFormat gives the same value for the same name, so asking again yields the
    // value the transport should hold.
    EXPECT_EQ(transport.GetFormat(), RegisterClipboardFormat("TANDRIL"));
    // Two connects: the second service-name handle replaces the first, which goes.
    auto* first = new CTalkNDDE(a.station);
    auto* second = new CTalkNDDE(a.station);
    ASSERT_TRUE(first->OpenConversation("\\\\beta"));
    // Counted with the first service-name handle in place. The second connect makes one handle and
    // frees one, so a count higher by one would mean the old handle was kept.
    const std::size_t live = agentA.LiveStringHandles();
    ASSERT_TRUE(second->OpenConversation("\\\\mallory"));
    EXPECT_EQ(agentA.LiveStringHandles(), live);
    delete first;
    delete second;
    Stop(a);
    EXPECT_EQ(agentA.LiveStringHandles(), 0u);
    // A count of zero would not show a handle freed twice, so the trace is searched as well.
    EXPECT_TRUE(diagnostics.TraceText().find("freed already") == std::string::npos);
}

TEST_F(TalkNDDETest, AFailedStepLeavesNoInstanceAndConnectsFailAtOnce) {
    // The first three make one set-up call fail. "library" matches no call of FailingAgent; that
    // pass gives the station no library at all.
    for (const char* step : {"share", "initialize", "register", "library"}) {
        SCOPED_TRACE(step);
        TestStation station;
        agentA.failing = step;
        station.station.Ndde().SetLibrary(std::string(step) == "library" ? nullptr : &agentA);
        InitTalkTransports(station.station, nullptr);
        // Counted as available: the Workgroups commands stay.
        EXPECT_TRUE(station.station.IsNetDdeUp());
        EXPECT_EQ(station.station.Ndde().GetInstance(), 0u);
        // String handles made before the failing step must have been given back too.
        EXPECT_EQ(agentA.LiveStringHandles(), 0u);
        station.app.SetTalkMaker([&](WORD) { return new CTalkNDDE(station.station); });
        // The record of boxes runs on across the passes, so the check is for one more than before
        // and not for a total.
        const std::size_t boxesBefore = boxes.Boxes().size();
        station.app.Connect(TalkKindNetDde, "\\\\beta");
        EXPECT_TRUE(station.app.GetPendingTalks().IsEmpty());
        EXPECT_EQ(station.app.statusTexts.back(), "Connect : Can't connect to \\\\beta");
        ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
        EXPECT_EQ(boxes.Boxes().back().text, "Connection failed");
        EXPECT_EQ(world.wheel.GetEntryCount(), 0);
        ExitTalkTransports(station.station);
    }
}

TEST_F(TalkNDDETest, TheExecuteOpensTheLinkOrIsReported) {
    Start(a);
    Start(b);
    // Acknowledged within the time: NET_CONNECT goes at once.
    auto* talk = new CTalkNDDE(b.station);
    ASSERT_TRUE(talk->Connect("\\\\alpha"));
    // Connect answers TRUE once the execute is under way; the state changes when its completion is
    // delivered.
    EXPECT_EQ(talk->GetConnectState(), TalkConnecting);
    b.app.GetPendingTalks().AddTail(talk);
    queue.DeliverAll();
    EXPECT_EQ(talk->GetConnectState(), TalkNotConnecting);
    EXPECT_EQ(talk->GetOutputSequence(), 1); // NET_CONNECT
    EXPECT_EQ(a.handlers.Count("OnNetConnect"), 1);
    EXPECT_TRUE(b.app.timeouts.empty());

    // Refused (the share permits no execute): reported at once, not after the time-out.
    NDDESHAREINFO share;
    share.szShareName = "TANDRIL$";
    share.lpszTargetApp = "TANDRIL";
    share.dwPermissions1 = share.dwPermissions2 = 0x04;
    // The share is replaced after A has started. The conversation can still be opened, so Connect
    // answers TRUE and the refusal comes with the execute's completion.
    agentA.NDdeShareDel(nullptr, "TANDRIL$", 0);
    agentA.NDdeShareAdd(nullptr, 2, &share, sizeof share);
    auto* refused = new CTalkNDDE(b.station);
    ASSERT_TRUE(refused->Connect("\\\\alpha"));
    b.app.GetPendingTalks().AddTail(refused);
    queue.DeliverAll();
    // The test has not moved the clock yet, so this report comes from the refused completion and
    // not from the timer.
    ASSERT_EQ(b.app.timeouts.size(), 1u);
    EXPECT_EQ(b.app.timeouts[0].id, TalkLinkTimer);
    EXPECT_EQ(b.app.timeouts[0].talk, refused);
    EXPECT_EQ(refused->GetOutputSequence(), 0);

    // Never completed: timer 512 on the clock.
    auto* silent = new CTalkNDDE(b.station);
    // The queue is not delivered after this Connect, so the completion stays out and the timer has
    // to end the wait.
    ASSERT_TRUE(silent->Connect("\\\\alpha"));
    b.app.GetPendingTalks().AddTail(silent);
    // 4000 ms in ticks, plus two so that rounding down cannot stop the clock just short of the
    // limit.
    world.Ticks(4000 / CTimerWheel::kTickMs + 2);
    // (The first talk's NET_CONNECT is not answered either: 513 for it.)
    int silentTimeouts = 0;
    for (const auto& timeout : b.app.timeouts)
        silentTimeouts += timeout.talk == silent && timeout.id == TalkLinkTimer ? 1 : 0;
    EXPECT_EQ(silentTimeouts, 1);
}

TEST_F(TalkNDDETest, PacketsTravelBothWaysInOrderAndADisconnectClosesTheOtherSideOnce) {
    CTalkNDDE* talk = Join();
    // Join reports with EXPECT and returns even after a failed handshake, so the test has to stop
    // here before it uses accepted.
    ASSERT_NE(accepted, nullptr);
    // B's arriving talk was handed over: B has its one talk, with A's conversation.
    EXPECT_EQ(b.app.GetPendingTalks().GetCount(), 1);
    EXPECT_NE(talk->GetIncoming(), 0u);
    EXPECT_TRUE(b.station.Ndde().GetIncomingTalks().IsEmpty());
    talk->SetReady(TRUE);
    accepted->SetReady(TRUE);
    // Pokes on a connected talk complete without changing anything.
    const std::int16_t state = talk->GetConnectState();
    for (int i = 0; i < 20; ++i) {
        // 14 is the 8-byte header, the four bytes of U32(0) and two of text. The forty packets are
        // sent before the next delivery, so their order is put to the test.
        ASSERT_TRUE(talk->SendData(Packet(NET_CONNECT, U32(0) + Bytes{'b', 0}).data(), 14));
        ASSERT_TRUE(accepted->SendData(Packet(NET_CONNECT, U32(0) + Bytes{'a', 0}).data(), 14));
    }
    queue.DeliverAll();
    EXPECT_EQ(talk->GetConnectState(), state);
    // Each side took every packet in sequence (the monitor checks it, else it closes).
    EXPECT_EQ(talk->GetInputSequence(), 21);     // the answer and twenty
    EXPECT_EQ(accepted->GetInputSequence(), 21); // NET_CONNECT and twenty
    EXPECT_TRUE(boxes.Boxes().empty());
    // B closes: A's callback learns of it and closes A's talk once.
    talk->Disconnect();
    // Emptied before the delete, so that the list keeps no pointer to a deleted talk.
    b.app.GetPendingTalks().RemoveAll();
    delete talk;
    queue.DeliverAll();
    // Both conversations end at A; only the incoming one names A's talk.
    int found = 0;
    for (const auto& call : a.handlers.calls)
        found += call.name == "DisconnectHandler" && call.talk ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(a.app.GetPendingTalks().IsEmpty());
}

TEST_F(TalkNDDETest, AWrongLengthOrABusySlotSendsNothingAndUsesNoNumber) {
    CTalkNDDE* talk = Join();
    // After Join this is 1, as B has sent its NET_CONNECT and nothing else.
    const WORD sequence = talk->GetOutputSequence();
    Bytes packet = Packet(NET_CONNECT, U32(0) + Bytes{'b', 0});
    // The length field says 14, so 13 disagrees with it.
    EXPECT_FALSE(talk->SendData(packet.data(), 13));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Wrong packet size !");
    EXPECT_EQ(talk->GetOutputSequence(), sequence);
    // A data handle or a poke that cannot be had gives its number back.
    for (const char* failing : {"data", "poke"}) {
        agentB.failing = failing;
        EXPECT_FALSE(talk->SendData(packet.data(), 14));
        EXPECT_EQ(talk->GetOutputSequence(), sequence);
    }
    agentB.failing.clear();
    EXPECT_EQ(agentB.LiveDataHandles(), 0u);
    // A send reached again while another is being started is refused.
    BOOL inner = TRUE;
    agentB.duringTransaction = [&] { inner = talk->SendData(packet.data(), 14); };
    EXPECT_TRUE(talk->SendData(packet.data(), 14));
    EXPECT_FALSE(inner);
    // Two calls use one number, from 1 to 2: the outer send keeps its own and the nested one takes
    // none.
    EXPECT_EQ(talk->GetOutputSequence(), sequence + 1);
    queue.DeliverAll();
    EXPECT_EQ(accepted->GetInputSequence(), 2); // NET_CONNECT and the one packet
}

TEST_F(TalkNDDETest, AFailedExecuteIsNotAnOpenLink) {
    // Without the fix, every completion counted as success and NET_CONNECT went into a dead
    // conversation.
    Start(a);
    Start(b);
    agentA.NDdeShareDel(nullptr, "TANDRIL$", 0);
    auto* talk = new CTalkNDDE(b.station);
    ASSERT_TRUE(talk->Connect("\\\\alpha"));
    b.app.GetPendingTalks().AddTail(talk);
    // Taken after Connect, as the execute itself goes through DdeClientTransaction and is counted
    // already.
    const int transactions = agentB.transactions;
    queue.DeliverAll();
    EXPECT_EQ(agentB.transactions, transactions); // no NET_CONNECT poke
    ASSERT_EQ(b.app.timeouts.size(), 1u);
    EXPECT_EQ(b.app.timeouts[0].id, TalkLinkTimer);
}

TEST_F(TalkNDDETest, PokesThatAreNoWholePacketAreRefused) {
    Start(a);
    // Six bytes cannot hold the 8-byte header. The second case has 15 bytes and a length field of
    // 14; the third has 14 bytes and says 12.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"shorter than a header", Bytes{1, 0, 7, 0, 1, 0}},
        {"length field too long", Packet(NET_CONNECT, U32(0) + Bytes{'x', 0}) + Bytes{0}},
        {"length field too short",
         [] {
             Bytes p = Packet(NET_CONNECT, U32(0) + Bytes{'x', 0});
             // Byte 2 is the low byte of the length field; the high byte is 0 already.
             p[2] = 12;
             return p;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.handlers.calls.clear();
        // A bare agent plays the peer because CTalkNDDE::SendData refuses a wrong length itself,
        // so a talk could not send these bytes.
        CDdeAgent peer("mallory", 1881, resolver);
        DWORD instance = 0;
        peer.DdeInitialize(
            &instance,
            [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return HDDEDATA{0}; },
            DdeTransportFlags, 0);
        const HSZ service = peer.DdeCreateStringHandle(instance, "alpha\\NDDE$", CP_WINANSI);
        const HSZ topic = peer.DdeCreateStringHandle(instance, "TANDRIL$", CP_WINANSI);
        const HSZ item = peer.DdeCreateStringHandle(instance, "TANDRIL", CP_WINANSI);
        const HCONV conversation = peer.DdeConnect(instance, service, topic, nullptr);
        DWORD transaction = 0;
        peer.DdeClientTransaction(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), conversation,
                                  item, RegisterClipboardFormat("TANDRIL"), XTYP_POKE,
                                  TIMEOUT_ASYNC, &transaction);
        queue.DeliverAll();
        EXPECT_EQ(a.handlers.Count("OnNetConnect"), 0);
        EXPECT_EQ(a.handlers.Count("CloseTalk"), 1);
        EXPECT_TRUE(a.station.Ndde().GetIncomingTalks().IsEmpty());
    }
}

TEST_F(TalkNDDETest, APeerChoosesNeitherWhereTheAnswerGoesNorWhichTalkItTakes) {
    Start(a);
    Start(b);
    // A's NET_CONNECT handler opens the conversation back to the agent the link came from,
    // whatever computer the peer names; a name no computer has refuses the link.
    std::vector<CString> names = {"\\\\mallory", "\\\\waytoolongcomputername", "\\\\a\\b"};
    std::vector<BOOL> answers;
    std::vector<HCONV> opened;
    a.handlers.during["OnNetConnect"] = [&](CTalk* talk) {
        // answers.size() is the number of earlier calls, so the first link gets names[0] and the
        // third names[2]. A fourth would read past the end.
        answers.push_back(talk->AcceptPeer(names[answers.size()]));
        opened.push_back(static_cast<CTalkNDDE*>(talk)->GetOutgoing());
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* talk = new CTalkNDDE(b.station);
        ASSERT_TRUE(talk->Connect("\\\\alpha"));
        b.app.GetPendingTalks().AddTail(talk);
        queue.DeliverAll();
    }
    EXPECT_EQ(answers, (std::vector<BOOL>{TRUE, FALSE, FALSE}));
    CONVINFO info;
    // The first link was accepted under the name mallory, yet the partner is B's agent, on the
    // port of beta, 1880.
    ASSERT_TRUE(agentA.DdeQueryConvInfo(opened[0], 0, &info));
    EXPECT_EQ(info.partner.identity, agentB.Identity());
    EXPECT_EQ(info.partner.address, "127.0.0.1");
    EXPECT_EQ(info.partner.port, 1880);
    EXPECT_EQ(opened[1], 0u);
    // The hook refers to local variables of this test and must not be run after they are gone.
    a.handlers.during.clear();

    // Another agent answers for B's pending talk by naming its link: refused, B's talk stays
    // and the arriving one goes once.
    auto* pending = static_cast<CTalkNDDE*>(b.app.GetPendingTalks().GetHead());
    CDdeAgent mallory("mallory", 1881, resolver);
    DWORD instance = 0;
    mallory.DdeInitialize(
        &instance, [](UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return HDDEDATA{0}; },
        DdeTransportFlags, 0);
    const HCONV conversation = mallory.DdeConnect(
        instance, mallory.DdeCreateStringHandle(instance, "beta\\NDDE$", CP_WINANSI),
        mallory.DdeCreateStringHandle(instance, "TANDRIL$", CP_WINANSI), nullptr);
    // A whole packet with the pending talk's real link id, so that naming the right link is shown
    // not to be enough.
    const Bytes answer = AnsConnect(pending->GetLinkId());
    DWORD transaction = 0;
    mallory.DdeClientTransaction(answer.data(), static_cast<DWORD>(answer.size()), conversation,
                                 mallory.DdeCreateStringHandle(instance, "TANDRIL", CP_WINANSI),
                                 RegisterClipboardFormat("TANDRIL"), XTYP_POKE, TIMEOUT_ASYNC,
                                 &transaction);
    queue.DeliverAll();
    EXPECT_EQ(b.handlers.Count("OnNetAnsConnect"), 0);
    EXPECT_TRUE(b.app.GetPendingTalks().Find(pending));
    EXPECT_EQ(pending->GetIncoming(), 0u);
    EXPECT_TRUE(b.station.Ndde().GetIncomingTalks().IsEmpty());
}

TEST_F(TalkNDDETest, TheMonitorAnsweringZeroAfterAHandOverClosesTheFoundTalkOnce) {
    Start(a);
    Start(b);
    b.handlers.answers["OnNetAnsConnect"] = 0;
    a.handlers.during["OnNetConnect"] = [&](CTalk* talk) {
        a.app.GetPendingTalks().AddTail(talk);
        EXPECT_TRUE(talk->AcceptPeer("\\\\beta"));
    };
    auto* talk = new CTalkNDDE(b.station);
    ASSERT_TRUE(talk->Connect("\\\\alpha"));
    b.app.GetPendingTalks().AddTail(talk);
    queue.DeliverAll();
    auto* other = static_cast<CTalkNDDE*>(a.app.GetPendingTalks().GetHead());
    ASSERT_TRUE(other->SendData(AnsConnect(talk->GetLinkId()).data(), 16));
    queue.DeliverAll();
    // The arriving talk went in the hand-over; the pending one was closed, once.
    EXPECT_EQ(b.handlers.Count("CloseTalk"), 1);
    // The talk may be gone by now; its address is compared and not followed.
    for (const auto& call : b.handlers.calls) {
        if (call.name == "CloseTalk") {
            EXPECT_EQ(call.talk, talk);
        }
    }
    EXPECT_TRUE(b.app.GetPendingTalks().IsEmpty());
    EXPECT_TRUE(b.station.Ndde().GetIncomingTalks().IsEmpty());
}

TEST(TalkNDDEDescriptionTest, NamesAndDescriptions) {
    CDiagnosticCapture diagnostics;
    NetTestWorld world;
    TestStation station;
    CTalkNDDE talk(station.station);
    EXPECT_EQ(talk.GetKind(), TalkKindNetDde);
    // The handle is cut to its low 16 bits: 0x12345 becomes 0x2345, which is 9029.
    EXPECT_EQ(talk.GetDescription(0x12345), "Handle : 9029");
    EXPECT_EQ(talk.GetPeerName("\\\\alpha"), "\\\\alpha");
    EXPECT_EQ(talk.GetLocalName(), ""); // no library
    talk.SetHandle(7);
    // SetHandle sets the incoming side, and a handle matches together with its kind: 7 as a TCP
    // handle is not this talk's.
    EXPECT_TRUE(talk.IsIncomingHandle(TalkKindNetDde, 7));
    EXPECT_FALSE(talk.IsIncomingHandle(TalkKindTcp, 7));
    EXPECT_FALSE(talk.IsOutgoingHandle(TalkKindNetDde, 7));
    EXPECT_NE(diagnostics.TraceText().find("CTalkNDDE : Constructor\n"), std::string::npos);
}

} // namespace
