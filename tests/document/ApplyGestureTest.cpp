// The editing gestures: the target search, each gesture code against a scripted text block,
// the general actions, and the join of selected runs.
#include "ClipboardFixture.h"
#include "document/GestureTarget.h"
#include "document/WritingGuide.h"

#include <climits>
#include <map>
#include <string>

namespace {

bool Contains(const CRectObList& list, const CObject* object) {
    return list.Find(object) != nullptr;
}

// A text block whose gesture operations log their call and give a scripted answer; with a
// word to select, they select it first as the real ones would.
class CScriptedBlock final : public CAbzatz {
public:
    std::int16_t Answer(const char* name, CRectObList* list) {
        calls.emplace_back(name);
        if (select && list && !select->IsSelected()) {
            list->AddTail(select);
            select->SetSelected(TRUE);
        }
        return answer;
    }
    std::int16_t GestureSelectToEnd(LPoint, const LRect&, CRectObList* list,
                                    LSize& extent) override {
        extent = {0, 0};
        return Answer("SelectToEnd", list);
    }
    std::int16_t GestureSelectCovered(LPoint, const LRect&, CRectObList* list) override {
        return Answer("SelectCovered", list);
    }
    std::int16_t GestureSelectRect(LPoint, const LRect&, CRectObList* list) override {
        return Answer("SelectRect", list);
    }
    std::int16_t GestureSplitWord(LPoint, const LRect&, CRectObList* list) override {
        return Answer("SplitWord", list);
    }
    std::int16_t GestureJoinWords(LPoint, const LRect&, CRectObList* list) override {
        return Answer("JoinWords", list);
    }
    std::int16_t GestureRegroup(LPoint, const LRect&, CRectObList* list, CDC*,
                                std::int32_t) override {
        return Answer("Regroup", list);
    }

    std::int16_t answer = 0;
    CRectObList* select = nullptr;
    std::vector<std::string> calls;
};

class ApplyGestureTest : public ClipboardFixture {
protected:
    // Block A's words moved into a scripted block that takes A's place in the document.
    CScriptedBlock* ScriptBlockA() {
        auto* scripted = new CScriptedBlock;
        scripted->SetIndentsUnsnapped(2000, 3950);
        scripted->SetInkWordGap(100);
        CRectObList& root = document->GetRootList();
        JournalSetAt(root.Find(blockA), scripted, root);
        while (!blockA->IsEmpty())
            JournalAddTail(JournalRemoveHead(*blockA), *scripted);
        scripted->RecalcBounds();
        scripted->GetFrameRect() = blockA->GetFrameRect();
        DeleteWithUndo(blockA);
        blockA = scripted;
        return scripted;
    }
    // A rectangle inside word k's bounds, and its centre.
    LRect Inside(int k) const {
        const LRect& bounds = W(k)->GetBoundsRect();
        return {bounds.left + 10, bounds.top + 10, bounds.right - 10, bounds.bottom - 10};
    }
    std::int16_t Gesture(std::int16_t code, const LRect& rect) {
        const LPoint hotSpot = CVornDoc::NoPoint;
        return document->ApplyGesture(code, &rect, nullptr, &hotSpot);
    }
};

// --- The target -----------------------------------------------------------------------------

class FindGestureTargetTest : public ::testing::Test {
protected:
    ~FindGestureTargetTest() override {
        while (!root.IsEmpty())
            delete root.RemoveHead();
    }
    CRectObList* Add(const LRect& bounds) {
        auto* object = new CAbzatz;
        object->GetBoundsRect() = bounds;
        root.AddTail(object);
        return object;
    }
    CRectObList root;
};

TEST_F(FindGestureTargetTest, LargestAreaWinsAndTheLaterOneOnEqualAreas) {
    CRectObList* first = Add({0, 0, 10, 10});
    CRectObList* second = Add({20, 0, 30, 10});
    // 100 each: the later one.
    EXPECT_EQ(FindGestureTarget(root, {0, 0, 30, 10}, {-5, -5}), second);
    // More of the first.
    EXPECT_EQ(FindGestureTarget(root, {0, 0, 25, 10}, {-5, -5}), first);
    // Nothing met, no hot spot inside: none.
    EXPECT_EQ(FindGestureTarget(root, {100, 100, 110, 110}, {-5, -5}), nullptr);
}

TEST_F(FindGestureTargetTest, HotSpotOnlyCandidatesWinWhileNoAreaWasSeen) {
    CRectObList* a = Add({0, 0, 10, 10});
    CRectObList* b = Add({20, 0, 30, 10});
    CRectObList* c = Add({40, 0, 50, 10});
    // The rectangle misses every block; the hot spot lies in b.
    EXPECT_EQ(FindGestureTarget(root, {100, 100, 110, 110}, {25, 5}), b);
    // A positive area beats a hot-spot-only candidate before or after it.
    EXPECT_EQ(FindGestureTarget(root, {40, 0, 41, 1}, {5, 5}), c);
    EXPECT_EQ(FindGestureTarget(root, {0, 0, 1, 1}, {45, 5}), a);
}

TEST_F(FindGestureTargetTest, AreasBeyondThirtyTwoBitsCompareCorrectly) {
    // 70000 x 70000 is about 4.9e9, which wraps below the second's 4.29e9 in 32 bits.
    CRectObList* big = Add({0, 0, 70000, 70000});
    Add({100000, 0, 165536, 65535});
    const LRect everything{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(FindGestureTarget(root, everything, {0, 0}), big);
    EXPECT_EQ(OverlapArea(everything, everything), 0xFFFFFFFFull * 0xFFFFFFFFull);
    EXPECT_EQ(OverlapArea({0, 0, 10, 10}, {10, 0, 20, 10}), 0u); // touching only
}

// --- The codes ------------------------------------------------------------------------------

TEST_F(ApplyGestureTest, TheTargetsAnswerDecidesBetweenLayoutDeletionAndNothing) {
    struct Row {
        std::int16_t code;
        const char* operation;
    };
    for (const Row& row : {Row{1, "SelectCovered"}, Row{6, "SplitWord"}, Row{9, "SelectToEnd"},
                           Row{13, "SelectRect"}}) {
        for (const std::int16_t answer : {std::int16_t{1}, std::int16_t{-1}, std::int16_t{0}}) {
            SCOPED_TRACE(testing::Message() << row.operation << " answering " << answer);
            view.reset();
            BuildDocument();
            AttachView();
            CScriptedBlock* block = ScriptBlockA();
            CLogos* word = W(1);
            block->select = word;
            block->answer = answer;
            const std::int16_t handled = Gesture(row.code, Inside(1));
            ASSERT_EQ(block->calls, std::vector<std::string>{row.operation});
            EXPECT_EQ(handled, row.code == 1 && answer == 0 ? 0 : 1);
            if (answer == -1 && row.code != 9) {
                EXPECT_EQ(block->Find(word), nullptr) << "deleted";
                EXPECT_TRUE(document->IsSelectionEmpty());
            } else if (row.code != 9) { // gesture 9 takes what it selected out whatever it says
                EXPECT_NE(block->Find(word), nullptr) << "still in its block";
            }
            if (answer == 1 && row.code != 6) {
                EXPECT_FALSE(Contains(document->m_selection, word)) << "taken out and laid out";
            }
            if (answer == 0 && row.code != 6 && row.code != 9) {
                EXPECT_TRUE(Contains(document->m_selection, word)) << "left as it was";
            }
        }
    }
}

// Gesture 8: what the block's operation selected starts a block of its own on the line
// below, right after the target in the root list; the out value is that block.
TEST_F(ApplyGestureTest, LineBreakMovesTheSelectedWordsIntoANewBlockBelow) {
    CScriptedBlock* block = ScriptBlockA();
    CLogos* ffff = W(6);
    CLogos* eeee = W(5);
    block->select = ffff;
    block->answer = 1;
    CRectObList& root = document->GetRootList();
    const int count = root.GetCount();
    const LRect rect = Inside(5);
    CRectObList* made = nullptr;
    EXPECT_EQ(document->ApplyGesture(8, &rect, &made, &CVornDoc::NoPoint), 1);
    EXPECT_EQ(block->calls, std::vector<std::string>{"JoinWords"});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(root.GetCount(), count + 1);
    EXPECT_EQ(made->GetFirstItem(), ffff);
    EXPECT_EQ(block->Find(ffff), nullptr);
    POSITION after = root.Find(block);
    root.GetNext(after);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(root.GetAt(after), made);
    EXPECT_EQ(ffff->GetBoundsRect().left, eeee->GetBoundsRect().left);
    EXPECT_EQ(ffff->GetFrameRect().bottom,
              eeee->GetFrameRect().bottom + document->GetPageSetup().lineSpacing);

    // Nothing selected: the block stays whole, no block is current, and nothing comes out.
    block->select = nullptr;
    block->answer = 0;
    made = block;
    EXPECT_EQ(document->ApplyGesture(8, &rect, &made, &CVornDoc::NoPoint), 1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(root.GetCount(), count + 1);
    EXPECT_EQ(block->Find(eeee), block->GetTailPosition());
}

TEST_F(ApplyGestureTest, CodeOneWithoutATargetLeavesTheStrokeAsInk) {
    const LRect nowhere{9000, 9000, 9100, 9100};
    EXPECT_EQ(Gesture(1, nowhere), 0);
    for (const std::int16_t code : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        EXPECT_EQ(Gesture(code, nowhere), 1) << code;
    EXPECT_TRUE(document->IsSelectionEmpty());
}

TEST_F(ApplyGestureTest, UnknownCodesSelectAtTheHotSpotLikeSeven) {
    for (const std::int16_t code : {std::int16_t{7}, std::int16_t{0}, std::int16_t{15},
                                    std::int16_t{-3}, std::int16_t{0x7fff}}) {
        document->ClearSelection(0);
        const LRect rect = Inside(9);
        const LPoint hotSpot{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        EXPECT_EQ(document->ApplyGesture(code, nullptr, nullptr, &hotSpot), 1) << code;
        EXPECT_TRUE(Contains(document->m_selection, W(9))) << code;
    }
}

TEST_F(ApplyGestureTest, UndoGestureSelectsNothing) {
    EXPECT_EQ(Gesture(3, Inside(9)), 1);
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(W(9)->GetText().Std(), "ii");
}

TEST_F(ApplyGestureTest, SplitThatCannotSplitTypesOneBlankAtTheHotSpot) {
    CScriptedBlock* block = ScriptBlockA();
    block->answer = 0;
    EXPECT_EQ(Gesture(6, Inside(0)), 1);
    EXPECT_EQ(block->calls, std::vector<std::string>{"SplitWord"});
    EXPECT_EQ(view->typed, " ");
}

TEST_F(ApplyGestureTest, BackspaceGoesToTheCharacterWorker) {
    EXPECT_EQ(Gesture(10, Inside(9)), 1);
    EXPECT_EQ(view->typed, "\b");
}

TEST_F(ApplyGestureTest, DeleteGestureDeletesTheSelectionOrErasesCorrectionBoxes) {
    // Outside a correction: the word at the hot spot goes.
    CLogos* doomed = W(10);
    EXPECT_EQ(Gesture(11, Inside(10)), 1);
    EXPECT_EQ(blockC->Find(doomed), nullptr);

    // During a correction of "aaaa": boxes of 100 x 100 from (0, 20000); box 1 is character 0.
    document->SelectObject(W(1), nullptr, 0);
    document->m_wordUnderCorrection = W(0);
    document->m_activeGuide = WritingGuide{0, 20000, 100, 100, 0, 0, 9, 1, 0};
    document->m_savedGuide = WritingGuide{};
    EXPECT_EQ(Gesture(11, LRect(100, 20000, 200, 20100)), 1);
    EXPECT_EQ(W(0)->GetText().Std(), "aaa");
    EXPECT_EQ(blockA->Find(W(0)), blockA->GetHeadPosition());
    EXPECT_EQ(W(1)->GetText().Std(), "bbbb") << "the selection is not deleted";
    EXPECT_EQ(document->m_wordUnderCorrection, nullptr) << "the correction ended";
}

TEST_F(ApplyGestureTest, ClearsThePendingGestureFlag) {
    document->m_pendingGesture = 1;
    Gesture(7, Inside(9));
    EXPECT_EQ(document->m_pendingGesture, 0);
}

TEST_F(ApplyGestureTest, CopyGestureCopiesAndCutGestureCuts) {
    EXPECT_EQ(Gesture(4, Inside(9)), 1);
    EXPECT_FALSE(PrivateBlock().empty());
    EXPECT_TRUE(document->IsSelectionEmpty());
    CLogos* cut = W(9);
    EXPECT_EQ(Gesture(2, Inside(9)), 1);
    EXPECT_EQ(blockC->Find(cut), nullptr);
}

// --- Joining --------------------------------------------------------------------------------

using JoinSelectedObjectsTest = ClipboardFixture;

TEST_F(JoinSelectedObjectsTest, BlocksOfOneClassMergeAndAPictureStaysAlone) {
    CRectObList& root = document->GetRootList();
    const int wordsOfB = blockB->GetCount();
    const int wordsOfA = blockA->GetCount();
    for (CRectObList* object :
         {static_cast<CRectObList*>(blockA), static_cast<CRectObList*>(blockB),
          static_cast<CRectObList*>(drawing)})
        document->AddToSelection(object, 1, 0);
    EXPECT_EQ(document->ApplyGesture(14, nullptr, nullptr, &CVornDoc::NoPoint), 1);
    EXPECT_EQ(root.GetCount(), 3);
    EXPECT_EQ(blockA->GetCount(), wordsOfA + wordsOfB);
    EXPECT_NE(root.Find(drawing), nullptr);
}

TEST_F(JoinSelectedObjectsTest, NothingToMergeLeavesTheSelection) {
    document->AddToSelection(blockB, 1, 0);
    document->AddToSelection(drawing, 1, 0);
    EXPECT_EQ(document->JoinSelectedObjects(), 0);
    EXPECT_EQ(document->GetRootList().GetCount(), 4);
    EXPECT_TRUE(Contains(document->m_selection, blockB));
    EXPECT_TRUE(Contains(document->m_selection, drawing));
}

// Runs of objects that hold selected words merge into the run's head, which then selects its
// words; a drawing between two blocks breaks the run; with nothing merged the selection is
// restored.
TEST_F(JoinSelectedObjectsTest, ObjectsWithSelectedChildrenMergeInRuns) {
    struct Row {
        const char* what;
        std::vector<int> words; // selected words
        bool selectDrawing;
        std::int16_t answer;
        int roots; // root objects after
    };
    const Row rows[] = {
        {"a word of A and a word of B: B goes into A", {6, 7}, false, 1, 3},
        {"the drawing between B and C breaks the run", {8, 9}, false, 0, 4},
        {"another class closes the run and starts its own", {6, 7}, true, 1, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        view.reset();
        BuildDocument();
        AttachView();
        std::vector<CRectObList*> selected;
        for (int k : row.words)
            selected.push_back(W(k));
        if (row.selectDrawing)
            selected.push_back(drawing);
        for (CRectObList* object : selected)
            document->AddToSelection(object, 1, 0);
        const int wordsOfA = blockA->GetCount() + blockB->GetCount();
        CRectObList* hh = W(8);
        EXPECT_EQ(document->JoinSelectedObjects(), row.answer);
        CRectObList& root = document->GetRootList();
        EXPECT_EQ(root.GetCount(), row.roots);
        if (row.answer == 1) {
            EXPECT_EQ(blockA->GetCount(), wordsOfA);
            EXPECT_EQ(root.FindParent(hh), blockA);
            // The head's words are the selection now, marked.
            for (CObject* object : *blockA) {
                EXPECT_TRUE(Contains(document->m_selection, CRectObList::AsList(object)));
                EXPECT_TRUE(CRectObList::AsList(object)->IsSelected());
            }
            EXPECT_EQ(Contains(document->m_selection, drawing), row.selectDrawing);
            EXPECT_NE(root.Find(drawing), nullptr);
        } else {
            EXPECT_EQ(document->m_selection.GetCount(), static_cast<int>(selected.size()));
            for (CRectObList* object : selected) {
                EXPECT_TRUE(Contains(document->m_selection, object));
                EXPECT_TRUE(object->IsSelected());
            }
        }
    }
}

// Join with two selected words of one line regroups through gesture 12: the words between
// them join the selection, and the block keeps its words.
TEST_F(JoinSelectedObjectsTest, JoinOfTwoWordsOfOneLineSelectsTheWordsBetween) {
    const std::string before = Tree();
    document->SelectObject(W(0), nullptr, 0);
    document->SelectObject(W(2), nullptr, 0);
    document->OnCmdMsg(32829, CN_COMMAND, nullptr, false);
    EXPECT_EQ(document->m_selection.GetCount(), 3);
    for (int k : {0, 1, 2})
        EXPECT_TRUE(Contains(document->m_selection, W(k))) << k;
    EXPECT_EQ(document->GetRootList().GetCount(), 4);
    EXPECT_EQ(blockA->GetCount(), 7);
}

} // namespace
