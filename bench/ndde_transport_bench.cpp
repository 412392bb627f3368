// The network-DDE transport beside the TCP transport, both over loopback TCP in one process:
// two stations whose talks of one document lead to each other, the network-DDE ones through
// an agent each. Every packet is one poke and its acknowledgement on network DDE, and the
// bytes alone on TCP. Each benchmark measures both transports in the same run and reports
// the network-DDE figure, the TCP figure and their ratio:
// - the one-way time of a 34-byte document packet from SendData at one station until the
//   other station's monitor hands it on (p50 and p99);
// - packets per second of a burst of 34-byte packets one way, until the last has arrived.
#include "bench/LoopbackPairs.h"
#include "document/DocumentPacket.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace bench;

constexpr std::size_t PacketSize = 34;
constexpr int Burst = 200;

// A document packet of 34 bytes: ink of nine compressed bytes.
std::vector<std::uint8_t> InkPacket() {
    auto packet = SequencedPacket(NET_DOC_INK, 1, PacketSize, 0);
    packet[PenCountOffset] = PacketSize - CompressedPenPacketBase;
    return packet;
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
