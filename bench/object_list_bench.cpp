// What the journal's marks and wrappers cost, and how the child walk by neighbour lookup
// grows with the length of a list.
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// A root list of `lists` lists of `strokes` strokes each, owning its objects.
struct Tree {
    CRectObList root;
    std::vector<std::unique_ptr<CRectObList>> lists;
    std::vector<std::unique_ptr<CStroke>> strokes;

    Tree(int listCount, int strokeCount) {
        for (int i = 0; i < listCount; ++i) {
            auto& list = lists.emplace_back(std::make_unique<CRectObList>());
            for (int j = 0; j < strokeCount; ++j)
                list->AddTail(strokes.emplace_back(std::make_unique<CStroke>()).get());
            root.AddTail(list.get());
        }
    }
};

// A loaded document is marked whole.
void BM_MarkJournaledTree(benchmark::State& state) {
    Tree tree(10000, 5);
    for (auto _ : state) {
        MarkJournaled(&tree.root);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (10000 * 6 + 1));
}
BENCHMARK(BM_MarkJournaledTree)->Unit(benchmark::kMillisecond);

// Objects put into and taken out of a journaled list, one at a time.
void BM_JournalAddTailRemoveAt(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CRectObList>> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(std::make_unique<CRectObList>());
    CRectObList document;
    document.SetJournaled(1);
    for (auto _ : state) {
        for (auto& object : objects)
            JournalAddTail(object.get(), document);
        while (POSITION head = document.GetHeadPosition())
            JournalRemoveAt(head, document);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_JournalAddTailRemoveAt)->Arg(5000);

// The walk over every child by GetNextChild, which looks each child up from the head.
void BM_GetNextChildWalk(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Tree tree(count, 0);
    for (auto _ : state) {
        int visited = 0;
        for (CObject* child = tree.root.GetHead(); child; child = tree.root.GetNextChild(child))
            ++visited;
        benchmark::DoNotOptimize(visited);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_GetNextChildWalk)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
