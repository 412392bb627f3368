// The network-DDE transport beside the TCP transport, both over loopback TCP in one process:
// two stations whose talks of one document lead to each other, the network-DDE ones through
// an agent each. Every packet is one poke and its acknowledgement on network DDE, and the
// bytes alone on TCP. Each benchmark measures both transports in the same run and reports
// the network-DDE figure, the TCP figure and their ratio:
// - the one-way time of a 34-byte document packet from SendData at one station until the
//   other station's monitor hands it on (p50 and p99);
// - packets per second of a burst of 34-byte packets one way, until the last has arrived.
#include "document/DocumentPacket.h"
#include "net/TalkTCP.h"
#include "platform/Diagnostics.h"
#include "platform/PosixWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/NddeTestStation.h"
#include "tests/support/TcpTestStation.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t PacketSize = 34;
constexpr int Burst = 200;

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

void Quiet(CVornDoc* document) {
    document->m_acceptsPackets = 1;
    TestStation::Net(document).logging = false;
    TestStation::Net(document).keepBroadcasts = false;
}

void Unlink(CTalk* talk, CVornDoc* document) {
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
        tcpB->SetJoinStep(JoinStep::none); // as after the join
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

// A document packet of 34 bytes: ink of nine compressed bytes.
std::vector<std::uint8_t> InkPacket() {
    auto packet = SequencedPacket(NET_DOC_INK, 1, PacketSize, 0);
    packet[PenCountOffset] = PacketSize - CompressedPenPacketBase;
    return packet;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Sends count packets from A and runs the loop until B has them all; answers the seconds.
double SendAndWait(Loopback& loop, Pair& pair, const std::vector<std::uint8_t>& packet, int count) {
    const int wanted = pair.received + count;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        pair.talkA->SendData(packet.data(), static_cast<UINT>(packet.size()));
    if (!loop.Pump([&] { return pair.received >= wanted; }))
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Measure>
void Compare(benchmark::State& state, Measure measure) {
    Loopback loop;
    NddePair ndde(loop);
    TcpPair tcp(loop);
    if (!ndde.b || !tcp.b) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    measure(state, loop, ndde, tcp);
}

void BM_OneWayPacket(benchmark::State& state) {
    Compare(state, [](benchmark::State& s, Loopback& loop, Pair& ndde, Pair& tcp) {
        const auto packet = InkPacket();
        std::vector<double> nddeTimes;
        std::vector<double> tcpTimes;
        for (auto _ : s) {
            const double a = SendAndWait(loop, ndde, packet, 1);
            const double b = SendAndWait(loop, tcp, packet, 1);
            if (a < 0 || b < 0) {
                s.SkipWithError("a packet did not arrive");
                return;
            }
            nddeTimes.push_back(a * 1e6);
            tcpTimes.push_back(b * 1e6);
        }
        const double nddeP50 = Percentile(nddeTimes, 0.5);
        const double tcpP50 = Percentile(tcpTimes, 0.5);
        s.counters["ndde_p50_us"] = nddeP50;
        s.counters["ndde_p99_us"] = Percentile(nddeTimes, 0.99);
        s.counters["tcp_p50_us"] = tcpP50;
        s.counters["tcp_p99_us"] = Percentile(tcpTimes, 0.99);
        s.counters["ratio_p50"] = tcpP50 > 0 ? nddeP50 / tcpP50 : 0;
    });
}
BENCHMARK(BM_OneWayPacket)->UseRealTime();

void BM_PacketsPerSecond(benchmark::State& state) {
    Compare(state, [](benchmark::State& s, Loopback& loop, Pair& ndde, Pair& tcp) {
        const auto packet = InkPacket();
        double nddeSeconds = 0;
        double tcpSeconds = 0;
        for (auto _ : s) {
            const double a = SendAndWait(loop, ndde, packet, Burst);
            const double b = SendAndWait(loop, tcp, packet, Burst);
            if (a < 0 || b < 0) {
                s.SkipWithError("packets did not arrive");
                return;
            }
            nddeSeconds += a;
            tcpSeconds += b;
        }
        const double packets = static_cast<double>(s.iterations()) * Burst;
        const double nddeRate = nddeSeconds > 0 ? packets / nddeSeconds : 0;
        const double tcpRate = tcpSeconds > 0 ? packets / tcpSeconds : 0;
        s.counters["ndde_packets_per_s"] = nddeRate;
        s.counters["tcp_packets_per_s"] = tcpRate;
        s.counters["ratio"] = tcpRate > 0 ? nddeRate / tcpRate : 0;
    });
}
BENCHMARK(BM_PacketsPerSecond)->UseRealTime();

} // namespace
