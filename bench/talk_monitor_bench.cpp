// The cost a relay station pays for every pen move of every writer: the packet reader and the
// monitor's dispatch of a pen-move document packet (type 33, ten points) that arrives on the
// parent talk and goes on to one child, next to one plain copy of the packet's bytes.
#include "bench/CountingTalk.h"
#include "document/DocumentPacket.h"
#include "net/NetPacket.h"
#include "net/TalkMonitor.h"
#include "platform/Diagnostics.h"
#include "tests/support/NetStationHarness.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

void BM_RelayPenMove(benchmark::State& state) {
    NetTestWorld world;
    CDiagnosticCapture quiet;
    TestStation station;
    CVornDoc* document = station.MakeDocument(2);
    document->m_acceptsPackets = 0; // relayed only: the replay is the document's own cost
    CTestTalk* parent = station.AddTalk(document, 2, true);
    auto* child = new CountingTalk(station.station);
    child->SetReady(TRUE);
    document->GetNetDoc().GetTalkList().AddTail(child);
    auto& net = TestStation::Net(document);
    net.logging = false;
    net.keepBroadcasts = false;
    // The broadcast rule without the double's copies: the child takes it.
    net.onBroadcast = [child](CTalk*, const void* packet, DWORD length) {
        return child->SendData(packet, length) ? 1 : 0;
    };
    std::vector<std::uint8_t> packet = PenMovePacket();
    TalkRef ref;
    for (auto _ : state) {
        LittleEndianWriter(packet).PutU16At(PacketSequenceOffset,
                                            static_cast<WORD>(parent->GetInputSequence() + 1));
        ref.talk = parent;
        benchmark::DoNotOptimize(TalkMonitor(ref, packet.data(), packet.size()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelayPenMove);

// The reader's checks alone.
void BM_ReadPenMove(benchmark::State& state) {
    const std::vector<std::uint8_t> packet = PenMovePacket();
    for (auto _ : state) {
        const NetPacketReader reader(packet.data(), packet.size());
        benchmark::DoNotOptimize(reader.IsAccepted());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadPenMove);

void BM_CopyPenMove(benchmark::State& state) {
    const std::vector<std::uint8_t> packet = PenMovePacket();
    BYTE buffer[256];
    for (auto _ : state) {
        std::memcpy(buffer, packet.data(), packet.size());
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyPenMove);

} // namespace
