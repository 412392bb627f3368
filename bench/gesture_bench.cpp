// The time of one RecognizeGesture on a 500-point stroke that is no gesture, so that all six
// passes run: the worst case the writing station waits for after a pen-up.
#include "pen/gesture/GestureRecognizer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace Gesture;

// An open circle of radius 80, 500 points over 331 degrees, framed by separators. Every pass
// analyses it and none of the classifiers takes it.
std::vector<std::uint32_t> OpenCircle() {
    std::vector<std::uint32_t> entries{kGestureSeparator};
    for (int i = 0; i < 500; ++i) {
        const double a = 2 * std::numbers::pi * 0.92 * i / 500;
        entries.push_back(
            MakeGestureEntry(static_cast<std::int16_t>(std::lround(100 + 80 * std::cos(a))),
                             static_cast<std::int16_t>(std::lround(100 + 80 * std::sin(a)))));
    }
    entries.push_back(kGestureSeparator);
    return entries;
}

void BM_RecognizeNoGesture(benchmark::State& state) {
    const std::vector<std::uint32_t> entries = OpenCircle();
    GestureKeyPoint keys[kGestureKeyPointRoom];
    std::int16_t count = 0;
    GestureRect rect{};
    for (auto _ : state) {
        const std::int16_t code = RecognizeGesture(
            entries.data(), static_cast<std::int32_t>(entries.size()), keys, &count, &rect);
        benchmark::DoNotOptimize(code);
        if (code != kNoGesture) {
            state.SkipWithError("the open circle was read as a gesture");
            break;
        }
    }
}
BENCHMARK(BM_RecognizeNoGesture)->Unit(benchmark::kMillisecond);

} // namespace
