// Microseconds per pen-input step of the writing view, at the end of an empty document and at
// the end of a 100-page document of 5,000 strokes in clusters (the view mapped on its last
// page): one mouse move with the pen tool (the point mapped, fed to the encoder, the new bytes
// taken, appended to the stroke and sent to the recording network part, the stroke and its
// local copy grown, the segment drawn into the store and its rectangle copied), and the
// release of a 200-point brush stroke (rebuilt from its codec bytes, handed to the collector,
// placed by the ink commit), and the commit step (timer kind 1) of 10, 50 and 200 fresh pen
// strokes written as words by the pen subsystem's collector. The two documents should cost the
// same.
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/CoordMapper.h"
#include "model/InkCodecTables.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/Messages.h"
#include "shell/VornDocParts.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPages = 100;
constexpr int kStrokes = 5000;
constexpr int kStrokesPerCluster = 20;
constexpr std::int32_t kPageHeight = 11000;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "pen_input_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    if (!GetInkCodeTables())
        LoadInkCodecTables();
    return *application;
}

// The recording network part and recognizer, and the pen subsystem's collector, which groups
// strokes into words.
class GroupingParts final : public CDocPartsFactory {
public:
    std::unique_ptr<CWordGroupCluster> CreateCollector(CVornDoc& document) override {
        return m_program.CreateCollector(document);
    }

private:
    CVornDocParts m_program;
};

// A document, empty or long, with its view shown on the last page.
class Desk {
public:
    explicit Desk(bool full) : m_partsInstalled(InstallParts()) {
        Application();
        m_document.m_bAutoDelete = FALSE;
        if (full)
            Fill();
        m_view.SetDocument(&m_document);
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(850, 1100);
        widget->show();
        m_view.OnInitialUpdate();
        const std::int32_t last = full ? (kPages - 1) * kPageHeight : 0;
        m_view.UpdateMapping(0, last, *m_view.GetFirstPageArea());
        m_view.UpdateWindow();
        QApplication::processEvents();
    }
    ~Desk() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
    }
    CVornDoc& Document() { return m_document; }
    CVornView& View() { return m_view; }

    // A fresh press at (100, 100) with tool; the moves continue from there.
    void Press(std::int16_t tool) {
        m_document.m_tool = tool;
        m_view.m_penDown[0] = 0;
        m_view.OnLButtonDown(MK_LBUTTON, POINT{100, 100});
        m_x = 100;
    }
    void Move() {
        ++m_x;
        m_view.OnMouseMove(MK_LBUTTON, POINT{static_cast<std::int16_t>(100 + m_x % 600),
                                             static_cast<std::int16_t>(100 + (m_x / 3) % 7)});
    }

    // count pen strokes, each a short scribble, ten to a line with a word's gap between them.
    void WriteStrokes(int count) {
        for (int i = 0; i < count; ++i) {
            const int x = 100 + (i % 10) * 70;
            const int y = 100 + (i / 10) * 40;
            m_document.m_tool = ToolPen;
            m_view.m_penDown[0] = 0;
            m_view.OnLButtonDown(MK_LBUTTON,
                                 POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
            for (int p = 1; p <= 15; ++p)
                m_view.OnMouseMove(MK_LBUTTON, POINT{static_cast<std::int16_t>(x + 2 * p),
                                                     static_cast<std::int16_t>(y + (p % 3) * 4)});
            m_view.OnLButtonUp(
                0, POINT{static_cast<std::int16_t>(x + 30), static_cast<std::int16_t>(y)});
        }
    }
    // Takes the root objects beyond the first count away again.
    void TrimRootList(int count) {
        CRectObList& root = m_document.GetRootList();
        m_document.MakeCurrent(); // so that it lets go of what is deleted
        m_document.ClearSelection(0);
        m_document.SetCurrentObject(nullptr, 0);
        while (root.GetCount() > count)
            DeleteWithUndo(JournalRemoveTail(root));
    }

private:
    static bool InstallParts() {
        static GroupingParts parts;
        SetDocParts(&parts);
        return true;
    }
    // Clusters of random-walk strokes over every page.
    void Fill() {
        std::mt19937 random(7);
        CRectObList& root = m_document.GetRootList();
        const int clusters = kStrokes / kStrokesPerCluster;
        for (int c = 0; c < clusters; ++c) {
            auto* cluster = new CCluster;
            const std::int32_t top = static_cast<std::int32_t>(
                std::int64_t{c} * (kPages - 1) * kPageHeight / clusters + 1200);
            for (int s = 0; s < kStrokesPerCluster; ++s) {
                std::vector<LPoint> points;
                LPoint at{1000 + static_cast<std::int32_t>(random() % 6000),
                          top + static_cast<std::int32_t>(random() % 300)};
                for (int p = 0; p < 40; ++p) {
                    at.Offset(static_cast<std::int32_t>(random() % 41) - 20,
                              static_cast<std::int32_t>(random() % 41) - 20);
                    points.push_back(at);
                }
                auto* stroke = new CStroke;
                stroke->SetPenWidth(2);
                stroke->AddPoints(points);
                cluster->AddStroke(stroke);
            }
            JournalAddTail(cluster, root);
        }
        root.RecalcBounds();
        LRect& bounds = root.GetBoundsRect();
        bounds = LRect(0, 0, 8500, kPages * kPageHeight);
        root.GetFrameRect() = bounds;
    }

    bool m_partsInstalled;
    CVornDoc m_document;
    CVornView m_view;
    int m_x = 0;
};

Desk& DeskOf(bool full) {
    static Desk empty(false);
    static Desk long_(true);
    return full ? long_ : empty;
}

void BM_PenMove(benchmark::State& state) {
    Desk& desk = DeskOf(state.range(0) != 0);
    desk.Press(ToolPen);
    int moves = 0;
    for (auto _ : state) {
        desk.Move();
        if (++moves % 200 == 0) { // a new stroke now and then, so that none grows without end
            state.PauseTiming();
            desk.Press(ToolPen);
            state.ResumeTiming();
        }
    }
    desk.View().m_penDown[0] = 0;
}
BENCHMARK(BM_PenMove)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BrushRelease(benchmark::State& state) {
    Desk& desk = DeskOf(state.range(0) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        desk.Press(ToolBrush);
        for (int i = 1; i < 200; ++i)
            desk.Move();
        state.ResumeTiming();
        desk.View().OnLButtonUp(0, POINT{300, 110});
    }
}
BENCHMARK(BM_BrushRelease)
    ->ArgName("long")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

void BM_CommitWords(benchmark::State& state) {
    Desk& desk = DeskOf(state.range(0) != 0);
    const int strokes = static_cast<int>(state.range(1));
    const int before = desk.Document().GetRootList().GetCount();
    for (auto _ : state) {
        state.PauseTiming();
        desk.WriteStrokes(strokes);
        state.ResumeTiming();
        desk.View().OnTimer(CVornView::CommitTimer);
        state.PauseTiming();
        if (desk.Document().GetRootList().GetCount() == before)
            state.SkipWithError("the commit placed nothing");
        desk.TrimRootList(before);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitWords)
    ->ArgNames({"long", "strokes"})
    ->ArgsProduct({{0, 1}, {10, 50, 200}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
