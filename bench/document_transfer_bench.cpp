// The whole-document transfer of a long document (10,000 strokes in 500 clusters and a 2 MB
// picture) from an owner to a new copy through the stations' harness, next to the sender's
// save and the load alone; and a 2 MB sound sent by the chunk exchange down a chain of depth 3
// next to one hop, with the packets delivered (the harness delivers one at a time, so this
// shows the cost per hop, not the streaming's overlap).
//
// Against their bounds:
// - the same transfer over real loopback TCP in one process, beside the protocol's own bound:
//   one 512-byte chunk in flight, so the number of chunks times one packet round trip measured
//   in the same run (a pen move from one TCP station answered by the other's monitor, as
//   tcp_transport_bench measures it), with the save and the load alone;
// - an 8 MB picture (8,000,000 bytes: 247 pieces of the 255 one exchange can carry) through a
//   chain of depth 3 against one hop, every delivery taking the same time on a virtual clock
//   with all links working at once: streaming keeps the ratio near 1, plus a few items' time.
#include "bench/LoopbackPairs.h"
#include "document/ScopedCurrentDocument.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "model/Cluster.h"
#include "model/UndoJournal.h"
#include "net/NetPacket.h"
#include "platform/Diagnostics.h"
#include "platform/MemFile.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/StationHarness.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

void FillLongDocument(CVornDoc& document) {
    EnsureInkCodecTables();
    ScopedCurrentDocument current(&document);
    CRectObList& root = document.GetRootList();
    for (int cluster = 0; cluster < 500; ++cluster)
        JournalAddTail(
            NewInkCluster({300 + (cluster % 10) * 700, 400 + (cluster / 10) * 500}, 20, 12), root);
    auto* picture = NewShape<CImage>({500, 500, 4500, 4500}, 1, 0);
    std::vector<BYTE> bytes(2 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 513);
    picture->GetPicture()->SetMemoryCopy(bytes);
    JournalAddTail(picture, root);
    root.RecalcBounds();
}

void BM_WholeDocumentTransfer(benchmark::State& state) {
    CDiagnosticCapture quiet;
    std::size_t chunks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StationHarness harness(2, 1);
        FillLongDocument(*harness.At(0).document);
        harness.onSent = [&](std::size_t, std::size_t, const std::vector<std::uint8_t>& packet) {
            chunks += NetPacketReader(packet.data(), packet.size()).Type() == NET_FILE_DATA;
        };
        state.ResumeTiming();
        harness.Invite(0, 1);
        harness.RunUntilQuiet();
    }
    state.counters["chunks"] =
        benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeDocumentTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransferSaveAlone(benchmark::State& state) {
    CDiagnosticCapture quiet;
    StationHarness harness(1, 1);
    CVornDoc& document = *harness.At(0).document;
    FillLongDocument(document);
    std::size_t size = 0;
    for (auto _ : state) {
        CMemFile file;
        document.SaveTransferForm(file, "bench");
        size = static_cast<std::size_t>(file.GetLength());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_TransferSaveAlone)->Unit(benchmark::kMillisecond);

void BM_TransferLoadAlone(benchmark::State& state) {
    CDiagnosticCapture quiet;
    StationHarness harness(2, 1);
    CVornDoc& document = *harness.At(0).document;
    FillLongDocument(document);
    CMemFile file;
    document.SaveTransferForm(file, "bench");
    CVornDoc& copy = *harness.At(0).document;
    for (auto _ : state) {
        file.SeekToBegin();
        benchmark::DoNotOptimize(copy.LoadTransferForm(file));
    }
}
BENCHMARK(BM_TransferLoadAlone)->Unit(benchmark::kMillisecond);

// Deliveries until the run has ended everywhere: a sound of 2 MB from the owner of a chain of
// that depth (1: one hop).
void BM_ExchangeThroughTree(benchmark::State& state) {
    CDiagnosticCapture quiet;
    const int depth = static_cast<int>(state.range(0));
    std::vector<int> parents{-1};
    for (int level = 1; level <= depth; ++level)
        parents.push_back(level - 1);
    int delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StationHarness harness(parents, 3);
        CVornDoc& owner = *harness.At(0).document;
        ScopedCurrentDocument current(&owner);
        CImage& object = owner.GetBackground();
        object.GetSound()->SetData(std::vector<BYTE>(2 << 20, 0x40), 2 << 20);
        object.SetImageFlags(static_cast<BYTE>(object.GetImageFlags() | CImage::FlagSoundOnly));
        state.ResumeTiming();
        owner.BeginMediaSend(&object);
        delivered += harness.RunUntilQuiet();
    }
    state.counters["deliveries"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExchangeThroughTree)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

// One packet round trip between two TCP stations over loopback: a pen move from A answered by
// B's monitor with the same packet. The median of count, in seconds; -1 without sockets.
double MeasureRoundTrip(int count) {
    using namespace bench;
    Loopback loop;
    TcpPair tcp(loop);
    if (!tcp.b)
        return -1;
    const auto packet = PenMovePacket();
    int answered = 0;
    tcp.b->handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
        tcp.talkB->SendData(packet.data(), static_cast<UINT>(packet.size()));
        tcp.b->handlers.calls.clear();
    };
    tcp.a.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
        ++answered;
        tcp.a.handlers.calls.clear();
    };
    std::vector<double> times;
    for (int i = 1; i <= count; ++i) {
        const auto start = Clock::now();
        tcp.talkA->SendData(packet.data(), static_cast<UINT>(packet.size()));
        if (!loop.Pump([&] { return answered >= i; }))
            return -1;
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return Percentile(times, 0.5);
}

double SecondsSince(bench::Clock::time_point start) {
    return std::chrono::duration<double>(bench::Clock::now() - start).count();
}

void BM_WholeDocumentTransferOverLoopbackTcp(benchmark::State& state) {
    CDiagnosticCapture quiet;
    double transfer = 0;
    double save = 0;
    double load = 0;
    double roundTrip = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const double trip = MeasureRoundTrip(200);
        StationHarness harness(StationHarness::OverLoopbackTcp{}, 1);
        CVornDoc& owner = *harness.At(0).document;
        FillLongDocument(owner);
        // The sender's save alone, as the transfer makes it.
        CMemFile file;
        auto start = bench::Clock::now();
        {
            ScopedCurrentDocument current(&owner);
            owner.SaveTransferForm(file, "bench");
        }
        save += SecondsSince(start);
        bytes = file.GetLength();
        start = bench::Clock::now();
        harness.Invite(0, 1);
        // The copy loads the file whole once its last chunk is in.
        const auto loaded = [&] {
            CVornDoc* copy = harness.At(1).document;
            return copy && !copy->GetRootList().IsEmpty();
        };
        harness.RunUntil(loaded);
        const double took = SecondsSince(start);
        CVornDoc* copy = harness.At(1).document;
        if (trip < 0 || !loaded()) {
            state.SkipWithError("the transfer did not complete");
            return;
        }
        state.SetIterationTime(took);
        transfer += took;
        roundTrip += trip;
        // The receiver's load alone, of the same file.
        file.SeekToBegin();
        start = bench::Clock::now();
        {
            ScopedCurrentDocument current(copy);
            benchmark::DoNotOptimize(copy->LoadTransferForm(file));
        }
        load += SecondsSince(start);
    }
    const auto runs = static_cast<double>(state.iterations());
    const double chunks = std::ceil(static_cast<double>(bytes) / 512.0);
    const double bound = chunks * roundTrip / runs;
    state.counters["chunks"] = chunks;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["round_trip_us"] = roundTrip / runs * 1e6;
    state.counters["bound_ms"] = bound * 1e3;
    state.counters["transfer_ms"] = transfer / runs * 1e3;
    state.counters["save_ms"] = save / runs * 1e3;
    state.counters["load_ms"] = load / runs * 1e3;
    state.counters["ratio_to_bound"] = bound > 0 ? transfer / runs / bound : 0;
    state.counters["ratio_without_save_load"] =
        bound > 0 ? (transfer - save - load) / runs / bound : 0;
}
BENCHMARK(BM_WholeDocumentTransferOverLoopbackTcp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The virtual time for the picture to reach every station of a chain of that depth.
struct TreeRun {
    double microseconds = 0;
    unsigned items = 0;
    bool complete = false;
};

TreeRun SendPictureDownChain(int depth, std::uint64_t delay) {
    std::vector<int> parents{-1};
    for (int level = 1; level <= depth; ++level)
        parents.push_back(level - 1);
    StationHarness harness(parents, 3);
    harness.SetDeliveryDelay(delay);
    CVornDoc& owner = *harness.At(0).document;
    ScopedCurrentDocument current(&owner);
    CImage& background = owner.GetBackground();
    std::vector<BYTE> bytes(8'000'000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 13 + i / 4099);
    background.EnsurePicture()->SetMemoryCopy(bytes);
    TreeRun run;
    run.items = background.GetTransferCount();
    const std::uint64_t start = harness.VirtualTime();
    if (!owner.BeginMediaSend(&background))
        return run;
    harness.RunUntilQuiet();
    run.microseconds = static_cast<double>(harness.VirtualTime() - start);
    CDIB* last = harness.At(static_cast<std::size_t>(depth)).document->GetBackground().GetPicture();
    run.complete = last && last->IsComplete();
    return run;
}

void BM_PictureThroughChainWithDelay(benchmark::State& state) {
    CDiagnosticCapture quiet;
    constexpr std::uint64_t Delay = 1000; // a millisecond per delivery
    TreeRun oneHop;
    TreeRun depthThree;
    for (auto _ : state) {
        oneHop = SendPictureDownChain(1, Delay);
        depthThree = SendPictureDownChain(3, Delay);
        if (!oneHop.complete || !depthThree.complete) {
            state.SkipWithError("the picture did not arrive whole");
            return;
        }
    }
    state.counters["items"] = oneHop.items;
    state.counters["one_hop_virtual_ms"] = oneHop.microseconds / 1e3;
    state.counters["depth3_virtual_ms"] = depthThree.microseconds / 1e3;
    state.counters["ratio"] = depthThree.microseconds / oneHop.microseconds;
    // What the ratio holds beyond 1, in items' time (an item and its acknowledgement: 2 delays).
    state.counters["extra_items"] =
        (depthThree.microseconds - oneHop.microseconds) / (2.0 * static_cast<double>(Delay));
}
BENCHMARK(BM_PictureThroughChainWithDelay)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
