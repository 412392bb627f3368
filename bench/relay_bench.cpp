// What relaying a writer's pen move costs a station in the middle of the tree: a pen-move
// document packet (type 33, ten points) arrives on the parent talk, passes the monitor and
// the network part's broadcast to 1, 4 and 20 child talks, reported with the allocations per
// relayed packet; next to it the cost of applying the same packet to the local document.
#include "bench/AllocationCounter.h"
#include "bench/CountingTalk.h"
#include "document/DocumentPacket.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/TalkMonitor.h"
#include "platform/Diagnostics.h"
#include "tests/support/NetStationHarness.h"

#include <benchmark/benchmark.h>

namespace {

// Documents with the real network part on one station.
class RelayWorld final : public NetTestWorld {
public:
    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override {
        return std::make_unique<CNetDocPart>(document, station.station);
    }
    TestStation station;
};

void BM_RelayPenMoveToChildren(benchmark::State& state) {
    RelayWorld world;
    CDiagnosticCapture quiet;
    CVornDoc document;
    document.m_bAutoDelete = FALSE;
    document.m_acceptsPackets = 0; // relayed only: the replay is measured on its own below
    CNetDocPart& net = static_cast<CNetDocPart&>(document.GetNetDoc());
    auto* parent = new CTestTalk(world.station.station);
    parent->SetReady(TRUE);
    parent->SetParent(TRUE);
    parent->SetDocument(&document);
    net.GetTalkList().AddTail(parent);
    net.SetParentTalk(2, parent);
    for (int i = 0; i < state.range(0); ++i) {
        auto* child = new CountingTalk(world.station.station);
        child->SetReady(TRUE);
        child->SetDocument(&document);
        net.GetTalkList().AddTail(child);
    }
    std::vector<std::uint8_t> packet = PenMovePacket();
    TalkRef ref;
    long allocations = 0;
    for (auto _ : state) {
        LittleEndianWriter(packet).PutU16At(PacketSequenceOffset,
                                            static_cast<WORD>(parent->GetInputSequence() + 1));
        ref.talk = parent;
        const long before = g_allocations.load();
        benchmark::DoNotOptimize(TalkMonitor(ref, packet.data(), packet.size()));
        allocations += g_allocations.load() - before;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/packet"] = benchmark::Counter(static_cast<double>(allocations) /
                                                         static_cast<double>(state.iterations()));
    net.DisconnectAll();
}
BENCHMARK(BM_RelayPenMoveToChildren)->Arg(1)->Arg(4)->Arg(20);

void BM_ApplyPenMoveLocally(benchmark::State& state) {
    RelayWorld world;
    CDiagnosticCapture quiet;
    CVornDoc document;
    document.m_bAutoDelete = FALSE;
    const std::vector<std::uint8_t> packet = PenMovePacket();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            document.ApplyPacket(packet.data(), static_cast<DWORD>(packet.size()), nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyPenMoveLocally);

} // namespace
