// The PDF export: a document of 5,000 strokes in ink clusters of 20 over 5 pages, with a text
// block of 20 words and a drawing of 12 shapes, exported to a file as Save As does, against
// opening the same document from its QVX file (ratio_to_open: export time / open time). Then
// the same strokes spread over 50 pages, exported into memory: decoded_per_stroke counts the
// strokes decoded against the strokes in the document (each stroke is decoded on the pages it
// reaches, not on every page).
#include "bench/FontsInstalled.h"
#include "document/IsoArchive.h"
#include "document/PdfWriter.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/FontTable.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/Rectangle.h"
#include "platform/Diagnostics.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/MemFile.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Has to be a multiple of kStrokesPerCluster: the division into clusters drops a remainder, while
// decoded_per_stroke still divides by kStrokes. Now 5000 / 20 gives 250 clusters.
constexpr int kStrokes = 5000;
constexpr int kStrokesPerCluster = 20;
constexpr std::int32_t kPageHeight = 11000;

// Clusters of strokes spread evenly down `pages` pages, words and shapes on the first.
std::unique_ptr<CVornDoc> BenchDocument(int pages) {
    auto document = std::make_unique<CVornDoc>();
    // The unique_ptr owns the document, so it must not delete itself as well.
    document->m_bAutoDelete = FALSE;
    document->OnNewDocument();
    CRectObList& root = document->GetRootList();
    const int clusters = kStrokes / kStrokesPerCluster;
    const std::int32_t height = pages * kPageHeight;
    for (int c = 0; c < clusters; ++c) {
        // Multiplying before dividing keeps the spacing even where the height is no multiple of
        // the cluster count. With 5 pages the step is 54000 / 250 = 216, so the clusters start
        // from y 500 down to 54284; with 50 pages the step is 2196.
        const std::int32_t y =
            500 + static_cast<std::int32_t>(std::int64_t{c} * (height - 1000) / clusters);
        JournalAddTail(NewInkCluster({800 + (c % 5) * 1400, y}, kStrokesPerCluster, 12), root);
    }
    auto* block = new CAbzatz;
    for (int w = 0; w < 20; ++w) {
        auto* word = new CLogos;
        word->SetText("word");
        // Two rows of ten words. The row comes from the integer division w / 10, which must come
        // before the multiplication: word 13 lies at x 3100 to 3700 and y 1500 to 1900.
        word->GetBoundsRect() = LRect(1000 + (w % 10) * 700, 1000 + w / 10 * 500,
                                      1600 + (w % 10) * 700, 1400 + w / 10 * 500);
        word->SetBaseLineOffset(300);
        JournalAddTail(word, *block);
    }
    // Waits until the words are in the block, as their bounds were set by hand above.
    block->RecalcBounds();
    JournalAddTail(block, root);
    auto* drawing = new CDiagram;
    // Four places with three shapes each, the three sharing one box of 1200 by 1000.
    for (int s = 0; s < 4; ++s) {
        const LRect bounds(1000 + s * 1500, 3000, 2200 + s * 1500, 4000);
        JournalAddTail(NewShape<CRectangle>(bounds, 3, RGB(200, 0, 0)), *drawing);
        JournalAddTail(NewShape<CEllipse>(bounds, 3, RGB(0, 120, 0)), *drawing);
        auto* line = NewShape<CLine>(bounds, 3, 0);
        // The points are offsets within the box, the same for each s, and span its full 1200 by
        // 1000 as a diagonal.
        line->SetPoints({0, 1000}, {1200, 0});
        JournalAddTail(line, *drawing);
    }
    drawing->RecalcBounds();
    JournalAddTail(drawing, root);
    root.SetFrameRect(LRect(0, 0, 8500, height));
    return document;
}

// Times five opens into the same document and returns the median, so one slow open does not shift
// the result. The document stays loaded afterwards, and ExportPdfFile exports it in that state.
double OpenSeconds(CVornDoc& document, const std::string& path) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        document.OnOpenDocument(path.c_str());
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

void ExportPdfFile(benchmark::State& state) {
    FontsInstalled fonts;
    CDiagnosticCapture quiet;
    TempDir dir;
    auto document = BenchDocument(5);
    const std::string qvx = dir.File("ink.qvx");
    const std::string pdf = dir.File("ink.pdf");
    if (!document->OnSaveDocument(qvx.c_str())) {
        state.SkipWithError("the QVX save failed");
        return;
    }
    auto opened = std::make_unique<CVornDoc>();
    opened->m_bAutoDelete = FALSE;
    const double open = OpenSeconds(*opened, qvx);
    double exported = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The same call as for the QVX file above; only the path differs.
        if (!opened->OnSaveDocument(pdf.c_str()))
            state.SkipWithError("the export failed");
        exported += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["open_ms"] = open * 1000;
    // Mean export time over median open time: three exports taking 0.6 s together against an open
    // of 0.1 s give 2.
    state.counters["ratio_to_open"] = exported / static_cast<double>(state.iterations()) / open;
}
BENCHMARK(ExportPdfFile)->Unit(benchmark::kMillisecond);

void ExportFiftyPages(benchmark::State& state) {
    FontsInstalled fonts;
    CDiagnosticCapture quiet;
    // The same 250 clusters as with 5 pages, now about 5 a page instead of 50.
    auto document = BenchDocument(50);
    std::uint64_t decoded = 0;
    std::uint64_t exports = 0;
    for (auto _ : state) {
        ScopedCurrentDocument current(document.get());
        // Declared before the archive that works on it, so it is destroyed after it.
        CMemFile file;
        CIsoArchive archive(file, document.get());
        archive.SetPdfMode(TRUE, 0);
        // The export takes two passes over the whole document through one archive, modeStore1
        // before modeStore2, with PDF mode set ahead of both.
        archive.Open(CIsoArchive::modeStore1, CIsoArchive::MemoryFileName);
        document->SerializeIso(archive);
        archive.Open(CIsoArchive::modeStore2, nullptr);
        document->SerializeIso(archive);
        archive.Close();
        // Read while the archive is still in scope, since the writer is reached through it.
        decoded += archive.GetPdfWriter()->GetDecodedStrokes();
        ++exports;
        benchmark::DoNotOptimize(file.Data().data());
    }
    // Averaged over the exports: 1 means each stroke was decoded once, while decoding all strokes
    // on each page would give 50.
    state.counters["decoded_per_stroke"] =
        static_cast<double>(decoded) / static_cast<double>(exports) / kStrokes;
}
BENCHMARK(ExportFiftyPages)->Unit(benchmark::kMillisecond);

} // namespace
