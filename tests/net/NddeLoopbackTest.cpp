// Two network-DDE stations in one process, each with its DDE agent on an ephemeral port of
// real loopback sockets and a resolver naming the other.
#include "net/NddeTransport.h"
#include "net/NetPacket.h"
#include "net/TalkNDDE.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/PosixWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/NddeTestStation.h"
#include "tests/support/SocketPump.h"
#include "tests/support/TcpTestStation.h"

#include <gtest/gtest.h>

namespace {

// Installs and loads the real sockets library before the stations' agents start.
struct RealSockets {
    RealSockets() : previous(SetWinSockLibrary(&sockets)) { LoadWinSock(); }
    ~RealSockets() {
        FreeWinSock();
        SetWinSockLibrary(previous);
    }
    CPollSocketReadiness readiness;
    CPosixWinSock sockets{readiness};
    CWinSockLibrary* previous;
};

class NddeLoopbackTest : public ::testing::Test {
protected:
    NddeLoopbackTest() {
        EXPECT_TRUE(a.agent.IsListening());
        EXPECT_TRUE(b.agent.IsListening());
        EXPECT_NE(a.agent.Port(), b.agent.Port());
        EXPECT_TRUE(a.Start());
        EXPECT_TRUE(b.Start());
    }

    bool PumpUntil(const std::function<bool()>& done) {
        return PumpSocketsUntil(queue, real.readiness, done);
    }

    CDiagnosticCapture diagnostics;
    CRecordingMessageBox boxes;
    NetTestWorld world;
    CRecordingMessageQueue queue;
    RealSockets real;
    CTableDdeResolver resolver;
    NddeTestStation a{"alpha", 0, resolver};
    NddeTestStation b{"beta", 0, resolver};
};

TEST_F(NddeLoopbackTest, AJoinTwentyPacketsEachWayAndADisconnectTravelOverTheAgents) {
    // B opens a talk to A; A's talk of the link is registered on NET_CONNECT, accepts the peer
    // and answers; B's talk takes A's conversation on the answer.
    a.handlers.during["OnNetConnect"] = [this](CTalk* talk) {
        a.app.GetPendingTalks().AddTail(talk);
        EXPECT_TRUE(talk->AcceptPeer("\\\\beta"));
    };
    b.handlers.during["OnNetAnsConnect"] = [this](CTalk* talk) {
        talk->SetHandle(b.agent.NewestServingConversation());
    };
    auto* talk = new CTalkNDDE(b.station);
    ASSERT_TRUE(talk->Connect("\\\\alpha"));
    b.app.GetPendingTalks().AddTail(talk);
    ASSERT_TRUE(PumpUntil([&] { return a.handlers.Count("OnNetConnect") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return b.agent.NewestServingConversation() != 0; }));
    a.handlers.during.clear();
    ASSERT_EQ(a.app.GetPendingTalks().GetCount(), 1);
    auto* accepted = static_cast<CTalkNDDE*>(a.app.GetPendingTalks().GetHead());
    const auto answer = MakePacket(
        NET_ANS_CONNECT, 0,
        std::vector<std::uint8_t>{static_cast<std::uint8_t>(talk->GetLinkId()),
                                  static_cast<std::uint8_t>(talk->GetLinkId() >> 8),
                                  static_cast<std::uint8_t>(talk->GetLinkId() >> 16),
                                  static_cast<std::uint8_t>(talk->GetLinkId() >> 24), 0, 0, 0, 0});
    ASSERT_TRUE(accepted->SendData(answer.data(), static_cast<UINT>(answer.size())));
    ASSERT_TRUE(PumpUntil([&] { return b.handlers.Count("OnNetAnsConnect") == 1; }));
    b.handlers.during.clear();
    EXPECT_NE(talk->GetIncoming(), 0u);
    EXPECT_TRUE(b.station.Ndde().GetIncomingTalks().IsEmpty());
    // Each side's partner is the other's agent: its identity and the port it listens on.
    CONVINFO info;
    ASSERT_TRUE(a.agent.DdeQueryConvInfo(accepted->GetOutgoing(), 0, &info));
    EXPECT_EQ(info.partner.identity, b.agent.Identity());
    EXPECT_EQ(info.partner.port, b.agent.Port());
    EXPECT_EQ(info.partner.address, "127.0.0.1");

    talk->SetReady(TRUE);
    accepted->SetReady(TRUE);
    const std::size_t mark = a.handlers.calls.size();
    for (int i = 1; i <= 20; ++i) {
        const auto toA = SequencedPacket(NET_CONNECT, static_cast<BYTE>(i), 14, 0);
        const auto toB = SequencedPacket(NET_CONNECT, static_cast<BYTE>(100 + i), 14, 0);
        ASSERT_TRUE(talk->SendData(toA.data(), 14));
        ASSERT_TRUE(accepted->SendData(toB.data(), 14));
    }
    ASSERT_TRUE(PumpUntil(
        [&] { return talk->GetInputSequence() == 21 && accepted->GetInputSequence() == 21; }));
    // In order: the monitor checks the sequence numbers (else it closes); and the cnids.
    std::vector<BYTE> cnids;
    for (std::size_t i = mark; i < a.handlers.calls.size(); ++i)
        if (a.handlers.calls[i].name == "OnNetConnect")
            cnids.push_back(a.handlers.calls[i].cnid);
    ASSERT_EQ(cnids.size(), 20u);
    for (std::size_t i = 0; i < cnids.size(); ++i)
        EXPECT_EQ(cnids[i], static_cast<BYTE>(i + 1));
    EXPECT_TRUE(boxes.Boxes().empty());

    // B closes: A's callback learns of it and closes A's talk once.
    talk->Disconnect();
    b.app.GetPendingTalks().RemoveAll();
    delete talk;
    ASSERT_TRUE(PumpUntil([&] { return a.app.GetPendingTalks().IsEmpty(); }));
    int closed = 0;
    for (const auto& call : a.handlers.calls)
        closed += call.name == "DisconnectHandler" && call.talk ? 1 : 0;
    EXPECT_EQ(closed, 1);
    // Both links are gone at both agents: only the listeners stay.
    ASSERT_TRUE(PumpUntil([&] { return real.sockets.SocketCount() == 2; }));
}

} // namespace
