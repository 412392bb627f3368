// The side summaries of runs of slots against a look at every slot: a run said to lie beside a
// column holds no child that meets it, however the children's sides change between updates.
#include "model/ExtentChunks.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace {

using Sides = std::vector<std::optional<std::pair<std::int32_t, std::int32_t>>>;

// The walks' test, as they make it: right > left and left < right, each side as it stands.
bool Meets(const Sides& sides, std::size_t slot, std::int32_t left, std::int32_t right) {
    return sides[slot] && sides[slot]->second > left && sides[slot]->first < right;
}

void Update(ExtentChunks& chunks, const Sides& sides, std::size_t from) {
    chunks.Update(from, sides.size(),
                  [&](std::size_t slot, std::int32_t& left, std::int32_t& right) {
                      if (!sides[slot])
                          return false;
                      left = sides[slot]->first;
                      right = sides[slot]->second;
                      return true;
                  });
}

TEST(ExtentChunksTest, HullsCoverEveryIntervalInAtMostFourOrderedOnes) {
    std::mt19937 random(28);
    constexpr std::int32_t Low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t High = std::numeric_limits<std::int32_t>::max();
    for (int round = 0; round < 500; ++round) {
        ExtentChunks::Hulls hulls;
        std::vector<std::pair<std::int32_t, std::int32_t>> added;
        for (int i = std::uniform_int_distribution<int>(0, 12)(random); i > 0; --i) {
            std::int32_t a = std::uniform_int_distribution<std::int32_t>(-50, 50)(random) * 100;
            std::int32_t b = a + std::uniform_int_distribution<std::int32_t>(0, 8)(random) * 100;
            if (i % 7 == 0)
                (i % 2 ? a : b) = i % 2 ? Low : High;
            hulls.Add(a, b);
            added.emplace_back(a, b);
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_LE(hulls.count, ExtentChunks::MaxHulls);
        for (int i = 0; i < hulls.count; ++i) {
            EXPECT_LE(hulls.low[i], hulls.high[i]);
            if (i > 0) {
                EXPECT_LT(hulls.high[i - 1], hulls.low[i]);
            }
        }
        for (const auto& [a, b] : added) {
            bool covered = false;
            for (int i = 0; i < hulls.count; ++i)
                covered = covered || (hulls.low[i] <= a && b <= hulls.high[i]);
            EXPECT_TRUE(covered) << a << ".." << b;
        }
    }
}

TEST(ExtentChunksTest, RunsBesideAColumnHoldNoChildThatMeetsIt) {
    std::mt19937 random(2828);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    constexpr std::int32_t Low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t High = std::numeric_limits<std::int32_t>::max();
    // Sides in a few columns, some either way round, some reaching the ends of the range, and
    // slots with nothing to compare.
    auto side = [&]() -> std::optional<std::pair<std::int32_t, std::int32_t>> {
        const int kind = uniform(0, 99);
        if (kind < 5)
            return std::nullopt;
        if (kind < 7)
            return std::pair{uniform(0, 1) ? Low : 3000, uniform(0, 1) ? High : 3100};
        if (kind < 12) { // the wrong way round
            const std::int32_t x = 1000 * uniform(0, 9);
            return std::pair{x + 300, x};
        }
        const std::int32_t x = 1000 * (uniform(0, 4) * 2) + 10 * uniform(0, 20);
        return std::pair{x, x + 10 * uniform(0, 40)};
    };
    int skipped = 0;
    for (int round = 0; round < 60; ++round) {
        ExtentChunks chunks;
        Sides sides(static_cast<std::size_t>(uniform(0, 5000)));
        for (auto& s : sides)
            s = side();
        Update(chunks, sides, 0);
        for (int step = 0; step < 40; ++step) {
            // A change from some slot on: sides changed, appended or cut.
            std::size_t from =
                sides.empty()
                    ? 0
                    : static_cast<std::size_t>(uniform(0, static_cast<int>(sides.size())));
            switch (uniform(0, 2)) {
            case 0:
                for (std::size_t slot = from; slot < sides.size(); slot += uniform(1, 40))
                    sides[slot] = side();
                break;
            case 1:
                from = sides.size();
                sides.resize(sides.size() + uniform(1, 70));
                for (std::size_t slot = from; slot < sides.size(); ++slot)
                    sides[slot] = side();
                break;
            default:
                sides.resize(from);
                break;
            }
            Update(chunks, sides, from);
            const std::size_t size = sides.size();
            for (int query = 0; query < 20; ++query) {
                std::int32_t left = 1000 * uniform(-1, 9) + 100 * uniform(0, 9);
                std::int32_t right = left + 100 * uniform(-3, 12);
                if (uniform(0, 9) == 0)
                    (uniform(0, 1) ? left : right) = uniform(0, 1) ? Low : High;
                // Half the time where a run ends.
                std::size_t at = static_cast<std::size_t>(uniform(0, static_cast<int>(size)));
                if (uniform(0, 1))
                    at -= at % ExtentChunks::Fanout;
                SCOPED_TRACE(testing::Message() << "round " << round << " step " << step << " at "
                                                << at << " column " << left << ".." << right);
                const std::size_t begin = chunks.BesideBefore(at, left, right);
                ASSERT_LE(begin, at);
                for (std::size_t slot = begin; slot < at; ++slot)
                    ASSERT_FALSE(Meets(sides, slot, left, right)) << "slot " << slot;
                const std::size_t end = chunks.BesideFrom(at, left, right);
                ASSERT_GE(end, at);
                ASSERT_LE(end, size);
                for (std::size_t slot = at; slot < end; ++slot)
                    ASSERT_FALSE(Meets(sides, slot, left, right)) << "slot " << slot;
                skipped += begin < at ? 1 : 0;
            }
        }
    }
    // The columns between the children's are passed over.
    EXPECT_GT(skipped, 4000);
}

// Where a walk over runs beside the column gets to from at: forward (after the last run it
// passes) or back (the first slot of the last run it passes).
std::size_t WalkFrom(const ExtentChunks& chunks, std::size_t at, std::int32_t left,
                     std::int32_t right) {
    for (std::size_t next; (next = chunks.BesideFrom(at, left, right)) > at;)
        at = next;
    return at;
}
std::size_t WalkBack(const ExtentChunks& chunks, std::size_t at, std::int32_t left,
                     std::int32_t right) {
    for (std::size_t next; (next = chunks.BesideBefore(at, left, right)) < at;)
        at = next;
    return at;
}

TEST(ExtentChunksTest, AColumnClearOfEveryChildIsPassedOverWhole) {
    ExtentChunks chunks;
    Sides sides;
    for (int i = 0; i < 2500; ++i)
        sides.emplace_back(i % 5 ? std::pair{1000, 1300} : std::pair{5300, 5000});
    Update(chunks, sides, 0);
    // In one step.
    EXPECT_EQ(chunks.BesideBefore(sides.size(), 3000, 3300), 0u);
    EXPECT_EQ(chunks.BesideFrom(0, 3000, 3300), sides.size());
    // Touching a side is not meeting it; crossing one is.
    EXPECT_EQ(WalkFrom(chunks, 0, 1300, 5000), sides.size());
    EXPECT_EQ(WalkFrom(chunks, 0, 1299, 5000), 0u);
    EXPECT_EQ(WalkBack(chunks, sides.size(), 1299, 1400), sides.size());
    // A child appended in the column: the runs before its own are passed over, not its own.
    sides.emplace_back(std::pair{3200, 3250});
    Update(chunks, sides, sides.size() - 1);
    const std::size_t itsRun = sides.size() - 1 - (sides.size() - 1) % ExtentChunks::Fanout;
    EXPECT_EQ(WalkFrom(chunks, 0, 3000, 3300), itsRun);
    EXPECT_EQ(WalkBack(chunks, sides.size(), 3000, 3300), sides.size());
    EXPECT_EQ(WalkBack(chunks, sides.size() - sides.size() % ExtentChunks::Fanout, 3000, 3300), 0u);
    // Gone again, it leaves nothing behind.
    sides.pop_back();
    Update(chunks, sides, sides.size());
    EXPECT_EQ(chunks.BesideFrom(0, 3000, 3300), sides.size());
}

} // namespace
