// Words on the program's font back-end (Liberation Sans, offscreen): laying out words of 5 to
// 5,000 characters (the time per character must stay flat), one feedback frame of a selection
// of 50 text words, and a font change over 10,000 words.
#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "model/FontTable.h"
#include "model/Logos.h"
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

// Stands in as CurrentDocument for words built without a full document; it holds a journal of its
// own and reports that nothing is being moved.
class BenchDocument final : public CModelDocument {
public:
    UndoJournal* GetJournal() override { return &m_journal; }
    BOOL IsMoving() const override { return FALSE; }

private:
    UndoJournal m_journal;
};

LOGFONT Face(std::int16_t height, const char* face, std::int16_t weight = 400) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.SetFaceName(face);
    return font;
}

// The application, the back-end, the font table and a current document, made once.
struct Environment {
    Environment() {
        // The platform must be set before the QGuiApplication below is built, which reads it then.
        // The final 0 keeps a platform already chosen in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Static because Qt keeps referring to argc and argv for as long as the application object
        // lives.
        static int argc = 1;
        static char name[] = "word_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        SetFontBackEnd(&fonts);
        FontTable = &table;
        table.SetDefaultLogFont(Face(-200, "Arial"));
        CurrentDocument = &document;
    }

    std::unique_ptr<QGuiApplication> application;
    CQtFontBackEnd fonts;
    CDocFontHandler table;
    BenchDocument document;
};

Environment& Setup() {
    // Left undeleted on purpose: the font back-end, FontTable and CurrentDocument all point into
    // this object.
    static Environment* environment = new Environment; // lives to the end of the process
    return *environment;
}

std::unique_ptr<CLogos> TextWord(const CString& text, std::int32_t x, std::int32_t baseLine) {
    auto word = std::make_unique<CLogos>();
    word->SetText(text);
    // A one-unit seed rectangle: with baseLine 1250 its top is 1249, and the offset of 1 below
    // puts the base line back at 1250. Text, position and offset are set before the layout is
    // asked for.
    word->GetBoundsRect() = LRect(x, baseLine - 1, x + 1, baseLine);
    word->SetBaseLineOffset(1);
    word->RecalcLayout(nullptr, 0, 0);
    return word;
}

CString Letters(int count) {
    CString text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

void BM_RecalcLayout(benchmark::State& state) {
    Setup();
    const int length = static_cast<int>(state.range(0));
    std::unique_ptr<CLogos> word = TextWord(Letters(length), 1000, 1250);
    // Made once outside the loop, so the cost of creating a device context stays out of the
    // measured time.
    std::unique_ptr<CDC> dc = GetFontBackEnd()->CreateMeasuringDC();
    for (auto _ : state) {
        word->RecalcLayout(dc.get(), 0, 0);
        benchmark::DoNotOptimize(word->GetPositions().data());
    }
    // Items are characters: the time per item must not grow with the length.
    state.SetItemsProcessed(state.iterations() * length);
    // The rate is characters per second; kInvert turns it into seconds per character, so 5,000
    // characters in 1 ms give 0.0000002, shown as 200n.
    state.counters["ns/char"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * length,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecalcLayout)->Arg(5)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_FeedbackFrameOf50Words(benchmark::State& state) {
    Setup();
    std::vector<std::unique_ptr<CLogos>> words;
    for (int i = 0; i < 50; ++i)
        words.push_back(TextWord(Letters(4 + i % 7), 1000 + (i % 5) * 1400, 1250 + (i / 5) * 500));
    QImage image(850, 1100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const RECT device{0, 0, 850, 1100};
    const LRect page{0, 0, 8500, 11000};
    CCoordMapper mapper(&device, &page);
    CQtDC dc(image);
    dc.SetROP2(R2_NOTXORPEN);
    for (auto _ : state) {
        // R2_NOTXORPEN undoes itself when the same thing is drawn again, so one frame is a drawing
        // pass and an erasing pass, and the next frame starts from the same picture.
        for (int pass = 0; pass < 2; ++pass)
            for (auto& word : words)
                word->Draw(&dc, &mapper);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FeedbackFrameOf50Words)->Unit(benchmark::kMicrosecond);

void BM_SetFontIndexOn10000Words(benchmark::State& state) {
    Environment& environment = Setup();
    const int fonts[] = {environment.table.AddLogFont(Face(-250, "Times New Roman")),
                         environment.table.AddLogFont(Face(-200, "Arial", 700))};
    std::vector<std::unique_ptr<CLogos>> words;
    for (int i = 0; i < 10000; ++i)
        words.push_back(TextWord(Letters(3 + i % 9), 1000 + (i % 8) * 900, 1250 + (i / 8) * 500));
    int next = 0;
    for (auto _ : state) {
        // The two fonts take turns, so every iteration gives the words a font other than the one
        // set in the iteration before.
        const auto font = static_cast<std::int16_t>(fonts[next++ % 2]);
        for (auto& word : words)
            word->SetFontIndex(font);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    // The words go first, while the fonts they use are still in the table; then the two entries
    // taken by AddLogFont are released.
    words.clear();
    for (int font : fonts)
        environment.table.Release(font);
}
BENCHMARK(BM_SetFontIndexOn10000Words)->Unit(benchmark::kMillisecond);

} // namespace
