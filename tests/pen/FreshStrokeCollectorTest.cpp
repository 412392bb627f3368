// The collector of fresh strokes over the real ink-grouping engine and real words: batches with
// and without grouping, the words' metrics, and what failures and long batches leave behind.
#include "pen/FreshStrokeCollector.h"

#include "SyntheticInk.h"
#include "SyntheticWord.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "tests/model/FakeDocument.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace SyntheticInk;
using InkGrouping::InkPoint;
using Groups = std::vector<std::vector<int>>;

// Far from 0 and past the 16-bit range, so that the origin's arithmetic shows.
const LPoint kOrigin{170000, 250000};

// Makes a collector over an installed hook and numbers the strokes it is fed, so that results can
// be compared as lists of stroke numbers.
class CFreshStrokeCollectorTest : public ::testing::Test {
protected:
    ~CFreshStrokeCollectorTest() override {
        // The members are destroyed only after this body, so the result and the collector are
        // released by hand first. Otherwise their blocks would still count as live in the check.
        result.reset();
        collector.reset();
        EXPECT_EQ(hook.liveBlocks, 0);
    }

    // A document stroke of the synthetic stroke, at kOrigin; the closing mark left out.
    static std::unique_ptr<CStroke> ToStroke(const Stroke& points, std::int16_t width = 2) {
        auto stroke = std::make_unique<CStroke>();
        std::vector<LPoint> absolute;
        for (const InkPoint& point : points)
            if (point.y >= 0)
                absolute.push_back({kOrigin.x + point.x, kOrigin.y + point.y});
        stroke->AddPoints(absolute);
        stroke->SetPenWidth(width);
        return stroke;
    }
    // Adds every stroke of the writer, remembering each by its first point.
    void Write(const Writer& writer, BOOL plain = FALSE) {
        for (const Stroke& points : writer.Strokes()) {
            // The index in this list is the stroke's number, and it runs on over several calls:
            // after three strokes, the next Write starts at 3.
            firstPoints.push_back(LPoint{kOrigin.x + points[0].x, kOrigin.y + points[0].y});
            // The stroke passed in is a temporary that dies at the end of this statement, so the
            // collector cannot rely on it afterwards.
            ASSERT_EQ(collector->AddStroke(*ToStroke(points), kOrigin.x, kOrigin.y, plain), 1);
        }
    }
    // Finds a stroke by its absolute first point, since the collected object is not the temporary
    // that was passed in. Strokes that share a first point would both get the lower number; an
    // unknown one gets -1.
    int NumberOf(const CObject* object) const {
        const LPoint first = static_cast<const CStroke*>(object)->GetPointAt(0);
        const auto found = std::find(firstPoints.begin(), firstPoints.end(), first);
        return found == firstPoints.end() ? -1 : static_cast<int>(found - firstPoints.begin());
    }
    Groups Final() {
        // The fixture owns the returned list, and the previous result is deleted here. Groups read
        // from it earlier are plain numbers and stay valid.
        result.reset(collector->GroupWords(1, kOrigin.x, kOrigin.y));
        return ResultGroups();
    }
    Groups ResultGroups() const {
        Groups groups;
        // A null result reads as no groups, so a failed final call can be compared with an empty
        // Groups.
        if (!result)
            return groups;
        for (const CObject* word : *result) {
            EXPECT_NE(dynamic_cast<const CLogos*>(word), nullptr);
            groups.emplace_back();
            for (const CObject* stroke : *static_cast<const CRectObList*>(word))
                groups.back().push_back(NumberOf(stroke));
        }
        return groups;
    }
    // Every stroke written is in exactly one word of the result or still in the collector.
    void ExpectEveryStrokeOnce() const {
        // A count of 0 means a lost stroke, 2 a doubled one. Only the latest result is counted, so
        // words from an earlier, replaced one would show as lost. The number -1 becomes a huge
        // index, and at() throws instead of writing outside the vector.
        std::vector<int> seen(firstPoints.size(), 0);
        for (const auto& group : ResultGroups())
            for (int number : group)
                ++seen.at(static_cast<std::size_t>(number));
        for (const CObject* stroke : *collector)
            ++seen.at(static_cast<std::size_t>(NumberOf(stroke)));
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], 1) << "stroke " << i;
    }

    // Counts the engine's blocks from before the collector is made to after it is gone.
    struct InstalledHook {
        explicit InstalledHook(InkPortLib::MemAllocHook* hook) {
            InkPortLib::SetMemAllocHook(hook);
        }
        ~InstalledHook() { InkPortLib::SetMemAllocHook(nullptr); }
    };
    // The declaration order matters here. The hook is installed before the collector's initializer
    // runs and removed before the hook itself is destroyed, and lineSpacing exists before its
    // address is passed on.
    InkPortLib::MemAllocHook hook;
    InstalledHook installed{&hook};
    CFakeDocument document;
    CRecordingMessageBox boxes;
    std::int16_t lineSpacing = 120; // a character size of 80, the writer's scale
    std::unique_ptr<CFreshStrokeCollector> collector =
        std::make_unique<CFreshStrokeCollector>(&lineSpacing);
    std::unique_ptr<CRectObList> result;
    std::vector<LPoint> firstPoints;
};

Writer TwoWords() {
    Writer writer;
    writer.PrintedWord("ab").Word("there"); // strokes 0 and 1, then 2
    return writer;
}

TEST_F(CFreshStrokeCollectorTest, GroupsABatchIntoTheEnginesWords) {
    EXPECT_EQ(collector->GetCharacterSize(), 80);
    const Writer writer = TwoWords();
    Write(writer);
    // With 0 as the first argument the call returns nothing and keeps the three strokes; only the
    // call with 1 in Final empties the collector.
    EXPECT_EQ(collector->GroupWords(0, kOrigin.x, kOrigin.y), nullptr); // words come at the end
    EXPECT_EQ(collector->GetCount(), 3);

    EXPECT_EQ(Final(), writer.Words());
    EXPECT_EQ(collector->GetCount(), 0);
    EXPECT_EQ(collector->GetBoundsRect(), EmptyLRect);
    ASSERT_NE(collector->GetEngine(), nullptr);
    EXPECT_EQ(collector->GetEngine()->strokeCounter, 0); // reset for the next batch
    for (const CObject* word : *result) {
        const auto* logos = static_cast<const CLogos*>(word);
        EXPECT_GT(logos->GetXHeight(), 0);
        EXPECT_EQ(logos->GetInkBaseLine(), logos->GetBaseLineOffset());
    }
    // The next batch decides again: plain now.
    Write(TwoWords(), TRUE);
    // These three strokes stay collected until the fixture is destroyed. Their first points repeat
    // those of the first batch, so NumberOf could not tell the two apart.
    EXPECT_EQ(collector->IsGroupingOn(), 0);
}

TEST_F(CFreshStrokeCollectorTest, APlainBatchBecomesOneWordWithoutTheEngine) {
    Write(TwoWords(), TRUE);
    Writer more;
    more.Skip(1400).Word("more");
    Write(more, FALSE); // the first stroke decided
    // A counter of 0 shows that none of the four strokes reached the engine, including the last
    // one, which was added with FALSE.
    EXPECT_EQ(collector->GetEngine()->strokeCounter, 0);
    const Groups groups = Final();
    EXPECT_EQ(groups, (Groups{{0, 1, 2, 3}}));
    EXPECT_EQ(collector->GetCount(), 0);
    const auto* word = static_cast<const CLogos*>(result->GetHead());
    // The plain word gets no estimate, so its x-height is that of a newly made word.
    EXPECT_EQ(word->GetXHeight(), CLogos().GetXHeight());
}

TEST_F(CFreshStrokeCollectorTest, AStrokeOfWidthZeroComesBackWithWidthOne) {
    const Writer writer = TwoWords();
    for (std::size_t i = 0; i < writer.Strokes().size(); ++i) {
        firstPoints.push_back(
            LPoint{kOrigin.x + writer.Strokes()[i][0].x, kOrigin.y + writer.Strokes()[i][0].y});
        // Stroke 0 gets width 0 and the others 7. Strokes 0 and 1 form the first word, so its head
        // shows the raised width and its tail shows that other widths pass unchanged.
        collector->AddStroke(*ToStroke(writer.Strokes()[i], i == 0 ? 0 : 7), kOrigin.x, kOrigin.y,
                             FALSE);
    }
    ASSERT_EQ(Final(), writer.Words());
    const auto* first = static_cast<const CRectObList*>(result->GetHead());
    EXPECT_EQ(static_cast<const CStroke*>(first->GetHead())->GetPenWidth(), 1);
    EXPECT_EQ(static_cast<const CStroke*>(first->GetTail())->GetPenWidth(), 7);
}

TEST_F(CFreshStrokeCollectorTest, AWordWithoutPointsKeepsTheMetricsOfANewWord) {
    CLogos word;
    // Neither stroke gives the estimator a point: one is empty, the other holds just a gap. All
    // three metrics must then keep their starting values.
    word.AddStroke(new CStroke);
    CStroke* gapsOnly = new CStroke;
    gapsOnly->InsertGap(0);
    word.AddStroke(gapsOnly);
    const CLogos fresh;
    collector->EstimateWordBaseline(word, kOrigin.x, kOrigin.y);
    EXPECT_EQ(word.GetBaseLineOffset(), fresh.GetBaseLineOffset());
    EXPECT_EQ(word.GetXHeight(), fresh.GetXHeight());
    EXPECT_EQ(word.GetInkBaseLine(), fresh.GetInkBaseLine());
}

TEST_F(CFreshStrokeCollectorTest, TheBaselineIsTheEstimatorsOverTheSamePoints) {
    WordShape shape(40, 300, 60);
    shape.Printed("ant").Cursive("mon").Printed("gl");
    CLogos word;
    Stroke run;
    for (const InkPoint& point : shape.Points()) {
        // Cuts the shape's points back into strokes at the marks with negative y. A mark with no
        // points before it adds no stroke.
        if (point.y >= 0) {
            run.push_back(point);
            continue;
        }
        if (!run.empty())
            word.AddStroke(ToStroke(run).release());
        run.clear();
    }
    std::int16_t baseline = 0;
    std::int16_t core = 0;
    ASSERT_EQ(InkGrouping::EstimateBaseline(shape.Points().data(),
                                            static_cast<std::int16_t>(shape.Points().size()),
                                            &baseline, &core),
              1);
    // EstimateBaseline can answer 1 with both outputs 0 when the estimate failed, so the answer
    // alone does not prove that there is a baseline to compare.
    ASSERT_GT(core, 0);

    collector->EstimateWordBaseline(word, kOrigin.x, kOrigin.y);
    // The estimate is relative to the origin, while the offset counts from the top of the word's
    // bounds. A baseline of 300 with the top at 250200 gives 250300 - 250200 = 100.
    EXPECT_EQ(word.GetBaseLineOffset(), kOrigin.y + baseline - word.GetBoundsRect().top);
    EXPECT_EQ(word.GetXHeight(), core);
    EXPECT_EQ(word.GetInkBaseLine(), word.GetBaseLineOffset());
    EXPECT_NEAR(baseline, shape.Baseline(), 10);
}

TEST_F(CFreshStrokeCollectorTest, GapMarksAreNoPoints) {
    CStroke stroke;
    stroke.AddPoints(std::vector<LPoint>{{kOrigin.x + 10, kOrigin.y + 20}});
    stroke.InsertGap(1);
    stroke.AddPoints(std::vector<LPoint>{{kOrigin.x + 30, kOrigin.y + 40}});
    std::vector<BYTE> buffer;
    // Two points and the closing mark make 3; the gap adds no entry. Coordinates come out relative
    // to the origin, so 170010 becomes 10.
    ASSERT_EQ(CFreshStrokeCollector::StrokeToPoints(&stroke, buffer, kOrigin), 3);
    const auto* points = reinterpret_cast<const InkPoint*>(buffer.data());
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(points[0].y, 20);
    EXPECT_EQ(points[1].x, 30);
    EXPECT_EQ(points[1].y, 40);
    EXPECT_EQ(points[2].y, -1);
    // The buffer still holds the previous stroke, so this also shows that a null stroke clears it.
    EXPECT_EQ(CFreshStrokeCollector::StrokeToPoints(nullptr, buffer, kOrigin), 0);
    EXPECT_TRUE(buffer.empty());
}

// --- Failures ------------------------------------------------------------------------------------

TEST_F(CFreshStrokeCollectorTest, EngineThatCannotBeMadeLeavesTheStrokesCollected) {
    collector.reset();
    // The failure is named by its running number, so it hits one allocation and later ones
    // succeed. It is set anew before each stroke below, because the count moves on.
    hook.failAllocation = hook.allocations + 1;
    collector = std::make_unique<CFreshStrokeCollector>(&lineSpacing);
    EXPECT_EQ(collector->GetEngine(), nullptr);
    // Every stroke tries again, and fails again here.
    const Writer writer = TwoWords();
    for (const Stroke& points : writer.Strokes()) {
        hook.failAllocation = hook.allocations + 1;
        firstPoints.push_back(LPoint{kOrigin.x + points[0].x, kOrigin.y + points[0].y});
        collector->AddStroke(*ToStroke(points), kOrigin.x, kOrigin.y, FALSE);
    }
    EXPECT_EQ(collector->GetEngine(), nullptr);
    EXPECT_TRUE(Final().empty());
    // A final call without an engine gives no words and drops nothing, so the strokes are still
    // there for a later engine.
    EXPECT_EQ(collector->GetCount(), 3);
    ExpectEveryStrokeOnce();

    // Memory is back: the next stroke's engine is fed the whole batch.
    Writer more;
    more.Skip(1400).Word("more");
    Write(more);
    EXPECT_EQ(Final(), (Groups{{0, 1}, {2}, {3}}));
    ExpectEveryStrokeOnce();
}

TEST_F(CFreshStrokeCollectorTest, FailuresLeaveEveryStrokeInOneWordOrCollected) {
    struct Case {
        const char* name;
        std::function<void()> batch; // adds the strokes
        std::function<void()> final; // makes the final call
        Groups expected;
        int left; // strokes left collected
    };
    const Writer writer = TwoWords();
    auto add = [&](std::size_t i) {
        const Stroke& points = writer.Strokes()[i];
        firstPoints.push_back(LPoint{kOrigin.x + points[0].x, kOrigin.y + points[0].y});
        // The return value is left unchecked, because some cases make this call fail on purpose.
        collector->AddStroke(*ToStroke(points), kOrigin.x, kOrigin.y, FALSE);
    };
    auto addAll = [&] {
        for (std::size_t i = 0; i < writer.Strokes().size(); ++i)
            add(i);
    };
    auto final = [&] { result.reset(collector->GroupWords(1, kOrigin.x, kOrigin.y)); };
    const Case table[] = {
        {"the points of a stroke cannot be allocated",
         [&] {
             add(0);
             {
                 // The inner block limits the failure to stroke 1. The engine sees only 0 and 2
                 // and makes a word of each; stroke 1 is gathered into a word of its own at the
                 // end, hence the order 0, 2, 1.
                 ScopedAllocationFailure failing(0, 1);
                 add(1);
             }
             add(2);
         },
         final, Groups{{0}, {2}, {1}}, 0},
        {"the engine refuses a stroke",
         [&] {
             add(0);
             add(1);
             // Stroke 2 is a word by itself with or without the engine, so the expected groups
             // equal those of a batch without failures.
             hook.failAllocation = hook.allocations + 1; // the step's copy of the points
             add(2);
         },
         final, TwoWords().Words(), 0},
        {"the result list cannot be made", addAll,
         [&] {
             // Without a list there is nothing to return, so all three strokes must stay in the
             // collector.
             ScopedCreateFailure failing(0, 1);
             final();
         },
         Groups{}, 3},
        {"a word cannot be made", addAll,
         [&] {
             // The word of strokes 0 and 1 fails while that of stroke 2 succeeds. The two strokes
             // left over are then gathered into a last word, which puts them after stroke 2.
             ScopedCreateFailure failing(1, 1); // the list, then the first word
             final();
         },
         Groups{{2}, {0, 1}}, 0},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // Each case starts with a new collector and no result. The cleared list makes the
        // numbering begin at 0 again, as the expected groups assume.
        result.reset();
        collector = std::make_unique<CFreshStrokeCollector>(&lineSpacing);
        firstPoints.clear();
        c.batch();
        c.final();
        EXPECT_EQ(ResultGroups(), c.expected);
        EXPECT_EQ(collector->GetCount(), c.left);
        ExpectEveryStrokeOnce();
        if (c.left == 0)
            continue;
        // The next final call takes what was left.
        final();
        // The failure ended with its scope inside the case, so this call runs normally and must
        // empty the collector.
        EXPECT_EQ(collector->GetCount(), 0);
        ExpectEveryStrokeOnce();
    }
}

TEST_F(CFreshStrokeCollectorTest, LongBatchesEndInWordsEveryStrokeOnce) {
    // Ten lines of five words, three strokes a word: 150 strokes a text block, twice over.
    Writer writer;
    for (int line = 0; line < 20; ++line) {
        for (int word = 0; word < 5; ++word)
            writer.PrintedWord("abc");
        writer.NewLine();
    }
    ASSERT_EQ(writer.Strokes().size(), 300u);
    Write(writer);
    const Groups groups = Final();
    ExpectEveryStrokeOnce();
    EXPECT_EQ(collector->GetCount(), 0);
    for (const CObject* word : *result)
        EXPECT_GT(static_cast<const CLogos*>(word)->GetXHeight(), 0) << "a leftover word";
    // 20 lines of 5 words make 100. Only the number of words is compared here, not which strokes
    // each one holds.
    EXPECT_EQ(groups.size(), 100u);
}

} // namespace
