// The document archive: a 2 MB picture through the huge-block path, stored (both passes into
// a memory file) and loaded (into a fresh picture), in bytes per second of the picture; and
// ink, 10,000 strokes in 500 clusters under an object list, saved and loaded (each loaded
// stroke decoded from its codec bytes), in ms per save or load and per 1,000 strokes; and the
// same ink as a document: its record saved into a memory file, saved as a document file (with
// the replacing file's fsync and rename), and opened from a memory file as the File Open
// command does.
#include "document/IsoArchive.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/Cluster.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/MemFile.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/SampleBytes.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kPictureBytes = 2 * 1024 * 1024;

void StorePicture(benchmark::State& state) {
    CDIB dib;
    dib.SetFileName("photo.jpg");
    dib.SetMemoryCopy(RandomBytes(kPictureBytes, 7));
    CSound sound;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreMediaArchive(dib, sound));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(StorePicture)->Unit(benchmark::kMillisecond);

void LoadPicture(benchmark::State& state) {
    CDIB dib;
    dib.SetMemoryCopy(RandomBytes(kPictureBytes, 7));
    CSound sound;
    const std::vector<BYTE> bytes = StoreMediaArchive(dib, sound);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    for (auto _ : state) {
        file.SeekToBegin();
        CIsoArchive archive(file, nullptr);
        archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName);
        CDIB loaded;
        CSound loadedSound;
        XferMediaRecord(archive, loaded, loadedSound);
        benchmark::DoNotOptimize(loaded.HeldBytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(LoadPicture)->Unit(benchmark::kMillisecond);

constexpr int kClusters = 500;
constexpr int kStrokesPerCluster = 20;
constexpr int kPointsPerStroke = 40;
// Thousands of strokes in one save or load.
constexpr double kThousandsOfStrokes = kClusters * kStrokesPerCluster / 1000.0;

// A page of handwriting: lines of clusters, each of strokes of some forty points.
void FillWithInk(CRectObList& top) {
    for (int i = 0; i < kClusters; ++i)
        JournalAddTail(
            NewInkCluster({(i % 10) * 3200, (i / 10) * 400}, kStrokesPerCluster, kPointsPerStroke),
            top);
    top.RecalcBounds();
}

void DeleteChildren(CRectObList& top) {
    while (top.GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(top));
}

// Time per 1,000 strokes: the inverse rate of the thousands.
benchmark::Counter PerThousandStrokes() {
    return benchmark::Counter(kThousandsOfStrokes, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void SaveInk(benchmark::State& state) {
    CFakeDocument document;
    CRectObList top;
    FillWithInk(top);
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreListArchive(top, false));
    state.counters["per_1000_strokes"] = PerThousandStrokes();
    DeleteChildren(top);
}
BENCHMARK(SaveInk)->Unit(benchmark::kMillisecond);

void LoadInk(benchmark::State& state) {
    CFakeDocument document;
    CRectObList top;
    FillWithInk(top);
    const std::vector<BYTE> bytes = StoreListArchive(top, false);
    DeleteChildren(top);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    for (auto _ : state) {
        file.SeekToBegin();
        CRectObList loaded;
        {
            CIsoArchive archive(file, nullptr);
            archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName);
            loaded.SerializeIso(archive);
        }
        state.PauseTiming();
        DeleteChildren(loaded);
        state.ResumeTiming();
    }
    state.counters["per_1000_strokes"] = PerThousandStrokes();
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(LoadInk)->Unit(benchmark::kMillisecond);

// A document of the test's own holding the ink.
std::unique_ptr<CVornDoc> InkedDocument() {
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    FillWithInk(document->GetRootList());
    return document;
}

std::vector<BYTE> StoreDocument(CVornDoc& document) {
    return StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
}

void SaveDocument(benchmark::State& state) {
    auto document = InkedDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreDocument(*document));
    state.counters["per_1000_strokes"] = PerThousandStrokes();
}
BENCHMARK(SaveDocument)->Unit(benchmark::kMillisecond);

void SaveDocumentFile(benchmark::State& state) {
    auto document = InkedDocument();
    TempDir dir;
    const std::string path = dir.File("ink.qvx");
    for (auto _ : state)
        if (!document->OnSaveDocument(path.c_str()))
            state.SkipWithError("the save failed");
    state.counters["per_1000_strokes"] = PerThousandStrokes();
}
BENCHMARK(SaveDocumentFile)->Unit(benchmark::kMillisecond);

void OpenDocument(benchmark::State& state) {
    std::vector<BYTE> bytes;
    {
        auto document = InkedDocument();
        bytes = StoreDocument(*document);
    }
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    CDiagnosticCapture quiet; // without views, each open traces that it lays nothing out
    for (auto _ : state) {
        file.SeekToBegin();
        if (!document->ReadDocument(file, CIsoArchive::MemoryFileName))
            state.SkipWithError("the open failed");
        // The next open empties the document first, as every open does: timed with it.
    }
    state.counters["per_1000_strokes"] = PerThousandStrokes();
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
