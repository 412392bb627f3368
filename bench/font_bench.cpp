// Fonts and text: realising a font, measuring and drawing text, and filling the font table
// as a large document does when it loads.
#include "model/FontHandler.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

// Must run before a benchmark uses Qt fonts, which need a running application. Later calls find
// the instance and return, so the benchmarks can run in any order or alone through a filter.
void EnsureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    // Set before the constructor, which reads it to pick the platform plugin; the final 0 keeps a
    // value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QGuiApplication keeps a reference to argc and uses argv for as long as it
    // lives, which here is to the end of the process.
    static int argc = 1;
    static char name[] = "font_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

LOGFONT Arial(std::int16_t height) {
    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = 400;
    logFont.SetFaceName("Arial");
    return logFont;
}

// What the font table does to resolve a font: create it, select it into the measuring
// context, read its metrics and its 256 widths.
void RealizeAndMeasure(CQtFontBackEnd& backEnd, const LOGFONT& logFont) {
    // Declared before the context, so that the context it is selected into is destroyed first.
    CFont font;
    font.CreateFontIndirect(&logFont);
    auto dc = backEnd.CreateMeasuringDC();
    dc->SelectObject(&font);
    TEXTMETRIC metrics;
    dc->GetTextMetrics(metrics);
    WidthTable widths;
    dc->GetCharWidth(widths);
    benchmark::DoNotOptimize(metrics);
    benchmark::DoNotOptimize(widths);
}

void BM_RealizeFontFirstTime(benchmark::State& state) {
    EnsureGuiApplication();
    for (auto _ : state) {
        CQtFontBackEnd backEnd; // nothing cached
        // Destroyed before backEnd, as the later of the two, so the installed back-end outlives
        // its installation. Setting up both counts in the measured time.
        ScopedFontBackEnd installed(backEnd);
        RealizeAndMeasure(backEnd, Arial(-167));
    }
}
BENCHMARK(BM_RealizeFontFirstTime);

void BM_RealizeFontFromCache(benchmark::State& state) {
    EnsureGuiApplication();
    CQtFontBackEnd backEnd;
    ScopedFontBackEnd installed(backEnd);
    // An unmeasured first pass, so that the loop meets a back-end that has seen this font already.
    RealizeAndMeasure(backEnd, Arial(-167));
    for (auto _ : state)
        RealizeAndMeasure(backEnd, Arial(-167));
}
BENCHMARK(BM_RealizeFontFromCache);

void BM_TextExtent(benchmark::State& state) {
    EnsureGuiApplication();
    CQtFontBackEnd backEnd;
    ScopedFontBackEnd installed(backEnd);
    CFont font;
    const LOGFONT logFont = Arial(-167);
    font.CreateFontIndirect(&logFont);
    auto dc = backEnd.CreateMeasuringDC();
    dc->SelectObject(&font);
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)))
        text += "Tandrel ";
    // Cuts the last repeat to the exact length: for 50, seven repeats give 56 characters, cut to
    // 50.
    text.resize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dc->GetTextExtent(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextExtent)->Arg(5)->Arg(50)->Arg(5000);

void BM_DrawWordWithAdvances(benchmark::State& state) {
    EnsureGuiApplication();
    CQtFontBackEnd backEnd;
    ScopedFontBackEnd installed(backEnd);
    QImage image(800, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    CQtDC dc(image);
    CFont font;
    const LOGFONT logFont = Arial(-24);
    font.CreateFontIndirect(&logFont);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const std::string word = "Pneumonoultramicroscopicsilicovolcanoconiosis, ok.";
    // One advance for each of the 50 characters: 50 * 14 = 700, so the text runs from x = 10 to
    // 710, inside the 800 wide clip.
    std::vector<std::int16_t> advances(word.size(), 14);
    const RECT clip{0, 0, 800, 100};
    for (auto _ : state)
        dc.ExtTextOut(10, 20, ETO_CLIPPED, &clip, word, advances);
}
BENCHMARK(BM_DrawWordWithAdvances);

void BM_AddLogFontLoadingADocument(benchmark::State& state) {
    for (auto _ : state) {
        CFontHandler table;
        // The heights run from -100 to -149 and then repeat, so 50 different fonts are each asked
        // for 200 times.
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(
                table.AddLogFont(Arial(static_cast<std::int16_t>(-100 - i % 50))));
        table.ReleaseAll();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AddLogFontLoadingADocument);

} // namespace
