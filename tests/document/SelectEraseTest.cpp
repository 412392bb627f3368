// Selecting along strokes and between points, the caret's block, words split and joined back,
// and the eraser, on the caret fixture's page of three text blocks and a drawing.
#include "document/RecordingDocView.h"
#include "document/ViewHints.h"
#include "model/Cluster.h"
#include "model/CoordMapperList.h"
#include "model/Stroke.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/document/HintArgumentView.h"
#include "tests/document/SelectionInvariant.h"
#include "tests/document/TextCaretFixture.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The integer midpoint of the bounds, used by the tests as a point that surely hits the object.
LPoint Centre(const CRectObList* object) {
    const LRect& r = object->GetBoundsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The words of block as text with their leading space, in order; "ink" for an ink word.
std::vector<std::pair<std::string, int>> Words(CRectObList& block) {
    std::vector<std::pair<std::string, int>> words;
    for (CObject* object : block) {
        // An object that is no CLogos, such as a cluster left from broken ink, is listed by its
        // class name with space 0.
        auto* word = dynamic_cast<CLogos*>(object);
        if (!word) {
            words.emplace_back(object->GetRuntimeClass()->m_lpszClassName, 0);
            continue;
        }
        // The pair copies the characters within this same expression, so the pointer from c_str
        // need not outlive it.
        words.emplace_back(word->IsTextEmpty() ? "ink" : word->Text().c_str(),
                           word->GetLeadingSpace());
    }
    return words;
}

bool InRoot(CVornDoc& document, const CObject* object) {
    // The pointer is only looked up, not followed, so the tests may also ask about an object that
    // the eraser has removed.
    return document.GetRootList().Find(const_cast<CObject*>(object)) != nullptr;
}

// The caret fixture with a recording local view, two page areas (page 1 beside page 2, a
// tenth of a unit a pixel) and ink in the drawing: two level strokes across the rectangle.
class SelectEraseTest : public TextCaretFixture {
protected:
    SelectEraseTest() {
        view = std::make_unique<CRecordingDocView>(document.get(), &frame);
        document->MakeCurrent();
        cluster = new CCluster;
        // Each stroke has 15 points, from x 5300 to 6700 in steps of 100.
        for (std::int32_t y : {4400, 5600}) {
            std::vector<LPoint> points;
            for (std::int32_t x = 5300; x <= 6700; x += 100)
                points.push_back({x, y});
            auto* stroke = new CStroke;
            stroke->SetPenWidth(2);
            stroke->AddPoints(points);
            cluster->AddStroke(stroke);
        }
        // The cluster joins the drawing through the journal once both strokes are in it.
        JournalAddTail(cluster, *drawing);
        areas.Add(RECT{0, 0, 850, 1100}, LRect{0, 0, 8500, 11000});
        areas.Add(RECT{850, 0, 1700, 1100}, LRect{0, 11000, 8500, 22000});
    }
    // The view was made with the base fixture's document and with frame, so it goes before either
    // of them.
    ~SelectEraseTest() override { view.reset(); }

    // Half is half the side of the square: 100 erases 200 by 200 units around point.
    void Erase(LPoint point, std::int16_t half) {
        document->EraseObjects(point, half, 0, 0, &dc, view.get(), &areas, point);
    }
    void EraseAndLayout(LPoint point, std::int16_t half) {
        document->EraseAndLayout(point, half, 0, 0, &dc, view.get(), &areas, point);
    }

    CRecordingDocFrame frame;
    std::unique_ptr<CRecordingDocView> view;
    CCluster* cluster = nullptr;
    CCoordMapperList areas;
    CRecordingDC dc;
};

// --- Selecting ---------------------------------------------------------------------------------

using SelectBetweenPointsTest = SelectEraseTest;

TEST_F(SelectBetweenPointsTest, SelectsTheWordsFromTheFirstPointToTheLast) {
    EXPECT_EQ(document->SelectBetweenPoints(Centre(W(1)), 20, Centre(W(5)), 20), W(1));
    // The ink word W(3) lies within the range and counts like the text words.
    ASSERT_EQ(document->m_selection.GetCount(), 5);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NE(document->m_selection.Find(W(k)), nullptr) << k;
    EXPECT_EQ(document->m_selectionAnchor, W(1));
    ExpectSelectionConsistent(*document);

    // One end on empty paper: only the word hit is taken, not the rest of the document.
    document->ClearSelection(0);
    EXPECT_EQ(document->SelectBetweenPoints({7500, 9000}, 20, Centre(W(7)), 20), W(7));
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    // With one end missed no anchor is set, so a later ExtendSelection would have nothing to start
    // from.
    EXPECT_EQ(document->m_selectionAnchor, nullptr);
    ExpectSelectionConsistent(*document);
}

TEST_F(SelectBetweenPointsTest, NeitherPointOnAWordLeavesTheSelectionEmpty) {
    // The drawing's ink is no word: it counts as nothing.
    EXPECT_EQ(document->SelectBetweenPoints({7500, 9000}, 20, {6000, 4400}, 20), nullptr);
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(document->m_selectionAnchor, nullptr);
    ExpectSelectionConsistent(*document);
}

TEST_F(SelectBetweenPointsTest, AStrokeEndingOnTheSelectionMarksTheLastWord) {
    // Set by hand here; FindStrokeEndObjects sets it when the last word on the stroke is selected.
    // SelectBetweenPoints then marks the last word of its range, and clearing the selection must
    // take the mark off again.
    document->m_strokeEndsOnSelection = 1;
    document->SelectBetweenPoints(Centre(W(0)), 20, Centre(W(1)), 20);
    EXPECT_TRUE(W(1)->TestFlags(CRectObList::FlagEndMark));
    document->ClearSelection(0);
    EXPECT_FALSE(W(1)->TestFlags(CRectObList::FlagEndMark));
    ExpectSelectionConsistent(*document);
}

using StrokeSelectionTest = SelectEraseTest;

TEST_F(StrokeSelectionTest, ObjectsOnAStrokeAreTakenOnceEachBySelectedState) {
    CStroke stroke;
    // The stroke meets W(0) twice, then W(1), empty paper and W(7), so three objects are expected
    // from six points.
    stroke.AddPoints(std::vector<LPoint>{
        {1500, 1100}, Centre(W(0)), Centre(W(0)), Centre(W(1)), {9000, 9000}, Centre(W(7))});
    CRectObList found;
    document->CollectObjectsOnStroke(found, stroke, 1, 1);
    ASSERT_EQ(found.GetCount(), 3);
    EXPECT_EQ(found.GetHead(), W(0));
    EXPECT_EQ(found.GetTail(), W(7));

    document->SelectObject(W(1), blockA, 0);
    // The last two arguments choose the selected and the unselected objects: 1, 1 takes both, 1, 0
    // just W(1), and 0, 1 the other two. The list still holds the earlier three objects, so a
    // count of 1 also shows that the call empties it first.
    document->CollectObjectsOnStroke(found, stroke, 1, 0);
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_EQ(found.GetHead(), W(1));
    document->CollectObjectsOnStroke(found, stroke, 0, 1);
    EXPECT_EQ(found.GetCount(), 2);
    // Drops the references alone; the words still belong to their blocks.
    found.RemoveAll();
    ExpectSelectionConsistent(*document);
}

TEST_F(StrokeSelectionTest, TheStrokeEndsGiveTheFirstAndLastWords) {
    // FindStrokeEndObjects reads the document's own ink stroke. Its first and last points lie off
    // the words, so the ends must come from the first and last words hit, not from the end points.
    document->m_inkStroke.AddPoints(
        std::vector<LPoint>{{1500, 1100}, Centre(W(0)), Centre(W(1)), Centre(W(2)), {1500, 6000}});
    CRectObList* first = nullptr;
    CRectObList* last = nullptr;
    document->FindStrokeEndObjects(first, last, 1);
    EXPECT_EQ(first, W(0));
    EXPECT_EQ(last, W(2));
    EXPECT_EQ(document->m_strokeEndsOnSelection, 0);
    const std::vector<LPARAM> hints = view->Hints();
    EXPECT_GT(std::count(hints.begin(), hints.end(), HintRect), 0);

    // Ending past the selection's last word, not on the stroke's final point.
    document->SelectObject(W(2), blockA, 0);
    // W(2), the last word hit, is now selected, which is enough to set the flag although the
    // stroke runs on to empty paper.
    document->FindStrokeEndObjects(first, last, 0);
    EXPECT_EQ(document->m_strokeEndsOnSelection, 1);
    document->m_inkStroke.Reset();
    // A stroke without points must overwrite all three results: first, last and the flag still
    // hold the values of the call before.
    document->FindStrokeEndObjects(first, last, 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(document->m_strokeEndsOnSelection, 0);
    ExpectSelectionConsistent(*document);
}

TEST_F(StrokeSelectionTest, ExtendingFromTheAnchorGrowsAndShrinksTheRange) {
    document->m_selectionAnchor = W(0);
    document->ExtendSelection(W(2));
    EXPECT_EQ(document->m_selection.GetCount(), 3);
    ExpectSelectionConsistent(*document);
    // The range is counted anew from the anchor W(0), so a nearer end drops W(2) from the list and
    // also clears its selected state.
    document->ExtendSelection(W(1));
    EXPECT_EQ(document->m_selection.GetCount(), 2);
    EXPECT_EQ(document->m_selection.Find(W(2)), nullptr);
    EXPECT_FALSE(W(2)->IsSelected());
    EXPECT_EQ(document->m_currentTextBlock, blockA);
    ExpectSelectionConsistent(*document);
    document->m_selectionAnchor = nullptr;
    document->ExtendSelection(W(4)); // no anchor: nothing changes
    EXPECT_EQ(document->m_selection.GetCount(), 2);
}

TEST_F(StrokeSelectionTest, SetCaretAtMakesTheBlockThereCurrent) {
    document->SetCaretAt(Centre(W(7)), 20, nullptr);
    EXPECT_EQ(document->m_currentTextBlock, blockB);
    EXPECT_EQ(caret().GetWord(), W(7));
    // A block given without content: the caret's block is current when the caret is on a word.
    document->SetCurrentObject(nullptr, 0);
    document->SetCaretAt(Centre(W(8)), 20, drawing);
    EXPECT_EQ(caret().GetWord(), W(8));
    EXPECT_EQ(document->m_currentTextBlock, blockB);
    // No word is near this point: the caret is detached and the block that was current must not
    // stay so.
    document->SetCaretAt({7500, 9000}, 20, nullptr);
    EXPECT_TRUE(caret().IsDetached());
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
}

// --- Redraw helpers ----------------------------------------------------------------------------

using InvalidateStrokeTest = SelectEraseTest;

TEST_F(InvalidateStrokeTest, OneHintPerSegmentThatDoesNotTouchAGap) {
    HintArgumentView hints(document.get());
    document->m_inkStroke.SetPenWidth(6);
    CStroke stroke;
    // The gap at 2 parts the second point from the third, leaving the segments 0-1 and 2-3. The
    // first runs leftwards from x 100 to 50, yet its hint must be an ordered rectangle,
    // (50,200)-(100,300).
    stroke.AddPoints(std::vector<LPoint>{{100, 200}, {50, 300}, {400, 300}, {500, 100}});
    stroke.InsertGap(2);
    document->InvalidateStroke(stroke);
    EXPECT_EQ(hints.rectHints, (std::vector<LRect>{{50, 200, 100, 300}, {400, 100, 500, 300}}));
    EXPECT_EQ(hints.margins, (std::vector<std::int16_t>{4, 4}));

    // A point alone, between gaps or as the whole stroke, has a hint of its own.
    hints.rectHints.clear();
    stroke.InsertGap(1);
    document->InvalidateStroke(stroke); // (100,200) | (50,300) | (400,300)-(500,100)
    EXPECT_EQ(hints.rectHints,
              (std::vector<LRect>{{100, 200, 100, 200}, {50, 300, 50, 300}, {400, 100, 500, 300}}));
    hints.rectHints.clear();
    CStroke dot;
    dot.AddPoints(std::vector<LPoint>{{700, 800}});
    document->InvalidateStroke(dot);
    EXPECT_EQ(hints.rectHints, (std::vector<LRect>{{700, 800, 700, 800}}));
    // The fixture's view listens to the same document and is not cleared in between, so it has the
    // sum of the three calls: 2 + 3 + 1.
    EXPECT_EQ(view->updates.size(), 6U); // all of them hint 4
}

TEST_F(InvalidateStrokeTest, TheInkPenFollowsThePenAndTheMapping) {
    document->m_penWidth = 3;
    document->m_penColor = RGB(10, 20, 30);
    // The list hands out plain objects, hence the cast.
    CCoordMapper& area = *static_cast<CCoordMapper*>(areas.GetHead());
    CPen* pen = document->GetInkPen(area);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->GetLogPen(), (LOGPEN{PS_SOLID, 3, RGB(10, 20, 30)}));
    // The pen must be made from the present width, not kept from the call before, and a width of 0
    // still gives a pen 1 wide. The earlier pen pointer is not used after this.
    document->m_penWidth = 0;
    EXPECT_EQ(document->GetInkPen(area)->GetLogPen().lopnWidth, 1);
    // Making pens fails until the end of the scope; GetInkPen then answers null, which a caller
    // has to expect.
    ScopedPenFailure failing;
    EXPECT_EQ(document->GetInkPen(area), nullptr);
}

// --- Splitting and joining words ---------------------------------------------------------------

using SplitWordTest = SelectEraseTest;

TEST_F(SplitWordTest, SelectingFromMidWordToMidWordSplitsBothAndClearingJoinsThem) {
    const auto before = Words(*blockA);
    CRectObList* bbRight = nullptr;
    CRectObList* eeRight = nullptr;
    // Kept from before the split, so that the end of the test can tell whether the very same word
    // objects are whole again.
    CLogos* bbbb = W(1);
    CLogos* eeee = W(5);
    // The given word keeps the letters before the position and the rest comes back as a new word:
    // "eeee" at 2 stays as "ee", followed by eeRight with "ee".
    ASSERT_TRUE(document->SplitWord(eeee, 2, eeRight, CRectObList::FlagLeadingSpaceFixed, 1));
    ASSERT_TRUE(document->SplitWord(bbbb, 2, bbRight, CRectObList::FlagLeadingSpaceFixed, 1));
    ASSERT_NE(bbRight, nullptr);
    ASSERT_NE(eeRight, nullptr);
    // Both pieces stand right after their words, with no blank between.
    EXPECT_EQ(Words(*blockA), (std::vector<std::pair<std::string, int>>{{"aaaa", 50},
                                                                        {"bb", 50},
                                                                        {"bb", 0},
                                                                        {"cc", 100},
                                                                        {"ink", 100},
                                                                        {"dddd", 50},
                                                                        {"ee", 0},
                                                                        {"ee", 0},
                                                                        {"ffff", 50}}))
        << DumpObjectTree(*blockA);
    EXPECT_EQ(bbRight->GetBoundsRect().left, bbbb->GetBoundsRect().right);
    ExpectSelectionConsistent(*document);

    EXPECT_EQ(document->SelectBetweenPoints(Centre(bbRight), 0, Centre(eeee), 0), bbRight);
    document->ShowSelection(1);
    // The right half of "bbbb", "cc", the ink, "dddd" and the left half of "eeee"; the outer
    // halves stay unselected.
    EXPECT_EQ(document->m_selection.GetCount(), 5);
    ExpectSelectionConsistent(*document);

    // Clearing with 1 also joins the pieces back into their first words. The right pieces are gone
    // after that, so bbRight and eeRight must not be used any more.
    document->ClearSelection(1);
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(Words(*blockA), before) << DumpObjectTree(*blockA);
    EXPECT_EQ(W(1), bbbb);
    EXPECT_EQ(W(5), eeee);
    ExpectSelectionConsistent(*document);
}

TEST_F(SplitWordTest, AWordSplitAtItsEndOrStartStaysWhole) {
    const auto before = Words(*blockA);
    CRectObList* piece = nullptr;
    // A cut at 0 or at 4 in the four letters of "aaaa" would leave one side empty. Such a cut and
    // a null word are refused, with piece left null and the block unchanged.
    EXPECT_FALSE(document->SplitWord(W(0), 0, piece, 0, 0));
    EXPECT_EQ(piece, nullptr);
    EXPECT_FALSE(document->SplitWord(W(0), 4, piece, 0, 0));
    EXPECT_EQ(piece, nullptr);
    EXPECT_FALSE(document->SplitWord(nullptr, 2, piece, 0, 0));
    EXPECT_EQ(Words(*blockA), before);
}

TEST_F(SplitWordTest, JoiningPutsTheCaretBackOnTheText) {
    CRectObList* piece = nullptr;
    ASSERT_TRUE(document->SplitWord(W(7), 1, piece, 0, 0)); // "g" "g"
    caret().MoveToWord(piece);
    caret().MoveToWordStart(); // between the two letters
    // The caret stands on the piece that is about to go. After the join it must be on W(7) at this
    // same x, now after the first "g".
    const std::int32_t x = caret().GetX();
    // Leaves just the hints of the join to be counted below.
    view->updates.clear();
    EXPECT_TRUE(document->JoinWords(W(7), piece, 1));
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintObject, HintObject}));
    EXPECT_EQ(Words(*blockB), (std::vector<std::pair<std::string, int>>{{"gg", 50}, {"hh", 50}}));
    EXPECT_EQ(caret().GetWord(), W(7));
    EXPECT_EQ(caret().GetX(), x);
    // A word in no list is not joined.
    CLogos stray;
    EXPECT_FALSE(document->JoinWords(W(7), &stray, 0));
    // The form with four arguments refuses a word joined to itself.
    EXPECT_FALSE(document->JoinWords(W(7), W(7), nullptr, 0));
}

TEST_F(SplitWordTest, BreakingSelectedInkLeavesOneClusterPerStroke) {
    CLogos* ink = W(3);
    // The word gets a second stroke and its bounds are worked out again. Block A has 7 words, so
    // replacing this one by two clusters makes 8, the new ones at 3 and 4 where the word stood.
    ink->AddStroke(MakeStroke({{3400, 1000}, {3450, 1200}}));
    ink->RecalcBounds();
    document->SelectObject(ink, blockA, 0);
    document->SelectObject(W(0), blockA, 0); // a text word has no strokes to break into
    view->updates.clear();
    document->BreakSelectedWords();
    ASSERT_EQ(blockA->GetCount(), 8);
    for (int k : {3, 4}) {
        CObject* piece = blockA->GetAt(blockA->FindIndex(k));
        EXPECT_STREQ(piece->GetRuntimeClass()->m_lpszClassName, "CCluster") << k;
        EXPECT_EQ(static_cast<CRectObList*>(piece)->GetCount(), 1);
    }
    // The broken word leaves the selection, as it no longer stands in the block; the text word
    // stays selected.
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    EXPECT_EQ(document->m_selection.GetHead(), W(0));
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintRect}));
    ExpectSelectionConsistent(*document);
}

TEST_F(SplitWordTest, BreakingLeavesARecognisedWordWithItsText) {
    CLogos* word = W(0); // "aaaa", given ink as a recognised word keeps it
    word->AddStroke(MakeStroke({{2000, 1000}, {2050, 1200}}));
    word->AddStroke(MakeStroke({{2100, 1000}, {2150, 1200}}));
    const int count = blockA->GetCount();
    document->SelectObject(word, blockA, 0);
    // Having strokes is not enough to be broken up: a word with text stays the same object in the
    // same place, with both its strokes.
    document->BreakSelectedWords();
    EXPECT_EQ(blockA->GetCount(), count);
    EXPECT_EQ(blockA->GetHead(), word);
    EXPECT_EQ(word->Text(), CString("aaaa"));
    EXPECT_EQ(word->GetCount(), 2);
    ExpectSelectionConsistent(*document);
}

// A root object from a file or a peer may be a cluster without strokes: deleting the selection
// beside it looks for its last child by the count, not by IsEmpty (a leaf answers 0).
TEST_F(SplitWordTest, DeletingBesideAStrokelessClusterAtTheTopLevel) {
    CRectObList& root = document->GetRootList();
    auto* stray = new CCluster;
    // Put in directly at the top level, so the walk over the root objects meets a cluster there
    // instead of a block or a drawing.
    JournalInsertAfter(root.Find(blockA), stray, root);
    document->SelectObject(W(7), blockB, 0);
    document->DeleteSelection(1);
    EXPECT_TRUE(InRoot(*document, stray));
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
}

// --- Erasing -----------------------------------------------------------------------------------

using EraseObjectsTest = SelectEraseTest;

// Counts the eraser's visits.
class CountingDrawing final : public CDiagram {
public:
    void PruneEmpty(LPoint centre, std::int16_t half, CObList* hints, std::int16_t a,
                    std::int16_t b) override {
        // Counted and then passed on, so the drawing is pruned like any other CDiagram.
        ++visits;
        CDiagram::PruneEmpty(centre, half, hints, a, b);
    }
    int visits = 0;
};

TEST_F(EraseObjectsTest, TheSquareIsRepaintedOncePerPageAreaAndAtOnce) {
    // An empty block (the caret's, say) is no content the eraser could have emptied.
    auto* empty = new CAbzatz;
    JournalAddTail(empty, document->GetRootList());
    Erase({4000, 9000}, 100);
    // (3900, 8900)-(4100, 9100) in both areas, grown by a pixel.
    const std::vector<RECT> squares{{389, 889, 411, 911}, {1239, -211, 1261, -189}};
    EXPECT_EQ(view->invalidated, squares);
    // A single entry: the update at once is asked for one time, not once for each area.
    EXPECT_EQ(view->updatesNow, (std::vector<std::size_t>{2}));
    EXPECT_EQ(
        dc.DrawingCalls(),
        (std::vector<std::string>{"Rectangle 389,889,411,911", "Rectangle 1239,-211,1261,-189",
                                  "Rectangle 389,889,411,911", "Rectangle 1239,-211,1261,-189"}));
    // The frame is drawn in a mode where the same drawing repeated takes it off again, hence the
    // two equal pairs above. The usual mode must be back afterwards, or later drawing on this dc
    // would go wrong.
    EXPECT_NE(std::find(dc.Calls().begin(), dc.Calls().end(), "ROP2 10"), dc.Calls().end());
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    // The fixture's four root objects and the empty block.
    EXPECT_EQ(document->GetRootList().GetCount(), 5); // empty paper: nothing changed
    EXPECT_TRUE(InRoot(*document, empty));
}

TEST_F(EraseObjectsTest, ATouchedWordGoesWholeAndClusterInkOnlyUnderTheSquare) {
    const std::vector<std::pair<std::string, int>> kept{{"aaaa", 50}, {"bbbb", 50}, {"cc", 100},
                                                        {"ink", 100}, {"eeee", 0},  {"ffff", 50}};
    CLogos* dddd = W(4);
    // The square reaches from 20 to 80 units right of the word's left edge, so it touches a part
    // of "dddd", yet the whole word must go.
    Erase({dddd->GetBoundsRect().left + 50, dddd->GetBoundsRect().bottom - 20}, 30);
    EXPECT_EQ(Words(*blockA), kept);
    ExpectSelectionConsistent(*document);

    // Across the first stroke of the drawing's ink, away from the rectangle's outline.
    EraseAndLayout({6000, 4400}, 60);
    // The ink is looked up anew, not taken from the cluster member, which the eraser may have
    // replaced. CLogos has to be ruled out because a word passes the cast to CCluster too.
    CRectObList* ink = nullptr;
    for (CObject* object : document->GetRootList())
        for (CObject* child : *static_cast<CRectObList*>(object))
            if (dynamic_cast<CCluster*>(child) && !dynamic_cast<CLogos*>(child))
                ink = static_cast<CRectObList*>(child);
    ASSERT_NE(ink, nullptr) << DumpObjectTree(document->GetRootList());
    // The square (5940, 4340)-(6060, 4460) cuts the stroke at y 4400 in two; with the untouched
    // stroke at 5600 that makes three.
    ASSERT_EQ(ink->GetCount(), 3) << DumpObjectTree(*ink);
    for (CObject* object : *ink) {
        const LRect& bounds = static_cast<CStroke*>(object)->GetBounds();
        // The two pieces must stop at the sides of the square; the third test lets the lower
        // stroke through, as it spans the same x range further down.
        EXPECT_TRUE(bounds.right <= 5940 || bounds.left >= 6060 || bounds.top > 4460)
            << object_tree_dump::RectText(bounds);
    }
    EXPECT_EQ(Words(*blockA), kept);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
    const std::vector<LPARAM> hints = view->Hints();
    ASSERT_FALSE(hints.empty());
    // The flush must come after all the other hints of the erasure.
    EXPECT_EQ(hints.back(), HintFlushRemembered);
}

TEST_F(EraseObjectsTest, ErasingInkElsewhereLeavesTheCaretOnItsWord) {
    CDocTextCaret& caret = document->GetCaret();
    ASSERT_TRUE(caret.MoveToWord(W(5)));
    // The same cut as in the test before, laid out again, but with the caret on a word of another
    // block, where it must stay.
    EraseAndLayout({6000, 4400}, 60);
    EXPECT_EQ(caret.GetWord(), W(5));
    ExpectSelectionConsistent(*document);
}

TEST_F(EraseObjectsTest, ErasingTheLastContentOfTheCurrentBlockRemovesIt) {
    document->SetCurrentObject(blockB, 0);
    const CRectObList* gone = blockB;
    // A copy, as the block may be gone after the erasure; gone is used just as an address from
    // then on.
    const LRect bounds = blockB->GetBoundsRect();
    // Half the width and 10 more covers the block from side to side, so both its words are
    // touched.
    Erase({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2},
          static_cast<std::int16_t>(bounds.Width() / 2 + 10));
    EXPECT_FALSE(InRoot(*document, gone));
    // The current block must not go on pointing to the object that was removed.
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
    EXPECT_EQ(document->GetRootList().GetCount(), 3);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
}

TEST_F(EraseObjectsTest, ADeletionThatRemovesALaterObjectVisitsEveryOtherOnce) {
    // Block B's words are selected: deleting the word touched in block A takes them too, and
    // block B, which the square also meets, is gone before its turn.
    document->SelectObject(W(7), blockB, 0);
    document->SelectObject(W(8), blockB, 0);
    auto* counted = new CountingDrawing;
    // The rectangle gives the counting drawing some content, so it is not taken for an object that
    // the eraser has emptied.
    auto* shape = new CRectangle;
    shape->GetBoundsRect() = LRect(3000, 3000, 3100, 3100);
    shape->GetFrameRect() = shape->GetBoundsRect();
    counted->AddTail(shape);
    counted->RecalcBounds();
    // The frame is set from the bounds just worked out, since the drawing is built by hand without
    // a layout.
    counted->GetFrameRect() = counted->GetBoundsRect();
    JournalInsertAfter(document->GetRootList().Find(blockB), counted, document->GetRootList());
    const CRectObList* laterBlock = blockB;
    const LPoint ffff = Centre(W(6));
    // The square spans y from 1700 to 3700.
    Erase({ffff.x, 2700}, 1000); // from line 2 of block A down into block B's top
    EXPECT_FALSE(InRoot(*document, laterBlock));
    EXPECT_TRUE(InRoot(*document, counted));
    // Block B vanishes while the walk is still before it. The drawing behind it must be neither
    // skipped nor visited again when the walk goes on.
    EXPECT_EQ(counted->visits, 1);
    EXPECT_EQ(Words(*blockA).size(), 5U) << DumpObjectTree(*blockA); // "eeee", "ffff" gone
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
}

// The eraser's square drawn twice on a picture leaves every pixel as it was.
using DrawEraserFrameTest = SelectEraseTest;

TEST_F(DrawEraserFrameTest, DrawnTwiceTheImageIsAsItWas) {
    const QImage original = PatternImage(120, 90);
    QImage image = original;
    CCoordMapperList pictureAreas;
    pictureAreas.Add(RECT{0, 0, 60, 90}, LRect{0, 0, 600, 900});
    pictureAreas.Add(RECT{60, 0, 120, 90}, LRect{0, 900, 600, 1800});
    {
        // The painter has a block of its own, so that painting has ended before the image is
        // compared.
        CQtDC painter(image);
        document->DrawEraserFrame({300, 400}, 100, &painter, &pictureAreas);
    }
    EXPECT_NE(image, original);
    // Units 200 to 400 across are pixels 20 to 40, grown to 19 to 41, and 300 to 500 down are 30
    // to 50, grown to 29 to 51. So (19, 40) lies on the left edge and (30, 40) well inside. In the
    // second area the frame falls above the picture.
    EXPECT_NE(image.pixel(19, 40), original.pixel(19, 40)); // the left edge, grown by a pixel
    EXPECT_EQ(image.pixel(30, 40), original.pixel(30, 40)); // inside: hollow
    {
        CQtDC painter(image);
        document->DrawEraserFrame({300, 400}, 100, &painter, &pictureAreas);
    }
    EXPECT_EQ(image, original);
}

} // namespace
