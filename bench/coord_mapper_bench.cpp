// How fast document units become device pixels: one point, and whole strokes drawn into the
// recording context.
#include "model/CoordMapper.h"
#include "platform/RecordingDC.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

void BM_LogToDevPoint(benchmark::State& state) {
    const RECT device{0, 0, 1024, 768};
    const LRect logical{0, 0, 8500, 11000};
    const CCoordMapper mapper(&device, &logical);
    LPoint point{1234, 5678};
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.LogToDevPoint(point));
        point.x = (point.x + 7) % 8500;
    }
}
BENCHMARK(BM_LogToDevPoint);

// A wavy stroke of n points with a gap every 200 points.
std::vector<POINT> MakeStroke(int n) {
    std::vector<POINT> points;
    for (int i = 0; i < n; ++i) {
        if (i % 200 == 199) {
            points.push_back({NoValue16, NoValue16});
            continue;
        }
        points.push_back({static_cast<std::int16_t>(i * 3 % 8000),
                          static_cast<std::int16_t>(2000 + 300 * std::sin(i * 0.05))});
    }
    return points;
}

void BM_DrawPolyline(benchmark::State& state) {
    const RECT device{0, 0, 2048, 2048};
    const LRect logical{0, 0, 8500, 11000};
    const CCoordMapper mapper(&device, &logical);
    const std::vector<POINT> stroke = MakeStroke(static_cast<int>(state.range(0)));
    CRecordingDC dc;
    for (auto _ : state) {
        mapper.DrawPolyline(dc, stroke, 100, 100);
        dc.Clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawPolyline)->Arg(64)->Arg(1024)->Arg(16384);

} // namespace
