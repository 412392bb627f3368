// The Open dialog's preview: one selection change of a document of 10,000 strokes in 500
// clusters, from the notification to the first page painted in the preview window, beside the
// plain open of the same file; the ratio of the two should stay near 1.
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "shell/PreviewOpenDialog.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kClusters = 500;
constexpr int kStrokesPerCluster = 20;
constexpr int kPointsPerStroke = 40;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "preview_open_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Two copies of the ink document (the archive benchmark's), so that each selection change
// names another file and loads it.
struct InkFiles {
    InkFiles() {
        Application();
        EnsureInkCodecTables();
        auto document = std::make_unique<CVornDoc>();
        document->m_bAutoDelete = FALSE;
        document->MakeCurrent();
        for (int i = 0; i < kClusters; ++i)
            JournalAddTail(NewInkCluster({(i % 10) * 800, (i / 10) * 400}, kStrokesPerCluster,
                                         kPointsPerStroke),
                           document->GetRootList());
        document->GetRootList().RecalcBounds();
        first = dir.File("a.qvx");
        second = dir.File("b.qvx");
        document->OnSaveDocument(first.c_str());
        std::filesystem::copy_file(first, second);
    }
    TempDir dir;
    std::string first;
    std::string second;
};

InkFiles& Files() {
    static InkFiles files;
    return files;
}

void PlainOpen(benchmark::State& state) {
    InkFiles& files = Files();
    CDiagnosticCapture quiet;
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    for (auto _ : state)
        if (!document->OnOpenDocument(files.first.c_str()))
            state.SkipWithError("the open failed");
}
BENCHMARK(PlainOpen)->Unit(benchmark::kMillisecond);

void PreviewSelectionChange(benchmark::State& state) {
    InkFiles& files = Files();
    CDiagnosticCapture quiet;
    PreviewOpenDialog dialog(nullptr, 0);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        dialog.OnSelectionChange(QString::fromStdString(flip ? files.first : files.second));
        if (dialog.GetPageCount() <= 0)
            state.SkipWithError("nothing previewed");
        benchmark::DoNotOptimize(dialog.GetPreviewWindow()->Render());
    }
}
BENCHMARK(PreviewSelectionChange)->Unit(benchmark::kMillisecond);

} // namespace
