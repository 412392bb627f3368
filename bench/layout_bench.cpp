// Placing new ink below the last content of a document of 20 text blocks of ink words and 5
// drawings a page: CommitInk of a brush stroke and of a pen word on an empty document and on
// documents of 10 and 100 pages. The time must not grow with the document.
#include "document/RecordingWordGroupCluster.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtFontBackEnd.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace {

struct Environment {
    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "layout_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        SetFontBackEnd(&fonts);
        FontTable = &table;
        LOGFONT font;
        font.lfHeight = -200;
        font.lfWeight = 400;
        font.SetFaceName("Arial");
        table.SetDefaultLogFont(font);
    }

    std::unique_ptr<QGuiApplication> application;
    CQtFontBackEnd fonts;
    CDocFontHandler table;
};

CStroke* MakeStroke(std::int32_t x, std::int32_t y) {
    auto* stroke = new CStroke;
    const LPoint points[] = {{x, y}, {x + 200, y + 150}, {x + 300, y}};
    stroke->AddPoints(points);
    return stroke;
}

constexpr int kBlocksPerPage = 20;
constexpr int kDrawingsPerPage = 5;

// pages pages of text blocks of one ink word and drawings of one cluster.
CVornDoc& Document(int pages) {
    static Environment* environment = new Environment; // lives to the end of the process
    (void)environment;
    static std::map<int, std::unique_ptr<CVornDoc>> made;
    auto& document = made[pages];
    if (!document) {
        document = std::make_unique<CVornDoc>();
        document->MakeCurrent();
        CRectObList& root = document->GetRootList();
        for (int page = 0; page < pages; ++page) {
            const std::int32_t top = page * 11000 + 750;
            for (int i = 0; i < kBlocksPerPage; ++i) {
                const std::int32_t y = top + i * 400;
                auto* word = new CLogos;
                word->AddStroke(MakeStroke(1000, y));
                word->SetBaseLineOffset(150);
                auto* block = new CAbzatz;
                block->AddTail(word);
                block->RecalcBounds();
                block->UpdateFrameRect(LRect{1, 1, 1, 1});
                JournalAddTail(block, root);
                if (i % (kBlocksPerPage / kDrawingsPerPage) == 0) {
                    auto* cluster = new CCluster;
                    cluster->AddStroke(MakeStroke(5000, y));
                    auto* drawing = new CDiagram;
                    drawing->AddTail(cluster);
                    drawing->RecalcBounds();
                    drawing->UpdateFrameRect(LRect{1, 1, 1, 1});
                    JournalAddTail(drawing, root);
                }
            }
        }
        root.RecalcBounds();
        root.GetFrameRect() = root.GetBoundsRect();
        root.GetFrameRect().bottom = (pages + 1) * 11000;
    }
    document->MakeCurrent();
    return *document;
}

// Takes the root objects after the first count out and disposes of them; none stays current.
void RemoveAfter(CVornDoc& document, int count) {
    document.SetCurrentObject(nullptr, 0);
    CRectObList& root = document.GetRootList();
    while (root.GetCount() > count) {
        POSITION last = root.GetTailPosition();
        CObject* object = root.GetAt(last);
        JournalRemoveAt(last, root);
        DeleteWithUndo(object);
    }
}

// A brush stroke committed below the last content; the placed drawing is removed again
// between iterations.
void BM_CommitBrushInk(benchmark::State& state) {
    CVornDoc& document = Document(static_cast<int>(state.range(0)));
    CRectObList& root = document.GetRootList();
    const std::int32_t y =
        root.IsEmpty() ? 2000 : CRectObList::AsList(root.GetTail())->GetBoundsRect().bottom + 600;
    document.m_tool = ToolBrush;
    const int count = root.GetCount();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CStroke> stroke(MakeStroke(3000, y));
        document.GetCollector().AddStroke(*stroke, 0, 0, FALSE);
        state.ResumeTiming();
        benchmark::DoNotOptimize(document.CommitInk(0, 0, 1, 0));
        state.PauseTiming();
        RemoveAfter(document, count);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CommitBrushInk)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A pen word (the grouping double answering one word of one stroke) committed below the last
// content, where it starts a text block of its own; the block is removed again between
// iterations.
void BM_CommitPenWord(benchmark::State& state) {
    CVornDoc& document = Document(static_cast<int>(state.range(0)));
    CRectObList& root = document.GetRootList();
    const std::int32_t y =
        root.IsEmpty() ? 2000 : CRectObList::AsList(root.GetTail())->GetBoundsRect().bottom + 1200;
    document.m_tool = ToolPen;
    auto& collector = static_cast<CRecordingWordGroupCluster&>(document.GetCollector());
    collector.wordSizes = {1};
    const int count = root.GetCount();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CStroke> stroke(MakeStroke(3000, y));
        collector.AddStroke(*stroke, 0, 0, FALSE);
        state.ResumeTiming();
        benchmark::DoNotOptimize(document.CommitInk(0, 0, 1, 0));
        state.PauseTiming();
        if (root.GetCount() != count + 1) {
            state.SkipWithError("the pen word did not start a block of its own");
            break;
        }
        RemoveAfter(document, count);
        state.ResumeTiming();
    }
    collector.wordSizes.clear();
    document.m_tool = ToolBrush;
}
BENCHMARK(BM_CommitPenWord)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The look for the object above a text block below the last content, on bounds with a gap to
// lower (as a pen word's first word looks before it takes its line): nothing in the document
// lies over or under it.
void BM_NeighbourGapOnBounds(benchmark::State& state) {
    CVornDoc& document = Document(static_cast<int>(state.range(0)));
    CRectObList& root = document.GetRootList();
    const std::int32_t y =
        root.IsEmpty() ? 2000 : CRectObList::AsList(root.GetTail())->GetBoundsRect().bottom + 1200;
    CAbzatz probe;
    auto* word = new CLogos;
    word->AddStroke(MakeStroke(3000, y));
    word->SetBaseLineOffset(150);
    probe.AddTail(word);
    probe.RecalcBounds();
    probe.UpdateFrameRect(LRect{1, 1, 1, 1});
    for (auto _ : state) {
        std::int32_t gap = std::numeric_limits<std::int32_t>::max();
        benchmark::DoNotOptimize(probe.FindNeighbourGapByBounds(&root, &gap, 0));
        benchmark::DoNotOptimize(gap);
    }
    while (!probe.IsEmpty())
        DeleteWithUndo(probe.RemoveHead());
}
BENCHMARK(BM_NeighbourGapOnBounds)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
