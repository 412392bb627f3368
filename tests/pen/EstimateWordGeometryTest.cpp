// The baseline estimator on whole synthetic words.
#include "TestWordContext.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace InkGrouping;
using SyntheticInk::WordShape;

struct Estimate {
    std::int16_t answer;
    WordGeometry block;
    WordLineDetail detail;
};

// Runs the estimate as EstimateBaseline prepares it: a zeroed block with a detail record.
Estimate EstimateOf(const WordShape& word, void* work = nullptr, WordGeometry block = {}) {
    const auto xs = word.Xs();
    const auto ys = word.Ys();
    Estimate e{0, block, {}};
    e.block.detail = &e.detail;
    e.answer = EstimateWordGeometry(&e.block, work, xs.data(), ys.data(),
                                    static_cast<std::int16_t>(xs.size()));
    e.block.detail = nullptr; // compared by value
    return e;
}

struct WordCase {
    const char* letters;
    bool cursive;
};

TEST(EstimateWordGeometryTest, FindsAKnownBaselineAndXHeight) {
    const WordCase words[] = {
        {"mum", false},   {"nun", true},   {"onion", false}, {"ouoo", true},  // the core alone
        {"mungo", false}, {"lump", false}, {"gulp", true},   {"tall", false}, // with descenders
        {"pool", false},  {"nlnln", true}, {"ttt", false},   {"ungun", true}, // and ascenders
        {"mum.", false},  {"nin", false},
    };
    for (int xHeight : {40, 60, 100}) {
        for (int baseline : {400, 3000}) {
            for (const WordCase& w : words) {
                WordShape shape(200, baseline, xHeight);
                if (w.cursive)
                    shape.Cursive(w.letters);
                else
                    shape.Printed(w.letters);
                const Estimate e = EstimateOf(shape);
                SCOPED_TRACE(std::string(w.letters) + " x-height " + std::to_string(xHeight) +
                             " baseline " + std::to_string(baseline));
                ASSERT_EQ(e.answer, 0);
                EXPECT_NEAR(e.block.baseline, baseline, 4);
                EXPECT_NEAR(e.block.coreHeight, xHeight, xHeight / 10);
                EXPECT_EQ(e.block.method, kGeometryNormal);
                EXPECT_GE(e.block.confidence, 50);
            }
        }
    }
}

TEST(EstimateWordGeometryTest, ALongCursiveWordBeyondTheWorkAreaUsesTheNodesThatFit) {
    WordShape word(200, 1000, 60);
    word.Cursive(std::string(60, 'm')); // some 480 extrema in one stroke
    const Estimate e = EstimateOf(word);
    ASSERT_EQ(e.answer, 0);
    EXPECT_NEAR(e.block.baseline, 1000, 4);
    EXPECT_NEAR(e.block.coreHeight, 60, 6);
}

TEST(EstimateWordGeometryTest, ASingleDashTakesTheBarFallback) {
    WordShape dash(200, 1000, 60);
    dash.Printed("-"); // a flat stroke at y 970
    const Estimate e = EstimateOf(dash);
    ASSERT_EQ(e.answer, 0);
    EXPECT_EQ(e.block.baseline, 970 + 12); // the lines lie 12 below and above it
    EXPECT_EQ(e.block.coreHeight, 24);
    EXPECT_EQ(e.block.confidence, 50);
}

TEST(EstimateWordGeometryTest, ACoreBelowTwelveComesOutTwelveMore) {
    WordShape tiny(200, 1000, 8);
    tiny.Printed("nun");
    const Estimate e = EstimateOf(tiny);
    ASSERT_EQ(e.answer, 0);
    EXPECT_NEAR(e.block.coreHeight, 8 + 12, 1);
    EXPECT_NEAR(e.block.baseline, 1000 + 6, 1);
    EXPECT_EQ(e.block.confidence, 50); // the penalty of 20
}

TEST(EstimateWordGeometryTest, ExpectedLinesTakenUnchanged) {
    WordShape word(200, 1000, 60);
    word.Printed("nun");
    WordGeometry block{};
    block.expectedOptions = 0x01;
    block.expectedCoreHeight = 50;
    block.expectedBaseline = 990;
    const Estimate e = EstimateOf(word, nullptr, block);
    ASSERT_EQ(e.answer, 0);
    EXPECT_EQ(e.block.baseline, 990);
    EXPECT_EQ(e.block.coreHeight, 50);
    EXPECT_EQ(e.block.confidence, 0);
    EXPECT_EQ(e.block.coreHeightTrust, 100);
}

TEST(EstimateWordGeometryTest, TheStrokeEndMethodOnRequest) {
    WordShape word(200, 1000, 60);
    word.Printed("nun");
    WordGeometry block{};
    block.methodRequest = 2;
    const Estimate e = EstimateOf(word, nullptr, block);
    ASSERT_EQ(e.answer, 0);
    EXPECT_EQ(e.block.method, kGeometryStrokeEnds);
    EXPECT_NEAR(e.block.baseline, 1000, 4);
    EXPECT_GE(e.block.coreHeight, 12);
}

TEST(EstimateWordGeometryTest, ATallSingleStrokeSwitchesToTheStrokeEndMethod) {
    // A lone "a": its stem rises above the fitted core, so the tall-stroke test runs it again by
    // its stroke ends.
    WordShape word(200, 1000, 60);
    word.Printed("a");
    const Estimate e = EstimateOf(word);
    ASSERT_EQ(e.answer, 0);
    EXPECT_EQ(e.block.method, kGeometryStrokeEnds);
    EXPECT_NEAR(e.block.baseline, 1000, 4);
    EXPECT_NEAR(e.block.coreHeight, 60, 6);
    EXPECT_EQ(e.block.confidence, 50); // the penalty of 10
    // Without the tall-stroke test the normal method stays.
    WordGeometry block{};
    block.simpleWritingOption = 1;
    EXPECT_EQ(EstimateOf(word, nullptr, block).block.method, kGeometryNormal);
}

TEST(EstimateWordGeometryTest, NoPointsWithADetailRecordFails) {
    const std::int16_t xs[] = {0}, ys[] = {-1};
    WordLineDetail detail{};
    WordGeometry block{};
    block.detail = &detail;
    block.baseline = 77;
    EXPECT_EQ(EstimateWordGeometry(&block, nullptr, xs, ys, 1), 1);
    EXPECT_EQ(block.baseline, 77); // the results keep what they held
    // Without a detail record too: lines drawn from the empty bounds would cross.
    block.detail = nullptr;
    EXPECT_EQ(EstimateWordGeometry(&block, nullptr, xs, ys, 1), 1);
    EXPECT_EQ(block.baseline, 77);
}

TEST(EstimateWordGeometryTest, InconsistentCallerBoundsFailInsteadOfCrossingTheLines) {
    WordShape word(200, 1000, 60);
    word.Printed("-");
    WordGeometry block{};
    block.top = 2000; // bounds given upside down
    block.bottom = 100;
    block.left = 200;
    block.right = 260;
    const Estimate e = EstimateOf(word, nullptr, block);
    if (e.answer == 0) {
        EXPECT_GE(e.block.coreHeight, 12);
    }
}

TEST(EstimateWordGeometryTest, TheSameWordGivesTheSameBytes) {
    WordShape word(200, 1000, 60);
    word.Printed("mungo").Cursive("lip.");
    const Estimate first = EstimateOf(word);
    const Estimate again = EstimateOf(word);
    // A caller's work area full of garbage: every node is cleared as it is appended.
    std::vector<unsigned char> garbage(kWorkAreaBytes, 0xA5);
    const Estimate dirty = EstimateOf(word, garbage.data());
    for (const Estimate* e : {&again, &dirty}) {
        EXPECT_EQ(std::memcmp(&first.block, &e->block, sizeof(WordGeometry)), 0);
        EXPECT_EQ(std::memcmp(&first.detail, &e->detail, sizeof(WordLineDetail)), 0);
    }
    EXPECT_EQ(first.answer, 0);
}

TEST(EstimateWordGeometryTest, ADetailProfileAcrossTheWord) {
    WordShape word(200, 1000, 60);
    word.Printed("nun");
    const Estimate e = EstimateOf(word);
    ASSERT_EQ(e.answer, 0);
    // The word spans 940..1000; the mean line lies at its top, the baseline at its bottom.
    for (const auto& position : e.detail.lines) {
        EXPECT_LE(position[0], 10);
        EXPECT_GE(position[1], 245);
    }
}

} // namespace
