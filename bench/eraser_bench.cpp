// What one eraser step and the search for the container under the pen cost on a large
// document: 400 plain containers of 5 ink clusters of 5 strokes of 60 points, over 50 pages.
// A pen sends about 100 events a second, so an eraser step should stay well below 10 ms.
#include "model/Cluster.h"
#include "model/CurrentDocument.h"
#include "tests/model/FakeDocument.h"
#include "tests/model/ObjectTrees.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int Containers = 400;
constexpr int ContainersPerPage = Containers / 50;
constexpr int ClustersPerContainer = 5;
constexpr int StrokesPerCluster = 5;
constexpr int PointsPerStroke = 60;
constexpr std::int32_t PageHeight = 11000;

// The top-left corner of cluster j of container i.
LPoint ClusterOrigin(int i, int j) {
    return {1000 + j * 1400,
            (i / ContainersPerPage) * PageHeight + 1000 + (i % ContainersPerPage) * 1200};
}

// A zigzag 1200 units wide, stroke k of its cluster 200 units below stroke k - 1.
CStroke* MakeZigzag(LPoint origin, int k) {
    std::vector<LPoint> points;
    for (int p = 0; p < PointsPerStroke; ++p)
        points.push_back({origin.x + p * 20, origin.y + k * 200 + (p % 2) * 80});
    auto* stroke = new CStroke;
    stroke->AddPoints(points);
    return stroke;
}

// The document, built with the fake current document, and taken apart with it.
class Document {
public:
    Document() {
        for (int i = 0; i < Containers; ++i) {
            auto* container = new CRectObList;
            for (int j = 0; j < ClustersPerContainer; ++j) {
                auto* cluster = new CCluster;
                for (int k = 0; k < StrokesPerCluster; ++k)
                    cluster->AddStroke(MakeZigzag(ClusterOrigin(i, j), k));
                JournalAddTail(cluster, *container);
            }
            container->RecalcBounds();
            container->SetFrameRect(container->GetBoundsRect());
            JournalAddTail(container, root);
        }
        root.RecalcBounds();
    }
    ~Document() { DisposeChildren(root); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    CFakeDocument fake;
    CRectObList root;
};

// Points over the whole document, on ink and between it.
std::vector<LPoint> ScatteredPoints() {
    std::vector<LPoint> points;
    std::uint32_t seed = 12345;
    for (int n = 0; n < 256; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int i = static_cast<int>(seed >> 8) % Containers;
        const int j = static_cast<int>(seed >> 4) % ClustersPerContainer;
        const LPoint corner = ClusterOrigin(i, j);
        points.push_back({corner.x + static_cast<std::int32_t>(seed % 1300),
                          corner.y + static_cast<std::int32_t>((seed >> 12) % 1100)});
    }
    return points;
}

void SetPageMetrics() {
    PageMetrics = PageMetricsValues{};
    PageMetrics.height = PageHeight;
}

// The walk alone: a square of 200 units in the page margin, where there is no ink.
void BM_EraserStepOverEmptyPaper(benchmark::State& state) {
    SetPageMetrics();
    Document document;
    for (auto _ : state) {
        document.root.PruneEmpty({300, 25 * PageHeight + 300}, 100, nullptr, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EraserStepOverEmptyPaper)->Unit(benchmark::kMicrosecond);

// A square of 200 units across the strokes of one cluster; the document is built again
// outside the timed region, since the step changes it.
void BM_EraserStepAcrossInk(benchmark::State& state) {
    SetPageMetrics();
    const LPoint corner = ClusterOrigin(Containers / 2, 2);
    const LPoint centre{corner.x + 600, corner.y + 400};
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<Document>();
        state.ResumeTiming();
        document->root.PruneEmpty(centre, 100, nullptr, 0, 0);
        benchmark::ClobberMemory();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EraserStepAcrossInk)->Unit(benchmark::kMicrosecond);

// The container under the pen from the root, tolerance 0 (the body test) and 60.
void BM_FindContainerAt(benchmark::State& state) {
    SetPageMetrics();
    Document document;
    const std::vector<LPoint> points = ScatteredPoints();
    const auto tolerance = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        for (const LPoint& point : points) {
            std::int32_t best = Largest32;
            CRectObList* leaf = nullptr;
            CRectObList* container = nullptr;
            benchmark::DoNotOptimize(
                document.root.FindContainerAt(point, tolerance, best, leaf, container));
            benchmark::DoNotOptimize(container);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}
BENCHMARK(BM_FindContainerAt)->Arg(0)->Arg(60)->Unit(benchmark::kMicrosecond);

} // namespace
