// Time of one baseline estimate: a printed word of about 600 points in 8 strokes, and a long
// cursive word of about 3,000 points in one stroke.
#include "pen/inkgroup/WordGrouper.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using InkGrouping::InkPoint;

// Arches of the x-height over baseline 1000, `arches` to a stroke, 2 units apart, each point of
// an arch on a parabola; (0, -1) before the first stroke and after each.
std::vector<InkPoint> Word(int strokes, int arches, int pointsPerArch) {
    constexpr int kXHeight = 60;
    std::vector<InkPoint> points{{0, -1}};
    int x = 100;
    for (int s = 0; s < strokes; ++s) {
        for (int a = 0; a < arches; ++a) {
            for (int p = 0; p < pointsPerArch; ++p) {
                const int t = 2 * p - pointsPerArch; // -n..n
                const int rise = kXHeight - kXHeight * t * t / (pointsPerArch * pointsPerArch);
                points.push_back(
                    {static_cast<std::int16_t>(x), static_cast<std::int16_t>(1000 - rise)});
                x += 2;
            }
        }
        points.push_back({0, -1});
        x += 40;
    }
    return points;
}

void Estimate(benchmark::State& state, const std::vector<InkPoint>& word) {
    std::int16_t baseline = 0, core = 0;
    for (auto _ : state) {
        InkGrouping::EstimateBaseline(word.data(), static_cast<std::int16_t>(word.size()),
                                      &baseline, &core);
        benchmark::DoNotOptimize(baseline);
        benchmark::DoNotOptimize(core);
    }
    if (core < 12)
        state.SkipWithError("the estimate failed");
    state.counters["points"] = static_cast<double>(word.size());
}

void BM_EstimateBaselinePrintedWord(benchmark::State& state) {
    Estimate(state, Word(8, 3, 25)); // 8 strokes, 609 points
}
BENCHMARK(BM_EstimateBaselinePrintedWord)->Unit(benchmark::kMicrosecond);

void BM_EstimateBaselineCursiveWord(benchmark::State& state) {
    Estimate(state, Word(1, 100, 30)); // one stroke, 3,002 points
}
BENCHMARK(BM_EstimateBaselineCursiveWord)->Unit(benchmark::kMicrosecond);

} // namespace
