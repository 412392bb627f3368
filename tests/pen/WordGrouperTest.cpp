// The calls of the word grouper and the baseline estimator: null arguments, limits, word
// states, the word-points buffer, and every allocation failure.
#include "pen/inkgroup/WordGrouper.h"

#include "GroupingHarness.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace InkGrouping;
using SyntheticInk::GroupingHarness;
using SyntheticInk::Writer;

// Counts the ink-grouping build's blocks for the life of a test.
class HookedTest : public ::testing::Test {
protected:
    // Installed before the test body, so that the blocks the body allocates are counted from the
    // first one.
    void SetUp() override { InkPortLib::SetMemAllocHook(&hook); }
    // Runs after the locals of the test body are gone, so a harness there has already released its
    // engine. The hook is a member of the fixture and has to be unregistered before the fixture is
    // destroyed.
    void TearDown() override {
        InkPortLib::SetMemAllocHook(nullptr);
        EXPECT_EQ(hook.liveBlocks, 0) << "blocks left behind";
    }
    InkPortLib::MemAllocHook hook;
};

using WordGrouperTest = HookedTest;
using CreateWordGrouperTest = HookedTest;
using WordGrouperTakeWordTest = HookedTest;
using WordGrouperAddStrokeTest = HookedTest;
using AppendWordPointsTest = HookedTest;
using AllocationFailureTest = HookedTest;

TEST_F(WordGrouperTest, NullEngineOrBufferAnswersZero) {
    const InkPoint points[] = {{10, 10}, {0, -1}};
    // An iterator holds the next stroke's position in the high half and the number of strokes left
    // in the low half: here position 5 with 3 left.
    std::uint32_t iterator = 5 << 16 | 3;
    std::int16_t baseline = 7, core = 7;
    struct Case {
        const char* call;
        // The calls return different types, so each is wrapped to answer a long; pointer results
        // become 1 or 0.
        std::function<long()> answer;
    };
    const Case cases[] = {
        {"AddStroke", [&] { return WordGrouperAddStroke(nullptr, points, 2); }},
        {"Group", [&] { return static_cast<long>(WordGrouperGroup(nullptr, 1)); }},
        {"TakeWord", [&] { return static_cast<long>(WordGrouperTakeWord(nullptr, 0)); }},
        {"NextStroke", [&] { return WordGrouperNextStroke(nullptr, &iterator); }},
        {"WordInfo", [&] { return WordGrouperWordInfo(nullptr, 0, 0); }},
        {"Destroy", [&] { return DestroyWordGrouper(nullptr); }},
        {"PointsCount", [&] { return WordPointsCount(nullptr); }},
        {"PointsData", [&] { return WordPointsData(nullptr) != nullptr ? 1L : 0L; }},
        {"FreePoints", [&] { return FreeWordPoints(nullptr); }},
        {"Append without points", [&] { return AppendWordPoints(nullptr, nullptr, 3) ? 1L : 0L; }},
        {"EstimateBaseline", [&] { return EstimateBaseline(nullptr, 2, &baseline, &core); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer(), 0) << c.call;
    // A refused call must leave the caller's variables as they were.
    EXPECT_EQ(iterator, 5u << 16 | 3u);
    EXPECT_EQ(baseline, 7);

    GroupingHarness harness;
    EXPECT_EQ(WordGrouperNextStroke(harness.Engine(), nullptr), 0);
}

TEST_F(CreateWordGrouperTest, CreateWithoutEngineOrSizeSetsTheDefaults) {
    WordGrouper* engine = CreateWordGrouper(nullptr, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->params->expectedCharSize, 80);
    EXPECT_EQ(engine->params->holdBackFactor, 5);
    EXPECT_EQ(engine->params->sensitivity, 0);
    EXPECT_EQ(engine->params->fixedLineTolerance, 0);
    EXPECT_EQ(engine->params->groupingState, nullptr);
    EXPECT_EQ(engine->strokeCounter, 0);
    ASSERT_NE(engine->output->wordTable, nullptr);
    EXPECT_EQ(engine->output->wordTable[0].wordNumber, 0);

    const std::int16_t size = 120;
    // Passing an existing engine resets it in place and returns the same pointer, so there is
    // still just one engine to destroy.
    EXPECT_EQ(CreateWordGrouper(engine, &size), engine);
    EXPECT_EQ(engine->params->expectedCharSize, 120);
    DestroyWordGrouper(engine);
}

TEST_F(CreateWordGrouperTest, ResetAndDestroyInTheMiddleOfASeriesReleaseIt) {
    Writer writer;
    writer.Word("abc").Word("def");
    {
        GroupingHarness harness;
        harness.Add(writer.Strokes());
        ASSERT_NE(harness.Engine()->params->groupingState, nullptr);
        // Taken while a series is open, so that the drop after the reset shows its blocks were
        // released and not merely forgotten.
        const long open = hook.liveBlocks;
        ASSERT_EQ(CreateWordGrouper(harness.Engine(), nullptr), harness.Engine());
        EXPECT_EQ(harness.Engine()->params->groupingState, nullptr);
        EXPECT_LT(hook.liveBlocks, open);
        // Opens a second series on the reset engine, so the harness is destroyed with one open;
        // TearDown then checks that nothing is left.
        harness.Add(writer.Strokes());
    } // destroyed with a series open
}

TEST_F(WordGrouperTakeWordTest, TakeWordOutsideTheTableChangesNothing) {
    Writer writer;
    writer.Word("abc");
    GroupingHarness harness;
    harness.Add(writer.Strokes());
    ASSERT_EQ(WordGrouperGroup(harness.Engine(), 1), (4u | 2u) << 16 | 1u);
    // 250 is the first index past the table, and the extreme values would show an index
    // calculation that overflows before the range check.
    for (std::int32_t index : {250, 251, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(WordGrouperTakeWord(harness.Engine(), index), 0u) << index;
        EXPECT_EQ(WordGrouperWordInfo(harness.Engine(), index, 0), 0) << index;
    }
    // Had one of the refused calls taken the word, the count here would be 0.
    EXPECT_EQ(WordGrouperGroup(harness.Engine(), 0), 1u); // still ready
    EXPECT_EQ(WordGrouperWordInfo(harness.Engine(), 0, 0), 1);
    EXPECT_EQ(WordGrouperWordInfo(harness.Engine(), 0, 2), harness.Table()[0].charSize);
    EXPECT_EQ(WordGrouperWordInfo(harness.Engine(), 0, 3), 0);
}

TEST_F(WordGrouperTakeWordTest, WordTakenTwiceStillGivesItsStrokes) {
    Writer writer;
    // The printed word is strokes 0 to 2 and the joined "def" is stroke 3.
    writer.PrintedWord("abc").Word("def");
    GroupingHarness harness;
    harness.Add(writer.Strokes());
    WordGrouperGroup(harness.Engine(), 1);
    const std::uint32_t first = WordGrouperTakeWord(harness.Engine(), 0);
    // The word starts at position 0 of the stroke list and has 3 strokes.
    EXPECT_EQ(first, 0u << 16 | 3u);
    EXPECT_EQ(WordGrouperTakeWord(harness.Engine(), 0), first);
    EXPECT_EQ(WordGrouperGroup(harness.Engine(), 0), 1u); // only word 1 is still ready

    std::uint32_t it = WordGrouperTakeWord(harness.Engine(), 1);
    // The iterator starts as position 3 with 1 left; reading it gives stroke 3 and leaves position
    // 4 with none left.
    EXPECT_EQ(WordGrouperNextStroke(harness.Engine(), &it), 3);
    EXPECT_EQ(it, 4u << 16);
    // 0 is also the number of the first stroke, so the low half of the iterator, not this answer,
    // tells a caller that the word is used up.
    EXPECT_EQ(WordGrouperNextStroke(harness.Engine(), &it), 0);

    std::uint32_t outside = 250u << 16 | 4u; // reaches past the stroke list: emptied
    EXPECT_EQ(WordGrouperNextStroke(harness.Engine(), &outside), 0);
    EXPECT_EQ(outside & 0xffff, 0u);
}

TEST_F(WordGrouperAddStrokeTest, AddStrokeAnswersZeroForTheStrokeItCannotGroup) {
    Writer writer;
    GroupingHarness harness;
    // A pen-up mark in front means the stroke has no point before its end, although more points
    // follow.
    const InkPoint penUpFirst[] = {{0, -1}, {10, 10}, {0, -1}};
    EXPECT_EQ(WordGrouperAddStroke(harness.Engine(), penUpFirst, 3), 0);
    EXPECT_EQ(WordGrouperAddStroke(harness.Engine(), penUpFirst, 0), 0);
    EXPECT_EQ(WordGrouperAddStroke(harness.Engine(), nullptr, 5), 0);
    writer.Word("abc");
    EXPECT_GT(harness.Add(writer.Strokes()[0]), 0);
    // A call without points fails but leaves the open series as it was.
    EXPECT_EQ(WordGrouperAddStroke(harness.Engine(), penUpFirst, 0), 0);
    EXPECT_NE(harness.Engine()->params->groupingState, nullptr);
}

TEST_F(WordGrouperAddStrokeTest, TheTwoHundredAndFiftyFirstStrokeFailsAndTheNextStartsAtZero) {
    Writer writer;
    // Makes 260 one-stroke words, more than the 252 fed below, so both the failing stroke and the
    // one after it exist.
    for (int line = 0; line < 26; ++line) {
        for (int word = 0; word < 10; ++word)
            writer.Word("abc");
        writer.NewLine();
    }
    GroupingHarness harness;
    const auto answers = harness.Add(std::vector<SyntheticInk::Stroke>(
        writer.Strokes().begin(), writer.Strokes().begin() + 252));
    // Each accepted stroke answers the number of strokes in the series so far, counted from 1.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(answers[i], i + 1);
    // Index 250 is the 251st stroke: it is refused and ends the series. The 252nd opens a new one.
    EXPECT_EQ(answers[250], 0);
    EXPECT_GT(answers[251], 0);
    // The words found before the failure stay; the new series writes from entry 0 again.
    const SyntheticInk::Words found = harness.Group(true);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], std::vector<int>{0});
    EXPECT_EQ(harness.Table()[0].lineNumber, 1);
}

TEST_F(AppendWordPointsTest, AppendWordPointsCountsTheSeparatorAndKeepsStrokesWhole) {
    std::vector<InkPoint> stroke(100, InkPoint{5, 6});
    WordPoints* buffer = AppendWordPoints(nullptr, stroke.data(), 100);
    ASSERT_NE(buffer, nullptr);
    // A new buffer starts with a pen-up mark, so 100 points give 101 entries and the first point
    // is at index 1.
    EXPECT_EQ(WordPointsCount(buffer), 101);
    EXPECT_EQ(WordPointsData(buffer)[0].y, -1);
    EXPECT_EQ(WordPointsData(buffer)[1].x, 5);

    // Fills the buffer to exactly its limit: 101 entries are in use, and kMaxWordPoints - 101 more
    // must still fit.
    std::vector<InkPoint> big(kMaxWordPoints - 101, InkPoint{1, 2});
    EXPECT_EQ(AppendWordPoints(buffer, big.data(), static_cast<std::int16_t>(big.size())), buffer);
    EXPECT_EQ(WordPointsCount(buffer), kMaxWordPoints);
    EXPECT_EQ(AppendWordPoints(buffer, stroke.data(), 1), buffer); // does not fit: left out
    EXPECT_EQ(WordPointsCount(buffer), kMaxWordPoints);
    // A negative count adds nothing and still returns the buffer, so the caller's pointer stays
    // valid.
    EXPECT_EQ(AppendWordPoints(buffer, stroke.data(), -4), buffer);
    EXPECT_EQ(WordPointsCount(buffer), kMaxWordPoints);

    std::int16_t baseline = 9, core = 9;
    EXPECT_EQ(EstimateBaseline(WordPointsData(buffer), WordPointsCount(buffer), &baseline, &core),
              1);
    EXPECT_GE(core, 12); // a succeeding estimate reports at least the minimum core
    EXPECT_GE(baseline, 6);
    FreeWordPoints(buffer);
}

// Fails the k-th allocation (then the k-th lock) for k = 1, 2, ... until `call` succeeds, and
// checks after each run that `cleanup` leaves no block behind.
void SweepFailures(InkPortLib::MemAllocHook& hook, const std::function<bool()>& call,
                   const std::function<void()>& cleanup, const char* name) {
    // Each pass arms one of the two counters; the other keeps its value of 0, which means no
    // failure.
    for (long* target : {&hook.failAllocation, &hook.failLock}) {
        for (long k = 1;; ++k) {
            // Bounds the loop in case the call never succeeds. ASSERT_LT returns from this
            // function only, so the calling test goes on.
            ASSERT_LT(k, 100) << name;
            // k counts from the start of this call, so the counts of the previous run have to be
            // cleared.
            hook.allocations = hook.locks = 0;
            *target = k;
            // The failure is switched off right after the call, so that the cleanup runs
            // undisturbed.
            const bool ok = call();
            *target = 0;
            cleanup();
            EXPECT_EQ(hook.liveBlocks, 0) << name << " failing " << k;
            // A call that needs three allocations fails for k = 1, 2 and 3 and succeeds for k = 4,
            // which ends the pass.
            if (ok)
                break;
        }
    }
}

TEST_F(AllocationFailureTest, EveryAllocationFailureIsAnsweredAndLeavesNothing) {
    WordGrouper* engine = nullptr;
    // Also runs after a failed creation, when engine is null; DestroyWordGrouper accepts that.
    // Clearing the pointer keeps a later run from destroying the same engine twice.
    auto destroy = [&] {
        DestroyWordGrouper(engine);
        engine = nullptr;
    };
    SweepFailures(
        hook, [&] { return (engine = CreateWordGrouper(nullptr, nullptr)) != nullptr; }, destroy,
        "CreateWordGrouper");

    Writer writer;
    // Four joined strokes, one per word, with the last on a second line.
    writer.Word("hello").Word("there").Word("abc").NewLine().Word("next");
    const auto& strokes = writer.Strokes();
    // Builds a new engine for each run, because a failed call may leave the previous one in a
    // different state.
    auto feed = [&](std::size_t n) {
        engine = CreateWordGrouper(nullptr, nullptr);
        for (std::size_t i = 0; i < n; ++i)
            WordGrouperAddStroke(engine, strokes[i].data(),
                                 static_cast<std::int16_t>(strokes[i].size()));
    };
    // The first stroke, one that emits a partial line, and one that breaks the line.
    for (std::size_t before : {std::size_t{0}, std::size_t{2}, strokes.size() - 1}) {
        SweepFailures(
            hook,
            [&] {
                // The sweep has already armed a failure. It is set aside while the engine is built
                // and fed, then put back with the counters at zero, so k counts only allocations
                // of the call under test.
                const long failAllocation = hook.failAllocation, failLock = hook.failLock;
                hook.failAllocation = hook.failLock = 0;
                feed(before);
                hook.allocations = hook.locks = 0;
                hook.failAllocation = failAllocation;
                hook.failLock = failLock;
                const auto& s = strokes[before];
                return WordGrouperAddStroke(engine, s.data(), static_cast<std::int16_t>(s.size())) >
                       0;
            },
            destroy, "WordGrouperAddStroke");
    }
    SweepFailures(
        hook,
        [&] {
            // As above, the preparation runs without failures, and only the final Group is exposed
            // to them.
            const long failAllocation = hook.failAllocation, failLock = hook.failLock;
            hook.failAllocation = hook.failLock = 0;
            feed(strokes.size());
            hook.allocations = hook.locks = 0;
            hook.failAllocation = failAllocation;
            hook.failLock = failLock;
            const std::uint32_t r = WordGrouperGroup(engine, 1);
            // The final flag is expected even when an allocation fails, so a nonzero answer does
            // not show success.
            EXPECT_EQ(r >> 16 & 4u, 4u);
            // Success means that the series is closed and all four words are ready.
            return engine->params->groupingState == nullptr && (r & 0xffff) == 4u;
        },
        destroy, "WordGrouperGroup");

    // A failed append sets this to null, which FreeWordPoints accepts, so one cleanup serves both
    // outcomes.
    WordPoints* buffer = nullptr;
    SweepFailures(
        hook, [&] { return (buffer = AppendWordPoints(nullptr, strokes[0].data(), 5)) != nullptr; },
        [&] { FreeWordPoints(buffer); }, "AppendWordPoints");

    std::int16_t baseline = 0, core = 0;
    SweepFailures(
        hook,
        [&] {
            // 77 is a marker: if the estimate fails, finding it again shows that the outputs were
            // not written.
            baseline = core = 77;
            const std::int16_t r = EstimateBaseline(strokes[0].data(), 10, &baseline, &core);
            if (r == 0) {
                EXPECT_EQ(baseline, 77); // untouched
            }
            return r == 1;
        },
        [] {}, "EstimateBaseline");
}

} // namespace
