// Find and replace on documents of text blocks of 50 words, on the program's font back-end
// (offscreen): Find Next without a match from the document's start over 20,000 words, and
// Replace All of 1,000 occurrences in documents of 2,000 and 20,000 words. The time per
// replacement of the two documents shows what a replacement costs beyond its own block.
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtFontBackEnd.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWordsPerBlock = 50;
constexpr int kOccurrences = 1000;

LOGFONT Face() {
    LOGFONT font;
    font.lfHeight = -200;
    font.lfWeight = 400;
    font.SetFaceName("Arial");
    return font;
}

struct Environment {
    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "find_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        SetFontBackEnd(&fonts);
        FontTable = &table;
        table.SetDefaultLogFont(Face());
    }

    std::unique_ptr<QGuiApplication> application;
    CQtFontBackEnd fonts;
    CDocFontHandler table;
};

Environment& Setup() {
    static Environment* environment = new Environment; // lives to the end of the process
    return *environment;
}

// words words in blocks of 50, three blocks a page; with every, every every-th word is "fox",
// the others "word".
std::unique_ptr<CVornDoc> Document(int words, int every) {
    Setup();
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    document->MakeCurrent();
    for (int i = 0; i * kWordsPerBlock < words; ++i) {
        const std::int32_t baseLine = (i / 3) * 11000 + 750 + (1 + 6 * (i % 3)) * 500;
        auto* block = new CAbzatz;
        block->SetIndentsUnsnapped(1000, 8000);
        for (int k = 0; k < kWordsPerBlock; ++k) {
            const int number = i * kWordsPerBlock + k;
            auto* word = new CLogos;
            word->SetLogFont(Face());
            word->SetText(every && number % every == every - 1 ? "fox" : "word");
            word->GetBoundsRect() = LRect(1000 + 100 * k, baseLine - 1, 1001 + 100 * k, baseLine);
            word->SetBaseLineOffset(1);
            word->RecalcLayout(nullptr, 0, 0);
            word->SetLeadingSpace(k ? word->GetSpaceWidth() : 0);
            block->AddTail(word);
        }
        block->RecalcBounds();
        block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
        JournalAddTail(block, document->GetRootList());
    }
    document->GetCaret().Reset();
    return document;
}

void BM_FindNextWithoutMatch(benchmark::State& state) {
    auto document = Document(20000, 0);
    for (auto _ : state) {
        document->GetCaret().Reset();
        benchmark::DoNotOptimize(document->SearchText("fox", TRUE, FALSE, FALSE, 0));
    }
    state.counters["per_1000_words"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 20,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindNextWithoutMatch)->Unit(benchmark::kMillisecond);

// Replace All of 1,000 foxes by cats; the document is built again for each run, unmeasured.
void BM_ReplaceAll(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = Document(words, words / kOccurrences);
        state.ResumeTiming();
        benchmark::DoNotOptimize(document->ReplaceAllText("fox", "cat", FALSE, TRUE));
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["per_replacement"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kOccurrences,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceAll)->Arg(2000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
