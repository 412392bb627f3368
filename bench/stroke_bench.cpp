// Costs of a stroke under the eraser and the lasso: the hit test that a cluster runs on each of
// its strokes at every eraser step, the cut of a stroke that the eraser crosses, and a lasso
// deciding which of a page's objects it takes.
#include "model/Stroke.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// 1,000 points of a wavy line from left to right through the eraser (4,000, 0, 4,400, 400).
const CStroke& CrossingStroke() {
    static CStroke stroke;
    if (stroke.GetPointCount() == 0) {
        std::vector<LPoint> points;
        for (int i = 0; i < 1000; ++i)
            points.push_back(
                {i * 8, 200 + static_cast<int>(std::lround(150 * std::sin(i * 0.05)))});
        stroke.AddPoints(points);
    }
    return stroke;
}

constexpr LRect kEraser{4000, 0, 4400, 400};

// The test mode changes nothing, so one copy serves every step.
void BM_EraseRectHitTest(benchmark::State& state) {
    CStroke stroke;
    stroke.CopyFrom(CrossingStroke());
    LRect invalid;
    for (auto _ : state)
        benchmark::DoNotOptimize(stroke.EraseRect(kEraser, invalid, FALSE));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EraseRectHitTest);

// Each step copies the stroke first, as the eraser cuts a fresh stroke every time.
void BM_EraseRectCut(benchmark::State& state) {
    const CStroke& stroke = CrossingStroke();
    CStroke work;
    for (auto _ : state) {
        work.CopyFrom(stroke);
        LRect invalid;
        benchmark::DoNotOptimize(work.EraseRect(kEraser, invalid, TRUE));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EraseRectCut);

// The copy's share of BM_EraseRectCut.
void BM_EraseRectCopyOnly(benchmark::State& state) {
    const CStroke& stroke = CrossingStroke();
    CStroke work;
    for (auto _ : state) {
        work.CopyFrom(stroke);
        benchmark::DoNotOptimize(work.GetPointCount());
    }
}
BENCHMARK(BM_EraseRectCopyOnly);

// A 500-point loop of radius 3,000 against a grid of 1,000 object rectangles around it.
void BM_IsLassoed(benchmark::State& state) {
    std::vector<LPoint> loop;
    for (int i = 0; i < 500; ++i) {
        const double a = 2 * std::numbers::pi * 1.05 * i / 499;
        loop.push_back({5000 + static_cast<int>(std::lround(3000 * std::cos(a))),
                        5000 + static_cast<int>(std::lround(3000 * std::sin(a)))});
    }
    CStroke lasso;
    lasso.AddPoints(loop);
    std::vector<LRect> objects;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 40; ++column)
            objects.push_back({column * 250, row * 400, column * 250 + 200, row * 400 + 300});
    int taken = 0;
    for (auto _ : state) {
        taken = 0;
        for (const LRect& object : objects)
            taken += lasso.IsLassoed(object);
        benchmark::DoNotOptimize(taken);
    }
    state.counters["taken"] = taken;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_IsLassoed);

} // namespace
