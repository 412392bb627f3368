// One editing gesture (code 1, over part of one word) on the last page of a document of 1 and
// of 100 pages of 20 text blocks of ink words: ApplyGesture walks the top-level objects for its
// target, and the time must not grow much with the document (state the ratio of the two).
#include "OffscreenFonts.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr std::int32_t kPage = 11000;
constexpr int kBlocksPerPage = 20;

CStroke* Zigzag(std::int32_t x, std::int32_t y) {
    auto* stroke = new CStroke;
    const LPoint points[] = {{x, y}, {x + 200, y + 150}, {x + 300, y}};
    stroke->AddPoints(points);
    return stroke;
}

// pages pages of one ink word per block; answers the last word.
CLogos* MakeDocument(std::unique_ptr<CVornDoc>& document, int pages) {
    SetUpOffscreenFonts();
    document = std::make_unique<CVornDoc>();
    document->MakeCurrent();
    CRectObList& root = document->GetRootList();
    CLogos* last = nullptr;
    for (int page = 0; page < pages; ++page)
        for (int i = 0; i < kBlocksPerPage; ++i) {
            auto* word = new CLogos;
            word->AddStroke(Zigzag(1000, page * kPage + 750 + i * 400));
            word->SetBaseLineOffset(150);
            auto* block = new CAbzatz;
            block->AddTail(word);
            block->RecalcBounds();
            block->UpdateFrameRect(LRect{1, 1, 1, 1});
            JournalAddTail(block, root);
            last = word;
        }
    return last;
}

void BM_SelectCoveredGestureOnTheLastPage(benchmark::State& state) {
    std::unique_ptr<CVornDoc> document;
    CLogos* word =
        MakeDocument(document, static_cast<int>(std::max<std::int64_t>(1, state.range(0))));
    if (!word)
        return;
    // A third of the word: the target is found and asked, nothing is taken.
    const LRect& bounds = word->GetBoundsRect();
    const LRect rect{bounds.left, bounds.top, bounds.left + (bounds.right - bounds.left) / 3,
                     bounds.bottom};
    const LPoint hotSpot = CVornDoc::NoPoint;
    for (auto _ : state)
        benchmark::DoNotOptimize(document->ApplyGesture(1, &rect, nullptr, &hotSpot));
}
BENCHMARK(BM_SelectCoveredGestureOnTheLastPage)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
