// The grouping step on strokes that reach outside the line's tables: ink left of the origin or
// beyond the followed width, and slant sums that overflow 32 bits. Run under the sanitizers,
// these show that nothing is read or written outside a block.
#include "GroupingHarness.h"
#include "pen/inkgroup/GroupingState.h"

#include <climits>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace InkGrouping;
using SyntheticInk::GroupingHarness;
using SyntheticInk::Stroke;

Stroke Zigzag(int x0, int y0, int count, int dx, int dy) {
    Stroke stroke;
    for (int i = 0; i < count; ++i) {
        const int x = std::clamp(x0 + i * dx, -32768, 32767);
        const int y = std::clamp(i % 2 == 0 ? y0 : y0 - dy, 0, 32767);
        stroke.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
    stroke.push_back({0, -1});
    return stroke;
}

struct HostileCase {
    const char* name;
    std::vector<Stroke> strokes;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupStrokeHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GroupStrokeHostileTest, GroupsEveryStrokeWithoutLeavingTheTables) {
    GroupingHarness harness;
    for (const Stroke& stroke : GetParam().strokes)
        EXPECT_GT(harness.Add(stroke), 0);
    const SyntheticInk::Words words = harness.Group(true);
    for (const auto& word : words)
        for (int s : word)
            EXPECT_LT(s, static_cast<int>(GetParam().strokes.size()));
    EXPECT_EQ(harness.Engine()->params->groupingState, nullptr);
}

std::vector<HostileCase> HostileCases() {
    return {
        {"left of the origin", {Zigzag(-500, 300, 40, 10, 50), Zigzag(-32768, 300, 30, 3, 40)}},
        {"at and beyond the followed width",
         {Zigzag(9900, 300, 40, 4, 50), Zigzag(10032, 300, 30, 6, 50),
          Zigzag(20000, 300, 30, 6, 50), Zigzag(32700, 300, 30, 6, 50)}},
        {"across the whole range",
         {Zigzag(-32768, 300, 60, 1100, 50), Zigzag(0, 30000, 5, 8000, 30000)}},
        // Steps of 32,000 rise weigh eight times going down: the sums pass 2^31.
        {"huge slant sums",
         {Zigzag(100, 32000, 16000, 0, 32000), Zigzag(100, 32000, 16000, 1, 31999),
          Zigzag(200, 32000, 16000, -1, 31999)}},
        {"one point",
         {Stroke{{50, 50}, {0, -1}}, Stroke{{0, 0}, {0, -1}}, Stroke{{32767, 32767}, {0, -1}}}},
        {"no closing mark", {Stroke{{100, 100}, {120, 140}, {140, 100}}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Strokes, GroupStrokeHostileTest, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(GroupStrokeTest, SlantStaysWhereThirtyTwoBitsDidNotOverflow) {
    GroupingHarness harness;
    // A long stroke leaning right: x moves 1 for every 2 of rise, drawn up and down.
    Stroke stroke;
    for (int i = 0; i < 40; ++i)
        stroke.push_back({static_cast<std::int16_t>(100 + (i % 2) * 20),
                          static_cast<std::int16_t>(400 - (i % 2) * 40)});
    stroke.push_back({0, -1});
    harness.Add(stroke);
    auto* state =
        static_cast<GroupingState*>(InkPortLib::MemLock(harness.Engine()->params->groupingState));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->slant, 50); // 100 * (20 + 8 * 20) / (40 + 8 * 40)
    EXPECT_GE(state->charSize, 20);
    InkPortLib::MemUnlock(harness.Engine()->params->groupingState);
}

} // namespace
