// The TCP transport's cost: the round trip of a pen move (a type-33 document packet of ten
// points) from one station's SendData through its transport, loopback TCP, the other
// station's transport and monitor and back the same way, next to a raw round trip of the same
// bytes between two plain sockets; and the receive framing alone on the in-memory sockets
// library, with the allocations it makes per packet.
#include "bench/AllocationCounter.h"
#include "document/DocumentPacket.h"
#include "net/NetPacket.h"
#include "net/TalkTCP.h"
#include "platform/Diagnostics.h"
#include "platform/FakeWinSock.h"
#include "platform/PosixWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/TcpTestStation.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void ReportPercentiles(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["p50_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
}

// Station A writes a pen move to station B, whose replay answers it with the same packet.
void BM_StationRoundTrip(benchmark::State& state) {
    NetTestWorld world;
    CDiagnosticCapture quiet;
    CRecordingMessageQueue queue;
    CPollSocketReadiness readiness;
    CPosixWinSock sockets(readiness);
    CWinSockLibrary* previous = SetWinSockLibrary(&sockets);
    LoadWinSock();
    const WORD portA = FreeLoopbackPort();
    const WORD portB = FreeLoopbackPort();
    {
        TcpTestStation a(portA, portB);
        TcpTestStation b(portB, portA);
        if (!a.Start() || !b.Start()) {
            state.SkipWithError("no loopback sockets");
            return;
        }
        // Both links to the station's own address: no Nagle delay, as the program has it.
        a.app.SetHostStrings("a", "127.0.0.1");
        b.app.SetHostStrings("b", "127.0.0.1");
        CVornDoc* documentA = a.MakeDocument(1);
        CVornDoc* documentB = b.MakeDocument(2);
        for (CVornDoc* document : {documentA, documentB}) {
            document->m_acceptsPackets = 1;
            TestStation::Net(document).logging = false;
            TestStation::Net(document).keepBroadcasts = false;
        }
        auto* talkA = new CTalkTCP(a.station);
        talkA->SetDocument(documentA);
        talkA->SetReady(TRUE);
        documentA->GetNetDoc().GetTalkList().AddTail(talkA);
        talkA->Connect("127.0.0.1");
        auto pump = [&](const std::function<bool()>& done) {
            while (!done()) {
                queue.DeliverAll();
                queue.ClearRecords();
                if (done())
                    return;
                readiness.Pump(1);
            }
        };
        pump([&] { return b.NewestIncoming() != nullptr; });
        CTalkTCP* talkB = b.NewestIncoming();
        // A link a peer opened waits in the handshake's first step, where the monitor takes
        // no document packet: this one is past the join.
        talkB->SetJoinStep(JoinStep::none);
        talkB->SetDocument(documentB);
        talkB->SetReady(TRUE);
        talkB->SetParent(TRUE);
        documentB->GetNetDoc().GetTalkList().AddTail(talkB);
        const auto packet = PenMovePacket();
        bool answered = false;
        b.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
            talkB->SendData(packet.data(), static_cast<UINT>(packet.size()));
            b.handlers.calls.clear();
        };
        a.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
            answered = true;
            a.handlers.calls.clear();
        };
        std::vector<double> times;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            answered = false;
            talkA->SendData(packet.data(), static_cast<UINT>(packet.size()));
            pump([&] { return answered; });
            times.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        ReportPercentiles(state, times);
        documentA->GetNetDoc().GetTalkList().RemoveAll();
        documentB->GetNetDoc().GetTalkList().RemoveAll();
        talkA->Disconnect();
        delete talkA;
        talkB->Disconnect();
        delete talkB;
    }
    FreeWinSock();
    SetWinSockLibrary(previous);
}
BENCHMARK(BM_StationRoundTrip)->UseRealTime();

// The same bytes there and back between two plain connected sockets.
void BM_RawRoundTrip(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 1);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = ::accept(listener, nullptr, nullptr);
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const auto packet = PenMovePacket();
    std::vector<std::uint8_t> buffer(packet.size());
    auto receive = [&](int socket) {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::recv(socket, buffer.data() + got, buffer.size() - got, 0);
            if (n <= 0)
                return;
            got += static_cast<std::size_t>(n);
        }
    };
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ::send(client, packet.data(), packet.size(), MSG_NOSIGNAL);
        receive(server);
        ::send(server, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        receive(client);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    ReportPercentiles(state, times);
    ::close(client);
    ::close(server);
    ::close(listener);
}
BENCHMARK(BM_RawRoundTrip)->UseRealTime();

// A mixed stream of packets fed in random chunk sizes to one link on the in-memory library:
// recv, framing and the monitor's hand-over (the recording handler only counts). Arg: the
// largest packet; allocations are counted inside the transport's deliveries only.
void BM_ReceiveFraming(benchmark::State& state) {
    NetTestWorld world;
    CDiagnosticCapture quiet;
    CRecordingMessageQueue queue;
    CFakeWinSock fake;
    CWinSockLibrary* previous = SetWinSockLibrary(&fake);
    LoadWinSock();
    {
        TcpTestStation station(1878, 1878);
        station.Start();
        const winsock::SOCKET end = fake.Dial(1878);
        queue.DeliverAll();
        CTalkTCP* talk = station.NewestIncoming();
        station.handlers.calls.reserve(4096);
        std::mt19937 random(38);
        std::uniform_int_distribution<std::size_t> size(13,
                                                        static_cast<std::size_t>(state.range(0)));
        std::uniform_int_distribution<int> chunk(1, 4096);
        WORD sequence = 0;
        std::size_t bytes = 0;
        long packets = 0;
        long allocations = 0;
        for (auto _ : state) {
            state.PauseTiming();
            std::vector<std::uint8_t> stream;
            for (int i = 0; i < 64; ++i) {
                const auto packet = SequencedPacket(NET_CONNECT, 0, size(random), ++sequence);
                stream.insert(stream.end(), packet.begin(), packet.end());
            }
            fake.SetRecvChunk(talk->GetSocket(), chunk(random));
            fake.Write(end, stream);
            station.handlers.calls.clear();
            queue.ClearRecords();
            state.ResumeTiming();
            const long before = g_allocations.load();
            queue.DeliverAll();
            allocations += g_allocations.load() - before;
            bytes += stream.size();
            packets += 64;
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
        state.counters["allocs_per_packet"] =
            packets ? static_cast<double>(allocations) / static_cast<double>(packets) : 0.0;
        station.Stop();
    }
    FreeWinSock();
    SetWinSockLibrary(previous);
}
BENCHMARK(BM_ReceiveFraming)->Arg(1024)->Arg(32767);

} // namespace
