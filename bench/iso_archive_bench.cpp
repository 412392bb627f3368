// The document archive: a 2 MB picture through the huge-block path, stored (both passes into
// a memory file) and loaded (into a fresh picture), in bytes per second of the picture; and
// ink, 10,000 strokes in 500 clusters under an object list, saved and loaded (each loaded
// stroke decoded from its codec bytes), in ms per save or load and per 1,000 strokes; and the
// same ink as a document: its record saved into a memory file, saved as a document file (with
// the replacing file's fsync and rename), and opened from a memory file as the File Open
// command does. Then a document of every kind, about a hundred pages: 2,000 text blocks of
// 20,000 words (half recognised, in 50 fonts; half ink words of three strokes), 500 drawings
// of 2,000 shapes and 1,000 ink clusters, 50 pictures of 40 KB (ten with a sound of 100 KB)
// and a background picture: saved to memory and to a file, opened from the file, and saved
// and loaded in transfer form, in ms and per 1,000 objects (strokes counted); and 10,000 words
// in 50 fonts loaded on their own, for the fonts' translation.
#include "bench/FontsInstalled.h"
#include "document/IsoArchive.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/FontTable.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/FakeFontBackEnd.h"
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

// Loads bytes, an object list's archive, once per iteration; emptying the list is not timed.
void LoadListArchives(benchmark::State& state, const std::vector<BYTE>& bytes) {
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
}

void LoadInk(benchmark::State& state) {
    CFakeDocument document;
    CRectObList top;
    FillWithInk(top);
    const std::vector<BYTE> bytes = StoreListArchive(top, false);
    DeleteChildren(top);
    LoadListArchives(state, bytes);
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

// --- A document of every kind ---------------------------------------------------------------

constexpr int kBlocks = 2000;
constexpr int kWordsPerBlock = 10;
constexpr int kFonts = 50;
constexpr int kDrawings = 500;
constexpr int kPictures = 50;

LOGFONT FontNumbered(int n) {
    LOGFONT font;
    font.lfHeight = static_cast<std::int16_t>(-300 - 10 * (n % 10));
    font.lfWeight = n % 2 ? 700 : 400;
    font.lfItalic = static_cast<BYTE>(n / 10 % 2);
    font.SetFaceName(n / 20 == 0 ? "Arial" : n / 20 == 1 ? "Times New Roman" : "Courier New");
    return font;
}

// A block on line `line` of every page: recognised words in the fonts and ink words.
CAbzatz* NewBenchBlock(int index, bool inkWords) {
    auto* block = new CAbzatz;
    const std::int32_t baseLine = 1250 + index * 500;
    for (int w = 0; w < kWordsPerBlock; ++w) {
        auto* word = new CLogos;
        const std::int32_t x = 1000 + w * 700;
        if (inkWords && w % 2) {
            for (int s = 0; s < 3; ++s) {
                const LPoint points[] = {{x + s * 100, baseLine - 200},
                                         {x + s * 100 + 40, baseLine - 20},
                                         {x + s * 100 + 80, baseLine - 160}};
                word->AddStroke(NewCompressedStroke(points, 2, RGB(0, 0, 255)));
            }
            word->SetBaseLineOffset(200);
        } else {
            word->SetLogFont(FontNumbered((index * kWordsPerBlock + w) % kFonts));
            word->SetText("word");
            word->GetBoundsRect() = LRect(x, baseLine - 1, x + 1, baseLine);
            word->SetBaseLineOffset(1);
            word->RecalcLayout(nullptr, 0, 0);
        }
        JournalAddTail(word, *block);
    }
    block->RecalcBounds();
    return block;
}

std::unique_ptr<CVornDoc> DocumentOfEveryKind() {
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    document->MakeCurrent();
    CRectObList& root = document->GetRootList();
    for (int b = 0; b < kBlocks; ++b)
        JournalAddTail(NewBenchBlock(b, true), root);
    const std::vector<BYTE> picture = RandomBytes(40 * 1024, 3);
    const std::vector<BYTE> wave = RandomBytes(100 * 1024, 5);
    for (int d = 0; d < kDrawings; ++d) {
        const LPoint at{20000 + (d % 10) * 3000, (d / 10) * 3000};
        CDiagram* drawing = NewFullDrawing(at); // a cluster, four shapes and a picture
        // NewFullDrawing's own picture is small: the first drawings carry the big ones.
        CImage* image = dynamic_cast<CImage*>(drawing->GetTail());
        if (d < kPictures) {
            image->GetPicture()->SetMemoryCopy(picture);
            if (d < 10)
                image->GetSound()->SetData(wave, wave.size());
            else
                image->GetSound()->Clear();
        } else {
            DeleteWithUndo(JournalRemoveTail(*drawing)); // pictures only in the first 50
        }
        JournalAddTail(NewInkCluster({at.x + 500, at.y + 500}, 3, 20), *drawing);
        drawing->RecalcBounds();
        JournalAddTail(drawing, root);
    }
    root.RecalcBounds();
    document->GetBackground().GetPicture()->SetMemoryCopy(picture);
    return document;
}

int CountObjects(const CObject& object) {
    const CRectObList* list = CRectObList::AsList(&object);
    int count = 1;
    if (list)
        for (const CObject* child : *list)
            count += CountObjects(*child);
    return count;
}

benchmark::Counter PerThousandObjects(int objects) {
    return benchmark::Counter(objects / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void SaveEveryKind(benchmark::State& state) {
    FontsInstalled fonts;
    auto document = DocumentOfEveryKind();
    const int objects = CountObjects(document->GetRootList());
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = StoreDocument(*document).size();
    state.counters["per_1000_objects"] = PerThousandObjects(objects);
    state.counters["objects"] = objects;
    state.counters["file_bytes"] = static_cast<double>(bytes);
    document->DeleteContents();
}
BENCHMARK(SaveEveryKind)->Unit(benchmark::kMillisecond);

void SaveEveryKindFile(benchmark::State& state) {
    FontsInstalled fonts;
    auto document = DocumentOfEveryKind();
    const int objects = CountObjects(document->GetRootList());
    TempDir dir;
    const std::string path = dir.File("every.qvx");
    for (auto _ : state)
        if (!document->OnSaveDocument(path.c_str()))
            state.SkipWithError("the save failed");
    state.counters["per_1000_objects"] = PerThousandObjects(objects);
    document->DeleteContents();
}
BENCHMARK(SaveEveryKindFile)->Unit(benchmark::kMillisecond);

void OpenEveryKindFile(benchmark::State& state) {
    FontsInstalled fonts;
    TempDir dir;
    const std::string path = dir.File("every.qvx");
    int objects = 0;
    {
        auto document = DocumentOfEveryKind();
        objects = CountObjects(document->GetRootList());
        document->OnSaveDocument(path.c_str());
        document->DeleteContents();
    }
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    CDiagnosticCapture quiet;
    for (auto _ : state)
        if (!document->OnOpenDocument(path.c_str()))
            state.SkipWithError("the open failed");
    state.counters["per_1000_objects"] = PerThousandObjects(objects);
    document->DeleteContents();
}
BENCHMARK(OpenEveryKindFile)->Unit(benchmark::kMillisecond);

std::vector<BYTE> StoreTransfer(CVornDoc& document) {
    document.m_transferFlag = 1;
    std::vector<BYTE> bytes = StoreDocument(document);
    document.m_transferFlag = 0;
    return bytes;
}

void SaveEveryKindTransfer(benchmark::State& state) {
    FontsInstalled fonts;
    auto document = DocumentOfEveryKind();
    const int objects = CountObjects(document->GetRootList());
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreTransfer(*document));
    state.counters["per_1000_objects"] = PerThousandObjects(objects);
    document->DeleteContents();
}
BENCHMARK(SaveEveryKindTransfer)->Unit(benchmark::kMillisecond);

void LoadEveryKindTransfer(benchmark::State& state) {
    FontsInstalled fonts;
    std::vector<BYTE> bytes;
    int objects = 0;
    {
        auto document = DocumentOfEveryKind();
        objects = CountObjects(document->GetRootList());
        bytes = StoreTransfer(*document);
        document->DeleteContents();
    }
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    CDiagnosticCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<CVornDoc>();
        copy->m_bAutoDelete = FALSE;
        file.SeekToBegin();
        state.ResumeTiming();
        copy->m_transferFlag = 1;
        {
            CIsoArchive archive(file, copy.get());
            archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName);
            copy->SerializeIso(archive);
        }
        copy->m_transferFlag = 0;
        state.PauseTiming();
        copy->DeleteContents();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["per_1000_objects"] = PerThousandObjects(objects);
}
BENCHMARK(LoadEveryKindTransfer)->Unit(benchmark::kMillisecond);

// 10,000 recognised words in 50 fonts: every word's font is looked up in the shared table.
void LoadWordsInFiftyFonts(benchmark::State& state) {
    FontsInstalled fonts;
    CFakeDocument document;
    CRectObList top;
    for (int b = 0; b < 1000; ++b)
        JournalAddTail(NewBenchBlock(b, false), top);
    const std::vector<BYTE> bytes = StoreListArchive(top, false);
    DeleteChildren(top);
    LoadListArchives(state, bytes);
    state.counters["per_1000_words"] = benchmark::Counter(
        10.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LoadWordsInFiftyFonts)->Unit(benchmark::kMillisecond);

} // namespace
