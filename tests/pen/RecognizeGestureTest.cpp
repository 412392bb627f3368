// The gesture recogniser end to end: every gesture code with its key points, the shapes that
// are no gesture, scaling, hooks, bad lists and failing memory.
#include "GestureInk.h"
#include "pen/portlib/GesturePortLib.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using namespace Gesture;
using namespace GestureInk;

// Draws polylines as ink entries, runs the recogniser on them and compares the gesture code, key
// points and bounding rectangle with what was drawn. One table of shapes serves both the plain and
// the enlarged run, with ExpectKeys scaling the expected points and tolerances. Later tests damage
// the list, add a flick, draw random scribbles or make single allocations and locks fail through a
// hook that also counts live blocks. Swapping x and y mirrors a shape across the diagonal, which
// gives the sideways variants.
Polyline SwapXY(const Polyline& line) {
    Polyline out;
    for (const Pt& p : line)
        out.push_back({p.y, p.x});
    return out;
}

// A loop drawn clockwise: down around the right, back up on the left and out to the upper
// right across its own start.
Polyline Loop() {
    // With y growing downwards, the arc from -100 to 100 degrees starts at the top, passes the
    // right side and ends at the bottom. The last two arguments shift the shape by 10, so the
    // final point 110, -5 lands on 120, 5, the end key expected in the table.
    return Scaled(Join({Arc(40, 50, 55, -100, 100, 20), Polyline{{-5, 60}, {110, -5}}}), 1, 10, 10);
}

// The loop as the pass-2 transform would have to turn it back into Loop().
Polyline LoopForPassTwo() {
    // A quarter turn, unlike the mirror image SwapXY makes. The 140 keeps the coordinates
    // positive: the loop's end 120, 5 becomes 135, 120 and its crossing 88, 27 becomes 113, 88.
    Polyline out;
    for (const Pt& p : Loop())
        out.push_back({140 - p.y, p.x});
    return out;
}

struct Key {
    std::int16_t type;
    int x;
    int y;
};

// The keys are compared by position, so they must be listed in the order the recogniser reports
// them: start, end, then the vertex or crossing if there is one.
struct GestureCase {
    std::string name;
    std::vector<Polyline> strokes;
    std::int16_t code;
    std::vector<Key> keys;
};

// Key points are expected within this many units of the drawn corner (jitter, resampling).
constexpr int kKeyTolerance = 4;
// A crossing is not a drawn corner but the place where two parts of the line meet, so it gets more
// room.
constexpr int kCrossingTolerance = 6;

// Direction and drawing order matter to the codes. A zigzag keeps its code when x and y are
// swapped, whereas the loop has separate codes for its plain, turned and mirrored forms. A caret
// and a retrace both go out and back, but the retrace ends close to its start.
std::vector<GestureCase> GestureCases() {
    return {
        {"Zigzag",
         {{{10, 10}, {40, 110}, {70, 10}, {100, 110}, {130, 10}, {160, 110}}},
         kGestureZigzag,
         {{kKeyStart, 10, 10}, {kKeyEnd, 160, 110}}},
        {"ZigzagOnItsSide",
         {SwapXY({{10, 10}, {40, 110}, {70, 10}, {100, 110}, {130, 10}, {160, 110}})},
         kGestureZigzag,
         {{kKeyStart, 10, 10}, {kKeyEnd, 110, 160}}},
        {"CrossedWave",
         {Join(
             {Polyline{{30, 110}, {70, 10}}, Arc(50, 55, 42, -60, -210, 12), Polyline{{140, 20}}})},
         kGestureCrossedWave,
         {{kKeyStart, 30, 110}, {kKeyEnd, 140, 20}, {kKeyCrossing, 51, 58}}},
        {"Loop",
         {Loop()},
         kGestureLoop,
         {{kKeyStart, 40, 6}, {kKeyEnd, 120, 5}, {kKeyCrossing, 88, 27}}},
        {"LoopFlipped",
         {LoopForPassTwo()},
         kGestureLoopFlipped,
         {{kKeyStart, 134, 40}, {kKeyEnd, 135, 120}, {kKeyCrossing, 113, 88}}},
        {"LoopSideways",
         {SwapXY(Loop())},
         kGestureLoopSideways,
         {{kKeyStart, 6, 40}, {kKeyEnd, 5, 120}, {kKeyCrossing, 27, 88}}},
        {"Caret",
         {{{10, 110}, {70, 10}, {130, 110}}},
         kGestureCaret,
         {{kKeyStart, 10, 110}, {kKeyEnd, 130, 110}, {kKeyVertex, 70, 10}}},
        {"DownRight",
         {{{10, 10}, {10, 110}, {160, 110}}},
         kGestureDownRight,
         {{kKeyStart, 10, 10}, {kKeyEnd, 160, 110}, {kKeyVertex, 10, 110}}},
        {"Check",
         {{{10, 60}, {50, 110}, {150, 10}}},
         kGestureCheck,
         {{kKeyStart, 10, 60}, {kKeyEnd, 150, 10}, {kKeyVertex, 50, 110}}},
        {"DownLeft",
         {{{160, 10}, {160, 110}, {10, 110}}},
         kGestureDownLeft,
         {{kKeyStart, 160, 10}, {kKeyEnd, 10, 110}, {kKeyVertex, 160, 110}}},
        {"UpRight",
         {{{10, 110}, {10, 10}, {210, 10}}},
         kGestureUpRight,
         {{kKeyStart, 10, 110}, {kKeyEnd, 210, 10}, {kKeyVertex, 10, 10}}},
        {"RetraceUpLeft",
         {{{110, 110}, {40, 20}, {105, 103}}},
         kGestureRetraceUpLeft,
         {{kKeyStart, 110, 110}, {kKeyEnd, 105, 103}, {kKeyVertex, 40, 20}}},
        {"RetraceUpRight",
         {{{10, 110}, {80, 10}, {15, 103}}},
         kGestureRetraceUpRight,
         {{kKeyStart, 10, 110}, {kKeyEnd, 15, 103}, {kKeyVertex, 80, 10}}},
        {"RetraceDown",
         {{{50, 10}, {60, 160}, {58, 15}}},
         kGestureRetraceUp,
         {{kKeyStart, 50, 10}, {kKeyEnd, 58, 15}, {kKeyVertex, 60, 160}}},
        {"RetraceSideways",
         {{{10, 60}, {160, 60}, {15, 62}}},
         kGestureRetraceSideways,
         {{kKeyStart, 10, 60}, {kKeyEnd, 15, 62}, {kKeyVertex, 160, 60}}},
    };
}

void ExpectKeys(const Recognition& r, const std::vector<Key>& keys, int scale = 1) {
    // Stops the helper here when the counts differ, so the loop below cannot index past the
    // shorter list. The calling test carries on.
    ASSERT_EQ(r.keys.size(), keys.size());
    EXPECT_TRUE(r.endRecord);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The extra scale allows one more drawn unit: a vertex may be off by 5 at scale 1 and by
        // 100 at scale 20, a crossing by 7 and 140.
        const int tolerance =
            (keys[i].type == kKeyCrossing ? kCrossingTolerance : kKeyTolerance) * scale + scale;
        EXPECT_EQ(r.keys[i].type, keys[i].type) << "key " << i;
        EXPECT_NEAR(r.keys[i].x, keys[i].x * scale, tolerance) << "key " << i;
        EXPECT_NEAR(r.keys[i].y, keys[i].y * scale, tolerance) << "key " << i;
    }
}

TEST(RecognizeGestureTest, EveryGestureWithItsKeyPoints) {
    for (const GestureCase& c : GestureCases()) {
        SCOPED_TRACE(c.name);
        const Recognition r = Recognize(Ink(c.strokes));
        EXPECT_EQ(r.code, c.code);
        ExpectKeys(r, c.keys);
    }
}

TEST(RecognizeGestureTest, KeyPointsNameTheirInputEntries) {
    const auto entries = Ink({{{10, 110}, {70, 10}, {130, 110}}});
    const Recognition r = Recognize(entries);
    ASSERT_EQ(r.code, kGestureCaret);
    for (const GestureKeyPoint& key : r.keys) {
        // The first and last entries are the separators that frame the list, so a key point may
        // name neither.
        ASSERT_GT(key.index, 0);
        ASSERT_LT(key.index, static_cast<int>(entries.size()) - 1);
        EXPECT_EQ(MakeGestureEntry(key.x, key.y), entries[key.index]);
    }
}

TEST(RecognizeGestureTest, SameShapeAtHeights100And2000) {
    // At 2,000 units the points are scaled down by 10 and the key points scaled back up.
    for (const GestureCase& c : GestureCases()) {
        SCOPED_TRACE(c.name);
        std::vector<Polyline> large;
        for (const Polyline& line : c.strokes)
            large.push_back(Scaled(line, 20));
        const Recognition r = Recognize(Ink(large, 140, 10));
        EXPECT_EQ(r.code, c.code);
        ExpectKeys(r, c.keys, 20);
    }
}

TEST(RecognizeGestureTest, BoundingRectangleInInputUnits) {
    const Recognition r = Recognize(Ink({{{10, 110}, {70, 10}, {130, 110}}}, 7, 0));
    // The sides are the smallest and largest drawn coordinates themselves; right and bottom are
    // not one past the last point.
    EXPECT_EQ(r.rect.left, 10);
    EXPECT_EQ(r.rect.top, 10);
    EXPECT_EQ(r.rect.right, 130);
    EXPECT_EQ(r.rect.bottom, 110);
}

struct NoGestureCase {
    std::string name;
    std::vector<Polyline> strokes;
};

TEST(RecognizeGestureTest, ShapesThatAreNoGesture) {
    // Several shapes miss a gesture by one detail. DownRight has legs of 100 and 150, while the
    // long vertical leg here is 160 against 150. The unclosed loop has the same arc as Loop(), but
    // its last line stops before reaching the arc again.
    const NoGestureCase cases[] = {
        // MatchZigzag: four pieces are one too few.
        {"FourZigzagPieces", {{{10, 10}, {40, 110}, {70, 10}, {100, 110}, {130, 10}}}},
        // MatchDownRight: the vertical leg is longer than the horizontal one.
        {"LongVerticalLeg", {{{10, 10}, {10, 170}, {160, 170}}}},
        // MatchLoop: the loop never crosses itself.
        {"UnclosedLoop",
         {Scaled(Join({Arc(40, 50, 55, -100, 100, 20), Polyline{{-5, 60}, {10, 50}}}), 1, 10, 10)}},
        // No classifier takes a pen-up link.
        {"TwoStrokes", {{{10, 10}, {10, 110}}, {{60, 10}, {60, 110}}}},
        {"Circle", {Arc(70, 70, 50, 0, 300, 30)}},
    };
    for (const NoGestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Recognition r = Recognize(Ink(c.strokes));
        EXPECT_EQ(r.code, kNoGesture);
        EXPECT_TRUE(r.keys.empty());
        EXPECT_TRUE(r.endRecord);
    }
}

TEST(MatchCaretTest, LegsOneAndAHalfTimesApartAreNoCaret) {
    // The second leg is the first mirrored and scaled: by 1.5 its squared length is 2.25 times
    // the first's, which the caret no longer takes; by 1.4 it still does.
    for (const double factor : {1.4, 1.5}) {
        SCOPED_TRACE(factor);
        // The first leg is 60 by 100, a squared length of 13600. Factor 1.4 gives 84 by 140, or
        // 26656, which is 1.96 times as much; factor 1.5 gives 90 by 150, or 30600.
        const Polyline caret{{10, 110}, {70, 10}, {70 + 60 * factor, 10 + 100 * factor}};
        const Recognition r = Recognize(Ink({caret}, 7, 0));
        EXPECT_EQ(r.code, factor < 1.5 ? kGestureCaret : kNoGesture);
    }
}

TEST(RecognizeGestureTest, FewerThanThreeEntriesLeaveTheRectangleZeroed) {
    const std::uint32_t entries[] = {kGestureSeparator, MakeGestureEntry(5, 5)};
    GestureKeyPoint keys[kGestureKeyPointRoom];
    // The count and rectangle start with junk values, so the checks prove that even the early
    // return writes them, along with the end record in keys[0].
    std::int16_t count = 9;
    GestureRect rect{1, 2, 3, 4};
    EXPECT_EQ(RecognizeGesture(entries, 2, keys, &count, &rect), kNoGesture);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(keys[0].index, -1);
    EXPECT_EQ(keys[0].type, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
}

TEST(RecognizeGestureTest, ListsThatAreNotFramedOrHoldNoPoint) {
    auto entries = Ink({{{10, 110}, {70, 10}, {130, 110}}});
    auto unframed = entries;
    unframed.pop_back();
    EXPECT_EQ(Recognize(unframed).code, kNoGesture);
    unframed = entries;
    unframed.erase(unframed.begin());
    EXPECT_EQ(Recognize(unframed).code, kNoGesture);
    // Long enough to pass the three-entry minimum, so the rejection has to come from the missing
    // points.
    const Recognition separators = Recognize({kGestureSeparator, kGestureSeparator, 0xffff0000u});
    EXPECT_EQ(separators.code, kNoGesture);
    EXPECT_EQ(separators.rect.bottom, 0);
    EXPECT_EQ(Recognize(std::vector<std::uint32_t>(40000, kGestureSeparator)).code, kNoGesture);
}

TEST(RecognizeGestureTest, FlickAtTheStartIsCutOff) {
    const auto plain = Ink({{{10, 60}, {50, 110}, {150, 10}}});
    const Recognition without = Recognize(plain);
    ASSERT_EQ(without.code, kGestureCheck);
    // The pen lands a little to the right and flicks left before the stroke begins.
    auto flicked = plain;
    const std::uint32_t flick[] = {MakeGestureEntry(22, 58), MakeGestureEntry(16, 59)};
    // Inserted behind the opening separator, which stays at index 0. The flick takes indices 1 and
    // 2, so the stroke's first point moves to 3 and every later index grows by 2.
    flicked.insert(flicked.begin() + 1, std::begin(flick), std::end(flick));
    const Recognition with = Recognize(flicked);
    ASSERT_EQ(with.code, kGestureCheck);
    ASSERT_EQ(with.keys.size(), 3u);
    EXPECT_EQ(with.keys[0].index, 3); // the first point after the flick
    EXPECT_EQ(with.keys[2].index, without.keys[2].index + 2);
    EXPECT_EQ(with.keys[2].x, without.keys[2].x);
    EXPECT_EQ(with.keys[2].y, without.keys[2].y);
}

TEST(RecognizeGestureTest, ScribblesOfAnySizeStayInBounds) {
    // Whatever is drawn: a code from 0 to 14, at most three key points, every block freed.
    std::mt19937 random(17);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 300; ++round) {
        // About a quarter of the rounds are large enough to need scaling down; the rest stay
        // between 10 and 400 units.
        const int size = uniform(0, 3) == 0 ? uniform(2000, 9000) : uniform(10, 400);
        std::vector<Polyline> strokes(static_cast<std::size_t>(uniform(1, 3)));
        for (Polyline& line : strokes) {
            const int corners = uniform(1, 12);
            for (int k = 0; k < corners; ++k)
                line.push_back(
                    {static_cast<double>(uniform(0, size)), static_cast<double>(uniform(0, size))});
        }
        // One round in five uses a very fine step. The others use a fortieth of the size but at
        // least 1: size 400 gives 10, and size 10 gives 1 instead of 0.25.
        const double step = uniform(0, 4) == 0 ? 0.5 : std::max(1.0, size / 40.0);
        GesturePortLib::MemAllocHook hook;
        GesturePortLib::SetMemAllocHook(&hook);
        const Recognition r = Recognize(Ink(strokes, step, uniform(0, 3), round));
        // The hook is a local variable, so it must be unregistered before it goes out of scope.
        GesturePortLib::SetMemAllocHook(nullptr);
        SCOPED_TRACE(round);
        EXPECT_GE(r.code, 0);
        EXPECT_LE(r.code, 14);
        EXPECT_LE(r.keys.size(), 3u);
        EXPECT_TRUE(r.endRecord);
        EXPECT_EQ(hook.liveBlocks, 0);
    }
}

TEST(RecognizeGestureTest, EveryFailedAllocationAnswersNoGestureAndFreesAll) {
    for (const auto& entries : {Ink({Loop()}), Ink({SwapXY(Loop())}),
                                Ink({{{22, 58}, {10, 60}, {50, 110}, {150, 10}}})}) {
        // A run without faults counts the allocations and locks, and these counts bound the loops
        // below. Each later run fails just the k-th one, counted from 1, so every point of failure
        // is reached once.
        GesturePortLib::MemAllocHook clean;
        GesturePortLib::SetMemAllocHook(&clean);
        const std::int16_t code = Recognize(entries).code;
        GesturePortLib::SetMemAllocHook(nullptr);
        // Without a gesture in the undisturbed run, getting kNoGesture after a failure would prove
        // nothing.
        ASSERT_NE(code, kNoGesture);
        ASSERT_EQ(clean.liveBlocks, 0);
        for (long k = 1; k <= clean.allocations; ++k) {
            GesturePortLib::MemAllocHook hook;
            hook.failAllocation = k;
            GesturePortLib::SetMemAllocHook(&hook);
            const std::int16_t failed = Recognize(entries).code;
            GesturePortLib::SetMemAllocHook(nullptr);
            EXPECT_EQ(failed, kNoGesture) << "allocation " << k;
            EXPECT_EQ(hook.liveBlocks, 0) << "allocation " << k;
        }
        // A failed lock differs from a failed allocation in that the block already exists and
        // still has to be freed.
        for (long k = 1; k <= clean.locks; ++k) {
            GesturePortLib::MemAllocHook hook;
            hook.failLock = k;
            GesturePortLib::SetMemAllocHook(&hook);
            EXPECT_EQ(Recognize(entries).code, kNoGesture) << "lock " << k;
            GesturePortLib::SetMemAllocHook(nullptr);
            EXPECT_EQ(hook.liveBlocks, 0) << "lock " << k;
        }
    }
}

} // namespace
