// Two stations in one process over real sockets on the loopback address, ephemeral ports.
#include "net/NetPacket.h"
#include "net/TalkTCP.h"
#include "net/TcpTransport.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/PosixWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/SocketPump.h"
#include "tests/support/TcpTestStation.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connects two stations through real loopback sockets and checks what each side records. Each
// station listens on one free port and dials the other's, so a talk opened on B reaches A. The
// constructor installs and loads the socket library before starting the stations, and the
// destructor undoes this in reverse. Connect opens the link and registers both ends on the pending
// lists; the tests then act on one end and pump the message queue and socket readiness until the
// handler records show the effect.
class TcpLoopbackTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, not in the order written here: sockets exists
    // before its address is installed, and both ports are chosen before the stations take them.
    TcpLoopbackTest()
        : m_previous(SetWinSockLibrary(&sockets)), portA(FreeLoopbackPort()),
          portB(FreeLoopbackPort()), a(portA, portB), b(portB, portA) {
        LoadWinSock();
        EXPECT_TRUE(a.Start());
        EXPECT_TRUE(b.Start());
        // Each station takes its own address as the loopback one (links to itself).
        a.app.SetHostStrings("a", "127.0.0.1");
        b.app.SetHostStrings("b", "127.0.0.1");
    }
    ~TcpLoopbackTest() override {
        a.Stop();
        b.Stop();
        FreeWinSock();
        // Put back before the members are destroyed, so the installed library pointer does not
        // outlast sockets.
        SetWinSockLibrary(m_previous);
    }

    bool PumpUntil(const std::function<bool()>& done) {
        return PumpSocketsUntil(queue, readiness, done);
    }

    // B's talk connected to A, and A's talk of that link registered on A's pending list.
    CTalkTCP* Connect() {
        // The hook also runs for later NET_CONNECT packets on the same talk, so Find keeps it from
        // being listed twice.
        a.handlers.during["OnNetConnect"] = [this](CTalk* talk) {
            if (!a.app.GetPendingTalks().Find(talk))
                a.app.GetPendingTalks().AddTail(talk);
        };
        auto* talk = new CTalkTCP(b.station);
        b.app.GetPendingTalks().AddTail(talk);
        EXPECT_TRUE(talk->Connect("127.0.0.1"));
        // Waits for A to handle the first packet, not just for the socket to connect, so a caller
        // starts with one packet already counted on both sides.
        EXPECT_TRUE(PumpUntil([&] { return a.handlers.Count("OnNetConnect") == 1; }));
        return talk;
    }
    CTalkTCP* Accepted() {
        CObList& pending = a.app.GetPendingTalks();
        return pending.IsEmpty() ? nullptr : static_cast<CTalkTCP*>(pending.GetHead());
    }

    CDiagnosticCapture diagnostics;
    CRecordingMessageBox boxes;
    NetTestWorld world;
    CRecordingMessageQueue queue;
    CPollSocketReadiness readiness;
    CPosixWinSock sockets{readiness};

private:
    CWinSockLibrary* m_previous;

protected:
    WORD portA;
    WORD portB;
    TcpTestStation a;
    TcpTestStation b;
};

TEST_F(TcpLoopbackTest, ConnectsAndTheFirstPacketMakesTheTalk) {
    CTalkTCP* talk = Connect();
    EXPECT_EQ(talk->GetConnectState(), TalkNotConnecting);
    EXPECT_EQ(talk->GetOutputSequence(), 1); // NET_CONNECT
    CTalkTCP* accepted = Accepted();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->GetInputSequence(), 1);
    EXPECT_EQ(a.Tcp().GetIncomingTalks().GetCount(), 0);
}

TEST_F(TcpLoopbackTest, LargestPacketAndAThousandSmallOnesArriveWholeAndInOrder) {
    CTalkTCP* talk = Connect();
    const auto largest = SequencedPacket(NET_CONNECT, 0, CTalkTCP::MaxPacket, 0);
    ASSERT_TRUE(talk->SendData(largest.data(), CTalkTCP::MaxPacket));
    for (int i = 1; i <= 1000; ++i) {
        // Sizes run from 13 to 62 bytes. The cast wraps the number at 256, so packet 256 carries
        // 0; the check below casts the same way.
        const auto packet = SequencedPacket(NET_CONNECT, static_cast<BYTE>(i), 13 + i % 50, 0);
        ASSERT_TRUE(talk->SendData(packet.data(), static_cast<UINT>(packet.size())));
    }
    // One packet from Connect, the largest one, and the thousand small ones.
    ASSERT_TRUE(PumpUntil([&] { return a.handlers.Count("OnNetConnect") == 1002; }));
    std::vector<BYTE> cnids;
    for (const auto& call : a.handlers.calls)
        if (call.name == "OnNetConnect")
            cnids.push_back(call.cnid);
    // Entries 0 and 1 belong to Connect and the largest packet, so small packet 1 is at index 2
    // and packet 1000 at index 1001.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(cnids[static_cast<std::size_t>(i + 1)], static_cast<BYTE>(i));
    EXPECT_TRUE(a.handlers.closeReasons.empty());
    CTalkTCP* accepted = Accepted();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->GetInputSequence(), 1002);
}

TEST_F(TcpLoopbackTest, PeerCloseReachesTheCloseOfTheLink) {
    CTalkTCP* talk = Connect();
    // Unlisted before the delete, so B's pending list holds no dangling pointer.
    b.app.GetPendingTalks().RemoveAt(b.app.GetPendingTalks().Find(talk));
    talk->Disconnect();
    delete talk;
    ASSERT_TRUE(PumpUntil([&] { return a.handlers.Count("DisconnectHandler") == 1; }));
    EXPECT_TRUE(a.app.GetPendingTalks().IsEmpty());
}

TEST_F(TcpLoopbackTest, RefusedConnectIsAFailedConnect) {
    b.Tcp().SetPorts(portB, FreeLoopbackPort());
    auto* talk = new CTalkTCP(b.station);
    b.app.GetPendingTalks().AddTail(talk);
    b.app.onConnectTimeout = [&](UINT, CTalk* t) { b.handlers.CloseTalk(t, t->GetHandle(), "x"); };
    // Starting the connect succeeds even though nobody listens on the port; the refusal arrives
    // later, through the pump.
    ASSERT_TRUE(talk->Connect("127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return !b.app.timeouts.empty(); }));
    EXPECT_EQ(b.app.timeouts[0].id, TalkLinkTimer);
    EXPECT_TRUE(b.app.GetPendingTalks().IsEmpty());
}

TEST_F(TcpLoopbackTest, SendingToAPeerThatWentAnswersAnError) {
    CTalkTCP* talk = Connect();
    CTalkTCP* accepted = Accepted();
    ASSERT_NE(accepted, nullptr);
    a.handlers.during.clear();
    // B goes without a word; A has not heard of it yet when it sends.
    b.app.GetPendingTalks().RemoveAt(b.app.GetPendingTalks().Find(talk));
    talk->Disconnect();
    delete talk;
    // Pumping may delete the accepted talk, so the guard is asked before each further send.
    const TalkGuard guard(accepted);
    const auto packet = SequencedPacket(NET_CONNECT, 0, 20, 0);
    bool failed = false;
    // The first sends can still succeed, because TCP learns that the peer is gone only from its
    // answer; hence the repeated tries with a pump between them.
    for (int i = 0; i < 100 && guard.IsAlive() && !failed; ++i) {
        failed = !accepted->SendData(packet.data(), 20);
        readiness.Pump(5);
    }
    EXPECT_TRUE(failed || !guard.IsAlive());
    PumpUntil([&] { return !guard.IsAlive(); });
    EXPECT_FALSE(guard.IsAlive());
}

} // namespace
