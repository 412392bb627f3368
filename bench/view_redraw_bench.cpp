// Microseconds per redraw of the writing view's backing store: one default page holding 5,000
// ink strokes (in clusters, 30 to 100 points each, a few pen widths and colours), at page-fit
// scale in a view 1,000 pixels wide, drawn headless; the whole page, and the area of one
// object's hint 1, which culling keeps to the objects near it.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kStrokes = 5000;
constexpr int kStrokesPerCluster = 20;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "view_redraw_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
    return application;
}

// The page and its view, made once for every benchmark of the run.
class InkPage {
public:
    InkPage() {
        Application();
        m_document.m_bAutoDelete = FALSE;
        FillPage();
        m_view.SetDocument(&m_document);
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(1000, 1000 * 11000 / 8500);
        m_view.OnInitialUpdate();
        m_view.UpdateWindow();
    }
    ~InkPage() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
    }

    CVornView& View() { return m_view; }
    CCluster& Middle() { return *m_middle; }

private:
    // Clusters of strokes on the ruled lines: random walks of 30 to 100 points.
    void FillPage() {
        std::mt19937 random(15);
        const std::int16_t widths[] = {2, 4, 10};
        const COLORREF colors[] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(200, 0, 0)};
        CRectObList& root = m_document.GetRootList();
        const int clusters = kStrokes / kStrokesPerCluster;
        for (int c = 0; c < clusters; ++c) {
            auto* cluster = new CCluster;
            const std::int32_t line = 1250 + 500 * (c % 19);
            const std::int32_t left = 1000 + 550 * (c / 19 % 13);
            for (int s = 0; s < kStrokesPerCluster; ++s) {
                std::vector<LPoint> points;
                LPoint at{left + static_cast<std::int32_t>(random() % 400),
                          line - static_cast<std::int32_t>(random() % 300)};
                const int count = 30 + static_cast<int>(random() % 71);
                for (int p = 0; p < count; ++p) {
                    at.Offset(static_cast<std::int32_t>(random() % 41) - 20,
                              static_cast<std::int32_t>(random() % 41) - 20);
                    points.push_back(at);
                }
                auto* stroke = new CStroke;
                stroke->SetPenWidth(widths[random() % 3]);
                stroke->SetColor(colors[random() % 3]);
                stroke->AddPoints(points);
                cluster->AddStroke(stroke);
            }
            JournalAddTail(cluster, root);
            if (c == clusters / 2)
                m_middle = cluster;
        }
        root.RecalcBounds();
        LRect& bounds = root.GetBoundsRect();
        bounds = LRect(std::min(bounds.left, 0), std::min(bounds.top, 0),
                       std::max(bounds.right, 8500), std::max(bounds.bottom, 11000));
        root.GetFrameRect() = bounds;
    }

    CVornDoc m_document;
    CVornView m_view;
    CCluster* m_middle = nullptr;
};

InkPage& Page() {
    static InkPage page;
    return page;
}

void BM_RedrawWholePage(benchmark::State& state) {
    CVornView& view = Page().View();
    for (auto _ : state) {
        view.InvalidateAll(TRUE);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_RedrawWholePage)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneObjectsHint(benchmark::State& state) {
    CVornView& view = Page().View();
    ViewHintArg object(static_cast<CRectObList*>(&Page().Middle()));
    for (auto _ : state) {
        view.OnUpdate(nullptr, HintObject, &object);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_RedrawOneObjectsHint)->Unit(benchmark::kMicrosecond);

} // namespace
