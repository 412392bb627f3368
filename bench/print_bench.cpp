// Printing to a PDF file through QPrinter: a document of 50 pages holding 10,000 ink strokes
// (200 a page, in clusters), the whole job and per page, with the job's time as a ratio against
// opening the same document from its file; and one page of that document against the same page
// printed from a document of that one page: culling against the page's band keeps a page's
// cost to its own content.
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "shell/PrintLoop.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPages = 50;
constexpr int kStrokesPerPage = 200;
constexpr int kStrokesPerCluster = 20;
constexpr std::int32_t kPageHeight = 11000;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "print_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// A document of pages [first, first + count) of ink, every page alike, and its view.
class InkDocument {
public:
    InkDocument(int pages, int shiftPages) {
        Application();
        m_document.m_bAutoDelete = FALSE;
        Fill(pages, shiftPages);
        m_view.SetDocument(&m_document);
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(1000, 1300);
        m_view.OnInitialUpdate();
    }
    ~InkDocument() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
    }
    CVornDoc& Document() { return m_document; }
    CVornView& View() { return m_view; }

private:
    // Each page's ink as the first page's, moved down by whole pages; shiftPages moves it all.
    void Fill(int pages, int shiftPages) {
        CRectObList& root = m_document.GetRootList();
        for (int page = 0; page < pages; ++page) {
            std::mt19937 random(15); // every page alike
            const std::int32_t top = (page + shiftPages) * kPageHeight;
            for (int c = 0; c < kStrokesPerPage / kStrokesPerCluster; ++c) {
                auto* cluster = new CCluster;
                const std::int32_t line = top + 1250 + 1000 * c;
                for (int s = 0; s < kStrokesPerCluster; ++s) {
                    std::vector<LPoint> points;
                    LPoint at{1000 + 350 * s, line - static_cast<std::int32_t>(random() % 300)};
                    for (int p = 0; p < 40; ++p) {
                        at.Offset(static_cast<std::int32_t>(random() % 41) - 20,
                                  static_cast<std::int32_t>(random() % 41) - 20);
                        points.push_back(at);
                    }
                    auto* stroke = new CStroke;
                    stroke->SetPenWidth(4);
                    stroke->SetColor(RGB(0, 0, 200));
                    stroke->AddPoints(points);
                    cluster->AddStroke(stroke);
                }
                JournalAddTail(cluster, root);
            }
        }
        root.RecalcBounds();
        root.GetFrameRect() = LRect(0, 0, 8500, (pages + shiftPages) * kPageHeight);
    }

    CVornDoc m_document;
    CVornView m_view;
};

InkDocument& LongDocument() {
    static InkDocument document(kPages, 0);
    return document;
}

// Prints pages [from, to] of document to a PDF file.
void Print(InkDocument& document, UINT from, UINT to, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    SetPrinterResolution(printer);
    CPrintInfo info;
    info.m_printer = &printer;
    info.m_bPreview = TRUE;
    document.View().OnPreparePrinting(info);
    info.m_bPreview = FALSE;
    info.m_fromPage = from;
    info.m_toPage = to;
    PrintPages(document.View(), printer, info);
}

double SecondsToOpen(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    CVornDoc opened;
    opened.m_bAutoDelete = FALSE;
    const BOOL read = opened.OnOpenDocument(path.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return read && opened.GetRootList().GetCount() > 0 ? seconds : 0;
}

void BM_PrintWholeJob(benchmark::State& state) {
    InkDocument& document = LongDocument();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    const std::string qvx = dir.filePath(QStringLiteral("job.qvx")).toStdString();
    const bool saved = document.Document().OnSaveDocument(qvx.c_str());
    double printing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Print(document, 1, kPages, pdf);
        printing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["pages"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
    state.counters["us_per_page"] = printing / state.iterations() / kPages * 1e6;
    if (const double opening = saved ? SecondsToOpen(qvx) : 0; opening > 0)
        state.counters["x_open"] = printing / state.iterations() / opening;
}
BENCHMARK(BM_PrintWholeJob)->Unit(benchmark::kMillisecond);

// Page 25 of the long document, and the same ink as the only page of another.
void BM_PrintOnePage(benchmark::State& state) {
    const bool alone = state.range(0) != 0;
    static InkDocument single(1, 0);
    InkDocument& document = alone ? single : LongDocument();
    const UINT page = alone ? 1 : kPages / 2;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    for (auto _ : state)
        Print(document, page, page, pdf);
    state.SetLabel(alone ? "one-page document" : "page 25 of 50");
}
BENCHMARK(BM_PrintOnePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
