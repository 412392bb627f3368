// The text caret on documents of text blocks of 50 words, on the program's font back-end
// (offscreen): stepping across blocks, moving down a long block line by line, a click on the
// last block, and the format word among ink. Each is measured on documents of 20 and 2,000
// blocks (and 200 for the steps); the times must not grow with the document.
#include "bench/OffscreenFonts.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr int kWordsPerBlock = 50;

void Setup() {
    SetUpOffscreenFonts();
}

CLogos* MakeWord(bool text, std::int32_t x, std::int32_t baseLine) {
    auto* word = new CLogos;
    word->SetLogFont(BenchFace());
    if (text) {
        word->SetText("word");
        word->GetBoundsRect() = LRect(x, baseLine - 1, x + 1, baseLine);
        word->SetBaseLineOffset(1);
        word->RecalcLayout(nullptr, 0, 0);
        word->SetLeadingSpace(word->GetSpaceWidth());
    } else {
        auto* stroke = new CStroke;
        const LPoint points[] = {{x, baseLine - 150}, {x + 200, baseLine}};
        stroke->AddPoints(points);
        word->AddStroke(stroke);
        word->SetBaseLineOffset(150);
    }
    return word;
}

// blocks blocks of words words each, three blocks a page; with ink, every word but the
// document's first is an ink word.
CVornDoc& Document(int blocks, int words, bool ink) {
    Setup();
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<CVornDoc>> made;
    auto& document = made[{blocks, words, ink}];
    if (!document) {
        document = std::make_unique<CVornDoc>();
        document->MakeCurrent();
        for (int i = 0; i < blocks; ++i) {
            const std::int32_t baseLine = (i / 3) * 11000 + 750 + (1 + 6 * (i % 3)) * 500;
            auto* block = new CAbzatz;
            block->SetIndentsUnsnapped(1000, 8000);
            block->SetInkWordGap(250);
            for (int k = 0; k < words; ++k)
                block->AddTail(MakeWord(!ink || (i == 0 && k == 0), 1000 + 100 * k, baseLine));
            block->RecalcBounds();
            block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
            JournalAddTail(block, document->GetRootList());
        }
    }
    document->MakeCurrent();
    return *document;
}

CAbzatz* BlockAt(CVornDoc& document, int index) {
    CRectObList& root = document.GetRootList();
    return static_cast<CAbzatz*>(root.GetAt(root.FindIndex(index)));
}

// 1,000 steps to the right from the start of the sixth block from the end, over four blocks.
void BM_MoveCharRight(benchmark::State& state) {
    CVornDoc& document = Document(static_cast<int>(state.range(0)), kWordsPerBlock, false);
    CDocTextCaret& caret = document.GetCaret();
    CRectObList* start =
        CRectObList::AsList(BlockAt(document, static_cast<int>(state.range(0)) - 6)->GetHead());
    for (auto _ : state) {
        // Placing the caret on a word of another block searches the document: not measured.
        state.PauseTiming();
        caret.MoveToWord(start);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            caret.MoveCharRight();
        benchmark::DoNotOptimize(caret.GetX());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MoveCharRight)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// MoveLineDown from the first line to the last of a block of 5,000 words.
void BM_MoveLineDownThroughALongBlock(benchmark::State& state) {
    CVornDoc& document = Document(1, 5000, false);
    CDocTextCaret& caret = document.GetCaret();
    CRectObList* first = CRectObList::AsList(BlockAt(document, 0)->GetHead());
    std::int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        caret.MoveToWord(first);
        caret.SetCharIndex(2);
        state.ResumeTiming();
        while (caret.MoveLineDown())
            ++lines;
    }
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_MoveLineDownThroughALongBlock)->Unit(benchmark::kMillisecond);

// A click on a word of the last block.
void BM_MoveToPointOnTheLastBlock(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    CVornDoc& document = Document(blocks, kWordsPerBlock, false);
    CDocTextCaret& caret = document.GetCaret();
    CRectObList* word = CRectObList::AsList(BlockAt(document, blocks - 1)->GetTail());
    const LRect frame = word->GetFrameRect();
    const LPoint point{frame.left + 50, frame.bottom - 100};
    for (auto _ : state)
        benchmark::DoNotOptimize(caret.MoveToPoint(point, 0));
}
BENCHMARK(BM_MoveToPointOnTheLastBlock)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Onto a word of the last block from the first block.
void BM_MoveToWordInTheLastBlock(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    CVornDoc& document = Document(blocks, kWordsPerBlock, false);
    CDocTextCaret& caret = document.GetCaret();
    CRectObList* first = CRectObList::AsList(BlockAt(document, 0)->GetHead());
    CRectObList* last = CRectObList::AsList(BlockAt(document, blocks - 1)->GetTail());
    for (auto _ : state) {
        benchmark::DoNotOptimize(caret.MoveToWord(last));
        benchmark::DoNotOptimize(caret.MoveToWord(first));
    }
}
BENCHMARK(BM_MoveToWordInTheLastBlock)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The format word at the document's end, among ink words (one text word at the start), and
// among text words.
void BM_FindFormatWord(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    CVornDoc& document = Document(blocks, kWordsPerBlock, state.range(1) != 0);
    CDocTextCaret& caret = document.GetCaret();
    caret.MoveToDocumentEnd();
    for (auto _ : state)
        benchmark::DoNotOptimize(caret.FindFormatWord());
}
BENCHMARK(BM_FindFormatWord)
    ->Args({20, 0})
    ->Args({2000, 0})
    ->Args({2, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
