// One eraser step (CVornDoc::EraseObjects) on an empty document and on documents of 10 and 100
// pages of 20 text blocks of ink words and 5 drawings a page: over empty paper below the last
// content, and across ink at the end of the document. The step draws its frame on a page-sized
// picture. The time must not grow with the document.
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/CoordMapperList.h"
#include "model/Diagram.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kPage = 11000;
constexpr int kBlocksPerPage = 20;
constexpr int kDrawingsPerPage = 5;
constexpr std::int16_t kHalfSize = 20;
constexpr std::int32_t kStep = 3 * kHalfSize;

struct Environment {
    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "erase_objects_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        SetFontBackEnd(&fonts);
        FontTable = &table;
        areas.Add(RECT{0, 0, 850, 1100}, LRect{0, 0, 8500, 11000});
    }

    std::unique_ptr<QGuiApplication> application;
    CQtFontBackEnd fonts;
    CDocFontHandler table;
    QImage picture{850, 1100, QImage::Format_RGB32};
    CCoordMapperList areas;
};

Environment& Env() {
    static Environment* environment = new Environment; // lives to the end of the process
    return *environment;
}

CStroke* Zigzag(std::int32_t x, std::int32_t y) {
    auto* stroke = new CStroke;
    const LPoint points[] = {{x, y}, {x + 200, y + 150}, {x + 300, y}};
    stroke->AddPoints(points);
    return stroke;
}

template <typename Container>
void AddToRoot(CRectObList& root, CRectObList* child) {
    auto* container = new Container;
    container->AddTail(child);
    container->RecalcBounds();
    container->UpdateFrameRect(LRect{1, 1, 1, 1});
    JournalAddTail(container, root);
}

// The ink at the end: one level stroke across the page, a point every 10 units.
CStroke* LevelStroke(std::int32_t y) {
    std::vector<LPoint> points;
    for (std::int32_t x = 500; x <= 8000; x += 10)
        points.push_back({x, y});
    auto* stroke = new CStroke;
    stroke->SetPenWidth(2);
    stroke->AddPoints(points);
    return stroke;
}

struct Document {
    std::unique_ptr<CVornDoc> document;
    CCluster* ink = nullptr; // null: no ink at the end
    std::int32_t inkY = 0;
};

// pages pages of content, with ink below it when asked.
Document& MakeDocument(int pages, bool withInk) {
    Env();
    static std::map<std::pair<int, bool>, Document> made;
    Document& entry = made[{pages, withInk}];
    if (!entry.document) {
        entry.document = std::make_unique<CVornDoc>();
        entry.document->MakeCurrent();
        CRectObList& root = entry.document->GetRootList();
        for (int page = 0; page < pages; ++page)
            for (int i = 0; i < kBlocksPerPage; ++i) {
                const std::int32_t y = page * kPage + 750 + i * 400;
                auto* word = new CLogos;
                word->AddStroke(Zigzag(1000, y));
                word->SetBaseLineOffset(150);
                AddToRoot<CAbzatz>(root, word);
                if (i % (kBlocksPerPage / kDrawingsPerPage) == 0) {
                    auto* cluster = new CCluster;
                    cluster->AddStroke(Zigzag(5000, y));
                    AddToRoot<CDiagram>(root, cluster);
                }
            }
        entry.inkY = pages * kPage + 1500;
        if (withInk) {
            entry.ink = new CCluster;
            entry.ink->AddStroke(LevelStroke(entry.inkY));
            AddToRoot<CDiagram>(entry.document->GetRootList(), entry.ink);
        }
    }
    entry.document->MakeCurrent();
    return entry;
}

// The eraser moving along y, one step of kStep a time; the ink is laid down again after every
// pass across the page.
void Run(benchmark::State& state, bool acrossInk) {
    Document& entry = MakeDocument(static_cast<int>(state.range(0)), acrossInk);
    CVornDoc& document = *entry.document;
    Environment& env = Env();
    CQtDC dc(env.picture);
    // Over the ink, or a page below everything.
    const std::int32_t y = acrossInk ? entry.inkY : entry.inkY + kPage;
    std::int32_t x = 500;
    for (auto _ : state) {
        const std::int32_t next = x + kStep;
        document.EraseObjects({x, y}, kHalfSize, 0, 0, &dc, nullptr, &env.areas, {next, y});
        x = next;
        if (x > 8000) {
            state.PauseTiming();
            x = 500;
            if (entry.ink) {
                while (entry.ink->GetCount() > 0)
                    DeleteWithUndo(JournalRemoveHead(*entry.ink));
                entry.ink->AddStroke(LevelStroke(entry.inkY));
            }
            state.ResumeTiming();
        }
    }
}

void BM_EraseOverEmptyPaper(benchmark::State& state) {
    Run(state, false);
}
void BM_EraseAcrossInkAtTheEnd(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_EraseOverEmptyPaper)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EraseAcrossInkAtTheEnd)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
