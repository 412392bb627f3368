// EstimateBaseline over the estimator: its answers when memory runs out.
#include "SyntheticWord.h"
#include "pen/inkgroup/WordGrouper.h"

#include <gtest/gtest.h>

namespace {

using namespace InkGrouping;
using SyntheticInk::WordShape;

// The hook is a member, so each test starts with fresh counters. TearDown takes it out before the
// fixture and the hook in it are destroyed.
class EstimateBaselineTest : public ::testing::Test {
protected:
    void SetUp() override { InkPortLib::SetMemAllocHook(&hook); }
    void TearDown() override { InkPortLib::SetMemAllocHook(nullptr); }
    InkPortLib::MemAllocHook hook;
};

TEST_F(EstimateBaselineTest, EveryFailedAllocationIsAnsweredAndLeavesNoBlock) {
    WordShape word(200, 1000, 60);
    word.Printed("mungo");
    const auto& points = word.Points();
    const auto count = static_cast<std::int16_t>(points.size());
    std::int16_t goodBaseline = 0, goodCore = 0;
    ASSERT_EQ(EstimateBaseline(points.data(), count, &goodBaseline, &goodCore), 1);
    // A core of at least 12 keeps the good result apart from the 0 that a failed estimate reports.
    ASSERT_GE(goodCore, 12);
    ASSERT_EQ(hook.liveBlocks, 0);

    // Each counter gets its own sweep: attempt k fails, with k growing until a run makes fewer
    // than k attempts. If a call makes 5, k = 6 meets no failure and ends the sweep.
    for (long* target : {&hook.failAllocation, &hook.failLock}) {
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 20);
            // Counting restarts for each call, so k numbers the attempts of this call alone.
            hook.allocations = hook.locks = 0;
            *target = k;
            // -5 is neither a good result nor the 0 of a failed estimate, so an untouched output
            // shows.
            std::int16_t baseline = -5, core = -5;
            const std::int16_t answer = EstimateBaseline(points.data(), count, &baseline, &core);
            *target = 0;
            EXPECT_EQ(hook.liveBlocks, 0) << "failing " << k;
            if (k <= 2) {
                // The x and y arrays: 0, the outputs untouched.
                EXPECT_EQ(answer, 0) << k;
                EXPECT_EQ(baseline, -5);
                EXPECT_EQ(core, -5);
                continue;
            }
            EXPECT_EQ(answer, 1) << k;
            const long attempts = target == &hook.failAllocation ? hook.allocations : hook.locks;
            if (attempts < k) { // nothing failed: the whole estimate ran
                EXPECT_EQ(baseline, goodBaseline);
                EXPECT_EQ(core, goodCore);
                break;
            }
            // A block of the estimate itself: a failed estimate, 0 and 0.
            EXPECT_EQ(baseline, 0) << k;
            EXPECT_EQ(core, 0) << k;
        }
    }
}

} // namespace
