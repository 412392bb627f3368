// Encoding speed of ink: the live pen path (one fed point and its take, whose budget is the
// 5 to 10 ms between pen samples), whole-stroke compression, and the bytes spent per point.
#include "model/StrokeEncoder.h"
#include "tests/support/InkStrokeCorpus.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

const std::vector<CorpusStroke>& Corpus() {
    static const std::vector<CorpusStroke> corpus = [] {
        LoadInkCodecTables();
        return MakeInkStrokeCorpus(true);
    }();
    return corpus;
}

std::int64_t PointCount(const std::vector<CorpusStroke>& corpus) {
    std::int64_t points = 0;
    for (const CorpusStroke& stroke : corpus)
        points += static_cast<std::int64_t>(stroke.points.size());
    return points;
}

// Each fed point is timed on its own: PutPoints of the point, then TakeNewBytes.
void BM_LivePenPath(benchmark::State& state) {
    const auto& corpus = Corpus();
    std::vector<double> calls;
    for (auto _ : state) {
        for (const CorpusStroke& stroke : corpus) {
            CStrokeEncoder encoder;
            encoder.Open();
            const LPoint origin = stroke.points[0];
            encoder.PutPoints(kInkEndStroke, 0, nullptr, origin);
            encoder.PutPoints(kInkAddPoints, 1, &origin, origin);
            for (std::size_t i = 1; i < stroke.points.size(); ++i) {
                const auto start = std::chrono::steady_clock::now();
                encoder.PutPoints(kInkAddPoints, 1, &stroke.points[i], origin);
                benchmark::DoNotOptimize(encoder.TakeNewBytes());
                const auto end = std::chrono::steady_clock::now();
                calls.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
            encoder.PutPoints(kInkEndStroke, 0, nullptr, origin);
            encoder.PutPoints(kInkEndData, 0, nullptr, origin);
            benchmark::DoNotOptimize(encoder.TakeNewBytes());
        }
    }
    std::sort(calls.begin(), calls.end());
    state.counters["slowest_us"] = calls.back();
    state.counters["p99_us"] = calls[calls.size() * 99 / 100];
    state.counters["median_us"] = calls[calls.size() / 2];
}
BENCHMARK(BM_LivePenPath)->Unit(benchmark::kMillisecond);

// As stroke compression does it, over the corpus with its 5,000-point scribble.
void BM_CompressWholeStroke(benchmark::State& state) {
    const auto& corpus = Corpus();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const CorpusStroke& stroke : corpus)
            bytes += EncodeWholeStroke(stroke.points).GetLength();
    }
    const std::int64_t points = PointCount(corpus);
    state.counters["points/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * points), benchmark::Counter::kIsRate);
    state.counters["bytes_per_point"] = static_cast<double>(bytes) / static_cast<double>(points);
}
BENCHMARK(BM_CompressWholeStroke)->Unit(benchmark::kMillisecond);

} // namespace
