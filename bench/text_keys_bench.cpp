// Caret keys through the text manager at the end of a text document of 1 and of 100 pages
// (three blocks of 50 words a page), on the program's font back-end (offscreen): Right, Down,
// End, Ctrl+End and Shift+Right. The time of a key must not grow with the document: compare
// the two lengths of each key.
#include "bench/OffscreenFonts.h"
#include "bench/WordBlocks.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/UndoJournal.h"
#include "platform/VirtualKeys.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kWordsPerBlock = 50;
constexpr int kBlocksPerPage = 3;

CVornDoc& Document(int pages) {
    SetUpOffscreenFonts();
    static std::map<int, std::unique_ptr<CVornDoc>> made;
    auto& document = made[pages];
    if (!document) {
        document = std::make_unique<CVornDoc>();
        document->MakeCurrent();
        for (int i = 0; i < pages * kBlocksPerPage; ++i) {
            const std::int32_t baseLine =
                (i / kBlocksPerPage) * 11000 + 750 + (1 + 6 * (i % kBlocksPerPage)) * 500;
            CAbzatz* block = MakeWordBlock(baseLine, kWordsPerBlock, 8000);
            JournalAddTail(block, document->GetRootList());
        }
    }
    document->MakeCurrent();
    return *document;
}

// The k-th word of the document's last block.
CRectObList* LastBlockWord(CVornDoc& document, int k) {
    auto* block = CRectObList::AsList(document.GetRootList().GetTail());
    return CRectObList::AsList(block->GetAt(block->FindIndex(k)));
}

// Each iteration puts the caret at index 1 of word k of the last block (not measured) and
// presses keys, the modifiers held around them.
void PressAtTheEnd(benchmark::State& state, int k, std::vector<UINT> modifiers, UINT key) {
    CVornDoc& document = Document(static_cast<int>(state.range(0)));
    CDocTextManager& manager = document.GetTextManager();
    CDocTextCaret& caret = document.GetCaret();
    CRectObList* start = LastBlockWord(document, k);
    for (UINT modifier : modifiers)
        manager.OnKeyDown(modifier, 1, 0, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        document.ClearSelection(0);
        caret.MoveToWord(start);
        caret.SetCharIndex(1);
        state.ResumeTiming();
        manager.OnKeyDown(key, 1, 0, nullptr, nullptr);
    }
    for (UINT modifier : modifiers)
        manager.OnKeyUp(modifier, 1, 0, nullptr, nullptr);
    document.ClearSelection(0);
}

void BM_Right(benchmark::State& state) {
    PressAtTheEnd(state, 20, {}, VK_RIGHT);
}
void BM_Down(benchmark::State& state) {
    PressAtTheEnd(state, 0, {}, VK_DOWN);
}
void BM_End(benchmark::State& state) {
    PressAtTheEnd(state, 0, {}, VK_END);
}
void BM_CtrlEnd(benchmark::State& state) {
    PressAtTheEnd(state, 0, {VK_CONTROL}, VK_END);
}
void BM_ShiftRight(benchmark::State& state) {
    PressAtTheEnd(state, 20, {VK_SHIFT}, VK_RIGHT);
}

BENCHMARK(BM_Right)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Down)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_End)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CtrlEnd)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShiftRight)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
