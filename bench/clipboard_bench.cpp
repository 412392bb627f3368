// The clipboard and the Edit menu on the program's font back-end (offscreen): Copy and the
// reading of Paste of a selection of 1,000 words, with the size of the image that goes to the
// clipboard; and one Delete of a word in the last of 500 text blocks over 25 pages against the
// same Delete in a document of one page.
#include "bench/WordBlocks.h"
#include "document/VornDoc.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/MemoryClipboard.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

CMemoryClipboard& BenchClipboard() {
    static CMemoryClipboard* clipboard = [] {
        auto* memory = new CMemoryClipboard; // lives to the end of the process
        SetClipboard(memory);
        return memory;
    }();
    return *clipboard;
}

// blocks text blocks of words words each, one line each and 20 to a page.
std::unique_ptr<CVornDoc> Document(int blocks, int words) {
    SetUpOffscreenFonts();
    BenchClipboard();
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    document->MakeCurrent();
    for (int i = 0; i < blocks; ++i)
        JournalAddTail(MakeWordBlock((i / 20) * 11000 + 750 + (1 + i % 20) * 500, words, 8000),
                       document->GetRootList());
    document->GetCaret().Reset();
    return document;
}

// 1,000 words in 100 blocks, all selected.
std::unique_ptr<CVornDoc> SelectedThousand() {
    auto document = Document(100, 10);
    for (CObject* block : document->GetRootList())
        for (CObject* word : *CRectObList::AsList(block))
            document->SelectObject(CRectObList::AsList(word), nullptr, 0);
    return document;
}

void BM_Copy1000(benchmark::State& state) {
    auto document = SelectedThousand();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->CopySelection());
    const std::vector<BYTE>* block = BenchClipboard().Block(CVornDoc::PrivateClipFormat);
    state.counters["image_bytes"] = block ? static_cast<double>(block->size()) : 0;
    document->DeleteContents();
}
BENCHMARK(BM_Copy1000)->Unit(benchmark::kMillisecond);

void BM_ReadPaste1000(benchmark::State& state) {
    auto document = SelectedThousand();
    document->CopySelection();
    document->ClearSelection(0);
    for (auto _ : state) {
        CRectObList pasted;
        document->ReadClipboard(pasted);
        benchmark::DoNotOptimize(pasted.GetCount());
        state.PauseTiming();
        while (!pasted.IsEmpty())
            DeleteWithUndo(JournalRemoveHead(pasted));
        state.ResumeTiming();
    }
    document->DeleteContents();
}
BENCHMARK(BM_ReadPaste1000)->Unit(benchmark::kMillisecond);

// One Delete of the first word of the last block; the document is built again each time.
void BM_DeleteWord(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = Document(blocks, 10);
        auto* last = CRectObList::AsList(document->GetRootList().GetTail());
        document->SelectObject(CRectObList::AsList(last->GetHead()), nullptr, 0);
        state.ResumeTiming();
        document->DeleteSelection(1);
        state.PauseTiming();
        document->DeleteContents();
        document.reset();
        state.ResumeTiming();
    }
}
// 20 blocks: one page; 500 blocks: 25 pages.
BENCHMARK(BM_DeleteWord)->Arg(20)->Arg(500)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
