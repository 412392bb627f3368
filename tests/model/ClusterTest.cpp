// Ink clusters: building, drawing, hit testing, the eraser, splitting and scaling.
#include "model/Cluster.h"

#include "model/CoordMapper.h"
#include "platform/Diagnostics.h"
#include "platform/MemoryState.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtDC.h"
#include "tests/model/FakeDocument.h"
#include "tests/model/ObjectTrees.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so m_document exists before a test body starts
// and outlives every local the body creates.
class CClusterTest : public ::testing::Test {
protected:
    CFakeDocument m_document;
};

// The cast is unchecked, so the list must hold strokes and index must be below its count. That is
// why several tests assert the count first. The pointer is the list's own element, not a copy, so
// it can be compared for identity.
CStroke* StrokeAt(const CRectObList& cluster, int index) {
    return static_cast<CStroke*>(cluster.GetAt(cluster.FindIndex(index)));
}

// Collects the points by value and in order, so that two strokes can be compared with one
// EXPECT_EQ, and so that the result no longer depends on the stroke.
std::vector<LPoint> Points(const CStroke& stroke) {
    std::vector<LPoint> points;
    for (int i = 0; i < stroke.GetPointCount(); ++i)
        points.push_back(stroke.GetPointAt(i));
    return points;
}

// Whether the stroke's codec bytes decode to its points.
void ExpectBytesMatchPoints(const CStroke& stroke) {
    // A failing ASSERT leaves this helper only; the calling test goes on.
    ASSERT_FALSE(stroke.GetCodecBytes().IsEmpty());
    CStroke decoded;
    // The origin is handed over apart from the bytes and before decoding, so that the decoded
    // points can be compared with the source's as they stand.
    decoded.SetOrigin(stroke.GetOrigin());
    decoded.SetCodecBytes(stroke.GetCodecBytes());
    ASSERT_GT(decoded.Decompress(FALSE), 0);
    EXPECT_EQ(Points(decoded), Points(stroke));
    // The offsets must begin at zero, also in a piece whose former start was cut away by the
    // eraser.
    EXPECT_EQ(stroke.GetOffsetAt(0).x, 0);
    EXPECT_EQ(stroke.GetOffsetAt(0).y, 0);
}

// A horizontal line at y 100 from x 0 to 1000, passed through the codec as stored ink is.
CCluster* StoredLine() {
    CCluster* cluster = MakeCluster({MakeLine({0, 100}, {1000, 100}, 10)});
    // Gives the stroke the codec bytes that the erasing tests compare. Those tests check the
    // surviving ends against limits such as 450 and 550, not against exact points.
    cluster->QuantizeStrokes();
    return cluster;
}

TEST_F(CClusterTest, BuildingAndPens) {
    CCluster cluster;
    // An empty cluster still answers a pen width and a redraw margin of 1, not 0.
    EXPECT_EQ(cluster.GetWidestPen(), 1);
    EXPECT_EQ(cluster.GetRedrawMargin(), 1);
    EXPECT_EQ(cluster.GetBoundsRect(), EmptyLRect);
    cluster.AddStroke(MakeStroke({{10, 10}, {20, 30}}, 3));
    cluster.AddStroke(MakeStroke({{-5, 15}, {0, 16}}, 8));
    CStroke model;
    model.SetPenWidth(5);
    model.AddPoints(std::vector<LPoint>{{0, 40}, {1, 41}});
    // AddStrokeCopy leaves model with the caller, so a stroke on the stack is allowed here.
    // AddStroke takes the pointer itself, which the cluster later frees.
    EXPECT_EQ(cluster.AddStrokeCopy(model), 1);
    EXPECT_EQ(cluster.GetWidestPen(), 8);
    // Both margins in this test fit half the widest pen, rounded down, plus one: 8 / 2 + 1 = 5
    // here, and 1 / 2 + 1 = 1 for the empty cluster.
    EXPECT_EQ(cluster.GetRedrawMargin(), 5);
    // The bounds are the union of the bare points, without pen widths: left -5 comes from the
    // second stroke, top 10 and right 20 from the first, bottom 41 from the copied one.
    EXPECT_EQ(cluster.GetBoundsRect(), LRect(-5, 10, 20, 41));
    EXPECT_EQ(cluster.GetFrameRect(), cluster.GetBoundsRect());
    EXPECT_EQ(cluster.GetHandleSize(), 0);
    {
        // The forced creation failure lasts for this block only. AddStrokeCopy then answers 0 and
        // adds nothing, so the count checked after the block is still 3.
        CRecordingMessageBox boxes;
        const ScopedCreateFailure failure;
        EXPECT_EQ(cluster.AddStrokeCopy(model), 0);
    }
    EXPECT_EQ(cluster.GetCount(), 3);
}

TEST_F(CClusterTest, AdoptContentsThenResetFreesEachStrokeOnce) {
    CMemoryState before, after, difference;
    // The two checkpoints enclose an inner block, so that all the lists in it have run their
    // destructors before the second snapshot is taken.
    before.Checkpoint();
    {
        CCluster source;
        source.AddStroke(MakeStroke({{0, 0}, {10, 10}}));
        source.AddStroke(MakeStroke({{20, 20}, {30, 30}}));
        source.SetFlags(CRectObList::FlagSelected | CRectObList::FlagTouched);
        CCluster target;
        target.AddStroke(MakeStroke({{5, 5}, {6, 6}}));
        // AdoptContents drops the target's former strokes from the list without freeing them, so
        // the pointer must be saved first or the stroke would leak.
        CObject* unlinked = target.GetHead();
        target.AdoptContents(source);
        delete unlinked; // unlinked, not deleted
        EXPECT_EQ(target.GetCount(), 2);
        // The bounds now cover the adopted strokes alone, and the flags have come along with them.
        EXPECT_EQ(target.GetBoundsRect(), LRect(0, 0, 30, 30));
        EXPECT_EQ(target.GetFlags(), CRectObList::FlagSelected | CRectObList::FlagTouched);
        // Reset must leave the adopted strokes alive, because target lists them and passes them on
        // below. Freeing them here as well as in the destructor of other would delete them twice.
        source.Reset();
        EXPECT_EQ(source.GetCount(), 0);
        EXPECT_EQ(source.GetFlags(), 0);
        EXPECT_EQ(source.GetBoundsRect(), EmptyLRect);
        CCluster other;
        // The strokes change lists once more; other is the one that frees them when the block
        // ends.
        CCluster::TransferStrokes(target, other);
        EXPECT_EQ(target.GetCount(), 0);
        EXPECT_EQ(other.GetCount(), 2);
    }
    after.Checkpoint();
    EXPECT_FALSE(difference.Difference(before, after));
}

TEST_F(CClusterTest, HitTestLeavesTheLastHitAlone) {
    CCluster* cluster = MakeCluster({MakeStroke({{0, 0}, {100, 100}})});
    cluster->SetLastHit(7);
    std::int32_t distance = 99;
    // The point lies about 2.8 units from the diagonal (4 / sqrt 2), within the tolerance of 5. A
    // hit sets distance to 0, not to the measured 2.8.
    EXPECT_EQ(cluster->HitTest({52, 48}, distance, 5), 0);
    EXPECT_EQ(distance, 0);
    distance = 99;
    // Here the point is about 42 units away (60 / sqrt 2). A miss answers -1 and leaves distance
    // as the caller set it, hence the reset to 99 before the call.
    EXPECT_EQ(cluster->HitTest({80, 20}, distance, 5), -1);
    EXPECT_EQ(distance, 99);
    // HitTest reports through its result and distance only; neither the hit nor the miss above has
    // replaced the stored 7.
    EXPECT_EQ(cluster->GetLastHit(), 7);
    // The body answers only while the cluster is selected: the same point gives null before
    // SetSelected and the cluster after it.
    EXPECT_EQ(cluster->HitSelectedBody({52, 48}, 5), nullptr);
    cluster->SetSelected(TRUE);
    EXPECT_EQ(cluster->HitSelectedBody({52, 48}, 5), cluster);
    // Even a point exactly on the corner finds no handle on a selected cluster, in keeping with
    // its handle size of 0.
    EXPECT_EQ(cluster->HitSelectedHandle({0, 0}, 5), nullptr);
    delete cluster;
}

TEST_F(CClusterTest, SelectionMarkDrawnTwiceRestoresTheImage) {
    // A patterned background shows whether the second drawing brings back differing pixels, which
    // a plain colour would not.
    const QImage original = PatternImage(200, 200);
    QImage image = original;
    const RECT device{0, 0, 200, 200};
    const LRect logical{0, 0, 200, 200};
    CCoordMapper mapper(&device, &logical);
    CCluster* cluster = MakeCluster({MakeStroke({{10, 10}, {150, 120}, {20, 180}}, 20)});
    cluster->SetSelected(TRUE);
    {
        // The device context lives in its own block, so it is gone before the image is compared.
        CQtDC dc(image);
        cluster->DrawSelection(&dc, &mapper);
        // DrawSelection must put the raster operation back, or later drawing on the same context
        // would be combined with the image in the wrong way.
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    }
    // Without this check the test would also pass if DrawSelection drew nothing at all.
    EXPECT_NE(image, original);
    {
        CQtDC dc(image);
        cluster->DrawSelection(&dc, &mapper);
    }
    EXPECT_EQ(image, original);
    delete cluster;
}

TEST_F(CClusterTest, ErasingTheMiddleSplitsAtTheCommit) {
    // The line has zero-height bounds, which intersect nothing, and is erased all the same.
    CRectObList block;
    CCluster* cluster = StoredLine();
    ASSERT_EQ(cluster->GetBoundsRect().Height(), 0);
    Fill(&block, {cluster});
    // The eraser covers x 450 to 550 of the line. At this stage the cluster is only flagged: it
    // still has one stroke and is not selected.
    block.PruneEmpty({500, 100}, 50, nullptr, 0, 0);
    EXPECT_TRUE(cluster->TestFlags(CRectObList::FlagErased));
    ASSERT_EQ(cluster->GetCount(), 1);
    EXPECT_FALSE(cluster->IsSelected());
    // The commit does the actual split, clears the erased flag and leaves the cluster selected.
    cluster->CommitErase();
    EXPECT_FALSE(cluster->TestFlags(CRectObList::FlagErased));
    EXPECT_TRUE(cluster->IsSelected());
    ASSERT_EQ(cluster->GetCount(), 2);
    // Each piece needs codec bytes of its own; the bytes of the whole line would decode to the
    // erased points as well.
    for (int i = 0; i < 2; ++i)
        ExpectBytesMatchPoints(*StrokeAt(*cluster, i));
    EXPECT_LE(StrokeAt(*cluster, 0)->GetBounds().right, 450);
    EXPECT_GE(StrokeAt(*cluster, 1)->GetBounds().left, 550);
    // The cluster's own bounds must follow the pieces, from the left end of the first to the right
    // end of the second.
    const LRect bounds = cluster->GetBoundsRect();
    EXPECT_EQ(bounds.left, StrokeAt(*cluster, 0)->GetBounds().left);
    EXPECT_EQ(bounds.right, StrokeAt(*cluster, 1)->GetBounds().right);
    DisposeChildren(block);
}

TEST_F(CClusterTest, AStrokeTrimmedAtOneEndIsStoredAgain) {
    CCluster* cluster = StoredLine();
    // The bytes are copied before the eraser runs, since the commit replaces them in the stroke.
    const CString before = StrokeAt(*cluster, 0)->GetCodecBytes();
    // A second stroke the eraser does not reach keeps its bytes.
    CStroke* untouched = MakeLine({0, 500}, {300, 500}, 10);
    // The stroke gets its bytes before it joins the cluster, so that there is something to compare
    // after the commit.
    untouched->Compress(FALSE);
    const CString untouchedBytes = untouched->GetCodecBytes();
    cluster->AddStroke(untouched);
    // The eraser at x 0 reaches to x 50, so it takes the line's start only. One piece is left of
    // it, and the count stays at 2 with the untouched stroke. PruneEmpty is called on the cluster
    // directly here, without a container.
    cluster->PruneEmpty({0, 100}, 50, nullptr, 0, 0);
    cluster->CommitErase();
    ASSERT_EQ(cluster->GetCount(), 2);
    const CStroke& trimmed = *StrokeAt(*cluster, 0);
    EXPECT_NE(trimmed.GetCodecBytes(), before);
    ExpectBytesMatchPoints(trimmed);
    EXPECT_GE(trimmed.GetBounds().left, 50);
    EXPECT_EQ(StrokeAt(*cluster, 1)->GetCodecBytes(), untouchedBytes);
    delete cluster;
}

TEST_F(CClusterTest, AClusterWhollyUnderTheEraserLeavesItsContainer) {
    CRectObList block;
    // Both ends lie about 14 units from the eraser's centre at (100, 100), well within its reach
    // of 50, so nothing of this stroke survives.
    CCluster* gone = MakeCluster({MakeStroke({{90, 90}, {110, 110}})});
    CCluster* kept = MakeCluster({MakeStroke({{500, 500}, {600, 600}})});
    Fill(&block, {gone, kept});
    CMemoryState before, after, difference;
    before.Checkpoint();
    block.PruneEmpty({100, 100}, 50, nullptr, 0, 0);
    after.Checkpoint();
    // A cluster with nothing left goes at once in PruneEmpty, without waiting for CommitErase; the
    // one out of reach is not even flagged.
    ASSERT_EQ(block.GetCount(), 1);
    EXPECT_EQ(block.GetHead(), kept);
    EXPECT_FALSE(kept->TestFlags(CRectObList::FlagErased));
    EXPECT_FALSE(difference.Difference(before, after));
    DisposeChildren(block);
}

TEST_F(CClusterTest, SplitToStrokesMakesOnePlainClusterPerStroke) {
    CCluster cluster;
    CStroke* strokes[] = {MakeStroke({{0, 0}, {1, 1}}), MakeStroke({{10, 10}, {12, 12}}),
                          MakeStroke({{20, 20}, {25, 25}})};
    for (CStroke* stroke : strokes)
        cluster.AddStroke(stroke);
    CRectObList destination;
    {
        CRecordingMessageBox boxes;
        const ScopedCreateFailure failure(1, 1);
        // The split is all or nothing. When a creation fails it answers 0, the destination stays
        // empty, and the cluster keeps the same stroke objects in the same order.
        EXPECT_EQ(cluster.SplitToStrokes(&destination), 0);
    }
    ASSERT_EQ(cluster.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StrokeAt(cluster, i), strokes[i]);
    EXPECT_EQ(destination.GetCount(), 0);

    // On success the stroke objects themselves move, one into each new cluster, and the source is
    // left empty so that they have a single owner.
    EXPECT_EQ(cluster.SplitToStrokes(&destination), 1);
    EXPECT_EQ(cluster.GetCount(), 0);
    ASSERT_EQ(destination.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* piece = CRectObList::AsList(destination.GetAt(destination.FindIndex(i)));
        // Compares the exact runtime class, so a piece of a derived class would fail here.
        EXPECT_EQ(piece->GetRuntimeClass(), RUNTIME_CLASS(CCluster));
        ASSERT_EQ(piece->GetCount(), 1);
        EXPECT_EQ(piece->GetHead(), strokes[i]);
        EXPECT_EQ(piece->GetBoundsRect(), strokes[i]->GetBounds());
    }
    // An empty cluster also answers 0, so that result does not by itself mean that a creation
    // failed.
    EXPECT_EQ(CCluster().SplitToStrokes(&destination), 0);
    DisposeChildren(destination);
}

TEST_F(CClusterTest, CloneCopiesStrokesAndFlags) {
    CCluster* cluster = MakeCluster({MakeStroke({{0, 0}, {5, 5}}), MakeStroke({{9, 9}, {7, 3}})});
    cluster->SetFlags(CRectObList::FlagSelected | CRectObList::FlagEndMark);
    // Clone returns a new object that the caller must delete.
    auto* copy = static_cast<CCluster*>(cluster->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFlags(), cluster->GetFlags());
    EXPECT_EQ(copy->GetBoundsRect(), cluster->GetBoundsRect());
    ASSERT_EQ(copy->GetCount(), 2);
    // The copy is deep: its strokes are other objects with equal points, so both clusters can be
    // deleted independently.
    EXPECT_NE(StrokeAt(*copy, 1), StrokeAt(*cluster, 1));
    EXPECT_EQ(Points(*StrokeAt(*copy, 1)), Points(*StrokeAt(*cluster, 1)));
    delete copy;
    {
        CRecordingMessageBox boxes;
        const ScopedCreateFailure failure(2, 1);
        // If a creation fails partway, Clone answers null instead of a cluster with some strokes
        // lacking.
        EXPECT_EQ(cluster->Clone(), nullptr);
    }
    delete cluster;
}

// The flags of one resize and where the stroke's two points, first (100, 100) and (200, 300), must
// end up.
struct ScaleCase {
    WORD flags;
    std::vector<LPoint> expected;
};

TEST_F(CClusterTest, ScaleToAnchorsAtTheCornerOppositeTheMovedEdge) {
    // The scale comes from the sizes of the rectangles: 300 / 100 = 3 across and 500 / 200 = 2.5
    // down. With the top-left corner fixed, (200, 300) goes to (100 + 100 x 3, 100 + 200 x 2.5) =
    // (400, 600). With the bottom-right corner fixed, (100, 100) goes to (200 - 300, 300 - 500) =
    // (-100, -200). Either flag alone fixes the top-left corner; none or both fix the
    // bottom-right.
    const ScaleCase cases[] = {
        {0, {{-100, -200}, {200, 300}}}, // top moved: bottom-right anchor
        {ResizeDescription::LeadingEdge, {{100, 100}, {400, 600}}},
        {ResizeDescription::Horizontal, {{100, 100}, {400, 600}}},
        {ResizeDescription::Horizontal | ResizeDescription::LeadingEdge,
         {{-100, -200}, {200, 300}}},
    };
    for (const ScaleCase& c : cases) {
        CCluster* reference = MakeCluster({MakeStroke({{100, 100}, {200, 300}})});
        // Cloning gives cluster the same strokes and point counts as reference, which ScaleTo
        // needs in order to scale.
        auto* cluster = static_cast<CCluster*>(reference->Clone());
        const ResizeDescription resize{LRect(100, 100, 200, 300), LRect(0, 0, 300, 500), c.flags};
        LSize correction;
        EXPECT_EQ(cluster->ScaleTo(resize, reference, correction), 1);
        EXPECT_EQ(Points(*StrokeAt(*cluster, 0)), c.expected) << c.flags;
        // The expected points are listed top-left first, so they can serve directly as the corners
        // of the bounds.
        const LRect expectedBounds(c.expected[0].x, c.expected[0].y, c.expected[1].x,
                                   c.expected[1].y);
        EXPECT_EQ(StrokeAt(*cluster, 0)->GetBounds(), expectedBounds);
        EXPECT_EQ(cluster->GetBoundsRect(), expectedBounds);
        EXPECT_EQ(cluster->GetFrameRect(), expectedBounds);
        EXPECT_EQ(correction, LSize());
        delete cluster;
        delete reference;
    }
}

TEST_F(CClusterTest, ScaleToStopsAtAPointCountMismatch) {
    CCluster* reference = MakeCluster({MakeStroke({{100, 100}, {200, 300}})});
    // Three points against the reference's two: ScaleTo must leave both the points and the bounds
    // as they were.
    CCluster* cluster = MakeCluster({MakeStroke({{100, 100}, {150, 150}, {200, 300}})});
    const ResizeDescription resize{LRect(100, 100, 200, 300), LRect(0, 0, 300, 500),
                                   ResizeDescription::LeadingEdge};
    LSize correction;
    cluster->ScaleTo(resize, reference, correction);
    EXPECT_EQ(Points(*StrokeAt(*cluster, 0)),
              (std::vector<LPoint>{{100, 100}, {150, 150}, {200, 300}}));
    EXPECT_EQ(cluster->GetBoundsRect(), LRect(100, 100, 200, 300));
    delete cluster;
    delete reference;
}

TEST_F(CClusterTest, ScaleToLeavesAnAxisOfZeroExtentUnscaled) {
    CCluster* reference = MakeCluster({MakeStroke({{100, 100}, {200, 100}})});
    auto* cluster = static_cast<CCluster*>(reference->Clone());
    // The old rectangle has no height, so a vertical scale would divide 50 by 0. Only x is scaled,
    // by 200 / 100 = 2, which takes 200 to 300; y stays 100 although the new rectangle is 50 high.
    const ResizeDescription resize{LRect(100, 100, 200, 100), LRect(100, 100, 300, 150),
                                   ResizeDescription::Horizontal};
    LSize correction;
    cluster->ScaleTo(resize, reference, correction);
    EXPECT_EQ(Points(*StrokeAt(*cluster, 0)), (std::vector<LPoint>{{100, 100}, {300, 100}}));
    EXPECT_EQ(cluster->GetBoundsRect(), LRect(100, 100, 300, 100));
    delete cluster;
    delete reference;
}

TEST_F(CClusterTest, MovesCarryTheStrokes) {
    CCluster* cluster = MakeCluster({MakeStroke({{0, 0}, {10, 10}})});
    MarkJournaled(cluster);
    // Set up after the marking and before the moves, so that the count covers the moves.
    CDiagnosticCapture capture; // every member announced has a size the journal records
    cluster->OffsetBy({5, 7});
    cluster->ResetMoveOffset();
    EXPECT_EQ(capture.AssertionCount(), 0u);
    // The mark is taken off the cluster and its stroke separately, before the further move and the
    // deletion.
    cluster->SetJournaled(0);
    StrokeAt(*cluster, 0)->SetJournaled(0);
    EXPECT_EQ(cluster->GetBoundsRect(), LRect(5, 7, 15, 17));
    EXPECT_EQ(StrokeAt(*cluster, 0)->GetOrigin(), LPoint(5, 7));
    EXPECT_EQ(StrokeAt(*cluster, 0)->GetBounds(), LRect(5, 7, 15, 17));
    // The opposite move restores the frame and the stroke's absolute points alike.
    cluster->MoveBy({-5, -7});
    EXPECT_EQ(cluster->GetFrameRect(), LRect(0, 0, 10, 10));
    EXPECT_EQ(StrokeAt(*cluster, 0)->GetPointAt(1), LPoint(10, 10));
    delete cluster;
}

TEST_F(CClusterTest, ALassoCollectsTheClustersItWindsAround) {
    CRectObList root;
    // Its corners lie about 71 units from the lasso's centre (50, 50), inside the radius of 120;
    // the other cluster starts more than 600 away.
    CCluster* inside = MakeCluster({MakeStroke({{0, 0}, {100, 100}})});
    CCluster* outside = MakeCluster({MakeStroke({{500, 500}, {600, 600}})});
    CRectObList* block = Fill(new CRectObList, {inside, outside});
    Fill(&root, {block});
    // A circle of radius 120 around the first cluster, in small steps.
    auto* lasso = new CStroke;
    std::vector<LPoint> circle;
    // The loop includes step 40, so the last point equals the first, (170, 50), and the circle is
    // closed.
    for (int step = 0; step <= 40; ++step) {
        const double angle = step * 2 * 3.14159265358979 / 40;
        circle.push_back({50 + static_cast<std::int32_t>(std::lround(120 * std::cos(angle))),
                          50 + static_cast<std::int32_t>(std::lround(120 * std::sin(angle)))});
    }
    lasso->AddPoints(circle);
    CRectObList destination;
    CRectObList* owner = nullptr;
    std::int16_t ownerSet = 0;
    // The result is 0 although a cluster was collected, so it is not a count. The finds are in
    // destination, and owner names the list that holds them.
    EXPECT_EQ(root.CollectInLasso(lasso, &destination, &owner, &ownerSet), 0);
    ASSERT_EQ(destination.GetCount(), 1);
    EXPECT_EQ(destination.GetHead(), inside);
    EXPECT_EQ(owner, block);
    // Collecting does not take the cluster from its block. The list is emptied first, so that it
    // holds no pointer to a cluster deleted with the tree.
    destination.RemoveAll();
    delete lasso;
    DisposeChildren(root);
}

TEST_F(CClusterTest, LeafRulesOfSelectionAndMerging) {
    CRectObList source;
    CCluster* cluster = MakeCluster({MakeStroke({{0, 0}, {10, 10}})});
    Fill(&source, {cluster});
    CRectObList destination;
    // Without the leading space flag the merge answers 0 and the cluster stays in source.
    EXPECT_EQ(cluster->MergeInto(&destination, &source, source.GetHeadPosition(), 1), 0);
    CRectObList selection;
    // Selecting marks the cluster and lists it in selection, but source still holds it, as the
    // later merge from source's head shows.
    source.SelectInto(&selection);
    EXPECT_TRUE(cluster->IsSelected());
    EXPECT_EQ(selection.GetHead(), cluster);
    selection.RemoveAll();
    cluster->SetFlags(CRectObList::FlagLeadingSpaceFixed);
    // With the flag set, the cluster moves from source to destination and loses all its flags, the
    // selection included.
    EXPECT_EQ(cluster->MergeInto(&destination, &source, source.GetHeadPosition(), 1), 1);
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(destination.GetHead(), cluster);
    EXPECT_EQ(cluster->GetFlags(), 0);
    CObList hints;
    cluster->CollectHints(&hints);
    ASSERT_EQ(hints.GetCount(), 1);
    EXPECT_EQ(static_cast<RectHint*>(hints.GetHead())->m_rect, LRect(0, 0, 10, 10));
    // CObList does not delete its elements, so the hint made by CollectHints is freed by hand.
    delete hints.GetHead();
    DisposeChildren(destination);
}

} // namespace
