// Text blocks on the program's font back-end (Liberation Sans, offscreen): a keystroke's reflow
// near the start, the middle and the end of blocks of 1,000 to 16,000 words (the time per word
// reflowed must stay flat); laying out documents of 10 to 1,000 pages of paragraphs and a
// keystroke in their last block (both must not grow with the document); the guides of a block
// of one and of 100 pages at page-fit scale.
#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/RectHint.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class BenchDocument final : public CModelDocument {
public:
    UndoJournal* GetJournal() override { return &m_journal; }
    BOOL IsMoving() const override { return FALSE; }

private:
    UndoJournal m_journal;
};

struct Environment {
    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "text_block_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        SetFontBackEnd(&fonts);
        FontTable = &table;
        LOGFONT font;
        font.lfHeight = -333;
        font.SetFaceName("Arial");
        table.SetDefaultLogFont(font);
        CurrentDocument = &document;
        PageMetrics = PageMetricsValues{};
    }

    std::unique_ptr<QGuiApplication> application;
    CQtFontBackEnd fonts;
    CDocFontHandler table;
    BenchDocument document;
};

Environment& Setup() {
    static Environment* environment = new Environment; // lives to the end of the process
    return *environment;
}

const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog"};

// A block of count words from the page starting at pageStart, not laid out yet.
std::unique_ptr<CAbzatz> MakeBlock(int count, std::int32_t pageStart = 0, std::int16_t line = 1) {
    auto block = std::make_unique<CAbzatz>();
    block->SetIndentsUnsnapped(1000, 8350);
    const std::int32_t baseLine = pageStart + PageMetrics.top + line * PageMetrics.lineSpacing;
    for (int i = 0; i < count; ++i) {
        auto* word = new CLogos;
        word->SetText(kWords[i % 9]);
        word->GetBoundsRect() = LRect(1000, baseLine - 1, 1001, baseLine);
        word->SetBaseLineOffset(1);
        word->RecalcLayout(nullptr, 0, 0);
        block->AddTail(word);
    }
    block->RecalcBounds();
    return block;
}

void DeleteHints(CObList& hints) {
    while (!hints.IsEmpty())
        delete hints.RemoveHead();
}

// One keystroke: a character typed at the end of the word, then the reflow the typing core
// asks for; the second keystroke takes it out again.
void Keystroke(CAbzatz& block, CLogos& word, bool insert) {
    CObList hints;
    if (insert)
        word.InsertChar(word.GetLastCharIndex(), 'x', nullptr, nullptr);
    else
        word.DeleteChar(word.GetLastCharIndex(), nullptr, nullptr);
    block.Reflow(&word, &hints, 1, 1, 0, 0);
    DeleteHints(hints);
}

void BM_KeystrokeInALongBlock(benchmark::State& state) {
    Setup();
    const int count = static_cast<int>(state.range(0));
    const int where = static_cast<int>(state.range(1)); // 0 start, 1 middle, 2 end
    std::unique_ptr<CAbzatz> block = MakeBlock(count);
    block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
    const int index = where == 0 ? 5 : where == 1 ? count / 2 : count - 5;
    auto* word = static_cast<CLogos*>(block->GetAt(block->FindIndex(index)));
    bool insert = true;
    for (auto _ : state) {
        Keystroke(*block, *word, insert);
        insert = !insert;
    }
    const double reflowed = count - index;
    state.counters["words"] = reflowed;
    state.counters["per_word"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * reflowed,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeInALongBlock)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// A document of pages, each holding three paragraphs of 60 words.
struct LongDocument {
    explicit LongDocument(int pages) {
        for (int page = 0; page < pages; ++page)
            for (int paragraph = 0; paragraph < 3; ++paragraph) {
                CAbzatz* block = MakeBlock(60, page * PageMetrics.height,
                                           static_cast<std::int16_t>(1 + 6 * paragraph))
                                     .release();
                block->GetFrameRect() = {1000, block->GetBoundsRect().top, 8350,
                                         block->GetBoundsRect().bottom};
                root.AddTail(block);
            }
    }
    ~LongDocument() {
        while (!root.IsEmpty())
            delete root.RemoveHead();
    }
    // RecalcLayout of the root list, then every block places its words as a load does.
    void LayOut() {
        root.RecalcLayout(nullptr, 0, 0);
        for (CObject* object : root) {
            auto* block = static_cast<CAbzatz*>(object);
            CRectObList list;
            list.AddTail(block);
            CObList hints;
            block->InsertObjects(&list, &hints, 1, 1, 0);
            DeleteHints(hints);
        }
    }
    CRectObList root;
};

void BM_LayOutALongDocument(benchmark::State& state) {
    Setup();
    const int pages = static_cast<int>(state.range(0));
    LongDocument document(pages);
    for (auto _ : state)
        document.LayOut();
    const double words = 180.0 * pages;
    state.counters["per_word"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * words,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayOutALongDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInTheLastBlockOfALongDocument(benchmark::State& state) {
    Setup();
    LongDocument document(static_cast<int>(state.range(0)));
    document.LayOut();
    auto* block = static_cast<CAbzatz*>(document.root.GetTail());
    auto* word = static_cast<CLogos*>(block->GetAt(block->FindIndex(30)));
    bool insert = true;
    for (auto _ : state) {
        Keystroke(*block, *word, insert);
        insert = !insert;
    }
}
BENCHMARK(BM_KeystrokeInTheLastBlockOfALongDocument)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_GuidesAtPageFit(benchmark::State& state) {
    Setup();
    const int pages = static_cast<int>(state.range(0));
    CAbzatz block;
    block.SetIndentsUnsnapped(1000, 8350);
    block.GetFrameRect() = {1000, 750, 8350, pages * PageMetrics.height - 750};
    QImage image(850, 1100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const RECT device{0, 0, 850, 1100};
    const std::int32_t shown = (pages / 2) * PageMetrics.height; // a page in the middle
    const LRect page{0, shown, 8500, shown + PageMetrics.height};
    CCoordMapper mapper(&device, &page);
    CQtDC dc(image);
    for (auto _ : state) {
        block.DrawGuides(&dc, &mapper, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GuidesAtPageFit)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
