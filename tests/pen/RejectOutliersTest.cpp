// Marking and rejecting the records outside a word's core.
#include "TestWordContext.h"

#include <gtest/gtest.h>

namespace {

using namespace InkGrouping;
using SyntheticInk::TestWordContext;
using SyntheticInk::WordShape;

// Runs the whole estimate on the word and answers the state of the deepest bottom (kind 3) or
// of the highest top (kind 1).
int StateOfExtreme(const char* letters, std::uint8_t kind) {
    WordShape shape(100, 1000, 60);
    shape.Printed(letters);
    TestWordContext word(shape);
    WordLineDetail detail{};
    word.block.detail = &detail;
    word.block.bottom = 0; // bounds from the points
    EXPECT_EQ(EstimateWordGeometry(&word.block, word.nodes.data(), word.xs.data(), word.ys.data(),
                                   word.context.count),
              0);
    const ExtremumNode* extreme = nullptr;
    for (ExtremumNode* n : word.Nodes()) {
        if (n->kind != kind)
            continue;
        const bool further =
            extreme == nullptr || (kind == kNodeBottom ? word.ys[n->key] > word.ys[extreme->key]
                                                       : word.ys[n->key] < word.ys[extreme->key]);
        if (further)
            extreme = n;
    }
    return extreme != nullptr ? extreme->state : -1;
}

TEST(RejectOutliersTest, ADescenderIsConfirmedLowAndAnAscenderHigh) {
    EXPECT_EQ(StateOfExtreme("nngnn", kNodeBottom), 101);
    EXPECT_EQ(StateOfExtreme("unpun", kNodeBottom), 101);
    EXPECT_EQ(StateOfExtreme("nnlnn", kNodeTop), 102);
    EXPECT_EQ(StateOfExtreme("nnnnn", kNodeBottom), 100); // nothing to reject
}

RecordList Records(std::initializer_list<std::pair<int, int>> points) {
    RecordList list{};
    for (auto [x, y] : points)
        list.records[list.n++] = {
            0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, 0, nullptr};
    return list;
}

TEST(MarkOutliersTest, TwoRecordsUseTheirOwnThresholds) {
    // Slope 35 %, height 40 % of the limit: over 100 units with a limit of 50, a step of 35.
    struct Case {
        int step, expectedFirst, expectedLast;
    };
    const Case cases[] = {{35, 20, 30}, {34, 0, 0}, {-35, 30, 20}, {-34, 0, 0}};
    for (const Case& c : cases) {
        RecordList list = Records({{0, 500}, {100, 500 + c.step}});
        const MarkLimits limits{50, kLowerKind, 0, 100, nullptr, false, false};
        MarkOutliers(list, 3, limits);
        EXPECT_EQ(list.records[0].code, c.expectedFirst) << c.step;
        EXPECT_EQ(list.records[1].code, c.expectedLast) << c.step;
    }
    // Too small a step for the height threshold: 20 < 40 % of 60.
    RecordList low = Records({{0, 500}, {40, 520}});
    MarkOutliers(low, 3, {60, kLowerKind, 0, 40, nullptr, false, false});
    EXPECT_EQ(low.records[1].code, 0);
}

TEST(MarkOutliersTest, ANearlyCollinearInnerRecordIsNeverAnOutlier) {
    // 30 below both neighbours, but over 1,000 units either side: the angle is nearly flat.
    RecordList flat = Records({{0, 500}, {1000, 530}, {2000, 500}});
    MarkOutliers(flat, 3, {50, kLowerKind, 0, 2000, nullptr, false, false});
    EXPECT_EQ(flat.records[1].code, 0);
    RecordList sharp = Records({{0, 500}, {40, 530}, {80, 500}});
    MarkOutliers(sharp, 3, {50, kLowerKind, 0, 80, nullptr, false, false});
    EXPECT_EQ(sharp.records[1].code, 30);
}

TEST(SortByXTest, EqualXKeepsAStableFirstChoice) {
    RecordList list = Records({{30, 1}, {10, 2}, {30, 3}, {10, 4}, {20, 5}});
    SortByX(list);
    const int ys[] = {2, 4, 5, 1, 3}; // the selection sort's order of equal keys
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.records[i].y, ys[i]) << i;
}

TEST(ExtendListTest, CopiesTheOtherListsEndsUpToCapacity) {
    RecordList list = Records({{50, 100}, {60, 100}});
    const RecordList other = Records({{10, 10}, {20, 20}, {55, 30}, {70, 40}});
    ExtendList(list, other, 5, kLeftSide);
    ASSERT_EQ(list.n, 4);
    EXPECT_EQ(list.records[0].y, 15);
    EXPECT_EQ(list.records[0].code, 110);
    EXPECT_EQ(list.records[1].y, 25);
    ExtendList(list, other, -5, kRightSide);
    ASSERT_EQ(list.n, 5);
    EXPECT_EQ(list.records[4].y, 35);

    RecordList full{};
    for (int i = 0; i < kMaxRecords; ++i)
        full.records[full.n++] = {0, static_cast<std::int16_t>(100 + i), 0, 0, 0, nullptr};
    ExtendList(full, other, 0, kLeftSide);
    ExtendList(full, Records({{500, 1}}), 0, kRightSide);
    EXPECT_EQ(full.n, kMaxRecords);
    EXPECT_EQ(full.records[0].x, 100);
}

TEST(InsertRecordTest, InXOrderAndNotBeyondCapacity) {
    WordShape shape(100, 1000, 60);
    shape.Printed("nun");
    TestWordContext word(shape);
    FindExtrema(word.context);
    ExtremumNode* bottom = nullptr;
    for (ExtremumNode* n : word.Nodes())
        if (n->kind == kNodeBottom && bottom == nullptr)
            bottom = n;
    ASSERT_NE(bottom, nullptr);
    RecordList list = Records({{0, 1}, {32000, 2}});
    EXPECT_TRUE(InsertRecord(word.context, bottom, list));
    ASSERT_EQ(list.n, 3);
    EXPECT_EQ(list.records[1].node, bottom);
    EXPECT_EQ(list.records[1].code, 110);
    RecordList full{};
    full.n = kMaxRecords;
    EXPECT_FALSE(InsertRecord(word.context, bottom, full));
    EXPECT_EQ(full.n, kMaxRecords);
}

TEST(RescueRecordTest, NegatesARunOfTheSameCode) {
    RecordList list = Records({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    const int codes[] = {103, 101, 101, 101, 101};
    for (int i = 0; i < 5; ++i)
        list.records[i].code = static_cast<std::int16_t>(codes[i]);
    RescueRecord(list, 1, 1); // forward from 1: records 1 to 3
    EXPECT_EQ(list.records[0].code, 103);
    EXPECT_EQ(list.records[1].code, -101);
    EXPECT_EQ(list.records[3].code, -101);
    EXPECT_EQ(list.records[4].code, 101);
    RescueRecord(list, 1, 0);
    EXPECT_EQ(list.records[0].code, -103);
}

} // namespace

namespace {

TEST(LineAtPointTest, FarApartRecordsInterpolateWithoutWrapping) {
    // Records 30,000 apart in x and 29,900 in y: the products pass 32 bits, the area 32 bits.
    TestWordContext word({{0, -1}, {0, 100}, {15000, 500}, {30000, 30000}, {0, -1}}, 12);
    RecordList list = Records({{0, 100}, {30000, 30000}});
    EXPECT_NEAR(LineAtPoint(word.context, 1, list, 2), 100, 1);
    EXPECT_NEAR(LineAtPoint(word.context, 2, list, 2), 15050, 1); // on the line
    EXPECT_NEAR(LineAtPoint(word.context, 2, list, 20000), 15050, 1);
    EXPECT_NEAR(LineAtPoint(word.context, 3, list, 2), 30000, 1);
    // No records around a point beyond the last: the line stays level.
    RecordList one = Records({{0, 700}});
    EXPECT_EQ(LineAtPoint(word.context, 3, one, 2), 700);
}

} // namespace
