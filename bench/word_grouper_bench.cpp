// The time of WordGrouperAddStroke for the 250th stroke of one long line: the per-stroke worst
// case of the ink-grouping engine, which must keep up with the pen.
#include "pen/inkgroup/WordGrouper.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace InkGrouping;

// 250 letters of 40 units along one line, each a zigzag stroke of its own, every fifth
// followed by a word gap; the line stays below 10,032 units.
std::vector<std::vector<InkPoint>> LongLine() {
    std::vector<std::vector<InkPoint>> strokes;
    int x = 100;
    for (int i = 0; i < 250; ++i) {
        std::vector<InkPoint> stroke;
        for (int k = 0; k <= 16; ++k) {
            const int y = k <= 8 ? 300 - 60 * k / 8 : 240 + 60 * (k - 8) / 8;
            stroke.push_back({static_cast<std::int16_t>(x + 2 * k), static_cast<std::int16_t>(y)});
        }
        stroke.push_back({0, -1});
        strokes.push_back(stroke);
        x += (i % 5 == 4) ? 38 : 34;
    }
    return strokes;
}

void BM_AddTheTwoHundredAndFiftiethStroke(benchmark::State& state) {
    const auto strokes = LongLine();
    const std::int16_t size = 80;
    WordGrouper* engine = CreateWordGrouper(nullptr, &size);
    for (auto _ : state) {
        state.PauseTiming();
        CreateWordGrouper(engine, &size);
        for (std::size_t i = 0; i + 1 < strokes.size(); ++i)
            WordGrouperAddStroke(engine, strokes[i].data(),
                                 static_cast<std::int16_t>(strokes[i].size()));
        state.ResumeTiming();
        const auto& last = strokes.back();
        const std::int16_t answer =
            WordGrouperAddStroke(engine, last.data(), static_cast<std::int16_t>(last.size()));
        if (answer != 250) {
            state.SkipWithError("the 250th stroke was not grouped");
            break;
        }
    }
    DestroyWordGrouper(engine);
}
BENCHMARK(BM_AddTheTwoHundredAndFiftiethStroke)->Unit(benchmark::kMicrosecond);

} // namespace
