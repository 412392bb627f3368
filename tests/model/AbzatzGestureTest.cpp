// Text blocks: run marks, the editing gestures and the placement helpers.
#include "model/Abzatz.h"
#include "tests/model/AbzatzFixture.h"
#include "tests/model/ObjectTrees.h"

#include <gtest/gtest.h>

namespace {

// Drives a laid-out text block through run marks, editing gestures and placement helpers, and
// checks which words each one picks. Each test builds its block with the fixture, hands a
// rectangle taken from the words' own frames to a gesture, and compares the answer, the word list
// and the flags left behind. Words belong to the block and the lists only borrow them, so the
// tests empty a list with RemoveAll before it is reused or goes out of scope. Marks and selection
// stay on the words between calls, so the order of calls within a test matters.
class CAbzatzGestureTest : public AbzatzFixture {
protected:
    // The frame of word index's line cell, less nothing: the rectangle a gesture over it covers.
    static LRect FrameOf(CAbzatz& block, int index) { return At(block, index)->GetFrameRect(); }

    static std::vector<CObject*> Members(const CRectObList& list) {
        return {list.begin(), list.end()};
    }

    // An ink word of one stroke from (x, baseline - 100) to (x + 100, baseline).
    static CLogos* InkWord(std::int32_t x, std::int32_t line = 1) {
        auto* word = new CLogos;
        const std::int32_t y = BaseLine(line);
        word->AddStroke(MakeStroke({{x, y - 100}, {x + 100, y}}));
        word->SetBaseLineOffset(100);
        word->GetLine();
        return word;
    }
};

TEST_F(CAbzatzGestureTest, RunMarksSurroundTheSelectedRuns) {
    struct Case {
        std::vector<int> selected;
        std::int16_t answer;
        const char* marks;
        WORD blockBits;
    };
    // A start mark goes on the word before a run and an end mark on the word after it. In {1, 3},
    // word 2 closes the first run and opens the second, hence "<>". Where no such word exists
    // nothing is marked, yet the block itself keeps its start bit, as {0} and the fully selected
    // case show. The answer is 1 only when no word stays unselected.
    const Case cases[] = {
        {{1, 2}, 0, "< . . > .", CRectObList::FlagRunStart | CRectObList::FlagRunEnd},
        {{0, 1, 2, 3, 4}, 1, ". . . . .", CRectObList::FlagRunStart},
        {{0}, 0, ". > . . .", CRectObList::FlagRunStart | CRectObList::FlagRunEnd},
        {{4}, 0, ". . . < .", CRectObList::FlagRunStart},
        {{1, 3}, 0, "< . <> . >", CRectObList::FlagRunStart | CRectObList::FlagRunEnd},
        {{}, 0, ". . . . .", 0},
    };
    for (const Case& c : cases) {
        auto block = Block(Words({"aa", "aa", "aa", "aa", "aa"}));
        for (int index : c.selected)
            At(*block, index)->SetSelected(TRUE);
        EXPECT_EQ(block->MarkSelectedRuns(), c.answer);
        std::string marks;
        for (int i = 0; i < 5; ++i) {
            CLogos* word = At(*block, i);
            std::string mark;
            if (word->TestFlags(CRectObList::FlagRunStart))
                mark += '<';
            if (word->TestFlags(CRectObList::FlagRunEnd))
                mark += '>';
            marks += (i ? " " : "") + (mark.empty() ? std::string(".") : mark);
        }
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(block->TestFlags(CRectObList::FlagRunStart | CRectObList::FlagRunEnd),
                  c.blockBits);
        // Clearing has to reach both levels, the block's summary bits and the bits of its words.
        block->ClearRunMarks();
        EXPECT_EQ(block->TestFlags(CRectObList::FlagRunStart | CRectObList::FlagRunEnd), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(At(*block, i)->TestFlags(CRectObList::FlagRunStart | CRectObList::FlagRunEnd),
                      0);
    }
    // An empty block answers 1 just as a fully selected one does, so the answer alone cannot tell
    // the two apart.
    CAbzatz empty;
    EXPECT_EQ(empty.MarkSelectedRuns(), 1);
}

// Selecting words 1 and 2 marks word 0 as start and word 3 as end. With the run deleted, the
// search from the tail passes the end mark and goes back to the start mark on word 0, which is now
// the head. Both marks are used up on the way, and no word moves: the dump still shows the gap
// between 2000 and 2750.
TEST_F(CAbzatzGestureTest, TheRunStartAfterARemovalIsTheWordBeforeTheGap) {
    auto block = Block(Words({"aa", "aa", "aa", "aa", "aa"}));
    At(*block, 1)->SetSelected(TRUE);
    At(*block, 2)->SetSelected(TRUE);
    block->MarkSelectedRuns();
    // Both pointers are fetched before anything is removed, because index 2 would name another
    // word once word 1 is gone.
    std::vector<CObject*> removed{At(*block, 1), At(*block, 2)};
    for (CObject* word : removed) {
        block->RemoveAt(block->Find(word));
        delete word;
    }
    std::int16_t flag = 0;
    EXPECT_EQ(block->TakeRunStart(block->GetTailPosition(), flag), block->GetHeadPosition());
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2750/50 1:3000/50");
    EXPECT_EQ(block->TestFlags(CRectObList::FlagRunStart | CRectObList::FlagRunEnd), 0);
    // Without a run end before the position, the position itself.
    const POSITION second = block->FindIndex(1);
    // The flag still holds 1 from the call above, so this also shows that it is written when
    // nothing is found.
    EXPECT_EQ(block->TakeRunStart(second, flag), second);
    EXPECT_EQ(flag, 0);
}

TEST_F(CAbzatzGestureTest, RunEndsPairTheTwoPiecesOfASplitWord) {
    struct Case {
        std::int32_t gap, secondLine;
        std::int16_t leadingSpace; // of the second word; a written word has its blank
        bool collected;
    };
    // The first word ends at 2200, so gap 19 puts the second at 2219. That pair counts as two
    // pieces of one word. A gap of 20, another line or a blank of 50 in front of the second word
    // each rule it out.
    for (const Case& c : {Case{19, 1, 0, true}, Case{20, 1, 0, false}, Case{19, 2, 0, false},
                          Case{19, 1, 50, false}}) {
        // Layout is off because a reflow would close the gap and replace the leading space that
        // the case depends on.
        auto block =
            Block({Word("aa", 2000), Word("aa", 2200 + c.gap, c.secondLine)}, 2000, 6000, 1, false);
        if (c.leadingSpace)
            At(*block, 1)->SetLeadingSpace(c.leadingSpace);
        // Word and block are both marked by hand, since MarkSelectedRuns also sets the bit at both
        // levels.
        At(*block, 0)->SetFlags(CRectObList::FlagRunStart);
        block->SetFlags(CRectObList::FlagRunStart);
        // The three lists run in parallel: the heads are the first piece, the second piece and the
        // block that holds them.
        CRectObList words, pieces, parents;
        block->CollectRunEnds(&words, &pieces, &parents);
        EXPECT_EQ(words.GetCount(), c.collected ? 1 : 0) << c.gap << ' ' << c.secondLine;
        if (c.collected) {
            EXPECT_EQ(words.GetHead(), At(*block, 0));
            EXPECT_EQ(pieces.GetHead(), At(*block, 1));
            EXPECT_EQ(parents.GetHead(), block.get());
        }
        words.RemoveAll();
        pieces.RemoveAll();
        parents.RemoveAll();
        CRectObList starts, ends;
        // Unlike the pairing above, this takes each marked object whatever the distance to its
        // neighbour, the word first and then its block.
        block->CollectRunMarks(&starts, &ends);
        EXPECT_EQ(Members(starts), (std::vector<CObject*>{At(*block, 0), block.get()}));
        EXPECT_TRUE(ends.IsEmpty());
        starts.RemoveAll();
    }
}

TEST_F(CAbzatzGestureTest, SelectionGestures) {
    auto block = Block(Words({"aaaa", "aaaa", "aaaa"}));
    // Word 1's visible box: its frame (line cell) cut by its bounds: 400 by 200.
    const LRect first = At(*block, 0)->GetBoundsRect();
    // The box is 400 by 200, an area of 80000. A rectangle 300 wide covers 60000, exactly three
    // quarters, and one of 301 covers 60200.
    const std::int32_t top = FrameOf(*block, 0).bottom - kAscent;
    const std::int32_t bottom = FrameOf(*block, 0).bottom;
    CRectObList list;
    // Exactly three quarters is not enough; a little more is.
    EXPECT_EQ(block->GestureSelectCovered({}, {first.left, top, first.left + 300, bottom}, &list),
              0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(block->GestureSelectCovered({}, {first.left, top, first.left + 301, bottom}, &list),
              -1);
    EXPECT_EQ(Members(list), (std::vector<CObject*>{At(*block, 0)}));
    // Covered again: counted, not selected twice.
    EXPECT_EQ(block->GestureSelectCovered({}, {first.left, top, first.left + 301, bottom}, &list),
              -1);
    EXPECT_EQ(list.GetCount(), 1);
    // The list and the words' selected flags are separate state. Both are reset so that the next
    // gesture starts from an unselected block.
    list.RemoveAll();
    for (int i = 0; i < 3; ++i)
        At(*block, i)->SetSelected(FALSE);

    const LRect overSecond = FrameOf(*block, 1);
    LSize extent;
    // The word under the rectangle and those after it are taken, but not word 0 before it. The
    // extent gets the rectangle's width and no height.
    EXPECT_EQ(block->GestureSelectToEnd({}, overSecond, &list, extent), 1);
    EXPECT_EQ(extent, (LSize{overSecond.Width(), 0}));
    EXPECT_EQ(Members(list), (std::vector<CObject*>{At(*block, 1), At(*block, 2)}));
    list.RemoveAll();

    // This rectangle lies left of the block, which starts at 2000, so each gesture must answer 0
    // and leave the list as it was.
    const LRect beside{100, 100, 200, 200};
    EXPECT_EQ(block->GestureSelectRect({}, beside, &list), 0);
    EXPECT_EQ(block->GestureSelectToEnd({}, beside, &list, extent), 0);
    EXPECT_EQ(block->GestureSelectCovered({}, beside, &list), 0);
    EXPECT_EQ(block->GestureSplitWord({}, beside, &list), 0);
    EXPECT_TRUE(list.IsEmpty());
    LRect both = FrameOf(*block, 0);
    both.right = FrameOf(*block, 1).right;
    EXPECT_EQ(block->GestureSelectRect({}, both, &list), -1);
    EXPECT_EQ(Members(list), (std::vector<CObject*>{At(*block, 0), At(*block, 1)}));
    list.RemoveAll();
}

TEST_F(CAbzatzGestureTest, JoinGestureMarksTheEndOfWhatFollows) {
    auto block = Block(Words({"aaaa", "aaaa", "aaaa"}));
    CRectObList list;
    // A stray stroke beside the block does nothing.
    EXPECT_EQ(block->GestureJoinWords({}, {100, 100, 200, 200}, &list), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(At(*block, 2)->TestFlags(CRectObList::FlagEndMark), 0);
    // Over the last word: nothing follows it.
    EXPECT_EQ(block->GestureJoinWords({}, FrameOf(*block, 2), &list), 0);
    EXPECT_TRUE(list.IsEmpty());
    // The word under the gesture is not listed itself. Words 1 and 2 follow it, and the last of
    // them gets the end mark that shows where the moved text stops.
    EXPECT_EQ(block->GestureJoinWords({}, FrameOf(*block, 0), &list), 1);
    EXPECT_EQ(Members(list), (std::vector<CObject*>{At(*block, 1), At(*block, 2)}));
    EXPECT_NE(At(*block, 2)->TestFlags(CRectObList::FlagEndMark), 0);
    list.RemoveAll();
}

TEST_F(CAbzatzGestureTest, SplitGestureCutsTheEarlierOfTwoEquallyCoveredInkWords) {
    // Two strokes are needed so that there is something to divide. The first word's ink runs from
    // 2000 to 2100 and from 2200 to 2300, and the rectangle's left edge at 2150 falls into the gap
    // between them.
    auto* first = InkWord(2000);
    first->AddStroke(MakeStroke({{2200, BaseLine(1) - 100}, {2300, BaseLine(1)}}));
    auto* second = InkWord(2600);
    second->AddStroke(MakeStroke({{2800, BaseLine(1) - 100}, {2900, BaseLine(1)}}));
    auto block = Block({first, second}, 2000, 6000, 1, false);
    // No reflow runs on this block, so the line numbers are set by hand.
    for (int i = 0; i < 2; ++i)
        At(*block, i)->SetLine(1);
    // 150 units of each word's frame are covered.
    const LRect frame = FrameOf(*block, 0);
    const LRect rect{2150, frame.top, 2750, frame.bottom};
    // Guards the premise: without an exact tie the test would not show which word wins.
    ASSERT_EQ(FrameOf(*block, 0).right - rect.left, rect.right - FrameOf(*block, 1).left);
    CRectObList list;
    EXPECT_EQ(block->GestureSplitWord({}, rect, &list), 1);
    // The cut adds a word at index 1. The original keeps its place before it, and the list
    // receives the new word and what follows.
    ASSERT_EQ(block->GetCount(), 3);
    EXPECT_EQ(At(*block, 0), first);
    EXPECT_EQ(At(*block, 2), second);
    EXPECT_EQ(Members(list), (std::vector<CObject*>{At(*block, 1), second}));
    list.RemoveAll();
}

TEST_F(CAbzatzGestureTest, RegroupJoinsOnlyWhatTheFirstWordAbsorbs) {
    auto block = Block({Word("a", 2000), InkWord(2200), Word("b", 2400)}, 2000, 6000, 1, false);
    // Pointers are kept from before the gesture so that the later checks do not depend on indexes.
    CLogos* ink = At(*block, 1);
    CLogos* last = At(*block, 2);
    CRectObList list;
    // An empty selection changes nothing.
    EXPECT_EQ(block->GestureRegroup({2050, 1200}, {}, &list, nullptr, 0), 0);
    EXPECT_EQ(block->GetCount(), 3);

    // The gesture works on an existing selection, so the range is selected first. The point (2050,
    // 1200) then lies inside the word "a", which spans 2000 to 2100.
    block->SelectRange(At(*block, 0), last, &list, 1, 1);
    EXPECT_EQ(block->GestureRegroup({2050, 1200}, {}, &list, nullptr, 0), -1);
    // The text word took the other text word; the ink word stays, unselected, with its ink.
    EXPECT_EQ(Members(list), (std::vector<CObject*>{last}));
    EXPECT_EQ(At(*block, 0)->GetText().Std(), "ab");
    EXPECT_FALSE(ink->IsSelected());
    EXPECT_EQ(ink->GetCount(), 1);
    EXPECT_FALSE(At(*block, 0)->IsSelected());
    list.RemoveAll();
}

TEST_F(CAbzatzGestureTest, BestChildIsTheFirstOverlappingOrTheLastBefore) {
    auto block = Block(Words({"aaaa", "aaaa", "aaaa"}));
    std::int16_t kind = 0;
    CAbzatz empty;
    std::unique_ptr<CLogos> below(Word("a", 2000, 5));
    // Kind 32 comes back with a null child here and with a found child below, so a caller must
    // test the pointer as well.
    EXPECT_EQ(empty.FindBestChildFor(below.get(), kind, 0), nullptr);
    EXPECT_EQ(kind, 32);
    EXPECT_EQ(block->FindBestChildFor(below.get(), kind, 0), At(*block, 2));
    EXPECT_EQ(kind, 32);
    // Overlapping words 2 and 3, the third far more: the second it is.
    std::unique_ptr<CLogos> over(Word("aaaaaa", At(*block, 1)->GetBoundsRect().right - 10));
    // The new word spans 2840 to 3440: it overlaps word 1 by 10 and word 2 by its whole 400. Order
    // decides, not the size of the overlap.
    EXPECT_EQ(block->FindBestChildFor(over.get(), kind, 0), At(*block, 1));
    EXPECT_EQ(kind, 64);
}

TEST_F(CAbzatzGestureTest, SelectFirstLineTakesTheWordsOfTheFirstLine) {
    // The column is 1000 wide. Two words and a blank take 850, and a third would end at 3300, past
    // 3000, so the first line holds two.
    auto block = Block(Words({"aaaa", "aaaa", "aaaa", "aaaa"}), 2000, 3000);
    CRectObList list;
    block->SelectFirstLine(&list, 1);
    EXPECT_EQ(Members(list), (std::vector<CObject*>{At(*block, 0), At(*block, 1)}));
    EXPECT_TRUE(At(*block, 0)->IsSelected());
    EXPECT_FALSE(At(*block, 2)->IsSelected());
    list.RemoveAll();
}

} // namespace
