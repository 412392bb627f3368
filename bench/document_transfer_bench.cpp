// The whole-document transfer of a long document (10,000 strokes in 500 clusters and a 2 MB
// picture) from an owner to a new copy through the stations' harness, next to the sender's
// save and the load alone; and a 2 MB sound sent by the chunk exchange down a chain of depth 3
// next to one hop, with the packets delivered (the harness delivers one at a time, so this
// shows the cost per hop, not the streaming's overlap).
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

} // namespace

BENCHMARK_MAIN();
