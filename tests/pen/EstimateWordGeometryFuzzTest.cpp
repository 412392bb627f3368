// A bounded fuzz run of the baseline estimator: seeded random words through the word-points
// buffer, as a peer's ink or a stored document could bring them. Under the sanitizers it shows
// that nothing outside a buffer is read or written, whatever the word.
#include "pen/inkgroup/BaselineEstimator.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace InkGrouping;

// Words of every kind the estimator's buffers must survive: many strokes, strokes with many
// tops, far-apart points, huge writing, and the word-points buffer filled to its end.
class RandomWord {
public:
    explicit RandomWord(std::uint32_t seed) : rng_(seed) {}

    std::vector<InkPoint> Next() {
        std::vector<InkPoint> word{{0, -1}};
        const int shape = Pick(0, 5);
        const int strokes = shape == 0 ? Pick(101, 250) : Pick(1, 40);
        const int span = shape == 1 ? 32767 : Pick(20, 3000); // far apart or large writing
        const int x0 = Pick(0, 32767 - std::min(span, 32767));
        const int y0 = Pick(0, 32767 - span / 2);
        for (int s = 0; s < strokes; ++s) {
            int points = shape == 2 ? Pick(200, 900) : Pick(1, 60);
            if (shape == 5)
                points = 16378 / strokes; // fills the buffer
            int x = shape == 1 ? Pick(-32768, 32767) : x0 + Pick(0, span);
            int y = y0 + Pick(0, span / 2);
            const int amplitude = shape == 2 ? Pick(30, 200) : Pick(0, span / 4 + 1);
            for (int p = 0; p < points; ++p) {
                if (shape == 2) { // a zigzag: a top every few points
                    x += Pick(1, 8);
                    y = y0 + (p / 3 % 2 == 0 ? 0 : amplitude) + Pick(0, 4);
                } else {
                    x += Pick(-span / 8 - 1, span / 8 + 1);
                    y += Pick(-amplitude, amplitude);
                }
                // Far-apart words reach over the whole 16-bit range of x, left of the origin too.
                x = std::clamp(x, shape == 1 ? -32768 : 0, 32767);
                y = std::clamp(y, 0, 32767);
                word.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
            }
            word.push_back({0, -1});
        }
        return word;
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::mt19937 rng_;
};

// Hands the word to the estimator as the collector does: stroke by stroke into the word-points
// buffer, then the zeroed geometry block of EstimateBaseline.
void CheckWord(const std::vector<InkPoint>& word) {
    WordPoints* buffer = nullptr;
    std::size_t begin = 1;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (word[i].y >= 0)
            continue;
        buffer =
            AppendWordPoints(buffer, word.data() + begin, static_cast<std::int16_t>(i + 1 - begin));
        ASSERT_NE(buffer, nullptr);
        begin = i + 1;
    }
    const int count = WordPointsCount(buffer);
    const InkPoint* points = WordPointsData(buffer);
    std::vector<std::int16_t> xs(count), ys(count);
    for (int i = 0; i < count; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    WordLineDetail detail{};
    WordGeometry block{};
    block.detail = &detail;
    const std::int16_t answer = EstimateWordGeometry(&block, nullptr, xs.data(), ys.data(),
                                                     static_cast<std::int16_t>(count));
    ASSERT_TRUE(answer == 0 || answer == 1);
    if (answer == 0) {
        EXPECT_GE(block.coreHeight, 12);
        EXPECT_TRUE(block.confidence == 0 || block.confidence == 50 || block.confidence == 75 ||
                    block.confidence == 90)
            << block.confidence;
        EXPECT_EQ(block.confidence, block.confidenceAgain);
    }
    std::int16_t baseline = 0, core = 0;
    EXPECT_EQ(EstimateBaseline(points, static_cast<std::int16_t>(count), &baseline, &core), 1);
    EXPECT_EQ(core, answer == 0 ? block.coreHeight : 0);
    FreeWordPoints(buffer);
}

TEST(EstimateWordGeometryFuzzTest, RandomWordsStayInsideTheirBuffers) {
    RandomWord words(20261221);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        CheckWord(words.Next());
        if (HasFatalFailure())
            return;
    }
}

} // namespace
