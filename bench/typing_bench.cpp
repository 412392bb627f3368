// Typing one character through the text manager in a text document of 1 and of 100 pages
// (three blocks of about 50 words a page), on the program's font back-end (offscreen): at the
// end of the document's last word, inside a word of the middle block, and at the end of a
// full line of a one-line middle block, where the word wraps onto a new line and every later
// object moves down. The first two must not grow with the document: compare the lengths. The
// wrapping key reports the objects it moved ("moved") to give its time per object. Each
// iteration takes the character out again with Backspace, untimed.
#include "bench/OffscreenFonts.h"
#include "bench/WordBlocks.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/UndoJournal.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kWordsPerBlock = 50;
constexpr int kBlocksPerPage = 3;
constexpr int kFullLineWords = 2; // one blank between them: no room to squeeze a letter in

// The middle block is one full line: its right indent is its last word's right edge.
CVornDoc& Document(int pages) {
    SetUpOffscreenFonts();
    static std::map<int, std::unique_ptr<CVornDoc>> made;
    auto& document = made[pages];
    if (!document) {
        document = std::make_unique<CVornDoc>();
        document->MakeCurrent();
        document->m_tool = 0; // the pen
        const int blocks = pages * kBlocksPerPage;
        for (int i = 0; i < blocks; ++i) {
            const std::int32_t baseLine =
                (i / kBlocksPerPage) * 11000 + 750 + (1 + 6 * (i % kBlocksPerPage)) * 500;
            CAbzatz* block = nullptr;
            if (i == blocks / 2) {
                block = MakeWordBlock(baseLine, kFullLineWords, 8000);
                const auto* last = CRectObList::AsList(block->GetTail());
                block->SetIndentsUnsnapped(1000,
                                           static_cast<std::int16_t>(last->GetBoundsRect().right));
                block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
            } else {
                block = MakeWordBlock(baseLine, kWordsPerBlock, 8000);
            }
            JournalAddTail(block, document->GetRootList());
        }
    }
    document->MakeCurrent();
    return *document;
}

CRectObList* BlockAt(CVornDoc& document, int index) {
    CRectObList& root = document.GetRootList();
    return CRectObList::AsList(root.GetAt(root.FindIndex(index)));
}

// Types 'x' at index of word k (-1: the last word; index -1: its end) of a block: the last
// (which -1), the one-line middle block (0) or the block after it (1).
void Type(benchmark::State& state, int which, int k, std::int16_t index) {
    CVornDoc& document = Document(static_cast<int>(state.range(0)));
    CDocTextManager& manager = document.GetTextManager();
    CDocTextCaret& caret = document.GetCaret();
    const int blocks = document.GetRootList().GetCount();
    CRectObList* block = BlockAt(document, which < 0 ? blocks - 1 : blocks / 2 + which);
    CRectObList* word =
        CRectObList::AsList(k < 0 ? block->GetTail() : block->GetAt(block->FindIndex(k)));
    const std::int16_t at = index < 0 ? word->GetLastCharIndex() : index;
    for (auto _ : state) {
        state.PauseTiming();
        caret.MoveToWord(word);
        caret.SetCharIndex(at);
        state.ResumeTiming();
        manager.OnChar('x', 1, 0, nullptr, nullptr);
        state.PauseTiming();
        manager.OnChar(8, 1, 0, nullptr, nullptr);
        document.GetJournal()->EndStep();
        state.ResumeTiming();
    }
    state.counters["moved"] = static_cast<double>(blocks - 1 - blocks / 2);
}

void BM_TypeAtTheDocumentsEnd(benchmark::State& state) {
    Type(state, -1, -1, -1);
}
void BM_TypeInsideAMiddleWord(benchmark::State& state) {
    Type(state, 1, 20, 2);
}
void BM_TypeWrappingTheMiddleLine(benchmark::State& state) {
    Type(state, 0, -1, -1);
}

BENCHMARK(BM_TypeAtTheDocumentsEnd)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInsideAMiddleWord)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeWrappingTheMiddleLine)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
