/*
 * Checks a doubly linked list of object pointers that is read and changed through POSITION values.
 * The list does not own its objects: the items are members of the fixture and outlast removal from
 * a list. A null POSITION marks the end of a walk or a failed search. Two helpers turn a list into
 * its values, one from the head and one from the tail, so that the links in both directions can be
 * checked.
 */
#include "platform/ObList.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class Item final : public CObject {
public:
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const CObList& list) {
    std::vector<int> values;
    // The cast has no run-time check; it holds because these tests put nothing but Item objects
    // into a list.
    for (CObject* object : list)
        values.push_back(static_cast<Item*>(object)->value);
    return values;
}

std::vector<int> ValuesBackwards(const CObList& list) {
    std::vector<int> values;
    // GetPrev returns the object at p and moves p one cell back. Past the head p becomes null,
    // which ends the loop.
    for (POSITION p = list.GetTailPosition(); p;)
        values.push_back(static_cast<Item*>(list.GetPrev(p))->value);
    return values;
}

class CObListTest : public ::testing::Test {
protected:
    Item a{1}, b{2}, c{3}, d{4};
};

TEST_F(CObListTest, PositionsStayValidWhileOtherCellsComeAndGo) {
    // Cells come in blocks of two, so the third add needs another block while pa and pc are in
    // use.
    CObList list(2);
    const POSITION pa = list.AddTail(&a);
    const POSITION pc = list.AddTail(&c);
    const POSITION pb = list.InsertBefore(pc, &b);
    list.InsertAfter(pc, &d);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ValuesBackwards(list), (std::vector<int>{4, 3, 2, 1}));

    list.RemoveAt(pb);
    list.RemoveAt(pa);
    // Both cells before pc are gone; pc still leads to c and is now the head.
    EXPECT_EQ(list.GetAt(pc), &c);
    EXPECT_EQ(list.GetHeadPosition(), pc);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 4}));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(CObListTest, EveryChangeOfTheCellsIsCountedAndNothingElse) {
    CObList list(2);
    unsigned long long count = list.GetChangeCount();
    const auto changed = [&] {
        // Compares with the count last seen and then takes over the new one, so each call answers
        // only for the steps since the call before.
        const bool moved = list.GetChangeCount() != count;
        count = list.GetChangeCount();
        return moved;
    };
    const POSITION pa = list.AddTail(&a);
    EXPECT_TRUE(changed());
    list.AddHead(&b);
    EXPECT_TRUE(changed());
    // Searching, reading and walking must leave the count alone.
    list.Find(&a);
    list.GetAt(pa);
    Values(list);
    EXPECT_FALSE(changed());
    // Counts as a change although no cell is added or removed.
    list.SetAt(pa, &c);
    EXPECT_TRUE(changed());
    list.RemoveAt(pa);
    EXPECT_TRUE(changed());
    list.RemoveHead(); // the last cell: the blocks go too
    EXPECT_TRUE(changed());
    list.AddTail(&d);
    list.RemoveAll();
    EXPECT_TRUE(changed());
}

TEST_F(CObListTest, HeadTailAndNullPositionInserts) {
    CObList list;
    list.InsertAfter(nullptr, &b);  // null: at the tail
    list.InsertBefore(nullptr, &a); // null: at the head
    list.AddTail(&c);
    list.AddHead(&d);
    // b goes in first, a before it, c at the tail and d at the head, which gives 4, 1, 2, 3.
    EXPECT_EQ(Values(list), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(list.GetHead(), &d);
    EXPECT_EQ(list.GetTail(), &c);
    EXPECT_EQ(list.RemoveHead(), &d);
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
    list.SetAt(list.GetHeadPosition(), &c);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 2}));
}

TEST_F(CObListTest, FindAndFindIndex) {
    CObList list;
    list.AddTail(&a);
    const POSITION second = list.AddTail(&b);
    list.AddTail(&a);
    const POSITION first = list.Find(&a);
    EXPECT_EQ(first, list.GetHeadPosition());
    // The search starts behind the given cell, so it passes the first a and finds the one at the
    // tail. From the tail there is nothing left to search.
    EXPECT_EQ(list.Find(&a, first), list.GetTailPosition());
    EXPECT_EQ(list.Find(&a, list.GetTailPosition()), nullptr);
    EXPECT_EQ(list.Find(&d), nullptr);
    EXPECT_EQ(list.FindIndex(1), second);
    // Three cells have the indexes 0 to 2; a number on either side of that gives null.
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST_F(CObListTest, WalkingAdvancesThePositionToNullAtTheEnds) {
    CObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    POSITION p = list.GetHeadPosition();
    EXPECT_EQ(list.GetNext(p), &a);
    EXPECT_EQ(list.GetNext(p), &b);
    EXPECT_EQ(p, nullptr);
    p = list.GetHeadPosition();
    // The object at the position is returned before the step, so going back from the head still
    // yields a.
    EXPECT_EQ(list.GetPrev(p), &a);
    EXPECT_EQ(p, nullptr);
}

TEST_F(CObListTest, SplicesAnotherListOrItself) {
    CObList list, other;
    list.AddTail(&a);
    other.AddTail(&b);
    other.AddTail(&c);
    list.AddTail(other);
    // The other list's order is kept at the head as well: 2, 3 and not 3, 2.
    list.AddHead(other);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 1, 2, 3}));
    EXPECT_EQ(Values(other), (std::vector<int>{2, 3}));
    // With itself as the source, the list must stop at its old tail, or the walk would run on into
    // the cells it has just added.
    other.AddTail(other);
    EXPECT_EQ(Values(other), (std::vector<int>{2, 3, 2, 3}));
    other.AddHead(other);
    EXPECT_EQ(Values(other), (std::vector<int>{2, 3, 2, 3, 2, 3, 2, 3}));
}

TEST_F(CObListTest, ReusesCellsAcrossManyAddsAndRemoves) {
    CObList list(3);
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 7; ++i)
            list.AddTail(i % 2 ? &a : &b);
        // Each round leaves 0, 1 or 2 cells, so rounds start both from an empty list and from one
        // that still has cells in use.
        while (list.GetCount() > round % 3)
            list.RemoveHead();
    }
    // The last round is number 49, which leaves 49 % 3 = 1 cell.
    EXPECT_EQ(list.GetCount(), 49 % 3);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // The list can be used again after RemoveAll.
    list.AddTail(&c);
    EXPECT_EQ(Values(list), (std::vector<int>{3}));
}

} // namespace
