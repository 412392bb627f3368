// Extremum nodes and their classes on small synthetic words.
#include "TestWordContext.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace InkGrouping;
using SyntheticInk::TestWordContext;
using SyntheticInk::WordShape;

// Each word written out below begins and ends with this mark, so the first ink point has index 1.
constexpr InkPoint kUp{0, -1};

// `strokes` zigzag strokes of `points` points between y 100 and 200, `run` points to a level,
// `step` apart in x.
std::vector<InkPoint> Zigzags(int strokes, int points, int run, int step) {
    std::vector<InkPoint> word{kUp};
    for (int s = 0; s < strokes; ++s) {
        // y repeats every 2 * run points: with a run of 2 it goes 100, 100, 200, 200. Strokes
        // begin points + 4 steps apart, which leaves five steps between the end of one and the
        // start of the next.
        for (int p = 0; p < points; ++p)
            word.push_back({static_cast<std::int16_t>(step * (points + 4) * s + step * p),
                            static_cast<std::int16_t>(p % (2 * run) < run ? 100 : 200)});
        word.push_back(kUp);
    }
    return word;
}

TEST(ExtremumThresholdTest, FromTheWordsHeight) {
    struct Case {
        int height, threshold;
    };
    const Case cases[] = {{0, 2}, {31, 2}, {112, 7}, {160, 12}, {320, 24}, {-5, 2}};
    // The threshold never falls below 2 in these rows, even for a negative height. The offset of
    // 1000 shows that only the difference of the two arguments counts.
    for (const Case& c : cases)
        EXPECT_EQ(ExtremumThreshold(1000, 1000 + c.height), c.threshold) << c.height;
}

TEST(FindExtremaTest, NodesOfAVAndOfAFlatStroke) {
    // A "v": down from its first point to the vertex and up again.
    TestWordContext v({kUp, {0, 0}, {10, 20}, {20, 40}, {30, 20}, {40, 0}, kUp}, 12);
    FindExtrema(v.context);
    // The stroke's high ends count as tops beside its start and end nodes. Keys are point indexes,
    // so the vertex has key 3.
    EXPECT_EQ(v.Kinds(), (std::vector<int>{kNodeStart, kNodeTop, kNodeBottom, kNodeTop, kNodeEnd}));
    const auto nodes = v.Nodes();
    EXPECT_EQ(nodes[1]->key, 1);
    EXPECT_EQ(nodes[2]->key, 3);
    EXPECT_EQ(nodes[3]->key, 5);
    // A stroke whose y varies by less than the threshold: only its ends.
    TestWordContext flat({kUp, {0, 100}, {30, 108}, {60, 97}, {90, 104}, kUp}, 12);
    // y runs from 97 to 108, a swing of 11 against a threshold of 12.
    FindExtrema(flat.context);
    EXPECT_EQ(flat.Kinds(), (std::vector<int>{kNodeStart, kNodeEnd}));
}

TEST(FindExtremaTest, AFlatExtremumIsKeyedAtItsMiddle) {
    TestWordContext word(
        {kUp, {0, 0}, {10, 50}, {20, 50}, {30, 50}, {40, 50}, {50, 50}, {60, 0}, kUp}, 12);
    FindExtrema(word.context);
    const auto nodes = word.Nodes();
    ASSERT_EQ(nodes[2]->kind, kNodeBottom);
    // The level run covers points 2 to 6. The key is its middle and first is where it begins.
    EXPECT_EQ(nodes[2]->key, 4);
    EXPECT_EQ(nodes[2]->first, 2);
}

TEST(FindExtremaTest, AWordBeyondTheWorkAreaEndsItsLastStrokeEarly) {
    struct Case {
        const char* name;
        std::vector<InkPoint> points;
    };
    const Case cases[] = {
        {"60 strokes of 6 nodes and more", Zigzags(60, 6, 1, 10)},
        {"one stroke of 500 extrema", Zigzags(1, 1000, 2, 5)},
    };
    for (const Case& c : cases) {
        TestWordContext word(c.points, 12);
        FindExtrema(word.context);
        const auto kinds = word.Kinds();
        // The node list has to stop below kMaxNodes but may waste no more than a few places. The
        // cut stroke still gets its end node, so starts and ends stay paired.
        EXPECT_LE(kinds.size(), static_cast<std::size_t>(kMaxNodes - 1)) << c.name;
        EXPECT_GE(kinds.size(), static_cast<std::size_t>(kMaxNodes - 3)) << c.name;
        EXPECT_EQ(kinds.front(), kNodeStart) << c.name;
        EXPECT_EQ(kinds.back(), kNodeEnd) << c.name;
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kNodeStart),
                  std::count(kinds.begin(), kinds.end(), kNodeEnd))
            << c.name;
    }
}

// The classification as the fit's pre-pass runs it.
ClassifyResult Classify(TestWordContext& word) {
    // The order matters: the nodes must exist before they are marked, and the heights are
    // collected from the marked nodes before the classes are refined.
    FindExtrema(word.context);
    for (ExtremumNode* n : word.Nodes())
        if (IsExtremum(n))
            n->nodeClass = 1;
    HeightList heights{};
    CollectTopHeights(word.context, heights);
    const int height = word.block.bottom - word.block.top;
    // Without heights the word's own height stands in. CentralValue would answer 1 for an empty
    // list, and max_element would give an end pointer that must not be read.
    const int typical = heights.n > 0 ? CentralValue(heights.values, heights.n) : height;
    const int largest =
        heights.n > 0 ? *std::max_element(heights.values, heights.values + heights.n) : height;
    return ClassifyExtrema(word.context, typical, largest, heights.n);
}

// The nodes of stroke `index` (0-based), its start and end included.
std::vector<ExtremumNode*> StrokeNodes(TestWordContext& word, int index) {
    std::vector<ExtremumNode*> nodes;
    // Each start node raises the counter, so -1 makes the first stroke number 0.
    int stroke = -1;
    for (ExtremumNode* n : word.Nodes()) {
        stroke += n->kind == kNodeStart;
        if (stroke == index)
            nodes.push_back(n);
    }
    return nodes;
}

TEST(ClassifyExtremaTest, TheBarOfATAndTheStemUnderIt) {
    WordShape t(100, 1000, 60);
    t.Printed("t");
    TestWordContext word(t);
    Classify(word);
    const auto stem = StrokeNodes(word, 0);
    const auto bar = StrokeNodes(word, 1);
    ASSERT_EQ(stem[1]->kind, kNodeTop);
    // Element 0 is the start node, so the stem's top is element 1. The stem and its bar get a pair
    // of classes, 3 and 2.
    EXPECT_EQ(stem[1]->nodeClass, 3);
    EXPECT_EQ(bar[bar.size() - 2]->nodeClass, 2); // read where IsOnlyBars reads it
}

TEST(ClassifyExtremaTest, TheDotOfAnIAndTheStemUnderIt) {
    WordShape i(100, 1000, 60);
    i.Printed("nin");
    TestWordContext word(i);
    Classify(word);
    // The strokes are n, the stem of the i, its dot, then the last n, so the dot directly follows
    // its stem.
    const auto stem = StrokeNodes(word, 1);
    const auto dot = StrokeNodes(word, 2);
    ASSERT_EQ(stem[1]->kind, kNodeTop);
    EXPECT_EQ(stem[1]->nodeClass, 5);
    EXPECT_EQ(dot.back()->nodeClass, 4);
}

TEST(ClassifyExtremaTest, ATrailingPeriodIsAMark) {
    WordShape w(100, 1000, 60);
    w.Printed("nun.");
    TestWordContext word(w);
    const ClassifyResult result = Classify(word);
    EXPECT_EQ(result.strokes, 4);
    // All nodes of the period take class 8, its start and end included. The letter before it must
    // not be drawn into the mark.
    for (ExtremumNode* n : StrokeNodes(word, 3))
        EXPECT_EQ(n->nodeClass, 8);
    for (ExtremumNode* n : StrokeNodes(word, 2)) {
        if (IsExtremum(n)) {
            EXPECT_NE(n->nodeClass, 8);
        }
    }
}

TEST(ClassifyExtremaTest, FourTopsInAStrokeAreNotSimpleWriting) {
    WordShape simple(100, 1000, 60), joined(100, 1000, 60);
    simple.Printed("nun");
    joined.Cursive("mm");
    // The printed word has a stroke for each letter, while the cursive one joins its letters and
    // gathers the tops in one stroke.
    TestWordContext a(simple), b(joined);
    EXPECT_EQ(Classify(a).simple, 1);
    EXPECT_EQ(Classify(b).simple, 0);
}

TEST(CollectTopHeightsTest, StopsAtItsBuffer) {
    // One zigzag stroke with 90 tops: up to 180 heights.
    const std::vector<InkPoint> points = Zigzags(1, 181, 1, 10);
    TestWordContext word(points, 12);
    FindExtrema(word.context);
    // Every node gets class 1 here, starts and ends included, unlike in Classify, which marks the
    // extrema alone.
    for (ExtremumNode* n : word.Nodes())
        n->nodeClass = 1;
    HeightList heights{};
    CollectTopHeights(word.context, heights);
    EXPECT_EQ(heights.n, kMaxHeights);
    // The last slot holds a real height, 200 - 100, so the buffer was filled to its end and not
    // merely counted as full.
    EXPECT_EQ(heights.values[kMaxHeights - 1], 100);
}

TEST(IsOnlyBarsTest, OneOrTwoBars) {
    WordShape dash(100, 1000, 60), word(100, 1000, 60);
    dash.Printed("-");
    word.Printed("n-");
    TestWordContext a(dash), b(word);
    // The argument is evaluated before the call, so Classify has already set the node classes that
    // IsOnlyBars reads from the same context.
    EXPECT_EQ(IsOnlyBars(a.context, Classify(a).strokes), 1);
    EXPECT_EQ(IsOnlyBars(b.context, Classify(b).strokes), 0);
}

} // namespace
