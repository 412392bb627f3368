// The baseline estimator on whole synthetic words.
#include "SyntheticWord.h"
#include "pen/inkgroup/BaselineEstimator.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace InkGrouping;
using SyntheticInk::WordShape;

struct Estimate {
    std::int16_t answer;
    WordGeometry block;
};

Estimate EstimateOf(const WordShape& word) {
    const auto xs = word.Xs();
    const auto ys = word.Ys();
    WordLineDetail detail{};
    Estimate e{0, {}};
    e.block.detail = &detail;
    e.answer = EstimateWordGeometry(&e.block, nullptr, xs.data(), ys.data(),
                                    static_cast<std::int16_t>(xs.size()));
    return e;
}

TEST(EstimateWordGeometryTest, Explore) {
    for (const char* text : {"mum", "nun", "ouoo", "mungo", "lump", "ttt", "onion", "a.", "-"}) {
        WordShape w(100, 1000, 60);
        w.Printed(text);
        Estimate e = EstimateOf(w);
        std::printf("%-8s printed: answer %d base %d core %d conf %d method %d\n", text, e.answer,
                    e.block.baseline, e.block.coreHeight, e.block.confidence, e.block.method);
        WordShape v(100, 1000, 60);
        v.Cursive(text);
        e = EstimateOf(v);
        std::printf("%-8s cursive: answer %d base %d core %d conf %d method %d\n", text, e.answer,
                    e.block.baseline, e.block.coreHeight, e.block.confidence, e.block.method);
    }
}

} // namespace
