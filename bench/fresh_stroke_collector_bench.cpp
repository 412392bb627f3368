// The collector of fresh strokes feeds every stroke to the engine as it is written, so that the
// end of a batch only finishes the last line: AddStroke of the first and of the 250th stroke of
// a batch, and the final GroupWords of five lines against that of one line.
#include "model/CurrentDocument.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "pen/FreshStrokeCollector.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

class BenchDocument final : public CModelDocument {
public:
    BenchDocument() { CurrentDocument = this; }
    ~BenchDocument() override { CurrentDocument = nullptr; }
    UndoJournal* GetJournal() override { return &journal; }
    BOOL IsMoving() const override { return FALSE; }
    UndoJournal journal;
};

constexpr LPoint kOrigin{1000, 2000};
constexpr int kStrokesPerLine = 15; // five words of three printed letters

// Printed letters, each a zigzag stroke of its own, on lines 240 units apart.
std::vector<std::unique_ptr<CStroke>> Lines(int lines) {
    std::vector<std::unique_ptr<CStroke>> strokes;
    for (int line = 0; line < lines; ++line) {
        int x = 200;
        const int base = 300 + 240 * line;
        for (int word = 0; word < 5; ++word) {
            for (int letter = 0; letter < 3; ++letter) {
                std::vector<LPoint> points;
                for (int k = 0; k <= 16; ++k) {
                    const int y = k <= 8 ? base - 60 * k / 8 : base - 60 + 60 * (k - 8) / 8;
                    points.push_back({kOrigin.x + x + 2 * k, kOrigin.y + y});
                }
                auto stroke = std::make_unique<CStroke>();
                stroke->AddPoints(points);
                strokes.push_back(std::move(stroke));
                x += 40;
            }
            x += 140;
        }
    }
    return strokes;
}

void Add(CFreshStrokeCollector& collector, const CStroke& stroke) {
    collector.AddStroke(stroke, kOrigin.x, kOrigin.y, FALSE);
}

// range(0): the number of the stroke in its batch, from 1.
void BM_AddStroke(benchmark::State& state) {
    BenchDocument document;
    const std::int16_t lineSpacing = 120;
    CFreshStrokeCollector collector(&lineSpacing);
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto strokes = Lines(static_cast<int>((n + kStrokesPerLine - 1) / kStrokesPerLine));
    for (auto _ : state) {
        state.PauseTiming();
        collector.Reset();
        for (std::size_t i = 0; i + 1 < n; ++i)
            Add(collector, *strokes[i]);
        state.ResumeTiming();
        Add(collector, *strokes[n - 1]);
    }
}
BENCHMARK(BM_AddStroke)->Arg(1)->Arg(250);

// range(0): lines of the batch.
void BM_FinalGroupWords(benchmark::State& state) {
    BenchDocument document;
    const std::int16_t lineSpacing = 120;
    CFreshStrokeCollector collector(&lineSpacing);
    const auto strokes = Lines(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& stroke : strokes)
            Add(collector, *stroke);
        state.ResumeTiming();
        CRectObList* words = collector.GroupWords(1, kOrigin.x, kOrigin.y);
        state.PauseTiming();
        while (words && !words->IsEmpty())
            DeleteWithUndo(JournalRemoveHead(*words));
        DeleteWithUndo(words);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FinalGroupWords)->Arg(1)->Arg(5);

} // namespace
