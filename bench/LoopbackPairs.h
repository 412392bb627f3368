// Pairs of stations over loopback TCP in one process for the benchmarks: one sockets library
// (real sockets, a poll(2) pump) and, on it, two stations whose talks of one document lead to
// each other, over the TCP transport or over network DDE (an agent per station). Station B
// counts the document packets its monitor hands on.
#pragma once

#include "net/TalkTCP.h"
#include "platform/Diagnostics.h"
#include "platform/PosixWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/NddeTestStation.h"
#include "tests/support/TcpTestStation.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Both pairs of stations on one sockets library over loopback.
struct Loopback {
    Loopback() : previous(SetWinSockLibrary(&sockets)) { LoadWinSock(); }
    ~Loopback() {
        FreeWinSock();
        SetWinSockLibrary(previous);
    }
    bool Pump(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            queue.DeliverAll();
            queue.ClearRecords();
            if (!done())
                readiness.Pump(1);
        }
        return true;
    }

    CDiagnosticCapture quiet;
    NetTestWorld world;
    CRecordingMessageQueue queue;
    CPollSocketReadiness readiness;
    CPosixWinSock sockets{readiness};
    CWinSockLibrary* previous;
};

// One transport's pair: a talk at A and at B of one document each, the packets counted at B.
struct Pair {
    virtual ~Pair() = default;
    CTalk* talkA = nullptr;
    CTalk* talkB = nullptr;
    TestStation* b = nullptr;
    int received = 0;

    void Count() {
        b->handlers.during["ApplyDocumentPacket"] = [this](CTalk*) {
            ++received;
            b->handlers.calls.clear();
        };
    }
};

inline void Quiet(CVornDoc* document) {
    document->m_acceptsPackets = 1;
    TestStation::Net(document).logging = false;
    TestStation::Net(document).keepBroadcasts = false;
}

inline void Unlink(CTalk* talk, CVornDoc* document) {
    document->GetNetDoc().GetTalkList().RemoveAll();
    talk->Disconnect();
    delete talk;
}

struct NddePair final : Pair {
    explicit NddePair(Loopback& loop) {
        if (!a.Start() || !bStation.Start())
            return;
        documentA = a.MakeDocument(1);
        documentB = bStation.MakeDocument(2);
        Quiet(documentA);
        Quiet(documentB);
        const NddeTalkPair pair =
            LinkNddeTalks(a, documentA, bStation, documentB,
                          [&loop](const std::function<bool()>& done) { return loop.Pump(done); });
        talkA = pair.from;
        talkB = pair.to;
        b = &bStation;
        Count();
    }
    ~NddePair() override {
        if (talkA)
            Unlink(talkA, documentA);
        if (talkB)
            Unlink(talkB, documentB);
    }
    CTableDdeResolver resolver;
    NddeTestStation a{"alpha", 0, resolver};
    NddeTestStation bStation{"beta", 0, resolver};
    CVornDoc* documentA = nullptr;
    CVornDoc* documentB = nullptr;
};

struct TcpPair final : Pair {
    explicit TcpPair(Loopback& loop) {
        if (!a.Start() || !bStation.Start())
            return;
        // Links to the station's own address: no Nagle delay, as the program has it.
        a.app.SetHostStrings("a", "127.0.0.1");
        bStation.app.SetHostStrings("b", "127.0.0.1");
        documentA = a.MakeDocument(1);
        documentB = bStation.MakeDocument(2);
        Quiet(documentA);
        Quiet(documentB);
        auto* tcpA = new CTalkTCP(a.station);
        tcpA->SetDocument(documentA);
        tcpA->SetReady(TRUE);
        documentA->GetNetDoc().GetTalkList().AddTail(tcpA);
        tcpA->Connect("127.0.0.1");
        talkA = tcpA;
        if (!loop.Pump([&] { return bStation.NewestIncoming() != nullptr; }))
            return;
        CTalkTCP* tcpB = bStation.NewestIncoming();
        // A link a peer opened waits in the handshake's first step, where the monitor takes
        // no document packet: this one is past the join.
        tcpB->SetJoinStep(JoinStep::none);
        tcpB->SetDocument(documentB);
        tcpB->SetReady(TRUE);
        tcpB->SetParent(TRUE);
        documentB->GetNetDoc().GetTalkList().AddTail(tcpB);
        talkB = tcpB;
        b = &bStation;
        Count();
    }
    ~TcpPair() override {
        if (talkA)
            Unlink(talkA, documentA);
        if (talkB)
            Unlink(talkB, documentB);
    }
    WORD portA = FreeLoopbackPort();
    WORD portB = FreeLoopbackPort();
    TcpTestStation a{portA, portB};
    TcpTestStation bStation{portB, portA};
    CVornDoc* documentA = nullptr;
    CVornDoc* documentB = nullptr;
};

// Runs the loop until A's packet has reached B's monitor, count times one after the other:
// answers the seconds it took, or -1 when a packet did not come.
inline double SendAndWait(Loopback& loop, Pair& pair, const std::vector<std::uint8_t>& packet,
                          int count) {
    const int wanted = pair.received + count;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        pair.talkA->SendData(packet.data(), static_cast<UINT>(packet.size()));
    if (!loop.Pump([&] { return pair.received >= wanted; }))
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

} // namespace bench
