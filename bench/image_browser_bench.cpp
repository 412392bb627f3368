// The picture browser's preview cache: filling the strip from four 3000 x 2000 JPEGs without
// their previews (cold: each photograph decoded and a preview written) and with them (warm:
// only the small previews read), one step with a cold and a warm preview, and a list of 5,000
// names of which only four cells load. The warm to cold ratio is reported as a counter.
#include "imagelib/ImageDlgModel.h"
#include "platform/qt/QtImagingKit.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

namespace fs = std::filesystem;

QImage Photo(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y + seed) & 0xff, (y * 3) & 0xff, ((x ^ y) * 5) & 0xff);
    }
    return image;
}

// Five photographs, written once for the whole run.
const TempDir& Photos() {
    static const TempDir dir;
    static const bool written = [] {
        for (int i = 0; i < 5; ++i) {
            const fs::path path = dir / ("photo" + std::to_string(i) + ".jpg");
            Photo(3000, 2000, i).save(QString::fromStdString(path.string()), "JPG", 85);
        }
        return true;
    }();
    (void)written;
    return dir;
}

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("photo" + std::to_string(i) + ".jpg");
    return names;
}

void RemovePreviews() {
    for (int i = 0; i < 5; ++i)
        fs::remove(Photos() / ("photo" + std::to_string(i) + ".bm~"));
}

// A browser's model over the Qt imaging kit.
struct Browser {
    Browser() { model.Initialise(true); }
    CQtImagingKit kit;
    ScopedImagingKit installed{kit};
    CImageDlgModel model{ImageDlgMetrics{}};
};

// Wall-clock seconds of one filling.
double FillSeconds(CImageDlgModel& model, const std::vector<std::string>& names) {
    const auto start = std::chrono::steady_clock::now();
    model.FillFromList(names, Photos().Path());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FillFourCold(benchmark::State& state) {
    Browser browser;
    CImageDlgModel& model = browser.model;
    const auto names = Names(4);
    for (auto _ : state) {
        state.PauseTiming();
        RemovePreviews();
        state.ResumeTiming();
        model.FillFromList(names, Photos().Path());
    }
}
BENCHMARK(BM_FillFourCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillFourWarm(benchmark::State& state) {
    Browser browser;
    CImageDlgModel& model = browser.model;
    const auto names = Names(4);
    RemovePreviews();
    const double cold = FillSeconds(model, names);
    double warm = 0;
    for (auto _ : state)
        warm += FillSeconds(model, names);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["warm/cold"] = cold > 0 && iterations > 0 ? warm / iterations / cold : 0;
}
BENCHMARK(BM_FillFourWarm)->Unit(benchmark::kMillisecond);

// One step right onto the fifth photograph, its preview missing (cold) or there (warm).
void BM_Step(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    Browser browser;
    CImageDlgModel& model = browser.model;
    const auto names = Names(5);
    model.FillFromList(names, Photos().Path());
    model.Step(1);
    for (auto _ : state) {
        state.PauseTiming();
        model.Step(-1);
        if (!warm)
            fs::remove(Photos() / "photo4.bm~");
        state.ResumeTiming();
        model.Step(1);
    }
}
BENCHMARK(BM_Step)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"warm"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// 5,000 names: the four shown load, the rest are only listed.
void BM_FillFromFiveThousandNames(benchmark::State& state) {
    Browser browser;
    CImageDlgModel& model = browser.model;
    std::vector<std::string> names = Names(4);
    for (int i = 4; i < 5000; ++i)
        names.push_back("name" + std::to_string(i) + ".jpg");
    model.FillFromList(names, Photos().Path()); // previews made
    for (auto _ : state)
        model.FillFromList(names, Photos().Path());
}
BENCHMARK(BM_FillFromFiveThousandNames)->Unit(benchmark::kMillisecond);

} // namespace
