// The format commands and the ruler drag on the program's font back-end (offscreen):
// - Enlarge Font then Reduce Font on a selection of 100 words at the start of documents of 1
//   and 20 pages (three blocks of 50 words a page);
// - one TrackRulerDrag step moving a whole block (flag 8) with 1,000 objects following it,
//   drawn on a window-sized image, in a document of 1 page (small drawings) and of 20 pages
//   (text blocks and drawings). A step runs on every mouse move: it must stay well under a
//   16 ms frame.
#include "bench/OffscreenFonts.h"
#include "bench/WordBlocks.h"
#include "document/FormatCommands.h"
#include "document/VornDoc.h"
#include "model/CoordMapperList.h"
#include "model/Diagram.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtDC.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<CVornDoc> NewDocument() {
    SetUpOffscreenFonts();
    auto document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    document->MakeCurrent();
    return document;
}

// pages pages of three blocks of 50 words.
std::unique_ptr<CVornDoc> TextDocument(int pages) {
    auto document = NewDocument();
    for (int i = 0; i < 3 * pages; ++i) {
        const std::int32_t baseLine = (i / 3) * 11000 + 750 + (1 + 6 * (i % 3)) * 500;
        JournalAddTail(MakeWordBlock(baseLine, 50, 8000), document->GetRootList());
    }
    document->GetCaret().Reset();
    return document;
}

// A small drawing with a rectangle at (x, y).
CDiagram* SmallDrawing(std::int32_t x, std::int32_t y) {
    auto* rectangle = new CRectangle;
    rectangle->GetBoundsRect() = LRect(x, y, x + 150, y + 150);
    rectangle->GetFrameRect() = rectangle->GetBoundsRect();
    auto* drawing = new CDiagram;
    JournalAddTail(rectangle, *drawing);
    drawing->GetBoundsRect() = rectangle->GetBoundsRect();
    drawing->GetFrameRect() = drawing->GetBoundsRect();
    return drawing;
}

void Teardown(std::unique_ptr<CVornDoc>& document) {
    document->ClearSelection(0);
    document->DeleteContents();
    document.reset();
}

void BM_EnlargeAndReduceHundredWords(benchmark::State& state) {
    auto document = TextDocument(static_cast<int>(state.range(0)));
    CRectObList& root = document->GetRootList();
    CRectObList* first = CRectObList::AsList(root.GetHead());
    CRectObList* second = CRectObList::AsList(root.GetAt(root.FindIndex(1)));
    const auto select = [&] {
        for (CRectObList* block : {first, second})
            for (CObject* word : *block)
                document->AddToSelection(CRectObList::AsList(word), 1, 0);
    };
    for (auto _ : state) {
        select();
        document->OnCmdMsg(ID_ENLARGE_FONT, CN_COMMAND, nullptr, false);
        select();
        document->OnCmdMsg(ID_REDUCE_FONT, CN_COMMAND, nullptr, false);
    }
    state.counters["per_command"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Teardown(document);
}
BENCHMARK(BM_EnlargeAndReduceHundredWords)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The block of 50 words at the top, then 1,000 followers: on one page small drawings, on 20
// pages text blocks of 50 words and drawings spread over the pages.
void BM_TrackRulerDragMovingABlock(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    auto document = NewDocument();
    CRectObList& root = document->GetRootList();
    CRectObList* block = MakeWordBlock(1250, 50, 8000);
    JournalAddTail(block, root);
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t page = pages > 1 ? i * pages / 1000 : 0;
        const std::int32_t y = page * 11000 + 3500 + (i % 40) * 180;
        if (pages > 1 && i % 2 == 0)
            JournalAddTail(MakeWordBlock(y + 500, 50, 8000), root);
        else
            JournalAddTail(SmallDrawing(1000 + (i % 37) * 180, y), root);
    }
    document->SetCurrentObject(block, 0);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    CQtDC dc(image);
    CCoordMapperList areas;
    areas.Add(RECT{0, 0, 800, 600}, LRect(0, 0, 10000, 7500));
    const LRect marker(1000, 1000, 1100, 1100);
    document->BeginRulerDrag(marker, LRect(), CVornDoc::RulerMoveBlock);
    LRect down = marker;
    down.OffsetRect(LSize{0, 500});
    bool away = false;
    for (auto _ : state) {
        away = !away;
        document->TrackRulerDrag(away ? down : marker, LRect(), CVornDoc::RulerMoveBlock, &dc,
                                 &areas);
    }
    if (away)
        document->TrackRulerDrag(marker, LRect(), CVornDoc::RulerMoveBlock, &dc, &areas);
    state.counters["followers"] = static_cast<double>(document->m_rulerList.GetCount());
    JournalRemoveAll(document->m_rulerList);
    Teardown(document);
}
BENCHMARK(BM_TrackRulerDragMovingABlock)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
