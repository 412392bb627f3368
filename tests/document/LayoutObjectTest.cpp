// Placement of content in the root list: containers, the tail, the layout loop and its hints,
// the empty page kept at the end, drawings placed from shapes, new ink and recognised words,
// pictures, pastes and word guides.
#include "document/RecordingDocView.h"
#include "document/RecordingPenRecognizer.h"
#include "document/RecordingWordGroupCluster.h"
#include "document/ViewHints.h"
#include "imagelib/Image.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/CoordMapperList.h"
#include "model/Diagram.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Rectangle.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/AppValues.h"
#include "platform/MemoryState.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/document/HintArgumentView.h"
#include "tests/document/SelectionInvariant.h"
#include "tests/document/VornDocFixture.h"
#include "tests/support/InkCodecEnvironment.h"
#include "tests/support/ObjectTreeDump.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

// Returns a heap object that the caller owns until it is put into a list or deleted. The bounds
// are written straight through the reference GetBoundsRect hands out, so ExtendFrame has to run
// afterwards, once there are bounds to work from.
CRectangle* MakeRectangle(LRect bounds) {
    auto* shape = new CRectangle;
    shape->GetBoundsRect() = bounds;
    shape->ExtendFrame();
    return shape;
}

// A drawing holding one rectangle, as a caller hands it to LayoutObject.
CDiagram* MakeDrawing(LRect bounds) {
    auto* drawing = new CDiagram;
    drawing->AddTail(MakeRectangle(bounds));
    // The order counts: the child must be in the list before the drawing's bounds are
    // recalculated, and the frame update comes after the bounds it goes with.
    drawing->RecalcBounds();
    drawing->UpdateFrameRect(LRect{1, 1, 1, 1});
    return drawing;
}

// Holds one current document and one recording view, so a test can check both the object tree and
// the exact hints the document sent. The later suites are aliases of this fixture or derive from
// it. Tests that measure a single action clear view->updates just before it.
class LayoutObjectTest : public VornDocFixture {
protected:
    LayoutObjectTest() {
        document = MakeDocument();
        // The view is attached after OnNewDocument, so nothing sent while the document was set up
        // ends up in its record.
        document->OnNewDocument();
        view = std::make_unique<CRecordingDocView>(document.get(), &frame);
        document->MakeCurrent();
    }
    ~LayoutObjectTest() override {
        // The view is destroyed before the contents are deleted, so it is no longer there when
        // DeleteContents runs.
        view.reset();
        document->DeleteContents();
    }

    // Lays drawing out alone with flags; answers LayoutObject's answer.
    BOOL Place(CRectObList* object, const LayoutFlags& flags) {
        // The list is a local, so a successful LayoutObject must have taken the object out of it;
        // the emptiness check confirms that. A test that expects failure builds its own list
        // instead, because there the object stays behind and has to be freed.
        CRectObList work;
        work.AddTail(object);
        const BOOL placed = document->LayoutObject(work, flags);
        EXPECT_TRUE(work.IsEmpty());
        return placed;
    }
    long Count(LPARAM hint) const {
        // Kept in a local so that begin and end come from the same vector, even if Hints builds a
        // new one on each call.
        const std::vector<LPARAM> hints = view->Hints();
        return std::count(hints.begin(), hints.end(), hint);
    }

    // Declaration order matters: the view is built from pointers to the document and the frame, so
    // it stands last and is destroyed first.
    std::unique_ptr<CVornDoc> document;
    CRecordingDocFrame frame;
    std::unique_ptr<CRecordingDocView> view;
};

// Shapes and ink clusters ask for a drawing, words for a text block, and a drawing or block for an
// empty container of its own class. A plain list has no container, and the null answer is what
// later makes LayoutObject fail for it.
TEST_F(LayoutObjectTest, ContainersFollowTheClassOfTheObject) {
    struct Row {
        CRectObList* object;
        const char* container; // null: none
    };
    // These objects live on the stack. That works because CreateContainerFor only looks at the
    // object: the container comes back empty, and the test deletes the container alone.
    CRectangle shape;
    CCluster cluster;
    CLogos word;
    CAbzatz block;
    CDiagram drawing;
    CRectObList plain;
    for (const Row& row :
         {Row{&shape, "CDiagram"}, Row{&cluster, "CDiagram"}, Row{&word, "CAbzatz"},
          Row{&block, "CAbzatz"}, Row{&drawing, "CDiagram"}, Row{&plain, nullptr}}) {
        CRectObList* container = document->CreateContainerFor(row.object);
        if (!row.container) {
            EXPECT_EQ(container, nullptr);
            continue;
        }
        ASSERT_NE(container, nullptr) << row.container;
        EXPECT_STREQ(container->GetRuntimeClass()->m_lpszClassName, row.container);
        EXPECT_TRUE(container->IsEmpty());
        delete container;
    }
}

TEST_F(LayoutObjectTest, ADrawingMidPageIsPlacedAndTheViewsRecomputeLast) {
    CDiagram* drawing = MakeDrawing({2000, 3000, 3000, 3600});
    ASSERT_TRUE(Place(drawing, layout_flags::Drawing));
    ASSERT_EQ(document->GetRootList().GetCount(), 1);
    CRectObList* placed = CRectObList::AsList(document->GetRootList().GetHead());
    EXPECT_STREQ(placed->GetRuntimeClass()->m_lpszClassName, "CDiagram");
    // One child means the placed drawing holds the rectangle directly, not a second drawing
    // wrapped around it.
    EXPECT_EQ(placed->GetCount(), 1);
    EXPECT_EQ(placed->GetBoundsRect(), (LRect{2000, 3000, 3000, 3600}));
    ASSERT_FALSE(view->Hints().empty());
    EXPECT_EQ(view->Hints().back(), HintScrollRanges);
    // Exactly one scroll range hint, and it is the last hint: the views recompute once, after the
    // layout has finished changing the tree.
    EXPECT_EQ(Count(HintScrollRanges), 1);
    // Objects parked in the detached tail during layout must be back in the root list by now;
    // anything left here would be absent from the document.
    EXPECT_TRUE(document->m_detachedTail.IsEmpty());
}

TEST_F(LayoutObjectTest, RedrawHintsReachTheViewsOnlyWithTheHintsFlag) {
    // The first drawing is the target the second merges into; force collects hints for it.
    ASSERT_TRUE(Place(MakeDrawing({2000, 3000, 3000, 3600}), layout_flags::Drawing));
    // Cleared so that the counts below cover one placement each. The three rectangles are nested,
    // {2100, 3100, 2900, 3500} and {2200, 3200, 2800, 3400} both lying inside the first, so both
    // later drawings meet the same target.
    view->updates.clear();
    ASSERT_TRUE(Place(MakeDrawing({2100, 3100, 2900, 3500}), layout_flags::Drawing.WithHints(0)));
    EXPECT_EQ(Count(HintRect), 0);
    view->updates.clear();
    ASSERT_TRUE(Place(MakeDrawing({2200, 3200, 2800, 3400}), layout_flags::Drawing));
    EXPECT_GT(Count(HintRect), 0);
    EXPECT_EQ(view->Hints().back(), HintScrollRanges);
}

TEST_F(LayoutObjectTest, ContentInTheLastPageExtendsTheDocumentByAPage) {
    const std::int32_t page = PageMetrics.height;
    // The bottom at page - 1000 falls in the first page, so the document ends at 2 * page. The
    // next drawing ends at 2 * page - 2000, in the second page, which moves the end to 3 * page.
    // In whole-number division the end is (bottom / page + 2) * page.
    ASSERT_TRUE(Place(MakeDrawing({2000, page - 2000, 3000, page - 1000}), layout_flags::Drawing));
    // The page holding the bottom is the first; the document ends one whole page after it.
    EXPECT_EQ(document->GetRootList().GetFrameRect().bottom, 2 * page);
    ASSERT_TRUE(
        Place(MakeDrawing({2000, 2 * page - 3000, 3000, 2 * page - 2000}), layout_flags::Drawing));
    EXPECT_EQ(document->GetRootList().GetFrameRect().bottom, 3 * page)
        << DumpObjectTree(document->GetRootList());
    // Content higher up leaves the end where it is, however often it is laid out.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Place(MakeDrawing({4000, 1000, 5000, 2000}), layout_flags::Drawing));
    // The last drawing ends at 2000, far above the current end. Repeating the layout shows that
    // the extension depends on where content lies and does not add a page per call.
    EXPECT_EQ(document->GetRootList().GetFrameRect().bottom, 3 * page);
}

TEST_F(LayoutObjectTest, AZeroPageHeightKeepsTheRootFrame) {
    const LRect before = document->GetRootList().GetFrameRect();
    // With no page height there is no whole page to extend by, so the layout must still succeed
    // and leave the root frame exactly as it was.
    PageMetrics.height = 0;
    ASSERT_TRUE(Place(MakeDrawing({2000, 3000, 3000, 3600}), layout_flags::Drawing));
    EXPECT_EQ(document->GetRootList().GetFrameRect(), before);
}

TEST_F(LayoutObjectTest, AnObjectWithoutContainerFailsAndStaysWithTheCaller) {
    CRectObList work;
    auto* plain = new CRectObList;
    work.AddTail(plain);
    // Failure is reported by the return value and leaves ownership unchanged: the object is still
    // in the caller's list and nothing has entered the root list. The scroll range hint goes out
    // all the same, so views get their closing hint on both paths.
    EXPECT_FALSE(document->LayoutObject(work, layout_flags::Drawing));
    ASSERT_EQ(work.GetCount(), 1);
    EXPECT_EQ(work.GetHead(), plain);
    EXPECT_TRUE(document->GetRootList().IsEmpty());
    EXPECT_EQ(view->Hints().back(), HintScrollRanges);
    // Neither the document nor a container took the object, so the test frees it.
    delete plain;
}

// The last argument chooses where the cut falls: 0 detaches what follows the given object, 1
// detaches the object itself as well. The answer is TRUE when something was detached.
TEST_F(LayoutObjectTest, DetachTailMovesTheObjectsAfterOneInOrder) {
    CRectObList& root = document->GetRootList();
    CDiagram* first = MakeDrawing({0, 0, 10, 10});
    CDiagram* second = MakeDrawing({0, 100, 10, 110});
    CDiagram* third = MakeDrawing({0, 200, 10, 210});
    for (CDiagram* drawing : {first, second, third})
        JournalAddTail(drawing, root);
    CRectObList tail;
    EXPECT_TRUE(document->DetachTail(first, tail, 0));
    EXPECT_EQ(root.GetCount(), 1);
    ASSERT_EQ(tail.GetCount(), 2);
    EXPECT_EQ(tail.GetHead(), second);
    EXPECT_EQ(tail.GetTail(), third);
    // The tail still lists second and third from the call before, and this call empties it without
    // deleting them. For a moment no list holds the two, which is why they are added to the root
    // again right away.
    EXPECT_FALSE(document->DetachTail(third, tail, 0)); // nothing after the last: emptied
    EXPECT_TRUE(tail.IsEmpty());
    JournalAddTail(second, root);
    JournalAddTail(third, root);
    // With 1 the named object goes too: second and third land in the tail, and the root keeps
    // first alone.
    EXPECT_TRUE(document->DetachTail(second, tail, 1));
    EXPECT_EQ(tail.GetCount(), 2);
    EXPECT_EQ(root.GetCount(), 1);
    // The objects go back into the root list so that the fixture's DeleteContents finds them. The
    // tail then drops its pointers, so that it does not list objects the document holds.
    JournalAddTailList(tail, root);
    tail.RemoveAll();
}

TEST_F(LayoutObjectTest, HintsGoOutOneByOneAndTheListEndsEmpty) {
    CObList hints;
    // The hints are allocated here and handed over with the list; the test does not touch them
    // again. Two separate rectangles must give two updates, so they are not merged into one larger
    // area.
    hints.AddTail(new RectHint({0, 0, 10, 10}, 2));
    hints.AddTail(new RectHint({20, 0, 30, 10}, 2));
    document->UpdateViewsWithHints(hints);
    EXPECT_TRUE(hints.IsEmpty());
    ASSERT_EQ(view->updates.size(), 2U);
    for (const CRecordingView::Update& update : view->updates)
        EXPECT_EQ(update.hint, HintRect);
}

TEST_F(LayoutObjectTest, PlaceInDiagramRefusesAShapeAboveTheDocument) {
    // The shape ends at -2000, wholly above the top of the document. It is refused with null, the
    // tree stays untouched, the single hint sent is HintObject, and the shape still belongs to the
    // caller.
    CRectangle* above = MakeRectangle({1000, -3000, 2000, -2000});
    EXPECT_EQ(document->PlaceInDiagram(above), nullptr);
    EXPECT_TRUE(document->GetRootList().IsEmpty());
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintObject}));
    delete above;

    CRectangle* shape = MakeRectangle({1000, 2000, 2000, 3000});
    // On success the document holds a copy and the caller keeps the original, which is why the
    // shape is deleted in both halves of the test. Changing the shape afterwards would not change
    // the document; the returned pointer is the one to use.
    CRectObList* copy = document->PlaceInDiagram(shape);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shape);
    ASSERT_EQ(document->GetRootList().GetCount(), 1);
    // The copy sits inside a drawing that is the only root object, not directly in the root list.
    EXPECT_EQ(document->GetRootList().FindParent(copy), document->GetRootList().GetHead());
    EXPECT_EQ(copy->GetBoundsRect(), shape->GetBoundsRect());
    EXPECT_TRUE(document->IsModified());
    delete shape;
}

// A stroke through points.
CStroke* MakeStroke(std::initializer_list<LPoint> points) {
    auto* stroke = new CStroke;
    stroke->SetPenWidth(2);
    stroke->AddPoints(std::vector<LPoint>(points));
    return stroke;
}

using InsertInkWordTest = LayoutObjectTest;

TEST_F(InsertInkWordTest, BrushInkOfSeveralStrokesBecomesOneClusterInANewDrawing) {
    document->m_tool = ToolBrush;
    CWordGroupCluster& collector = document->GetCollector();
    for (std::int32_t x : {2000, 2400, 2800}) {
        // The stroke dies at the end of each pass while the collector still counts three strokes
        // afterwards, so AddStroke has to keep a copy of its own.
        std::unique_ptr<CStroke> stroke(MakeStroke({{x, 4000}, {x + 200, 4300}, {x + 300, 4100}}));
        collector.AddStroke(*stroke, 0, 0, FALSE);
    }
    ASSERT_EQ(collector.GetCount(), 3);
    // CommitInk empties the collector. Without that, the same strokes would be placed again by the
    // next commit.
    EXPECT_TRUE(document->CommitInk(0, 0, 1, 0));
    EXPECT_EQ(collector.GetCount(), 0);
    CRectObList& root = document->GetRootList();
    ASSERT_EQ(root.GetCount(), 1) << DumpObjectTree(root);
    CRectObList* drawing = CRectObList::AsList(root.GetHead());
    EXPECT_STREQ(drawing->GetRuntimeClass()->m_lpszClassName, "CDiagram");
    ASSERT_EQ(drawing->GetCount(), 1);
    CRectObList* cluster = CRectObList::AsList(drawing->GetHead());
    EXPECT_STREQ(cluster->GetRuntimeClass()->m_lpszClassName, "CCluster");
    // The three strokes stay together in one cluster. Its left edge is 2000, the smallest x of the
    // first stroke, so brush ink is not moved to a line or a caret.
    EXPECT_EQ(cluster->GetCount(), 3);
    EXPECT_EQ(cluster->GetBoundsRect().left, 2000);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(InsertInkWordTest, PenInkMidPageBecomesAWordOnTheNearestRuledLine) {
    document->m_tool = ToolPen;
    // All three are switched off so that the ink is placed where it was written: no remote view,
    // no recognition and no caret position comes into play.
    document->m_viewFlags = 0;
    document->m_immediateRecognition = 0;
    document->m_remoteWriting = 0;
    CCluster ink;
    ink.AddStroke(MakeStroke({{3000, 4100}, {3100, 4400}, {3200, 4150}}));
    ink.AddStroke(MakeStroke({{3300, 4100}, {3400, 4400}}));
    // InsertInkWord takes the strokes out of the cluster it is given. The word in the document
    // owns them afterwards, and the caller's cluster is left empty.
    CRectObList* placed = document->InsertInkWord(ink, nullptr, nullptr, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(ink.GetCount(), 0);
    CRectObList& root = document->GetRootList();
    ASSERT_EQ(root.GetCount(), 1) << DumpObjectTree(root);
    CRectObList* block = CRectObList::AsList(root.GetHead());
    EXPECT_STREQ(block->GetRuntimeClass()->m_lpszClassName, "CAbzatz");
    EXPECT_EQ(block->FindParent(placed), block);
    auto* word = dynamic_cast<CLogos*>(placed);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->GetCount(), 2);
    // Written where it was written, its baseline on a ruled line of the first page.
    EXPECT_EQ(word->GetBoundsRect().left, 3000);
    // The baseline is stored as an offset from the top of the bounds. Ruled lines start at the
    // page's top margin and repeat every lineSpacing, so the remainder is 0 on a line. The ink
    // reaches down to 4400, and the line chosen must be less than one spacing away.
    const std::int32_t baseline = word->GetBoundsRect().top + word->GetBaseLineOffset();
    EXPECT_EQ((baseline - PageMetrics.top) % PageMetrics.lineSpacing, 0) << baseline;
    EXPECT_LT(std::abs(baseline - 4400), PageMetrics.lineSpacing);
}

TEST_F(InsertInkWordTest, NothingIsPlacedForEmptyInk) {
    CCluster ink;
    // Pen and brush ink are placed along different paths, so both are tried. Empty ink gives null
    // and sends no hint, and the views have nothing to redraw.
    for (std::int16_t tool : {ToolPen, ToolBrush}) {
        document->m_tool = tool;
        EXPECT_EQ(document->InsertInkWord(ink, nullptr, nullptr, 0), nullptr);
    }
    EXPECT_TRUE(document->GetRootList().IsEmpty());
    EXPECT_TRUE(view->updates.empty());
}

} // namespace

namespace {

using SelectionTest = LayoutObjectTest;

// Selection is held twice: as the document's m_selection list and as a bit in each object.
// ExpectSelectionConsistent checks that the two agree, and it is called after each step that could
// change one without the other.
TEST_F(SelectionTest, AddShowAndClearKeepTheListAndTheBitTogether) {
    ASSERT_TRUE(Place(MakeDrawing({2000, 3000, 3000, 3600}), layout_flags::Drawing));
    ASSERT_TRUE(Place(MakeDrawing({2000, 6000, 3000, 6600}), layout_flags::Drawing));
    // The second drawing merges into the first: select its two shapes.
    CRectObList& root = document->GetRootList();
    ASSERT_EQ(root.GetCount(), 1);
    auto* drawing = CRectObList::AsList(root.GetHead());
    ASSERT_EQ(drawing->GetCount(), 2);
    auto* first = CRectObList::AsList(drawing->GetHead());
    EXPECT_TRUE(document->IsSelectionEmpty());
    view->updates.clear();
    document->AddToSelection(first, 1, 1);
    document->AddToSelection(first, 1, 0); // once only
    // The second call for the same object neither lists it again nor sends another hint, so a
    // single marks hint is expected for the two calls.
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintSelectionMarks}));
    ExpectSelectionConsistent(*document);

    // The list holds both shapes and the first is already selected, so the selection grows from
    // one to two, not to three.
    document->AddListToSelection(*drawing, 0, 0);
    document->ShowSelection(1);
    EXPECT_EQ(document->m_selection.GetCount(), 2);
    ExpectSelectionConsistent(*document);
    // The block holding every selected object is current.
    EXPECT_EQ(document->m_currentTextBlock, drawing);

    view->updates.clear();
    document->ClearSelection(1);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
    // One marks hint for each of the two objects that lose their marks, then a closing
    // HintNothing. On an empty selection the closing hint is left out too.
    EXPECT_EQ(view->Hints(),
              (std::vector<LPARAM>{HintSelectionMarks, HintSelectionMarks, HintNothing}));
    view->updates.clear();
    document->ClearSelection(1); // already empty: no hint 12
    EXPECT_TRUE(view->updates.empty());
}

TEST_F(SelectionTest, EmptyingTheDocumentLeavesNoSelectionAndNoCurrentBlock) {
    document->m_tool = ToolPen;
    CCluster ink;
    ink.AddStroke(MakeStroke({{3000, 4100}, {3100, 4400}}));
    CRectObList* word = document->InsertInkWord(ink, nullptr, nullptr, 0);
    ASSERT_NE(word, nullptr);
    document->AddToSelection(word, 1, 0);
    document->SetCurrentFromSelection();
    // The word itself is selected, yet the current object becomes the text block that holds it,
    // here the only object in the root list.
    EXPECT_EQ(document->m_currentTextBlock, document->GetRootList().GetHead());
    // The word is deselected first, so that the caret calls below have to select it themselves.
    document->ClearSelection(0);
    // The caret stands on the new word: it selects it, not once detached.
    document->GetCaret().SetDetached(1);
    EXPECT_EQ(document->SelectCaretObject(0), nullptr);
    document->GetCaret().SetDetached(0);
    EXPECT_EQ(document->SelectCaretObject(0), word);
    ExpectSelectionConsistent(*document);
    // The word is still selected at this point. The selection and the current block are pointers
    // into the tree that is about to be deleted, so they have to be dropped together with it.
    document->DeleteContents();
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
    EXPECT_TRUE(document->GetRootList().IsEmpty());
}

TEST_F(SelectionTest, DisposingOfTheCurrentBlockLeavesNoneCurrent) {
    document->m_tool = ToolPen;
    CCluster ink;
    ink.AddStroke(MakeStroke({{3000, 4100}, {3100, 4400}}));
    ASSERT_NE(document->InsertInkWord(ink, nullptr, nullptr, 0), nullptr);
    CRectObList& root = document->GetRootList();
    document->SetCurrentObject(CRectObList::AsList(root.GetHead()), 0);
    ASSERT_NE(document->m_currentTextBlock, nullptr);
    // Taking the block out of the root list does not delete it. DeleteWithUndo does, and by then
    // m_currentTextBlock must no longer point at the block.
    CObject* block = JournalRemoveHead(root);
    DeleteWithUndo(block);
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
    document->SetCurrentObject(nullptr, 1); // reads nothing freed (ASan)
}

} // namespace

namespace {

using DisposeUnplacedTest = LayoutObjectTest;

// DisposeUnplaced must cope with two states: the container is in both the work list and the root
// list, or it is in the work list alone. In both it has to leave no pointer in either list and to
// dispose of the container and its object once.
TEST_F(DisposeUnplacedTest, NothingOfAFailedPlacementRemains) {
    // The layout failed after the new container went into the root list, between content.
    CRectObList& root = document->GetRootList();
    CDiagram* before = MakeDrawing({0, 0, 10, 10});
    CDiagram* after = MakeDrawing({0, 200, 10, 210});
    JournalAddTail(before, root);
    auto* container = new CDiagram;
    auto* cluster = new CCluster;
    JournalAddTail(cluster, *container);
    // The new container goes between two drawings that were there before. If the clean-up removed
    // by position at either end, it would take a neighbour; checking the head and the tail
    // afterwards shows that it does not.
    JournalAddTail(container, root);
    JournalAddTail(after, root);
    CRectObList work;
    JournalAddTail(container, work);
    document->DisposeUnplaced(work, cluster, container);
    EXPECT_TRUE(work.IsEmpty());
    ASSERT_EQ(root.GetCount(), 2) << DumpObjectTree(root);
    EXPECT_EQ(root.GetHead(), before);
    EXPECT_EQ(root.GetTail(), after);

    // The container never reached the root list and still holds the object.
    container = new CDiagram;
    // New objects are needed because the first pair was disposed of; the old pointers must not be
    // used again.
    cluster = new CCluster;
    JournalAddTail(cluster, *container);
    JournalAddTail(container, work);
    document->DisposeUnplaced(work, cluster, container);
    EXPECT_TRUE(work.IsEmpty());
    EXPECT_EQ(root.GetCount(), 2);
}

} // namespace

namespace {

// Extends the base fixture with content that selection tests can point at. The two drawings merge
// into one on placement, so left and right are siblings in placement order, and their bounds leave
// a gap from x 3000 to 5000.
class SelectOperationsTest : public LayoutObjectTest {
protected:
    // One drawing holding two rectangles, side by side.
    void SetUp() override {
        ASSERT_TRUE(Place(MakeDrawing({2000, 3000, 3000, 3600}), layout_flags::Drawing));
        ASSERT_TRUE(Place(MakeDrawing({5000, 3000, 6000, 3600}), layout_flags::Drawing));
        CRectObList& root = document->GetRootList();
        ASSERT_EQ(root.GetCount(), 1) << DumpObjectTree(root);
        drawing = CRectObList::AsList(root.GetHead());
        ASSERT_EQ(drawing->GetCount(), 2);
        left = CRectObList::AsList(drawing->GetHead());
        right = CRectObList::AsList(drawing->GetTail());
        // Dropped here so that a test's first hint check sees nothing of the layout above.
        view->updates.clear();
    }
    CRectObList* drawing = nullptr;
    CRectObList* left = nullptr;
    CRectObList* right = nullptr;
};

TEST_F(SelectOperationsTest, SelectingByObjectAndByPointKeepsTheListAndTheBitTogether) {
    // The point is the middle of the left rectangle's top edge: x 2500 lies between 2000 and 3000,
    // and y 3000 is its top.
    EXPECT_EQ(document->SelectObjectAt({2500, 3000}, 20, 0, 1), left);
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintSelectionMarks}));
    EXPECT_EQ(document->SelectObjectAt({2500, 3000}, 20, 0, 1), left); // selected already
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    // Selecting an object again still answers the object but sends no second hint. A caller cannot
    // tell from the answer whether the selection changed.
    EXPECT_EQ(view->Hints().size(), 1U);
    // A miss answers null and leaves the earlier selection alone: left is still counted when right
    // is added below.
    EXPECT_EQ(document->SelectObjectAt({4000, 9000}, 20, 0, 1), nullptr); // nothing there
    ExpectSelectionConsistent(*document);

    view->updates.clear();
    EXPECT_EQ(document->SelectObject(right, nullptr, 1), right);
    // Here HintNothing comes before the marks hint. The repeated call after it finds right already
    // selected and leaves the count at two.
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintNothing, HintSelectionMarks}));
    EXPECT_EQ(document->SelectObject(right, drawing, 0), right);
    EXPECT_EQ(document->m_selection.GetCount(), 2);
    ExpectSelectionConsistent(*document);
    // An object outside the document's tree must not enter the selection, since the list would
    // then point at something the document does not hold.
    CRectangle stray;
    EXPECT_EQ(document->SelectObject(&stray, nullptr, 1), nullptr); // not in the document
    document->ClearSelection(0);
    ExpectSelectionConsistent(*document);
}

TEST_F(SelectOperationsTest, DeletingTheSelectionRemovesOnlyWhatWasSelected) {
    document->SetCurrentObject(drawing, 0);
    document->SelectObject(left, drawing, 0);
    view->updates.clear();
    document->DeleteSelection(1);
    EXPECT_TRUE(document->IsSelectionEmpty());
    CRectObList& root = document->GetRootList();
    ASSERT_EQ(root.GetCount(), 1) << DumpObjectTree(root);
    EXPECT_EQ(root.GetHead(), drawing);
    ASSERT_EQ(drawing->GetCount(), 1);
    // The surviving child is the same right object, not a rebuilt one, and the drawing keeps its
    // place in the root list.
    EXPECT_EQ(drawing->GetHead(), right);
    ExpectSelectionConsistent(*document);
    ASSERT_FALSE(view->Hints().empty());
    // The first hint concerns the removed object, so its place is redrawn; HintNothing closes the
    // sequence, as it does when a selection is cleared.
    EXPECT_EQ(view->Hints().front(), HintObject);
    EXPECT_EQ(view->Hints().back(), HintNothing);

    // The last shape goes with its emptied drawing, which stops being current.
    document->SelectObject(right, drawing, 0);
    document->DeleteSelection(0);
    EXPECT_TRUE(root.IsEmpty()) << DumpObjectTree(root);
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
    EXPECT_TRUE(document->IsSelectionEmpty());
}

using ExtractSelectionTest = SelectOperationsTest;

TEST_F(ExtractSelectionTest, AWhollySelectedEmptyBlockStaysAliveInTheDestination) {
    CRectObList& root = document->GetRootList();
    auto* block = new CAbzatz;
    block->GetBoundsRect() = {2000, 8000, 6000, 8400};
    block->UpdateFrameRect(LRect{1, 1, 1, 1});
    JournalAddTail(block, root);
    document->AddToSelection(block, 1, 0);
    CRectObList taken;
    // The block itself moves, not a copy: the same pointer appears in taken, no longer selected
    // and with its bounds unchanged. Being empty must not get it thrown away as a leftover
    // container.
    document->ExtractSelection(taken, 0, 1, 1, 1, 1);
    ASSERT_EQ(taken.GetCount(), 1);
    EXPECT_EQ(taken.GetHead(), block);
    EXPECT_FALSE(block->IsSelected());
    EXPECT_EQ(block->GetBoundsRect(), (LRect{2000, 8000, 6000, 8400}));
    EXPECT_EQ(root.Find(block), nullptr);
    EXPECT_EQ(root.GetCount(), 1); // the drawing, untouched
    EXPECT_EQ(drawing->GetCount(), 2);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
    // Extracted objects belong to the destination list's owner, here the test, so it has to
    // dispose of them.
    DeleteWithUndo(JournalRemoveHead(taken));
}

TEST_F(ExtractSelectionTest, ASelectedShapeLeavesInADrawingOfItsOwn) {
    document->SelectObject(right, drawing, 0);
    CRectObList taken;
    // A shape cannot stand alone at the top level, so it arrives inside a new drawing. The shape
    // is still the original object, while the container is new and must not be marked as selected.
    document->ExtractSelection(taken, 0, 0, 1, 1, 1);
    ASSERT_EQ(taken.GetCount(), 1) << DumpObjectTree(taken);
    CRectObList* container = CRectObList::AsList(taken.GetHead());
    EXPECT_STREQ(container->GetRuntimeClass()->m_lpszClassName, "CDiagram");
    EXPECT_FALSE(container->IsSelected());
    ASSERT_EQ(container->GetCount(), 1);
    EXPECT_EQ(container->GetHead(), right);
    EXPECT_FALSE(right->IsSelected());
    // The source drawing survives because left is still in it. DeleteSelection, by contrast,
    // removes a drawing that it has emptied.
    ASSERT_EQ(drawing->GetCount(), 1);
    EXPECT_EQ(drawing->GetHead(), left);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
    DeleteWithUndo(JournalRemoveHead(taken));
}

} // namespace

namespace {

using SelectAreaTest = SelectOperationsTest;

// A closed circle of radius around centre, in small steps.
std::unique_ptr<CStroke> Lasso(LPoint centre, int radius) {
    std::vector<LPoint> circle;
    // Running to 40 inclusive gives 41 points, and the last falls on the first, which closes the
    // curve. For centre (2500, 3300) and radius 900, step 0 gives (3400, 3300), step 10 gives
    // (2500, 4200) and step 40 gives (3400, 3300) again.
    for (int step = 0; step <= 40; ++step) {
        const double angle = step * 2 * 3.14159265358979 / 40;
        circle.push_back(
            {centre.x + static_cast<std::int32_t>(std::lround(radius * std::cos(angle))),
             centre.y + static_cast<std::int32_t>(std::lround(radius * std::sin(angle)))});
    }
    auto lasso = std::make_unique<CStroke>();
    lasso->AddPoints(circle);
    return lasso;
}

TEST_F(SelectAreaTest, ALassoSelectsWhatItEncloses) {
    // The corners of the left rectangle are about 583 units from this centre, the root of 500² +
    // 300², so it lies well inside the radius of 900. The circle reaches x 3400, short of the
    // right rectangle at 5000.
    std::unique_ptr<CStroke> lasso = Lasso({2500, 3300}, 900);
    EXPECT_EQ(document->SelectArea(lasso.get(), 1, 1, nullptr), nullptr); // skipped
    EXPECT_EQ(document->SelectArea(lasso.get(), 0, 0, nullptr), nullptr); // not a lasso
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(document->SelectArea(lasso.get(), 0, 1, nullptr), left);
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintSelectionMarks}));
    ExpectSelectionConsistent(*document);
    // This circle spans y 8400 to 10200, below both rectangles, so it encloses nothing. The old
    // selection is cleared first, so the emptiness checked next can only come from this call.
    std::unique_ptr<CStroke> empty = Lasso({2500, 9300}, 900);
    document->ClearSelection(0);
    EXPECT_EQ(document->SelectArea(empty.get(), 0, 1, nullptr), nullptr);
    EXPECT_TRUE(document->IsSelectionEmpty());
}

} // namespace

namespace {

// The drawing of two rectangles, a view that keeps hint values, and one page area of ten
// document units a pixel.
class MoveResizeTest : public SelectOperationsTest {
protected:
    MoveResizeTest() : values(document.get()) {
        // Pixels 850 by 1100 map to units 8500 by 11000. The feedback functions need such an area
        // to turn document offsets into pixels to draw.
        areas.Add(RECT{0, 0, 850, 1100}, LRect{0, 0, 8500, 11000});
    }

    // A second view on the same document: the recording view keeps which hints came, and this one
    // keeps what they carried, such as flush values and rectangles.
    HintArgumentView values;
    CCoordMapperList areas;
};

// On the top edge of the left rectangle, away from its handles.
constexpr LPoint OnLeftEdge{2200, 3000};

struct EndMoveRow {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and receive what
    // they need as parameters. An ASSERT that fails inside one returns from the lambda only; the
    // checks in the test body still run.
    void (*act)(CVornDoc& document, CCoordMapperList& areas); // after the left one is selected
    bool moved;
};

class EndMoveTest : public MoveResizeTest, public ::testing::WithParamInterface<EndMoveRow> {};

TEST_P(EndMoveTest, OnlyAMoveThatChangedSomethingIsLaidOut) {
    const EndMoveRow& row = GetParam();
    // Taken before the object is selected and compared after EndMove has cleared the selection, so
    // the two dumps describe the document in the same state.
    const std::string before = DumpObjectTree(document->GetRootList());
    document->SelectObject(left, drawing, 0);
    row.act(*document, areas);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
    EXPECT_EQ(document->m_duplicate, nullptr);
    // One flush is sent in every row. Its value is 1 after a real move and 0 when nothing changed,
    // so views drop the remembered area even if there is nothing to redraw.
    EXPECT_EQ(values.flushes, (std::vector<std::int32_t>{row.moved ? 1 : 0}));
    // Placing the drawings in SetUp goes through LayoutObject alone, which leaves the modified
    // flag clear, so the flag tells whether EndMove itself changed the document. Comparing with
    // FALSE turns the BOOL into a bool that can be compared with the row.
    EXPECT_EQ(document->IsModified() != FALSE, row.moved);
    if (!row.moved) {
        EXPECT_EQ(DumpObjectTree(document->GetRootList()), before);
        return;
    }
    // The rectangle stays in the document where it was dropped.
    EXPECT_NE(document->GetRootList().FindParent(left), nullptr);
    // The drop offset was (0, 1000): the top goes from 3000 to 4000 and the bottom from 3600 to
    // 4600, while x stays the same. It is still the original object, although a duplicate existed
    // during the drag.
    EXPECT_EQ(left->GetBoundsRect(), (LRect{2000, 4000, 3000, 4600}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EndMoveTest,
    ::testing::Values(EndMoveRow{"EndsWhereItStarted",
                                 [](CVornDoc& document, CCoordMapperList& areas) {
                                     ASSERT_TRUE(document.StartMove(OnLeftEdge, 20));
                                     CRecordingDC dc;
                                     document.DrawSelectionFrames({500, 1000}, dc, areas);
                                     // Offsets are relative to the last position, so (500, 1000)
                                     // and (-500, -1000) add up to zero. Drawing feedback alone
                                     // must not count as a move; the total decides.
                                     document.DrawSelectionFrames({-500, -1000}, dc, areas);
                                     document.EndMove(0);
                                 },
                                 false},
                      EndMoveRow{"StartRepeatedBeforeTheEnd",
                                 [](CVornDoc& document, CCoordMapperList&) {
                                     ASSERT_TRUE(document.StartMove(OnLeftEdge, 20));
                                     ASSERT_TRUE(
                                         document.StartMove(OnLeftEdge, 20)); // the first copy goes
                                     document.EndMove(0);
                                 },
                                 false},
                      EndMoveRow{"ForcedWithoutStart",
                                 [](CVornDoc& document, CCoordMapperList&) { document.EndMove(1); },
                                 false},
                      EndMoveRow{"ForcedAfterTheSelectionWasCleared",
                                 [](CVornDoc& document, CCoordMapperList&) {
                                     ASSERT_TRUE(document.StartMove(OnLeftEdge, 20));
                                     // Clearing the selection while a move is under way leaves the
                                     // duplicate without its selected object. The forced end must
                                     // still dispose of the duplicate, send its flush and leave
                                     // the tree as it was.
                                     document.ClearSelection(0);
                                     document.EndMove(1);
                                 },
                                 false},
                      EndMoveRow{"DownByTwoLines",
                                 [](CVornDoc& document, CCoordMapperList& areas) {
                                     ASSERT_TRUE(document.StartMove(OnLeftEdge, 20));
                                     CRecordingDC dc;
                                     document.DrawSelectionFrames({0, 1000}, dc, areas);
                                     document.EndMove(0);
                                 },
                                 true}),
    [](const ::testing::TestParamInfo<EndMoveRow>& row) { return std::string(row.param.what); });

using StartMoveTest = MoveResizeTest;

TEST_F(StartMoveTest, ItNeedsASelectedBody) {
    EXPECT_FALSE(document->StartMove(OnLeftEdge, 20)); // nothing selected
    document->SelectObject(left, drawing, 0);
    view->updates.clear();
    EXPECT_FALSE(document->StartMove({2200, 5000}, 20)); // off the rectangle
    // The middle of the top edge, (2000 + 3000) / 2 = 2500, is a handle. Handles belong to
    // resizing, so a move may not start there even though the point lies on the outline.
    EXPECT_FALSE(document->StartMove({2500, 3000}, 20)); // its top handle
    EXPECT_TRUE(view->updates.empty());
    EXPECT_EQ(document->m_duplicate, nullptr);
    ASSERT_TRUE(document->StartMove(OnLeftEdge, 20));
    // The move works with a copy held in m_duplicate, which exists from StartMove until EndMove.
    // The refused starts above must not have created one.
    ASSERT_NE(document->m_duplicate, nullptr);
    EXPECT_NE(document->m_duplicate, left);
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintRememberObject}));
    // Ends the move that was started, so that the duplicate does not outlive the test.
    document->EndMove(0);
}

using EndResizeTest = MoveResizeTest;

TEST_F(EndResizeTest, APictureKeepsItsProportionsAndItsDraggedAreaIsRedrawn) {
    auto* picture = new CImage;
    // The picture measures 100 by 50, so its proportion is two to one. The bounds of 2000 by 1000
    // below agree with it, and any later correction therefore comes from the drag.
    picture->GetPicture()->SetSize(100, 50);
    picture->SetImageFlags(CImage::FlagKeepAspect);
    picture->GetBoundsRect() = {2000, 6000, 4000, 7000};
    picture->ExtendFrame();
    auto* holder = new CDiagram;
    holder->AddTail(picture);
    holder->RecalcBounds();
    holder->UpdateFrameRect(LRect{1, 1, 1, 1});
    ASSERT_TRUE(Place(holder, layout_flags::Drawing));
    ASSERT_NE(document->GetRootList().FindParent(picture), nullptr);
    document->SelectObject(picture, nullptr, 0);
    EXPECT_FALSE(document->StartResize({3000, 6500}, 20)); // inside, on no handle
    ASSERT_TRUE(document->StartResize({4000, 7000}, 20));  // the bottom-right handle
    EXPECT_EQ(document->m_resizedObject, picture);
    CRecordingDC dc;
    document->DrawResizeFeedback({1000, 1000}, dc, areas);
    // While dragging, the bounds follow the pointer freely: 2000 by 1000 grows to 3000 by 2000,
    // without regard to the proportions. The correction is made in EndResize: 3000 * 50 / 100 =
    // 1500, so the bottom becomes 7500.
    EXPECT_EQ(picture->GetBoundsRect(), (LRect{2000, 6000, 5000, 8000}));
    document->EndResize();
    // Three pictures wide, so one and a half high; the rectangle dragged is redrawn.
    EXPECT_EQ(picture->GetBoundsRect(), (LRect{2000, 6000, 5000, 7500}));
    // The area redrawn is the rectangle as it was dragged, not the final one. Redrawing only down
    // to 7500 would leave the strip from there to 8000 with stale feedback.
    EXPECT_EQ(values.rects, (std::vector<LRect>{{2000, 6000, 5000, 8000}}));
    EXPECT_EQ(values.flushes, (std::vector<std::int32_t>{1}));
    EXPECT_NE(document->GetRootList().FindParent(picture), nullptr);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->m_resizedObject, nullptr);
    EXPECT_EQ(document->m_duplicate, nullptr);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
}

TEST_F(EndResizeTest, AResizeThatChangedNothingOnlyClearsTheSelection) {
    document->EndResize(); // no resized object: nothing at all
    EXPECT_TRUE(view->updates.empty());
    document->SelectObject(right, drawing, 0);
    const std::string before = DumpObjectTree(document->GetRootList());
    ASSERT_TRUE(document->StartResize({6000, 3600}, 20));
    CRecordingDC dc;
    document->DrawResizeFeedback({500, 500}, dc, areas);
    // The two offsets cancel, so the corner is back at (6000, 3600). EndResize must notice that
    // the size is unchanged and neither lay the object out again nor mark the document as
    // modified.
    document->DrawResizeFeedback({-500, -500}, dc, areas);
    document->EndResize();
    EXPECT_EQ(DumpObjectTree(document->GetRootList()), before);
    EXPECT_EQ(values.flushes, (std::vector<std::int32_t>{0}));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->m_duplicate, nullptr);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
}

using DropFloatingTest = MoveResizeTest;

TEST_F(DropFloatingTest, FloatingObjectsArePlacedAndTheToolComesBack) {
    CRectObList& floating = document->GetFloatingList();
    CDiagram* pasted = MakeDrawing({2000, 8000, 3000, 8600});
    // The bit is set while the object is not in m_selection, as the floating list is separate from
    // the selection. After the drop the object is in the document, so the bit must have been
    // cleared or the consistency check fails.
    pasted->SetSelected(TRUE);
    floating.AddTail(pasted);
    auto* stray = new CRectObList; // no container takes it: disposed of
    floating.AddTail(stray);
    document->m_previousTool = ToolSelect;
    document->m_tool = ToolPaste;
    // The 7 is only a recognisable value: finding it in m_cursor afterwards shows that the saved
    // cursor was put back.
    document->m_savedCursor = HCURSOR::FromValue(7);
    document->DropFloating();
    EXPECT_TRUE(floating.IsEmpty());
    EXPECT_EQ(document->m_tool, ToolSelect);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(7));
    CRectObList& root = document->GetRootList();
    // The pointer is only compared here, never followed, because the object has already been
    // disposed of.
    EXPECT_EQ(root.Find(stray), nullptr);
    bool placed = false;
    // The rectangle is looked up by its bounds, two levels down, because the layout may have moved
    // it into another drawing; the pasted container need not be the one that holds it now.
    for (CObject* object : root)
        for (CObject* child : *CRectObList::AsList(object))
            placed |= CRectObList::AsList(child)->GetBoundsRect() == LRect{2000, 8000, 3000, 8600};
    EXPECT_TRUE(placed) << DumpObjectTree(root);
    EXPECT_TRUE(document->IsModified());
    ExpectSelectionConsistent(*document);
}

// A picture of many colours, so that any pixel drawn over shows.
QImage Pattern() {
    QImage image(850, 1100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + y) * 3) & 0xff));
    return image;
}

using MoveFeedbackTest = MoveResizeTest;

// Feedback is drawn over the picture and removed by drawing it again, with no saved background.
// The test draws into a real image and compares all pixels: after the first call the image must
// differ, and after the second it must be the original again.
TEST_F(MoveFeedbackTest, FeedbackDrawnTwiceLeavesThePictureAsItWas) {
    const QImage original = Pattern();
    QImage image = original;
    CQtDC dc(image);
    // The fixture added a single area, so the head is the one that covers the whole image. The
    // list hands out base pointers, hence the cast.
    CCoordMapper& area = *static_cast<CCoordMapper*>(areas.GetHead());

    document->SelectObject(left, drawing, 0);
    document->SelectObject(right, drawing, 0);
    ASSERT_TRUE(document->StartMove(OnLeftEdge, 20));
    document->DrawSelectionFrames({500, 1000}, dc, areas);
    EXPECT_NE(dc.Image(), original);
    document->DrawSelectionFrames({-500, -1000}, dc, areas);
    EXPECT_EQ(dc.Image(), original);
    EXPECT_EQ(left->GetBoundsRect(), (LRect{2000, 3000, 3000, 3600}));
    document->EndMove(0);

    CDiagram* pasted = MakeDrawing({2000, 8000, 3000, 8600});
    document->GetFloatingList().AddTail(pasted);
    document->DrawFloatingObjects({250, 500}, dc, area);
    EXPECT_NE(dc.Image(), original);
    // Drawing floating objects also moves them by the given offset: 2000 + 250 = 2250 and 8000 +
    // 500 = 8500. A following call with offset (0, 0) stays in place, so it draws over the same
    // pixels and removes them.
    EXPECT_EQ(pasted->GetBoundsRect(), (LRect{2250, 8500, 3250, 9100}));
    document->DrawFloatingObjects({0, 0}, dc, area);
    EXPECT_EQ(dc.Image(), original);
    document->DrawFloatingFrames({500, 500}, dc, areas);
    EXPECT_NE(dc.Image(), original);
    document->DrawFloatingFrames({-500, -500}, dc, areas);
    EXPECT_EQ(dc.Image(), original);

    document->SelectObject(right, drawing, 0);
    ASSERT_TRUE(document->StartResize({6000, 3600}, 20));
    document->DrawResizeFeedback({500, 500}, dc, areas);
    EXPECT_NE(dc.Image(), original);
    document->DrawResizeFeedback({-500, -500}, dc, areas);
    EXPECT_EQ(dc.Image(), original);
    document->EndResize();
    // The feedback needs a drawing mode of its own. If that mode were left in the device context,
    // whatever is drawn next would be combined with the picture instead of covering it.
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

// A pen word of two strokes written in place at (x, y).
CLogos* PlacePenWord(CVornDoc& document, std::int32_t x, std::int32_t y) {
    // Changes the document's tool as a side effect, so a test that needs another one has to set it
    // after this call. The ink spans x to x + 500 and y to y + 300, with a gap from x + 200 to x +
    // 400 between the strokes. The result is null if what was placed is not a word.
    document.m_tool = ToolPen;
    CCluster ink;
    ink.AddStroke(MakeStroke({{x, y}, {x + 100, y + 300}, {x + 200, y + 50}}));
    ink.AddStroke(MakeStroke({{x + 400, y}, {x + 500, y + 300}}));
    return dynamic_cast<CLogos*>(document.InsertInkWord(ink, nullptr, nullptr, 0));
}

// Placement of what the user or a peer adds: recognised words, a given text, remote writing,
// writing over a selection, typed results, pictures, pastes and word guides.
class PlacementTest : public LayoutObjectTest {
protected:
    PlacementTest() {
        // Pen input with recognition and remote writing off is the common starting point. Tests
        // switch on just the one setting they are about.
        document->m_tool = ToolPen;
        document->m_viewFlags = 0;
        document->m_immediateRecognition = 0;
        document->m_remoteWriting = 0;
    }
    // The scale is a global, and the remote writing test changes it, so it is set back to 100 for
    // whatever runs next.
    ~PlacementTest() override { ViewScalePercent = 100; }

    CRecordingPenRecognizer& Recognizer() {
        // The cast is not checked at run time: it relies on the fixture's document having been
        // built with the recording classes.
        return static_cast<CRecordingPenRecognizer&>(document->GetRecognizer());
    }
    CRecordingWordGroupCluster& Collector() {
        return static_cast<CRecordingWordGroupCluster&>(document->GetCollector());
    }
    // One stroke per x into the collector, grouped one word each.
    void Write(std::initializer_list<std::int32_t> xs, std::int32_t y = 4100) {
        for (std::int32_t x : xs) {
            std::unique_ptr<CStroke> stroke(MakeStroke({{x, y}, {x + 100, y + 300}, {x + 200, y}}));
            Collector().AddStroke(*stroke, 0, 0, FALSE);
            // Each stroke adds a group size of 1, so n strokes are split into n words. The sizes
            // pile up across calls, which is why a test that writes repeatedly clears them in
            // between.
            Collector().wordSizes.push_back(1);
        }
    }
    // Every word of the document in document order.
    std::vector<CLogos*> Words() {
        std::vector<CLogos*> words;
        // A std::function is used because the lambda has to call itself. A word is collected and
        // not entered, so its own children are not visited; objects that are not lists are
        // skipped.
        std::function<void(CRectObList&)> walk = [&](CRectObList& list) {
            for (CObject* object : list) {
                if (auto* word = dynamic_cast<CLogos*>(object))
                    words.push_back(word);
                else if (CRectObList* child = CRectObList::AsList(object))
                    walk(*child);
            }
        };
        walk(document->GetRootList());
        return words;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (CLogos* word : Words())
            texts.push_back(word->Text().Std());
        return texts;
    }
    CLogos* PlaceInkWord(std::int32_t x, std::int32_t y = 4100) {
        return PlacePenWord(*document, x, y);
    }
};

using InsertGroupedWordsTest = PlacementTest;

TEST_F(InsertGroupedWordsTest, ImmediateRecognitionGivesEachWordItsOwnPiece) {
    document->m_immediateRecognition = 1;
    Recognizer().answers = {"hello", "world"};
    Write({3000, 5000});
    // Both answers pass through the recognizer's result text as one string and are then dealt out
    // word by word, so two recognitions and two joins belong to this single commit.
    EXPECT_TRUE(document->CommitInk(0, 0, 1, 0));
    EXPECT_EQ(Recognizer().recognitions, 2);
    EXPECT_EQ(Recognizer().joins, 2);
    EXPECT_FALSE(Recognizer().lastGuideGiven);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"hello", "world"}))
        << DumpObjectTree(document->GetRootList());
    EXPECT_TRUE(Recognizer().resultText.empty()); // used once
    EXPECT_EQ(Collector().GetCount(), 0);
    // Two words were placed but the view scrolls to the caret once, after the last of them.
    EXPECT_EQ(view->caretScrolls, 1);
    // The caret stands at the end of the last word.
    EXPECT_EQ(document->GetCaret().GetWord(), Words().back());
    ExpectSelectionConsistent(*document);
}

TEST_F(InsertGroupedWordsTest, EachWordTakesTheNextPieceOrKeepsItsOwnText) {
    struct Row {
        std::string result; // as a peer's recognised text sets it
        std::vector<std::string> texts;
    };
    using namespace std::string_literals;
    // Pieces are separated by NUL characters. An empty first piece leaves the first word without
    // text, as in "\0two\0"; a missing piece does the same for the second; and a surplus third
    // piece, the c, is dropped. The s suffix is needed because a plain literal would end at its
    // first NUL.
    for (const Row& row :
         {Row{"one"s, {"one", ""}}, Row{"one\0"s, {"one", ""}}, Row{"\0two\0"s, {"", "two"}},
          Row{""s, {"", ""}}, Row{"a\0b\0c\0"s, {"a", "b"}}}) {
        // Each row starts from an empty document and no leftover group sizes, otherwise Texts
        // would also return the words of the row before.
        document->DeleteContents();
        Collector().wordSizes.clear();
        Recognizer().resultText = row.result;
        Write({3000, 5000});
        EXPECT_TRUE(document->CommitInk(0, 0, 1, 0));
        // The length is printed instead of the text, since the rows contain NUL characters.
        EXPECT_EQ(Texts(), row.texts) << row.result.size();
        EXPECT_TRUE(Recognizer().resultText.empty());
        ExpectSelectionConsistent(*document);
    }
    EXPECT_EQ(Recognizer().recognitions, 0); // immediate recognition is off
}

using WritingOverASelectionTest = SelectOperationsTest;

TEST_F(WritingOverASelectionTest, ReplacesItAtTheLeftAndBottomOfTheFirstSelectedObject) {
    document->m_tool = ToolPen;
    document->SelectObject(left, drawing, 0);
    auto& collector = static_cast<CRecordingWordGroupCluster&>(document->GetCollector());
    // The stroke is written at (7000, 8000), far from the selected rectangle. That makes it clear
    // below that the word's position comes from the selection and not from the ink.
    std::unique_ptr<CStroke> stroke(MakeStroke({{7000, 8000}, {7100, 8300}, {7200, 8000}}));
    collector.AddStroke(*stroke, 0, 0, FALSE);
    collector.wordSizes = {1};
    EXPECT_TRUE(document->CommitInk(0, 0, 1, 0));
    EXPECT_TRUE(document->IsSelectionEmpty());
    ExpectSelectionConsistent(*document);
    // Writing first removes the selected object. The position at its left and bottom, x 2000 and y
    // 3600, must therefore be read before the deletion.
    ASSERT_EQ(drawing->GetCount(), 1) << DumpObjectTree(document->GetRootList());
    EXPECT_EQ(drawing->GetHead(), right);
    ASSERT_EQ(document->GetRootList().GetCount(), 2) << DumpObjectTree(document->GetRootList());
    auto* word =
        dynamic_cast<CLogos*>(CRectObList::AsList(document->GetRootList().GetTail())->GetHead());
    ASSERT_NE(word, nullptr) << DumpObjectTree(document->GetRootList());
    // At the rectangle's left, on the ruled line of its bottom.
    EXPECT_EQ(word->GetBoundsRect().left, 2000);
    // The frame spans the ruled line on which the word stands, so the line that contains y 3600 is
    // the one with its top above 3600 and its bottom at or below it. The next check ties the
    // frame's bottom to the baseline.
    EXPECT_LT(word->GetFrameRect().top, 3600);
    EXPECT_GE(word->GetFrameRect().bottom, 3600);
    EXPECT_EQ(word->GetFrameRect().bottom, word->GetBoundsRect().top + word->GetBaseLineOffset());
}

TEST_F(InsertInkWordTest, PenInkInTheLastPageExtendsTheDocumentByOnePage) {
    document->m_tool = ToolPen;
    const std::int32_t page = PageMetrics.height;
    CCluster ink;
    ink.AddStroke(MakeStroke({{3000, page - 1600}, {3100, page - 1300}}));
    ASSERT_NE(document->InsertInkWord(ink, nullptr, nullptr, 0), nullptr);
    // The ink ends at page - 1300, in the first page, so the same rule holds for words as for
    // drawings: one whole page is kept after the page with the last content.
    EXPECT_EQ(document->GetRootList().GetFrameRect().bottom, 2 * page);
    ExpectSelectionConsistent(*document);
}

using InsertInkWordTextTest = PlacementTest;

TEST_F(InsertInkWordTextTest, AGivenTextTakesTheInksColourFontAndLeadingSpace) {
    CLogos ink;
    CStroke* stroke = MakeStroke({{3000, 4100}, {3100, 4400}});
    stroke->SetColor(RGB(200, 0, 0));
    ink.AddStroke(stroke);
    ink.SetLeadingSpace(500); // an ink word's blank is 1 unit wide
    // The caret feedback is counted on the active view, so the recording view is made active for
    // this insertion. It is reset below, because the fixture's view will not live as long as the
    // application object might use it.
    m_app.activeView = view.get();
    auto* word = dynamic_cast<CLogos*>(document->InsertInkWord(ink, "Hello", nullptr, 0));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->Text().Std(), "Hello");
    EXPECT_EQ(word->GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(word->GetFontIndex(), ink.GetFontIndex());
    // Five characters need six positions: one before each and one after the last.
    EXPECT_EQ(word->GetPositions().size(), 6U);
    EXPECT_GT(word->GetBoundsRect().Width(), 0);
    // The same space in whole blanks of the text's font.
    EXPECT_NEAR(word->GetLeadingSpace(), 500, word->GetSpaceWidth() / 2 + 1);
    EXPECT_EQ(word->GetCount(), 1); // the ink stays with the text
    EXPECT_EQ(ink.GetCount(), 0);
    EXPECT_EQ(view->Hints().front(), HintObject); // the ink's place redrawn first
    EXPECT_EQ(document->GetCaret().GetWord(), word);
    EXPECT_TRUE(document->GetCaret().IsAtWordEnd());
    // The active view's caret feedback was hidden while the caret moved, and shown again.
    EXPECT_GT(view->caretHides, 0);
    EXPECT_EQ(view->caretShows, view->caretHides);
    m_app.activeView = nullptr;

    // A recognised word brings its own text colour.
    CLogos recognised;
    recognised.AddStroke(MakeStroke({{3000, 8100}, {3100, 8400}}));
    recognised.SetText(CString("old"));
    recognised.SetTextColor(RGB(0, 0, 180));
    word = dynamic_cast<CLogos*>(document->InsertInkWord(recognised, "new", nullptr, 0));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->Text().Std(), "new");
    EXPECT_EQ(word->GetTextColor(), RGB(0, 0, 180));
}

TEST_F(InsertInkWordTextTest, RemoteWritingScalesTheWordAboutItsBaselineAtTheCaret) {
    document->m_remoteWriting = 1;
    // The program runs with the ink codec's tables: the scaled strokes then come out of the
    // codec, which rounds a corner by a few units. Without them they stay as scaled.
    for (const bool tables : {true, false})
        for (std::int16_t scale : {100, 200, 50}) {
            SCOPED_TRACE(tables ? "codec" : "no codec");
            // The guards sit in optionals so that one of them, or neither, can be active in a
            // pass. They end with the pass, before the next one sets up its own state. Unloading
            // is only needed when tables are loaded at all.
            std::optional<ScopedInkTablesLoaded> loaded;
            std::optional<ScopedInkTablesUnloaded> unloaded;
            if (tables)
                loaded.emplace();
            else if (GetInkCodeTables())
                unloaded.emplace();
            document->DeleteContents();
            ViewScalePercent = scale;
            CTextCaret& caret = document->GetCaret();
            // A detached caret stands at free coordinates and not on a word. The ink is written at
            // (3000, 4100), so a word that starts at x 1500 can only have been placed by the
            // caret.
            caret.SetDetached(1);
            caret.SetX(1500);
            caret.SetY(6000);
            CCluster ink;
            ink.AddStroke(MakeStroke({{3000, 4100}, {3400, 4100}, {3400, 4500}}));
            auto* word = dynamic_cast<CLogos*>(document->InsertInkWord(ink, nullptr, nullptr, 1));
            ASSERT_NE(word, nullptr);
            const LRect& bounds = word->GetBoundsRect();
            const int size = 400 * scale / 100;
            // The ink is 400 by 400, so the sizes are 400, 800 and 200. With the codec the extra
            // allowance is size / 25, that is 16, 32 and 8, plus 2 for rounding; without it the 2
            // alone remain.
            const int rounding = tables ? size / 25 : 0;
            EXPECT_NEAR(bounds.Width(), size, rounding + 2) << scale;
            EXPECT_NEAR(bounds.Height(), size, rounding + 2) << scale;
            // Placed at the caret: its baseline starts there, on the caret's ruled line.
            EXPECT_EQ(bounds.left, 1500);
            EXPECT_LT(word->GetFrameRect().top, 6000);
            EXPECT_GE(word->GetFrameRect().bottom, 6000);
        }
}

TEST_F(InsertInkWordTextTest, WithTheRemoteViewShownTheCaretsBlockPlacesTheWord) {
    CLogos* first = PlaceInkWord(3000);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(document->GetCaret().GetWord(), first);
    // With this flag set, the position of the ink no longer counts. The second word is written
    // 3000 units lower, yet it must join the block that holds the caret and stand after the first
    // word on the same line.
    document->m_viewFlags = 1;
    CLogos* second = PlaceInkWord(6000, 7100);
    ASSERT_NE(second, nullptr);
    const auto* block = dynamic_cast<CAbzatz*>(document->GetRootList().FindParent(first));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(document->GetRootList().FindParent(second), block)
        << DumpObjectTree(document->GetRootList());
    // The block takes the page's text width: the word follows the first on its line.
    CAbzatz format;
    // The expected indent is set on a scratch block and read back, so the comparison uses the
    // value as a block stores it and not the raw number.
    format.SetRightIndent(document->GetPageSetup().width - document->GetPageSetup().right);
    EXPECT_GE(block->GetRightIndent(), format.GetRightIndent()); // snapped or not
    EXPECT_GE(second->GetBoundsRect().left, first->GetBoundsRect().right);
    EXPECT_EQ(second->GetLine(), first->GetLine());
    EXPECT_EQ(second->GetBoundsRect().top + second->GetBaseLineOffset(),
              first->GetBoundsRect().top + first->GetBaseLineOffset());
}

TEST_F(InsertInkWordTextTest, BrushInkStaysWhereItWasDrawnWithTheRemoteViewShown) {
    document->m_tool = ToolBrush;
    document->m_viewFlags = 1;
    // The caret is put far from the ink as a decoy: if brush ink followed it as pen words do with
    // this view flag, the cluster would start at x 1500 and not at 3000.
    CTextCaret& caret = document->GetCaret();
    caret.SetDetached(1);
    caret.SetX(1500);
    caret.SetY(9000);
    CCluster ink;
    ink.AddStroke(MakeStroke({{3000, 4100}, {3400, 4500}}));
    CRectObList* cluster = document->InsertInkWord(ink, nullptr, nullptr, 0);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetBoundsRect().left, 3000);
    EXPECT_EQ(cluster->GetBoundsRect().top, 4100);
    EXPECT_STREQ(document->GetRootList().FindParent(cluster)->GetRuntimeClass()->m_lpszClassName,
                 "CDiagram");
}

using TypeRecognizedTextTest = PlacementTest;

TEST_F(TypeRecognizedTextTest, ABlankThenEveryCharacterButTheFinalNul) {
    struct Row {
        std::string text;
        std::string typed;
    };
    using namespace std::string_literals;
    // The text gets one leading blank, NULs between pieces become blanks, and a single NUL at the
    // end is dropped: "a\0b\0" is typed as " a b". Text without a final NUL loses nothing, and
    // empty text still types the blank.
    for (const Row& row : {Row{"ab\0"s, " ab"}, Row{"a\0b\0"s, " a b"}, Row{"ab"s, " ab"},
                           Row{""s, " "}, Row{"\0"s, " "}}) {
        view->typed.clear();
        EXPECT_TRUE(document->TypeRecognizedText(view.get(), row.text));
        EXPECT_EQ(view->typed, row.typed) << row.text.size();
    }
    // Without a view there is nothing to type into, and the call still reports success.
    EXPECT_TRUE(document->TypeRecognizedText(nullptr, "x"));
}

using InsertImageObjectTest = PlacementTest;

TEST_F(InsertImageObjectTest, ThePickedPictureIsPlacedFromThePlacementRectangle) {
    CImage& tool = document->GetImageTool();
    tool.GetBoundsRect() = {2000, 3000, 4000, 4500};
    tool.ExtendFrame();
    // The tool object supplies the placement rectangle and the picked image supplies the picture.
    // If either is missing, the answer is null and the document stays empty.
    EXPECT_EQ(document->InsertImageObject(&tool), nullptr); // nothing picked
    CImage picked;
    picked.SetImageFlags(CImage::FlagKeepAspect | CImage::FlagStoreImage);
    m_app.pickedImage = &picked;
    EXPECT_EQ(document->InsertImageObject(nullptr), nullptr);
    EXPECT_TRUE(document->GetRootList().IsEmpty());
    auto* placed = dynamic_cast<CImage*>(document->InsertImageObject(&tool));
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, &tool);
    // The placed image is a third object that combines the two: its flags come from the picked
    // image and its bounds from the tool.
    EXPECT_EQ(placed->GetImageFlags(), picked.GetImageFlags());
    EXPECT_EQ(placed->GetBoundsRect(), (LRect{2000, 3000, 4000, 4500}));
    ASSERT_EQ(document->GetRootList().GetCount(), 1);
    EXPECT_EQ(document->GetRootList().FindParent(placed), document->GetRootList().GetHead());

    // A picked file that cannot be read leaves the copied picture, redrawn.
    m_app.pickedFile = "/nonexistent/picked.bmp";
    view->updates.clear();
    tool.GetBoundsRect() = {2000, 6000, 4000, 7500};
    tool.ExtendFrame();
    placed = dynamic_cast<CImage*>(document->InsertImageObject(&tool));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetImageFlags(), picked.GetImageFlags());
    EXPECT_EQ(view->Hints().back(), HintObject);
    // The application holds a pointer to a local image, so it has to be reset before that image
    // goes out of scope.
    m_app.pickedImage = nullptr;
}

TEST_F(InsertImageObjectTest, NoObjectOfAPlacedPictureOutlivesTheDocumentsContents) {
    CImage picked;
    CMemoryState start;
    // The checkpoint is taken after the picked image exists, so that image is in both snapshots
    // and drops out of the difference.
    start.Checkpoint();
    CImage& tool = document->GetImageTool();
    tool.GetBoundsRect() = {2000, 3000, 4000, 4500};
    tool.ExtendFrame();
    m_app.pickedImage = &picked;
    ASSERT_NE(document->InsertImageObject(&tool), nullptr);
    m_app.pickedImage = nullptr;
    document->DeleteContents();
    CMemoryState end;
    end.Checkpoint();
    CMemoryState made;
    made.Difference(start, end);
    // The difference lists classes with objects left over. Neither a drawing nor an image may be
    // among them, which also covers a temporary copy made during the insertion and forgotten.
    for (const auto& count : made.Counts())
        for (const CRuntimeClass* content : {RUNTIME_CLASS(CDiagram), RUNTIME_CLASS(CImage)})
            EXPECT_NE(count.runtimeClass, content)
                << count.count << ' ' << content->m_lpszClassName;
}

using PasteListTest = SelectOperationsTest;

TEST_F(PasteListTest, AnEmptyListDeletesTheSelection) {
    document->SelectObject(left, drawing, 0);
    CRectObList empty;
    // Pasting replaces the selection, and replacing it with nothing amounts to deleting it.
    // NoPoint means that no position is given.
    EXPECT_TRUE(document->PasteList(empty, 1, CVornDoc::NoPoint));
    EXPECT_TRUE(document->IsSelectionEmpty());
    ASSERT_EQ(drawing->GetCount(), 1);
    EXPECT_EQ(drawing->GetHead(), right);
    ExpectSelectionConsistent(*document);
}

TEST_F(PasteListTest, PastedBlocksArePlacedAndTheCaretEndsOnTheirLastWord) {
    CLogos* word = PlacePenWord(*document, 3000, 8100);
    ASSERT_NE(word, nullptr);
    document->SelectObject(word, nullptr, 0);
    CRectObList cut;
    // The word comes out in one container of its own, and the block it left empty disappears, so
    // only the drawing from SetUp is left in the root list.
    document->ExtractSelection(cut, 0, 0, 1, 1, 1);
    ASSERT_EQ(cut.GetCount(), 1);
    EXPECT_EQ(document->GetRootList().GetCount(), 1) << DumpObjectTree(document->GetRootList());
    // The caret is cleared so that its position at the end can only have been set by the paste.
    document->GetCaret().Clear();
    EXPECT_TRUE(document->PasteList(cut, 1, CVornDoc::NoPoint));
    EXPECT_TRUE(cut.IsEmpty());
    CRectObList* block = document->GetRootList().FindParent(word);
    ASSERT_NE(block, nullptr) << DumpObjectTree(document->GetRootList());
    // The word is still the object that was cut, so pasting moves the objects in the list and
    // makes no copies; that is also why the list ends empty.
    EXPECT_EQ(document->GetCaret().GetWord(), word);
    EXPECT_TRUE(document->GetCaret().IsAtWordEnd());
    EXPECT_EQ(view->caretScrolls, 1);
}

using ApplyWordGuidesTest = PlacementTest;

TEST_F(ApplyWordGuidesTest, AllUnchangedOnlyRedrawsTheSelection) {
    // This value stands for "leave this guide as it is"; each of the three arguments can carry it
    // independently.
    constexpr std::int32_t U = 0x7fffffff;
    CLogos* word = PlaceInkWord(3000);
    ASSERT_NE(word, nullptr);
    document->SelectObject(word, nullptr, 0);
    const std::string before = DumpObjectTree(document->GetRootList());
    view->updates.clear();
    document->ApplyWordGuides(U, U, U);
    // Even with nothing to change, the selected word's area is remembered and then flushed with 1,
    // so it is redrawn once. The word stays selected and the tree does not change.
    EXPECT_EQ(view->Hints(), (std::vector<LPARAM>{HintRememberObject, HintFlushRemembered}));
    EXPECT_EQ(view->hintValues, (std::vector<std::int32_t>{1})); // the remembered area redrawn
    EXPECT_EQ(DumpObjectTree(document->GetRootList()), before);
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    ExpectSelectionConsistent(*document);
}

TEST_F(ApplyWordGuidesTest, AnythingButOneSelectedInkWordIsLeftAlone) {
    CLogos* first = PlaceInkWord(3000);
    CLogos* second = PlaceInkWord(3000, 8100);
    ASSERT_TRUE(first && second);
    CCluster ink;
    ink.AddStroke(MakeStroke({{3000, 12100}, {3100, 12400}}));
    CRectObList* text = document->InsertInkWord(ink, "text", nullptr, 0);
    ASSERT_NE(text, nullptr);
    const std::string before = DumpObjectTree(document->GetRootList());
    // The same three values are applied in each situation, and all of them would mean a change for
    // a single ink word. The dump does not show selection, so one taken before anything was
    // selected serves for all the cases.
    auto apply = [&] {
        view->updates.clear();
        document->ApplyWordGuides(100, 50, 3100);
        EXPECT_TRUE(view->updates.empty());
        EXPECT_EQ(DumpObjectTree(document->GetRootList()), before);
    };
    apply(); // nothing selected
    document->SelectObject(text, nullptr, 0);
    apply(); // a text word
    document->ClearSelection(0);
    document->SelectObject(first, nullptr, 0);
    document->SelectObject(second, nullptr, 0);
    apply(); // two words
}

TEST_F(ApplyWordGuidesTest, GuidesOfAPeerChangeTheSelectedInkWord) {
    constexpr std::int32_t U = 0x7fffffff;
    CLogos* word = PlaceInkWord(3000);
    ASSERT_NE(word, nullptr);
    ASSERT_EQ(word->GetCount(), 2);
    document->SelectObject(word, nullptr, 0);
    document->ApplyWordGuides(U, 120, U);
    EXPECT_EQ(word->GetXHeight(), 120);
    // Cut between the strokes: the right one becomes a word of its own.
    document->ApplyWordGuides(U, U, 3300);
    EXPECT_EQ(word->GetCount(), 1);
    const std::vector<CLogos*> words = Words();
    ASSERT_EQ(words.size(), 2U) << DumpObjectTree(document->GetRootList());
    // The order of the two words is not assumed: the piece is whichever of them is not the
    // original.
    CLogos* piece = words[0] == word ? words[1] : words[0];
    EXPECT_EQ(piece->GetCount(), 1);
    EXPECT_EQ(word->GetBoundsRect().Width(), 200); // the left stroke stays
    EXPECT_EQ(piece->GetBoundsRect().Width(), 100);
    ExpectSelectionConsistent(*document);
    EXPECT_EQ(view->Hints().back(), HintFlushRemembered);

    // Values from a peer, however large, are held to the word's fields; a cut outside the
    // word cuts nothing.
    for (std::int32_t value : {0x7ffffffe, -0x7fffffff - 1}) {
        document->ClearSelection(0);
        document->SelectObject(word, nullptr, 0);
        document->ApplyWordGuides(value, value, value);
        EXPECT_EQ(Words().size(), 2U) << value;
        ExpectSelectionConsistent(*document);
    }
}

} // namespace
