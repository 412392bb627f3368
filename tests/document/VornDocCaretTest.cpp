/*
 * Pins down what a document's text caret names and where it stands after a new document, a load,
 * and the deletion or removal of its word or block. The tests put the caret on a word through the
 * fixture, change the object tree with the journal functions or run the fix-up after load, and
 * then read word, block, index and position back. Removal from a list and deletion are separate
 * steps, and the caret reacts differently to each.
 */
#include "TextCaretFixture.h"
#include "model/ObjectLifetime.h"

namespace {

using CVornDocCaretTest = TextCaretFixture;

TEST_F(CVornDocCaretTest, ANewDocumentsCaretIsFreeOnTheFirstRuledLine) {
    auto fresh = MakeDocument();
    ASSERT_TRUE(fresh->OnNewDocument());
    const CDocTextCaret& freshCaret = fresh->GetCaret();
    EXPECT_EQ(freshCaret.GetDocument(), fresh.get());
    EXPECT_TRUE(freshCaret.IsDetached());
    EXPECT_EQ(freshCaret.GetWord(), nullptr);
    EXPECT_EQ(freshCaret.GetX(), 1000);
    EXPECT_EQ(freshCaret.GetY(), 750 + 500);
    EXPECT_EQ(freshCaret.GetHeight(), 500);
    EXPECT_EQ(fresh->GetRootList().GetJournaled(), 1);
    // The second document goes first, then the fixture's own is made current again for whatever
    // runs after the test body.
    fresh.reset();
    document->MakeCurrent();
}

TEST_F(CVornDocCaretTest, AfterALoadTheCaretIsPlacedThroughItsStoredPointOnly) {
    LPoint onWord6;
    W(6)->GetCaretPoint(onWord6, 2);
    LPoint onWord9;
    W(9)->GetCaretPoint(onWord9, 1);

    // Without a stored point: free at its own place, naming nothing.
    Put(4, 1);
    caret().SetDetached(1);
    caret().SetX(1234);
    // With NoStoredX as x, the 99 beside it has no effect: the caret keeps x 1234 and the line
    // that Put chose.
    caret().SetStoredPoint({CTextCaret::NoStoredX, 99});
    document->FixUpAfterLoad();
    EXPECT_TRUE(caret().IsDetached());
    EXPECT_EQ(caret().GetWord(), nullptr);
    EXPECT_EQ(caret().GetTextBlock(), nullptr);
    EXPECT_EQ(caret().GetX(), 1234);
    EXPECT_EQ(caret().GetY(), BaseLine(1));

    // Free with a point: the word there, its own place kept.
    caret().SetX(111);
    caret().SetY(2222);
    caret().SetHeight(333);
    caret().SetStoredPoint(onWord6);
    document->FixUpAfterLoad();
    EXPECT_TRUE(caret().IsDetached());
    EXPECT_EQ(caret().GetWord(), W(6));
    EXPECT_EQ(caret().GetTextBlock(), blockA);
    EXPECT_EQ(caret().GetCharIndex(), 2);
    EXPECT_EQ(caret().GetX(), 111);
    EXPECT_EQ(caret().GetY(), 2222);
    EXPECT_EQ(caret().GetHeight(), 333);

    // Attached: moved to the point.
    caret().SetDetached(0);
    caret().SetStoredPoint(onWord9);
    document->FixUpAfterLoad();
    EXPECT_FALSE(caret().IsDetached());
    EXPECT_EQ(caret().GetWord(), W(9));
    EXPECT_EQ(caret().GetTextBlock(), blockC);
    EXPECT_EQ(caret().GetCharIndex(), 1);

    // A peer's extreme fields do not overflow anything.
    caret().SetDetached(1);
    // Y at the minimum less a height at the maximum would leave the 32-bit range, so the top has
    // to stop at the minimum.
    caret().SetY(std::numeric_limits<std::int32_t>::min());
    caret().SetHeight(std::numeric_limits<std::int32_t>::max());
    caret().SetStoredPoint({std::numeric_limits<std::int32_t>::max(), -5});
    document->FixUpAfterLoad();
    LRect rect;
    caret().GetCaretRect(rect);
    EXPECT_EQ(rect.top, std::numeric_limits<std::int32_t>::min());
    caret().SetDetached(0);
    // An attached caret whose stored point hits no word ends up naming none.
    caret().SetStoredPoint({std::numeric_limits<std::int32_t>::min() + 1, 7});
    document->FixUpAfterLoad();
    EXPECT_EQ(caret().GetWord(), nullptr);
}

// Every query and move of a caret whose word or block is gone or out of place.
void Exercise(CDocTextCaret& caret) {
    // The results are dropped on purpose: what counts is that each call returns without needing
    // the missing word or block.
    LRect rect;
    caret.GetCaretRect(rect);
    caret.IsAtFirstPosition();
    caret.IsAtWordEnd();
    caret.IsAtLineStart();
    caret.IsAtLineEnd();
    caret.IsAtDocumentStart();
    caret.IsAtDocumentEnd();
    caret.FindFormatWord();
    caret.MoveCharLeft();
    caret.MoveCharRight();
    caret.MoveLineUp();
    caret.MoveLineDown();
    caret.MoveToPrevWord();
    caret.MoveToNextWord();
    caret.MoveToTextBlockEnd();
}

TEST_F(CVornDocCaretTest, DestroyingTheCaretsWordAndThenItsBlockLeavesTheCaretFreeWhereItStood) {
    Put(1, 2);
    const std::int32_t x = caret().GetX();
    const std::int32_t y = caret().GetY();
    CLogos* word = W(1);
    JournalRemoveAt(blockA->Find(word), *blockA);
    // Taking the word out of the list does not free the caret, as the last test shows; it is free
    // once the word is deleted.
    DeleteWithUndo(word);
    EXPECT_TRUE(caret().IsDetached());
    EXPECT_EQ(caret().GetWord(), nullptr);
    EXPECT_EQ(caret().GetTextBlock(), nullptr);
    EXPECT_EQ(caret().GetX(), x);
    EXPECT_EQ(caret().GetY(), y);
    EXPECT_EQ(caret().GetHeight(), 500);
    Exercise(caret());

    // A block goes with its words: the block is reported first, then each word.
    Put(7, 1);
    CRectObList& root = document->GetRootList();
    JournalRemoveAt(root.Find(blockB), root);
    DeleteWithUndo(blockB);
    blockB = nullptr;
    EXPECT_TRUE(caret().IsDetached());
    EXPECT_EQ(caret().GetWord(), nullptr);
    EXPECT_EQ(caret().GetX(), 2100);
    EXPECT_EQ(caret().GetY(), BaseLine(6));
    Exercise(caret());
    EXPECT_EQ(caret().MoveToPoint({2100, 3600}, 0), 0); // nothing there now
    // A failed move leaves the caret usable: the next one, at y 12000, lands on word 9 in blockC.
    EXPECT_EQ(caret().MoveToPoint({2100, 12000}, 0), 1);
    EXPECT_EQ(caret().GetWord(), W(9));
}

TEST_F(CVornDocCaretTest, AWordOrBlockOutOfPlaceIsNeverTakenForTheCaretsPlace) {
    // A word taken out of its block: the rectangle of no place.
    Put(6, 2);
    CLogos* word = W(6);
    JournalRemoveAt(blockA->Find(word), *blockA);
    // The word still exists, so the caret keeps naming it, but it has no place to compute: the
    // rectangle hangs from the origin, with top 0 - 500 = -500.
    EXPECT_TRUE(caret().IsOnWord());
    LRect rect;
    caret().GetCaretRect(rect);
    EXPECT_EQ(rect, LRect(0, -500, 0, 0));
    EXPECT_EQ(caret().MoveToNextWord(), 0);
    Exercise(caret());
    JournalAddTail(word, *blockA);

    // A block taken out of the root list: no block, the own fields.
    Put(9, 1);
    const std::int32_t x = caret().GetX();
    CRectObList& root = document->GetRootList();
    JournalRemoveAt(root.Find(blockC), root);
    EXPECT_EQ(caret().GetValidTextBlock(), nullptr);
    EXPECT_FALSE(caret().IsOnWord());
    EXPECT_EQ(caret().GetX(), x);
    EXPECT_EQ(caret().MoveToPrevWord(), 0);
    Exercise(caret());
    // Putting the block back is enough: the caret is on its word again with no call on the caret
    // itself.
    JournalAddTail(blockC, root);
    EXPECT_TRUE(caret().IsOnWord());
}

} // namespace
