// Text blocks: structure, indents and snapping, line layout and reflow, over the fake font
// back-end.
#include "model/Abzatz.h"

#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "platform/RecordingDC.h"
#include "platform/SolidSchemeBrushes.h"
#include "tests/model/AbzatzFixture.h"
#include "tests/model/ObjectTrees.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// Checks how a text block snaps coordinates, flows its words into ruled lines, takes in other
// blocks and reports what must be redrawn. The tests place words at known coordinates, usually run
// Reflow from some child, and read the result back as line, left edge and leading space. Page
// geometry comes from the shared PageMetrics, so a test that changes it does so before building
// words. Reflow and the moving calls append hints to a list the test then owns and must delete.
// Later tests run seeded random edits and extreme field values through the same path.
class CAbzatzTest : public AbzatzFixture {};

// --- Structure -----------------------------------------------------------------------------------

TEST_F(CAbzatzTest, StartsUnsetAndHoldsOnlyWordsAndClusters) {
    CAbzatz block;
    EXPECT_STREQ(block.GetRuntimeClass()->m_lpszClassName, "CAbzatz");
    EXPECT_EQ(block.GetInkWordGap(), 0);
    EXPECT_EQ(block.GetLeftIndent(), Unset16);
    EXPECT_EQ(block.GetRightIndent(), Unset16);
    EXPECT_EQ(block.GetLinePitch(), 1);
    EXPECT_EQ(block.GetStoredFirstIndent(), Unset16);
    EXPECT_EQ(block.GetLeadingSpace(), Unset16);
    EXPECT_EQ(block.GetSpacingAfter(), 0);
    EXPECT_EQ(block.GetAlignment(), CAbzatz::AlignLeft);
    // With argument 1 the unset marker comes back as stored. With 0 it is replaced by 0, a value
    // that can be used in sums.
    EXPECT_EQ(block.GetFirstIndent(1), Unset16);
    EXPECT_EQ(block.GetFirstIndent(0), 0);
    CLogos word;
    CCluster cluster;
    CAbzatz other;
    EXPECT_EQ(block.CanHoldChild(&word), 1);
    EXPECT_EQ(block.CanHoldChild(&cluster), 1);
    // Blocks do not nest: only words and clusters are accepted as children.
    EXPECT_EQ(block.CanHoldChild(&other), 0);
    EXPECT_EQ(block.AppendText(*std::make_unique<CString>(), 1), 0);
}

TEST_F(CAbzatzTest, SnapsToTheIndentAndLineGrids) {
    PageMetrics.lineSpacing = 300; // h = 150 from the left margin 1000
    CAbzatz block;
    struct Case {
        std::int32_t x, expected;
    };
    // Grid points lie at 1000 plus or minus multiples of 150. An exact half goes away from the
    // margin on either side: 1075 rises to 1150, while 925 falls to 850.
    for (const Case& c : {Case{1074, 1000}, {1075, 1150}, {925, 850}, {1000, 1000}})
        EXPECT_EQ(block.SnapIndent(c.x), c.expected) << c.x;
    // The first argument is snapped, then compared with the current value in the second. 1170
    // snaps to 1150, only 50 from 1100, so 1100 stays. 1300 is 200 away and is taken.
    EXPECT_EQ(block.SnapCoord(1170, 1100), 1100);
    EXPECT_EQ(block.SnapCoord(1300, 1100), 1300);
    EXPECT_EQ(block.SnapCoord(1150, 1075), 1075); // exactly h / 2 away keeps the current value
    EXPECT_EQ(block.SnapCoord(1150, 1074), 1150);

    LPoint out;
    // Ruled lines count from each page's own top margin, here 11750. A point just above it drops
    // to 11750, and 12051, one past the line at 12050, goes on to 12350. The x value is untouched.
    block.SnapToNextLine({5, 11000 + 750 - 10}, out); // above page 2's top margin
    EXPECT_EQ(out, (LPoint{5, 11750}));
    block.SnapToNextLine({5, 11750 + 300 + 1}, out); // one unit below a ruled line
    EXPECT_EQ(out, (LPoint{5, 12350}));
    // Combines both grids: x goes to the nearest indent step, y down to the next ruled line, from
    // 1051 past 1050 to 1350.
    block.SnapTextPoint({1074, 1051}, out);
    EXPECT_EQ(out, (LPoint{1000, 1350}));

    // A first-line indent is relative, so it is rounded to multiples of 150 from zero and not from
    // the page margin: 220 gives 150 and -80 gives -150.
    block.SetFirstIndent(220);
    EXPECT_EQ(block.GetStoredFirstIndent(), 150);
    block.SetFirstIndent(-80);
    EXPECT_EQ(block.GetStoredFirstIndent(), -150);
    LSize move;
    // The horizontal 80 is more than half a step and becomes 150. The vertical 140 is less than
    // half of a 300 line and becomes 0.
    block.SnapMoveOffset(move, {80, 140});
    EXPECT_EQ(move, (LSize{150, 0}));

    PageMetrics.lineSpacing = 1; // no indent grid: values are kept
    EXPECT_EQ(block.SnapIndent(1234), 1234);
    block.SetFirstIndent(77);
    EXPECT_EQ(block.GetStoredFirstIndent(), 77);
}

TEST_F(CAbzatzTest, ReferencePointFormatAndText) {
    // The reference x of a centred block is the middle of its indents, (1000 + 7000) / 2, wherever
    // its word stands.
    auto centred = Block({Word("a", 3000)}, 1000, 7000, CAbzatz::AlignCentre, false);
    LPoint ref;
    centred->GetRefPoint(ref);
    EXPECT_EQ(ref.x, 4000);

    auto source = Block({}, 2000, 5000);
    auto target = Block({}, 1000, 3000);
    // The source's width is copied, not its position: 3000 wide from the target's own left of 1000
    // gives a right indent of 4000.
    EXPECT_EQ(target->ApplyFormat(source.get(), nullptr), 1);
    EXPECT_EQ(target->GetLeftIndent(), 1000);
    EXPECT_EQ(target->GetRightIndent(), 4000);
    CLogos word;
    EXPECT_EQ(target->ApplyFormat(&word, nullptr), 0);

    // The blank in the text comes from the second word's leading space, and the block closes its
    // text with one newline.
    auto text = Block({Word("a"), Word("b", 2200, 1, kBlank)}, 2000, 6000, 1, false);
    CString out;
    EXPECT_EQ(text->AppendText(out, 1), 1);
    EXPECT_EQ(out.Std(), "a b\n");
}

TEST_F(CAbzatzTest, ApplyResizeAnswersWhetherTheLayoutMustChange) {
    struct Case {
        const char* name;
        LRect from, to;
        WORD flags;
        std::int16_t answer;
        std::int32_t left, right, wordLeft;
    };
    // In the first row the left edge moves by 500 and takes the word along, from 2100 to 2600. In
    // the second the block already lies within the new edges and stays. In the third nothing
    // moves, yet the answer is 1. In the last, adding 8 to the flags keeps the block still,
    // although its left of 2000 lies outside the new edge.
    const Case cases[] = {
        {"left edge moved", {2000, 0, 6000, 0}, {2500, 0, 6000, 0}, 1, 1, 2500, 6000, 2600},
        {"inside the old", {1000, 0, 7000, 0}, {2000, 0, 6000, 0}, 1, 0, 2000, 6000, 2100},
        {"vertical, edges", {2000, 0, 6000, 0}, {2000, 0, 6000, 0}, 0, 1, 2000, 6000, 2100},
        {"first line kept", {1000, 0, 7000, 0}, {2500, 0, 6000, 0}, 1 | 8, 0, 2000, 6000, 2100},
    };
    for (const Case& c : cases) {
        // The word stands 100 inside the left indent, so its new left edge shows whether the
        // contents moved with the block.
        auto block = Block({Word("aa", 2100)}, 2000, 6000, CAbzatz::AlignLeft, false);
        ResizeDescription resize;
        resize.from = c.from;
        resize.to = c.to;
        resize.flags = c.flags;
        EXPECT_EQ(block->ApplyResize(resize), c.answer) << c.name;
        EXPECT_EQ(block->GetLeftIndent(), c.left) << c.name;
        EXPECT_EQ(block->GetRightIndent(), c.right) << c.name;
        EXPECT_EQ(At(*block, 0)->GetBoundsRect().left, c.wordLeft) << c.name;
    }
}

TEST_F(CAbzatzTest, BottomEdgeResizeMovesByWholeLines) {
    auto block = Block(Words({"aa"}));
    ResizeDescription resize;
    resize.flags = ResizeDescription::LeadingEdge;
    const std::int32_t bottom = block->GetFrameRect().bottom;
    resize.to = {0, 0, 0, bottom + 700};
    LSize correction;
    // The edge is asked to move 700, but only whole lines of 500 are accepted. The correction
    // reports the 500 that was applied, not the 200 left over.
    EXPECT_EQ(block->ScaleTo(resize, nullptr, correction), 1);
    EXPECT_EQ(correction, (LSize{0, 500}));
    EXPECT_EQ(block->GetFrameRect().bottom, bottom + 500);
    EXPECT_EQ(block->ScalesWithFrame(), 0);
}

// --- Layout --------------------------------------------------------------------------------------

TEST_F(CAbzatzTest, WordsFlowIntoLinesAndWrapAtTheRightIndent) {
    auto block = Block(Words({"aaaa", "aaaa", "aaaa", "aaaa"}), 2000, 3000);
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2450/50 2:2000/0 2:2450/50");
    EXPECT_EQ(At(*block, 2)->GetBoundsRect().top, BaseLine(2) - kAscent);
    // The indent was unset before layout. Reflow derives it from the first word's distance to the
    // left indent, 2000 - 2000.
    EXPECT_EQ(block->GetStoredFirstIndent(), 0);
    EXPECT_EQ(block->GetLinePitch(), 1);
    // Laid out again, nothing moves.
    block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2450/50 2:2000/0 2:2450/50");
}

TEST_F(CAbzatzTest, TheFirstWordNeverWraps) {
    auto block = Block({Word("aaaaaaaaaaaaaaaaaaaa"), Word("a", 4050)}, 2000, 3000);
    EXPECT_EQ(Dump(*block), "1:2000/50 2:2000/0");
}

TEST_F(CAbzatzTest, AWordWrappingPastTheLastLineGoesToTheNextPage) {
    PageMetrics.lineSpacing = 300;
    PageMetrics.bottom = 350; // 33 lines a page
    // (11000 - 750 - 350) / 300 is 33. The words below are put on that last line, so the test
    // needs this to hold.
    ASSERT_EQ(CAbzatz::LinesPerPage(), 33);
    auto block = Block({Word("aaaa", 2000, 33), Word("aaaa", 2450, 33)}, 2000, 2500);
    CLogos* second = At(*block, 1);
    EXPECT_EQ(second->GetLine(), 1);
    EXPECT_EQ(second->GetBoundsRect().top, 11000 + 750 + 300 - kAscent);
    EXPECT_EQ(second->GetBoundsRect().left, 2000);
}

TEST_F(CAbzatzTest, SqueezingTakesTheOverflowOutOfTheBlanks) {
    struct Case {
        std::vector<std::int16_t> spaces;
        std::int32_t overflow;
        bool fits;
        std::vector<std::int16_t> expected;
    };
    // Equal shares come first: 50 over two blanks is 25 each. With 4 over three blanks the odd
    // unit comes out of the earliest one. Three units of blank cannot give 4, so that case fails.
    // Zero and negative blanks give nothing, and the 30 takes it all.
    const Case cases[] = {
        {{100, 100}, 50, true, {75, 75}},
        {{1, 1, 1}, 4, false, {}},
        {{10, 10, 10}, 4, true, {8, 9, 9}},
        {{0, 30, -5}, 30, true, {0, 0, -5}},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> spaces = c.spaces;
        EXPECT_EQ(
            CAbzatz::SqueezeSpaces(spaces.data(), static_cast<int>(spaces.size()), c.overflow),
            c.fits);
        // After a failure the contents of the array are not part of the contract.
        if (c.fits) {
            EXPECT_EQ(spaces, c.expected);
        }
    }
    // In a block the squeezed spaces stay as placed, though 75 is no whole number of blanks,
    // and the word ends exactly at the right indent; the next reflow gives the same.
    auto block = Block({Word("a"), Word("a", 2200, 1, 100), Word("aaa", 2400, 1, 100)}, 2000, 2650);
    // Unsqueezed, the last word would run from 2400 to 2700, 50 too far. Each blank of 100 gives
    // up 25, which puts the words at 2175 and 2350.
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2175/75 1:2350/75");
    EXPECT_EQ(At(*block, 2)->GetBoundsRect().right, 2650);
    block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2175/75 1:2350/75");
}

TEST_F(CAbzatzTest, RightAndCentredLinesShift) {
    // The word is 1000 wide in a column of 6000. Right alignment shifts it by the whole slack of
    // 5000, centring by half of it, to 3500.
    auto right = Block({Word("aaaaaaaaaa", 1000)}, 1000, 7000, CAbzatz::AlignRight);
    EXPECT_EQ(At(*right, 0)->GetBoundsRect().right, 7000);
    auto centred = Block({Word("aaaaaaaaaa", 1000)}, 1000, 7000, CAbzatz::AlignCentre);
    EXPECT_EQ(At(*centred, 0)->GetBoundsRect().left, 3500);
    // The first-line indent is that of the unaligned line, so the column keeps its width.
    EXPECT_EQ(right->GetStoredFirstIndent(), 0);
    // Had the shift of 5000 been stored as the indent, this second layout would count it again.
    right->Reflow(right->GetFirstItem(), nullptr, 1, 1, 0, 0);
    EXPECT_EQ(At(*right, 0)->GetBoundsRect().right, 7000);

    // An alignment word without any of the three bits leaves lines at the left indent.
    auto none = Block({Word("aaaa", 1000)}, 1000, 7000, 0x10);
    CRectObList line;
    // Fills the list with the words of the first line, still owned by the block; hence the
    // RemoveAll below.
    none->GetNextLine(none->GetHeadPosition(), &line);
    EXPECT_EQ(none->GetLineShift(&line, 1), 0);
    line.RemoveAll();
    EXPECT_EQ(At(*none, 0)->GetBoundsRect().left, 1000);
}

TEST_F(CAbzatzTest, DetectsTheMostFrequentLineStep) {
    struct Case {
        std::vector<std::int32_t> lines;
        std::int16_t pitch;
    };
    for (const Case& c : {Case{{1, 3, 5, 6}, 2}, Case{{1, 2, 4}, 1}, Case{{3}, 1}}) {
        std::vector<CLogos*> words;
        for (std::int32_t line : c.lines)
            words.push_back(Word("a", 2000, line));
        // Layout is off because a reflow would put the words on lines of its own choosing and
        // destroy the steps to be detected.
        auto block = Block(words, 2000, 6000, 1, false);
        block->DetectLinePitch(0);
        EXPECT_EQ(block->GetLinePitch(), c.pitch);
    }
}

TEST_F(CAbzatzTest, PlaceAtWrapsPastTheRightIndent) {
    auto block = Block({Word("a", 5890)}, 2000, 6000, 1, false);
    block->SetInkWordGap(50);
    std::unique_ptr<CLogos> word(Word("a", 3000, 5));
    // Copied, because placing the word changes its bounds, and the hint must hold the old ones.
    const LRect before = word->GetBoundsRect();
    CObList hints;
    block->PlaceAt(word.get(), &hints, {0, 0}, 0);
    EXPECT_EQ(word->GetBoundsRect().left, 2000);
    EXPECT_EQ(word->GetBoundsRect().top, BaseLine(2) - kAscent);
    ASSERT_EQ(hints.GetCount(), 1);
    EXPECT_EQ(static_cast<RectHint*>(hints.GetHead())->m_rect, before);
    DeleteHints(hints);
}

TEST_F(CAbzatzTest, AnUnsetFirstLineIndentLeavesTheFirstWordInPlace) {
    // Layout has to be off here: the fixture's own reflow would already fill in the indent.
    auto block = Block(Words({"aa", "aa"}), 2000, 6000, 1, false);
    ASSERT_EQ(block->GetStoredFirstIndent(), Unset16);
    // The unset marker must not be added to the left indent as if it were a distance.
    block->Reflow(block->GetFirstItem(), nullptr, 1, 0, 0, 0);
    EXPECT_EQ(At(*block, 0)->GetBoundsRect().left, 2000);
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2250/50");
}

TEST_F(CAbzatzTest, ReflowAfterARemovedRunStartsAtTheGap) {
    auto block = Block(Words({"aa", "aa", "aa", "aa", "aa"}));
    At(*block, 1)->SetSelected(TRUE);
    At(*block, 2)->SetSelected(TRUE);
    EXPECT_EQ(block->MarkSelectedRuns(), 0);
    EXPECT_EQ(Dump(*block), "1:2000/50< 1:2250/50 1:2500/50 1:2750/50> 1:3000/50");
    for (int i = 0; i < 2; ++i) {
        // The position is looked up afresh each time: after the first removal, index 1 names the
        // former word 2. RemoveAt only unlinks the word, so it is deleted separately.
        const POSITION at = block->FindIndex(1);
        CObject* word = block->GetAt(at);
        block->RemoveAt(at);
        delete word;
    }
    CObList hints;
    // With no starting child given, Reflow finds the start through the marks. It goes from the end
    // mark back to the first word and pulls the last two words from 2750 and 3000 to 2250 and
    // 2500.
    EXPECT_EQ(block->Reflow(nullptr, &hints, 0, 0, 0, 0), 1); // the first word began a run
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2250/50 1:2500/50");
    EXPECT_EQ(block->TestFlags(CRectObList::FlagRunStart | CRectObList::FlagRunEnd), 0);
    EXPECT_EQ(hints.GetCount(), 4); // two words, old and new bounds
    DeleteHints(hints);
}

TEST_F(CAbzatzTest, InsertObjectsPlacesANewBlockAndCarriesTheTailOn) {
    auto block = Block({Word("aa", 2000), Word("aa", 2250), Word("aa", 2900), Word("aa", 3150)},
                       2000, 6000, 1, false);
    // The original order is noted down because the words are about to be divided between two
    // blocks.
    std::vector<CObject*> own(block->begin(), block->end());
    // The words of the first block in the list join the target at their place in the line: 2500
    // lies behind the word that ends at 2450. The end mark on the last of them asks for the text
    // after it to be split off.
    auto* q1 = new CAbzatz;
    CLogos* x1 = Word("a", 2500);
    CLogos* x2 = Word("a", 2650);
    x2->SetEndMark(TRUE);
    q1->AddTail(x1);
    q1->AddTail(x2);
    auto* q2 = new CAbzatz;
    q2->AddTail(Word("a", 2000, 3));
    CRectObList list;
    list.AddTail(q1);
    list.AddTail(q2);
    CObList hints;
    block->InsertObjects(&list, &hints, 1, 0, 0);
    const std::vector<CObject*> order(block->begin(), block->end());
    EXPECT_EQ(order, (std::vector<CObject*>{own[0], own[1], x1, x2}));
    EXPECT_EQ(x2->TestFlags(CRectObList::FlagEndMark), 0);
    // The emptied first block is reused to carry the split-off tail. It moves to the end of the
    // list, behind the block that has to come before that tail.
    EXPECT_EQ(std::vector<CObject*>(q1->begin(), q1->end()),
              (std::vector<CObject*>{own[2], own[3]}));
    EXPECT_EQ(std::vector<CObject*>(list.begin(), list.end()), (std::vector<CObject*>{q2, q1}));
    EXPECT_EQ(x2->GetBoundsRect().left, x1->GetBoundsRect().right + kBlank);
    // The new block had no indents of its own, so it takes over those of the block it continues.
    EXPECT_EQ(q1->GetLeftIndent(), 2000);
    DeleteHints(hints);
    // Neither block became a child of the target, so both still belong to the test.
    delete q1;
    delete q2;
}

TEST_F(CAbzatzTest, ALoadedBlockLaysItselfOut) {
    auto block = Block(Words({"aaaa", "aaaa", "aaaa"}), Unset16, Unset16, 1, false);
    block->GetFrameRect() = {1500, 1000, 3000, 1250};
    CRectObList list;
    // The block stands in its own insertion list, which is how it is told to lay itself out. The
    // unique_ptr still owns it, so the call must leave the list empty.
    list.AddTail(block.get());
    block->InsertObjects(&list, nullptr, 1, 1, 0);
    EXPECT_EQ(list.GetCount(), 0);
    // Unset indents are taken from the frame, 1500 to 3000. The first word keeps its place at 2000
    // as an indented first line, while the wrapped third word starts at 1500.
    EXPECT_EQ(block->GetLeftIndent(), 1500);
    EXPECT_EQ(block->GetRightIndent(), 3000);
    EXPECT_EQ(Dump(*block), "1:2000/50 1:2450/50 2:1500/0");
}

// Seeded random blocks and edits: after every reflow the children stand in reading order on
// ruled lines, inside the column, and every word that moved was hinted at both places.
TEST_F(CAbzatzTest, RandomBlocksKeepTheirInvariants) {
    // The fixed seed makes a failing round repeatable. The generator's sequence is set by the
    // standard, but how the distribution maps it is left to the library, so rounds can differ
    // between libraries.
    std::mt19937 random(2512);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const WORD alignments[] = {CAbzatz::AlignLeft, CAbzatz::AlignRight, CAbzatz::AlignCentre};
    for (int round = 0; round < 300; ++round) {
        const std::int16_t left = static_cast<std::int16_t>(1000 + 250 * uniform(0, 8));
        const std::int16_t right = static_cast<std::int16_t>(left + 500 + 50 * uniform(0, 80));
        const std::int32_t column = right - left;
        auto makeWord = [&](std::int32_t x, std::int32_t line) {
            // Keeps a word no wider than the column: with the narrowest column of 500 the limit is
            // five characters.
            const int length = uniform(1, std::max(1, std::min(8, column / 100)));
            CLogos* word = Word(std::string(static_cast<std::size_t>(length), 'a').c_str(), x, line,
                                static_cast<std::int16_t>(uniform(0, 4) * 50));
            return word;
        };
        std::vector<CLogos*> words;
        const int count = uniform(1, 40);
        // Five words to a line and 100 apart whatever their width, so many overlap at first and
        // the layout has to sort them out.
        for (int i = 0; i < count; ++i)
            words.push_back(makeWord(left + 100 * i, 1 + i / 5));
        auto block = Block(words, left, right, alignments[uniform(0, 2)], false);
        block->SetLinePitch(static_cast<std::int16_t>(uniform(0, 3)));

        // The first pass is a plain reflow from the first child, because the block was built
        // without layout. The later edits then start from an ordered block.
        for (int edit = 0; edit < 6; ++edit) {
            CRectObList* from = block->GetFirstItem();
            const int kind = edit == 0 ? 0 : uniform(0, 2);
            if (kind == 1) { // insert a word after a random child
                const POSITION at = block->FindIndex(uniform(0, block->GetCount() - 1));
                const LRect& near = CRectObList::AsList(block->GetAt(at))->GetBoundsRect();
                // The line passed is that of the first child, not of the neighbour, so the new
                // word often starts on the wrong line and Reflow has to bring it down.
                CLogos* word = makeWord(near.right, CAbzatz::LineOf(*block->GetFirstItem()));
                block->InsertAfter(at, word);
                // Layout starts at the inserted word, which relies on the words before it being in
                // place already.
                from = word;
            } else if (kind == 2 && block->GetCount() > 2) { // remove a child but the first
                const POSITION at = block->FindIndex(uniform(1, block->GetCount() - 1));
                // GetPrev steps the copy back by one while the original still names the doomed
                // child. Index 0 is excluded so that there is always a child before it to start
                // from.
                POSITION before = at;
                block->GetPrev(before);
                CObject* gone = block->GetAt(at);
                block->RemoveAt(at);
                delete gone;
                from = CRectObList::AsList(block->GetAt(before));
            }
            // Taken after the edit and before the reflow, so that differences come from the layout
            // alone.
            std::map<const CObject*, LRect> old;
            for (CObject* object : *block)
                old[object] = CRectObList::AsList(object)->GetBoundsRect();
            CObList hints;
            block->Reflow(from, &hints, 1, 1, 0, 0);

            std::vector<LRect> hinted;
            for (CObject* object : hints)
                hinted.push_back(static_cast<RectHint*>(object)->m_rect);
            auto wasHinted = [&](const LRect& rect) {
                return std::find(hinted.begin(), hinted.end(), rect) != hinted.end();
            };
            const CLogos* previous = nullptr;
            for (CObject* object : *block) {
                auto* word = static_cast<CLogos*>(object);
                const LRect& bounds = word->GetBoundsRect();
                // The sum is widened to 64 bits before the ascent is added, so it cannot overflow.
                // Taking off the page start and top margin leaves a distance that must be a
                // multiple of the line spacing.
                const std::int64_t baseLine = std::int64_t{bounds.top} + kAscent;
                const std::int64_t rise = baseLine -
                                          word->GetPageStart(static_cast<std::int32_t>(baseLine)) -
                                          PageMetrics.top;
                ASSERT_EQ(rise % PageMetrics.lineSpacing, 0) << "round " << round;
                // Equal tops can stand for the same line because all words here share one font and
                // so one ascent.
                const bool startsLine = !previous || previous->GetBoundsRect().top != bounds.top;
                if (previous) {
                    ASSERT_GE(bounds.top, previous->GetBoundsRect().top) << "round " << round;
                    if (!startsLine) {
                        ASSERT_GE(bounds.left, previous->GetBoundsRect().right)
                            << "round " << round;
                    }
                }
                // The first word of a line is exempt, since layout leaves it there even if it does
                // not fit.
                if (!startsLine) {
                    ASSERT_GE(bounds.left, block->GetLeftIndent()) << "round " << round;
                    ASSERT_LE(bounds.right, block->GetRightIndent()) << "round " << round;
                }
                // Redrawing needs both places, the old one to be erased and the new one to be
                // painted.
                if (old[object] != bounds) {
                    ASSERT_TRUE(wasHinted(old[object])) << "round " << round;
                    ASSERT_TRUE(wasHinted(bounds)) << "round " << round;
                }
                previous = word;
            }
            DeleteHints(hints);
        }
    }
}

// --- Guides and feedback -------------------------------------------------------------------------

class CAbzatzGuidesTest : public CAbzatzTest {
protected:
    // Declared before the scope object: members are built in this order and destroyed in reverse,
    // so the brushes outlive the scope that refers to them.
    CSolidSchemeBrushes m_brushes;
    ScopedSchemeBrushes m_scope{m_brushes};

    // Deletes the hints as well as reading them, so the list is empty afterwards and can be read
    // only once.
    static std::vector<std::int32_t> HintLines(CObList& hints) {
        std::vector<std::int32_t> lines;
        for (CObject* object : hints)
            lines.push_back(static_cast<RectHint*>(object)->m_rect.top);
        DeleteHints(hints);
        return lines;
    }
};

TEST_F(CAbzatzGuidesTest, GuidesJumpToTheNextPageAndDrawOnlyWhatIsVisible) {
    auto block = Block(Words({"aa"}));
    const LRect area{2000, 9250, 6000, 12750};
    CObList hints;
    // Without a device context nothing is painted, and the lines are reported as hints. Both ends
    // of the area count: 9250 and 12750 are in the result.
    block->DrawGuides(nullptr, nullptr, 0, &hints, &area);
    // Page 1's bottom margin lies at 10250: the next line is page 2's first.
    EXPECT_EQ(HintLines(hints), (std::vector<std::int32_t>{9250, 9750, 12250, 12750}));

    struct Case {
        std::int32_t visibleTop, visibleBottom;
        int drawn;
    };
    for (const Case& c :
         {Case{0, 20000, 4}, Case{9500, 20000, 3}, Case{12000, 13000, 2}, Case{10300, 12100, 0}}) {
        const RECT device{0, 0, 850, 1000};
        const LRect logical{0, c.visibleTop, 8500, c.visibleBottom};
        CCoordMapper mapper(&device, &logical);
        CRecordingDC dc;
        block->DrawGuides(&dc, &mapper, 2, nullptr, &area);
        int fills = 0;
        // Finding the name at index 0 is a prefix test, so the recorded arguments do not matter.
        for (const std::string& call : dc.Calls())
            fills += call.rfind("FillRect", 0) == 0 ? 1 : 0;
        EXPECT_EQ(fills, c.drawn) << c.visibleTop;
    }
    ASSERT_FALSE(m_brushes.Requests().empty());
    // The first number of the request is the 2 handed to DrawGuides.
    EXPECT_EQ(m_brushes.Requests().back(), (std::pair<int, int>{2, 0}));
}

TEST_F(CAbzatzGuidesTest, ResizeFeedbackDrawsFocusRectangles) {
    auto block = Block(Words({"aa"}));
    block->SetSelected(TRUE);
    std::int32_t distance = 0;
    const LRect frame = block->GetFrameRect();
    // The point is the bottom right corner of the frame, which answers 5 while the block is
    // selected.
    ASSERT_EQ(block->HitTest({frame.right, frame.bottom}, distance, 10), 5);
    const RECT device{0, 0, 850, 1100};
    const LRect logical{0, 0, 8500, 11000};
    CCoordMapperList mappers;
    CCoordMapper mapper(&device, &logical);
    mappers.AddTail(&mapper);
    CRecordingDC dc;
    block->RedrawChanged({500, 500}, &dc, &mappers);
    int focus = 0;
    for (const std::string& call : dc.Calls())
        focus += call.rfind("DrawFocusRect", 0) == 0 ? 1 : 0;
    // DrawFocusRect works by XOR: drawing the same rectangle a second time removes it. The number
    // of calls therefore decides what stays on the screen.
    EXPECT_EQ(focus, 2);
    EXPECT_NE(block->GetFrameRect(), frame);
    // The mapper was declared after the list and is destroyed before it, so the list must let go
    // of it first.
    mappers.RemoveAll();
}

} // namespace

namespace {

// A plain ink cluster flows as an ink word of blank width 1 whose baseline is its bounds' bottom.
TEST_F(CAbzatzTest, APlainClusterFlowsAsAnInkWord) {
    auto* cluster = new CCluster;
    cluster->AddStroke(MakeStroke({{2600, 900}, {2700, 1000}}));
    auto block = Block({Word("aa", 2000), Word("aa", 2250)}, 2000, 6000, 1, false);
    // The cluster is added by hand because the fixture's Block accepts words only.
    block->AddTail(cluster);
    block->AddTail(Word("aa", 2800));
    block->SetInkWordGap(30);
    block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
    // The word before it ends at 2450 and the ink gap of 30 follows. The text word after the
    // cluster gets the normal blank instead: 2580 + 50.
    EXPECT_EQ(cluster->GetBoundsRect().left, 2450 + 30);
    EXPECT_EQ(cluster->GetBoundsRect().bottom, BaseLine(1));
    EXPECT_EQ(CAbzatz::LineOf(*cluster), 1);
    EXPECT_EQ(At(*block, 3)->GetBoundsRect().left, 2580 + kBlank);
}

// What files and peers may hand a block: nothing crashes, loops or leaves the page grid.
TEST_F(CAbzatzTest, DamagedFieldsAreLaidOutSafely) {
    struct Case {
        std::int16_t left, right, pitch, firstIndent;
        WORD alignment;
        std::int32_t firstLine;
    };
    // The rows cover a right indent left of the left one, negative and huge pitches, first indents
    // far outside the column, an alignment without a usable bit, lines far below and above the
    // first page, and a column one unit wide.
    const Case cases[] = {
        {6000, 2000, 1, 0, 1, 1},         {2000, 6000, -7, 0, 2, 1},
        {2000, 6000, 32767, 0, 4, 1},     {2000, 6000, 1, 32000, 1, 1},
        {2000, 6000, 1, -32000, 1, 1},    {2000, 6000, 1, 0, 0x8000, 30000},
        {-32767, 32766, 1, 0, 6, -30000}, {2000, 2001, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<CLogos*> words;
        // The leading spaces cycle through 0, 30000 and 27233. The last is 60000 modulo 32767,
        // which keeps it within 16 bits.
        for (int i = 0; i < 12; ++i)
            words.push_back(Word("aaa", 2000 + 350 * i, c.firstLine,
                                 static_cast<std::int16_t>(i % 3 * 30000 % 32767)));
        auto block = Block(words, c.left, c.right, c.alignment, false);
        block->SetLinePitch(c.pitch);
        block->SetFirstIndent(c.firstIndent);
        CObList hints;
        // The second reflow starts in the middle, on top of whatever the first one made of these
        // values.
        block->Reflow(block->GetFirstItem(), &hints, 1, 1, 1, 0);
        block->Reflow(At(*block, 5), &hints, 1, 0, 1, 0);
        block->DetectLinePitch(1);
        // Whatever the input, the detected pitch is at least 1, so a step from line to line always
        // advances.
        EXPECT_GE(block->GetLinePitch(), 1);
        LPoint ref;
        block->GetRefPoint(ref);
        DeleteHints(hints);
    }
    // A page height of 0 with a spacing of 1 is the extreme for stepping from page to page.
    // Drawing the guides must still end and yield at least one hint.
    PageMetrics.lineSpacing = 1;
    PageMetrics.height = 0;
    auto block = Block(Words({"aa", "aa", "aa"}), 2000, 2300);
    CObList hints;
    block->DrawGuides(nullptr, nullptr, 0, &hints, nullptr);
    EXPECT_FALSE(hints.IsEmpty());
    DeleteHints(hints);
}

} // namespace

namespace {

TEST_F(CAbzatzTest, MovingKeepsTheFirstLineOnARuledLine) {
    struct Case {
        std::int16_t tolerance;
        std::int32_t line, dy;
    };
    for (const Case& c : {Case{0, 2, 500}, Case{200, 1, 0}}) {
        auto block = Block(Words({"aa", "aa"}));
        LSize offset{100, 130};
        CObList hints;
        block->OffsetWithHints(offset, &hints, nullptr, c.tolerance, nullptr);
        // The offset is also an output: it comes back as the distance really moved.
        EXPECT_EQ(offset, (LSize{100, c.dy})) << c.tolerance;
        EXPECT_EQ(Dump(*block),
                  "" + std::to_string(c.line) + ":2100/50 " + std::to_string(c.line) + ":2350/50");
        EXPECT_EQ(block->GetLeftIndent(), 2100);
        // Two words, each with its old and its new bounds.
        EXPECT_EQ(hints.GetCount(), 4);
        DeleteHints(hints);
    }
}

TEST_F(CAbzatzTest, TheRelativeReferencePutsTheFirstLineOneLineBelowTheOther) {
    auto above = Block(Words({"aa"}));
    auto below = Block({Word("aa", 2000, 5)});
    LPoint offset;
    below->GetRelRefPoint(offset, above.get());
    EXPECT_EQ(offset, (LPoint{0, BaseLine(2) - BaseLine(5)}));
    // The offset still holds -1500, so this shows that a missing block resets it to zero.
    below->GetRelRefPoint(offset, nullptr);
    EXPECT_EQ(offset, (LPoint{0, 0}));
}

} // namespace
