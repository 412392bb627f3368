/*
 * Implements a group of ink strokes as one object: building, drawing, hit testing, moving,
 * scaling, erasing and splitting. The rectangles are derived from the strokes' bounds, so a method
 * that moves strokes applies the same change to both or ends in RecalcBounds. Strokes enter and
 * leave through the journal wrappers and are destroyed through DeleteWithUndo. Erasing has two
 * steps that share m_erasedStrokes: PruneEmpty cuts and remembers, CommitErase splits or
 * requantizes. Resizing also has two: ScaleTo works from a reference copy, and ApplyResize then
 * passes the result through the codec.
 */
#include "model/Cluster.h"

#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/CurrentDocument.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"
#include "platform/Diagnostics.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CCluster, CRectObList)

namespace {

// Null for a child of another class as well as for a null pointer, so callers test the result
// before use.
CStroke* AsStroke(CObject* object) {
    return dynamic_cast<CStroke*>(object);
}

// Calls visit on every stroke of cluster, in order.
template <class Visit>
void ForEachStroke(const CObList& cluster, Visit visit) {
    // visit may change a stroke but must not add or remove children while this loop walks the
    // list; PruneEmpty and CommitErase, which do, walk by POSITION instead.
    for (CObject* object : cluster)
        if (CStroke* stroke = AsStroke(object))
            visit(*stroke);
}

// The square of half around centre, as the eraser and the hit test use it.
LRect SquareAround(LPoint centre, std::int16_t half) {
    // Centre (100, 50) with half 3 gives left 97, top 47, right 103, bottom 53.
    return {Wrap32Sub(centre.x, half), Wrap32Sub(centre.y, half), Wrap32Add(centre.x, half),
            Wrap32Add(centre.y, half)};
}

// False for a stroke without entries and for one that holds gap marks alone; CommitErase destroys
// both kinds.
bool HasPoints(const CStroke& stroke) {
    const auto entries = stroke.GetOffsets();
    return std::any_of(entries.begin(), entries.end(),
                       [](POINT entry) { return !CStroke::IsGapMark(entry); });
}

// Passes stroke through the codec so that its points and bounds are what is stored and sent.
// A stroke whose entries do not start at its origin (a leading gap), or that the encoder
// cannot hold whole, keeps its points.
void Quantize(CStroke& stroke) {
    stroke.Rebase();
    // The count is tested first, so that entry 0 is not read from a stroke without entries.
    const bool startsAtOrigin =
        stroke.GetPointCount() > 0 && stroke.GetOffsetAt(0).x == 0 && stroke.GetOffsetAt(0).y == 0;
    // Each step runs only if the one before succeeded. The bounds are recomputed here only when
    // the round trip was refused at some step.
    if (!startsAtOrigin || !stroke.Compress(FALSE) || stroke.Decompress(FALSE) == 0)
        stroke.RecalcBounds();
}

// The mapping of one axis from the extent [from, from + fromExtent) onto [to, to + toExtent);
// an extent of 0 cannot be scaled and leaves the axis as it is. Scaling about an anchor maps
// from the anchor to the anchor.
struct AxisMap {
    std::int32_t from;
    std::int32_t fromExtent;
    std::int32_t to;
    std::int32_t toExtent;

    // With from 100, fromExtent 200, to 100 and toExtent 300, the value 150 becomes 100 + 50 * 300
    // / 200 = 175. When fromExtent is 0 the value is not shifted to the new start either.
    std::int32_t operator()(std::int32_t value) const {
        if (fromExtent == 0)
            return value;
        return Wrap32Add(to, MulDiv32(Wrap32Sub(value, from), toExtent, fromExtent));
    }
};

// The axes are independent: a flat rectangle is still scaled along its other axis.
struct PointMap {
    AxisMap x;
    AxisMap y;

    LPoint operator()(LPoint point) const { return {x(point.x), y(point.y)}; }
    LRect operator()(const LRect& rect) const {
        return {x(rect.left), y(rect.top), x(rect.right), y(rect.bottom)};
    }
};

} // namespace

// Uses the non-virtual ResetCluster, since an override of Reset in a derived class could not run
// yet at this point.
CCluster::CCluster() {
    CCluster::ResetCluster();
}

// Each stroke is unlinked before it is destroyed, so the list never holds a pointer to a dead
// stroke and the count falls until the loop ends.
CCluster::~CCluster() {
    while (GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(*this));
}

void CCluster::Reset() {
    ResetCluster();
}

void CCluster::ResetCluster() {
    SetFlagsWord(0);
    MutableFrame() = EmptyLRect;
    MutableBounds() = EmptyLRect;
    JournalRemoveAll(*this);
    // With the strokes unlinked, none of them is waiting for CommitErase any more.
    m_erasedStrokes.clear();
}

// Can only grow the bounds: 10 to 50 widened by 30 to 80 gives 10 to 80. There is no special case
// for an empty side; RecalcBounds relies on EmptyLRect giving way to the first stroke's edges in
// these comparisons.
void CCluster::Widen(const LRect& bounds) {
    MutableBounds().left = std::min(Bounds().left, bounds.left);
    MutableBounds().top = std::min(Bounds().top, bounds.top);
    MutableBounds().right = std::max(Bounds().right, bounds.right);
    MutableBounds().bottom = std::max(Bounds().bottom, bounds.bottom);
}

// --- Building ----------------------------------------------------------------------------------

std::int16_t CCluster::AddStroke(CStroke* stroke) {
    // Reads only the stroke's stored bounds, not its points, so they must be up to date before the
    // stroke is handed over.
    Widen(stroke->GetBounds());
    MutableFrame() = Bounds();
    JournalAddTail(stroke, *this);
    return 1;
}

std::int16_t CCluster::AddStrokeCopy(const CStroke& stroke) {
    auto* copy = static_cast<CStroke*>(SafeCreateObject(RUNTIME_CLASS(CStroke)));
    if (!copy)
        return 0;
    // Must come before AddStroke, which widens the cluster by the bounds the copy has at that
    // moment.
    copy->CopyFrom(stroke);
    return AddStroke(copy);
}

void CCluster::AdoptContents(const CRectObList& other) {
    JournalRemoveAll(*this);
    JournalAddTailList(other, *this);
    // Taken over as they are, not recomputed, so a frame that differs from the bounds in other
    // differs here too.
    MutableBounds() = other.GetBoundsRect();
    MutableFrame() = other.GetFrameRect();
    SetFlagsWord(other.GetFlags());
}

void CCluster::TransferStrokes(CCluster& from, CCluster& to) {
    // from and to must be different clusters, or the count would never reach 0. The rectangles of
    // both stay as they were, so a caller that needs them current has to recalculate them.
    while (from.GetCount() > 0)
        JournalAddTail(JournalRemoveHead(from), to);
}

std::int16_t CCluster::GetWidestPen() const {
    bool any = false;
    std::int16_t widest = 1;
    ForEachStroke(*this, [&](CStroke& stroke) {
        // The first stroke replaces the starting 1 whatever its width, so a lone pen of width 0
        // answers 0 and not 1.
        if (!any || stroke.GetPenWidth() > widest)
            widest = stroke.GetPenWidth();
        any = true;
    });
    return widest;
}

void CCluster::QuantizeStrokes() {
    ForEachStroke(*this, Quantize);
    // Comes after the strokes, because the codec can shift points and with them each stroke's
    // bounds.
    RecalcBounds();
}

// --- Bounds and drawing ------------------------------------------------------------------------

void CCluster::RecalcBounds() {
    // Starting from empty lets the bounds shrink, which Widen alone cannot do. Without strokes,
    // bounds and frame both end as EmptyLRect.
    MutableBounds() = EmptyLRect;
    ForEachStroke(*this, [this](CStroke& stroke) { Widen(stroke.GetBounds()); });
    MutableFrame() = Bounds();
}

// Ink has no layout to compute; the bounds are not refreshed here either.
std::int16_t CCluster::RecalcLayout(CDC*, std::int32_t, std::int16_t) {
    return 0;
}

std::int16_t CCluster::Draw(CDC* dc, CCoordMapper* mapper) {
    // The whole group is judged by its own rectangle, so outdated bounds would hide strokes that
    // are in view. 0 means that nothing was drawn.
    if (!mapper->IsVisible(Bounds()))
        return 0;
    ForEachStroke(*this, [&](CStroke& stroke) { stroke.Draw(*dc, *mapper, FALSE); });
    return 1;
}

void CCluster::DrawSelection(CDC* dc, CCoordMapper* mapper) {
    const int oldMode = dc->SetROP2(R2_NOTXORPEN);
    // The qualified call draws just the strokes, even when a derived class overrides Draw.
    CCluster::Draw(dc, mapper);
    dc->SetROP2(oldMode);
}

std::int16_t CCluster::GetHandleSize() {
    return 0;
}

std::int16_t CCluster::GetRedrawMargin() {
    // A widest pen of 5 gives 5 / 2 + 1 = 3; pens of width 1 still get a margin of 1.
    return static_cast<std::int16_t>(GetWidestPen() / 2 + 1);
}

// --- Hit testing -------------------------------------------------------------------------------

std::int16_t CCluster::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    const LRect square = SquareAround(point, tolerance);
    for (CObject* object : *this) {
        LRect unused;
        // With FALSE, EraseRect only answers whether the square meets the stroke; PruneEmpty
        // passes TRUE to cut it.
        if (CStroke* stroke = AsStroke(object);
            stroke && stroke->EraseRect(square, unused, FALSE)) {
            // Any touch counts as distance 0, so no later stroke could be nearer and the search
            // stops.
            distance = 0;
            return HitBody;
        }
    }
    return HitMiss;
}

CRectObList* CCluster::HitSelectedBody(LPoint point, std::int16_t tolerance) {
    std::int32_t distance = 0;
    // The selection is asked first, which spares an unselected cluster the walk over its strokes.
    return IsSelected() && HitTest(point, distance, tolerance) == HitBody ? this : nullptr;
}

// There are no handles to hit, in line with the size 0 from GetHandleSize.
CRectObList* CCluster::HitSelectedHandle(LPoint, std::int16_t) {
    return nullptr;
}

// The cluster is a leaf, so it names itself without looking at the point; callers cannot read this
// as a hit.
CRectObList* CCluster::FindNearestChild(LPoint, std::int16_t*, std::int16_t) {
    return this;
}

// Strokes are not looked up: even one that this cluster holds gets null.
CRectObList* CCluster::FindParent(const CObject*) {
    return nullptr;
}

std::int16_t CCluster::FindContainerAt(LPoint point, std::int16_t tolerance,
                                       std::int32_t& bestDistance, CRectObList*& nearestLeaf,
                                       CRectObList*&) {
    // A positive tolerance asks for the ink itself, otherwise the bounding rectangle is enough.
    // The largest start value matters because HitTest leaves distance untouched on a miss.
    std::int32_t distance = Largest32;
    const std::int16_t code = tolerance > 0 ? HitTest(point, distance, tolerance)
                                            : HitTestBody(Bounds(), point, distance);
    // Only a strictly smaller distance wins. When an earlier object already reached 0, an ink hit,
    // also 0, does not replace it.
    if (code != HitBody || distance >= bestDistance)
        return 0;
    nearestLeaf = this;
    bestDistance = distance;
    return 1;
}

// --- Moving and scaling ------------------------------------------------------------------------

void CCluster::OffsetStrokes(LSize offset) {
    ForEachStroke(*this, [offset](CStroke& stroke) {
        // The entries are offsets from the origin, so moving the origin carries every point along.
        stroke.SetOrigin(stroke.GetOrigin() + offset);
        // A stroke without points keeps EmptyLRect, which must not wrap around.
        if (stroke.GetBounds() != EmptyLRect) {
            LRect bounds = stroke.GetBounds();
            bounds.OffsetRect(offset);
            stroke.SetBounds(bounds);
        }
    });
}

void CCluster::ResetMoveOffset() {
    // Records the rectangles even while the document is moving, a state in which OffsetBy leaves
    // its records out.
    if (m_journaled) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
    }
    m_moveOffset = {};
}

void CCluster::OffsetBy(LSize offset) {
    // These records have to come before the offsets below, or they would hold the new values.
    if (m_journaled && !IsCurrentDocMoving()) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
        ForEachStroke(*this, [](CStroke& stroke) { RecordUndo(stroke.GetOrigin()); });
    }
    MutableBounds().OffsetRect(offset);
    MutableFrame().OffsetRect(offset);
    OffsetStrokes(offset);
}

void CCluster::MoveBy(LSize offset) {
    // The snapped move can differ from the offset asked for, so rectangles and strokes must all
    // use allowed, or they would drift apart.
    const LSize allowed = TakeSnappedMove(offset);
    if (allowed == LSize{})
        return;
    MutableBounds().OffsetRect(allowed);
    MutableFrame().OffsetRect(allowed);
    OffsetStrokes(allowed);
}

// Applies offset exactly as given: it is not snapped here, and the other arguments are not read.
void CCluster::OffsetWithHints(LSize& offset, CObList*, std::int16_t*, std::int16_t, CRectObList*) {
    MutableBounds().OffsetRect(offset);
    MutableFrame().OffsetRect(offset);
    OffsetStrokes(offset);
}

std::int16_t CCluster::ScaleTo(const ResizeDescription& resize, CRectObList* reference, LSize&) {
    // Called before anything changes and again at the end, so that both the old and the new state
    // pass through it.
    DrawThrough(resize.dc, resize.mappers);

    const LRect& from = resize.from;
    const LRect& to = resize.to;
    const bool horizontal = (resize.flags & ResizeDescription::Horizontal) != 0;
    const bool leading = (resize.flags & ResizeDescription::LeadingEdge) != 0;
    // The anchor is the top left corner when exactly one of the two flags is set, and the bottom
    // right corner when both or neither are.
    const LPoint anchor = horizontal != leading ? from.TopLeft() : from.BottomRight();
    // Only the size of to counts, not its place. For from 100 to 300 and a new width of 300, x =
    // 200 goes to 250 about the left edge and to 150 about the right edge.
    const PointMap scale{{anchor.x, from.Width(), anchor.x, to.Width()},
                         {anchor.y, from.Height(), anchor.y, to.Height()}};

    // Without a reference nothing is scaled, and the bounds stay as they are.
    bool complete = reference != nullptr;
    if (reference) {
        POSITION own = GetHeadPosition();
        POSITION theirs = reference->GetHeadPosition();
        while (own && theirs) {
            CStroke* stroke = AsStroke(GetNext(own));
            const CStroke* original = AsStroke(reference->GetNext(theirs));
            // Strokes are paired by their place in the list. A mismatch ends the walk, but the
            // pairs before it are already scaled.
            if (!stroke || !original || stroke->GetPointCount() != original->GetPointCount()) {
                complete = false;
                break;
            }
            // The origin is set before the points, because entries are stored relative to it.
            // Starting from the reference each time keeps rounding from adding up over repeated
            // calls.
            stroke->SetOrigin(scale(original->GetOrigin()));
            for (int i = 0; i < original->GetPointCount(); ++i)
                if (const POINT entry = original->GetOffsetAt(i); !CStroke::IsGapMark(entry))
                    stroke->SetPointAt(i, scale(original->OffsetToPoint(entry)));
            stroke->SetBounds(scale(original->GetBounds()));
        }
    }
    if (complete) {
        // Mapped from the reference's rectangle like the points, so it does not build on the
        // result of an earlier call.
        MutableBounds() = scale(reference->GetBoundsRect());
        MutableFrame() = Bounds();
    }

    DrawThrough(resize.dc, resize.mappers);
    return 1;
}

void CCluster::Rescale(const LRect& from, const LRect& to) {
    const PointMap map{{from.left, from.Width(), to.left, to.Width()},
                       {from.top, from.Height(), to.top, to.Height()}};
    // Every point is read out before the origin moves; entries decoded after that would be offsets
    // from the wrong origin. The vector serves all strokes, to reuse its storage.
    std::vector<LPoint> points;
    ForEachStroke(*this, [&](CStroke& stroke) {
        points.clear();
        for (int i = 0; i < stroke.GetPointCount(); ++i)
            if (const POINT entry = stroke.GetOffsetAt(i); !CStroke::IsGapMark(entry))
                points.push_back(map(stroke.OffsetToPoint(entry)));
        stroke.SetOrigin(map(stroke.GetOrigin()));
        // next advances only on entries that are not gap marks, the same filter as in the first
        // loop. For point, gap, point, the entries 0 and 2 receive points[0] and points[1].
        std::size_t next = 0;
        for (int i = 0; i < stroke.GetPointCount(); ++i)
            if (!CStroke::IsGapMark(stroke.GetOffsetAt(i)))
                stroke.SetPointAt(i, points[next++]);
        // EmptyLRect marks a stroke without points; mapping it would turn it into an ordinary
        // rectangle.
        if (stroke.GetBounds() != EmptyLRect)
            stroke.SetBounds(map(stroke.GetBounds()));
    });
    if (Bounds() != EmptyLRect)
        MutableBounds() = map(Bounds());
    MutableFrame() = Bounds();
}

// The description is not needed: the points already have their scaled places, and only the pass
// through the codec remains.
std::int16_t CCluster::ApplyResize(const ResizeDescription&) {
    QuantizeStrokes();
    return 1;
}

// --- Structure ---------------------------------------------------------------------------------

CRectObList* CCluster::Clone() {
    // The new object has the class of this one, so a derived cluster clones as its own kind. The
    // cast also gives null when creation failed.
    auto* copy = dynamic_cast<CCluster*>(CreateObjectLike(this));
    if (!copy)
        return nullptr;
    for (CObject* object : *this) {
        CStroke* stroke = AsStroke(object);
        if (!stroke)
            continue;
        auto* strokeCopy = static_cast<CStroke*>(SafeCreateObject(RUNTIME_CLASS(CStroke)));
        if (!strokeCopy) {
            // Destroying the partial copy also destroys the strokes added to it so far, through
            // its destructor.
            DeleteWithUndo(copy);
            return nullptr;
        }
        strokeCopy->CopyFrom(*stroke);
        JournalAddTail(strokeCopy, *copy);
    }
    // Set directly because the strokes were linked without AddStroke, which would have widened the
    // bounds.
    copy->MutableBounds() = Bounds();
    copy->MutableFrame() = Frame();
    copy->SetFlagsWord(GetFlags());
    return copy;
}

std::int16_t CCluster::CollectRange(const CRectObList* first, const CRectObList* last,
                                    std::int16_t& walkState, CRectObList* destination,
                                    CRectObList**, std::int16_t*) {
    // Works whichever of first and last is met first. For A B C D with the ends B and C, A finds
    // walkState 0 and is skipped, B sets it to 1, C is collected and sets it back to 0, and D is
    // skipped.
    const bool boundary = this == first || this == last;
    bool switchOff = false;
    if (boundary) {
        // Met while off, the range starts here (and ends here too when it is one object);
        // met while on, it ends here.
        switchOff = walkState != 0 || first == last;
        walkState = 1;
    }
    if (!walkState)
        return 0;
    JournalAddTail(this, *destination);
    // Done after the append, so that the object closing the range is collected itself.
    if (switchOff)
        walkState = 0;
    return 1;
}

std::int16_t CCluster::CollectInLasso(CStroke* lasso, CRectObList* destination, CRectObList**,
                                      std::int16_t*) {
    // The cluster is taken whole or not at all, judged by its rectangle and not stroke by stroke.
    if (!lasso->IsLassoed(Bounds()))
        return 0;
    JournalAddTail(this, *destination);
    return 1;
}

void CCluster::SelectInto(CRectObList* list) {
    SetSelected(TRUE);
    JournalAddTail(this, *list);
}

std::int16_t CCluster::MergeInto(CRectObList* destination, CRectObList* source, POSITION position,
                                 std::int16_t flag) {
    if (!IsSelected())
        return 0;
    ClearFlags(FlagLeadingSpaceFixed);
    JournalAddTail(this, *destination);
    // With flag set this is a move, and position must be the place of this cluster in source.
    // Otherwise source keeps it too, and it stays selected.
    if (flag) {
        JournalRemoveAt(position, *source);
        SetSelected(FALSE);
    }
    return 1;
}

void CCluster::PruneEmpty(LPoint centre, std::int16_t halfSize, CObList*, std::int16_t,
                          std::int16_t) {
    if (GetCount() == 0)
        return;
    const LRect square = SquareAround(centre, halfSize);
    // Flat bounds (one straight stroke) never intersect anything, so they are always looked at.
    auto examined = [&square](const LRect& bounds) {
        LRect overlap;
        return overlap.IntersectRect(square, bounds) || bounds.IsRectEmpty();
    };
    if (!examined(Bounds()))
        return;
    bool changed = false;
    for (POSITION at = GetHeadPosition(); at;) {
        const POSITION current = at;
        // GetNext moves at forward before the stroke can be unlinked, so the walk survives the
        // removal of current.
        CStroke* stroke = AsStroke(GetNext(at));
        LRect invalid;
        // EraseRect stands last because it changes the stroke; the cheaper tests keep strokes out
        // of reach from being touched.
        if (!stroke || !examined(stroke->GetBounds()) || !stroke->EraseRect(square, invalid, TRUE))
            continue;
        SetErased(TRUE);
        changed = true;
        // The count includes gap marks, so a stroke with nothing but gaps would stay here until
        // CommitErase.
        if (stroke->GetPointCount() == 0) {
            JournalRemoveAt(current, *this);
            DeleteWithUndo(stroke);
        } else if (std::find(m_erasedStrokes.begin(), m_erasedStrokes.end(), stroke) ==
                   m_erasedStrokes.end()) {
            // Entered once, however many times the eraser passes over the stroke before the
            // commit.
            m_erasedStrokes.push_back(stroke);
        }
    }
    // A cluster that has lost its last stroke keeps its old bounds, since recalculating would
    // leave EmptyLRect.
    if (changed && GetCount() > 0)
        RecalcBounds();
}

void CCluster::CommitErase() {
    // Without the mark that PruneEmpty sets, the strokes and the selection stay as they are.
    if (!TestFlags(FlagErased))
        return;
    SetErased(FALSE);
    auto wasErased = [this](const CStroke* stroke) {
        return std::find(m_erasedStrokes.begin(), m_erasedStrokes.end(), stroke) !=
               m_erasedStrokes.end();
    };
    // The pieces go to the tail; the walk ends with the last stroke there was before.
    const POSITION lastBefore = GetTailPosition();
    // For strokes A and B where A splits into A1 and A2, the list becomes B, A1, A2. The walk goes
    // on to B and stops there, so the new pieces are not examined again.
    for (POSITION at = GetHeadPosition(); at;) {
        const POSITION current = at;
        CStroke* stroke = AsStroke(GetNext(at));
        const bool wasLast = current == lastBefore;
        if (stroke) {
            CObList pieces;
            if (stroke->SplitAtGaps(pieces)) {
                // The pieces replace the stroke but go behind those that remain, which changes the
                // drawing order.
                JournalRemoveAt(current, *this);
                DeleteWithUndo(stroke);
                for (CObject* piece : pieces)
                    JournalAddTail(piece, *this);
            } else if (!HasPoints(*stroke)) {
                // Nothing but gap marks is left, so there is no ink to keep.
                JournalRemoveAt(current, *this);
                DeleteWithUndo(stroke);
            } else if (wasErased(stroke)) {
                // A stroke trimmed without a cut: its codec bytes still hold the erased ink.
                Quantize(*stroke);
            }
        }
        if (wasLast)
            break;
    }
    // Cleared only after the walk, which looks up each uncut stroke in it.
    m_erasedStrokes.clear();
    // The pieces come out of the codec slightly moved.
    RecalcBounds();
    SetSelected(TRUE);
}

std::int16_t CCluster::SplitToStrokes(CRectObList* destination) {
    if (GetCount() == 0)
        return 0;
    // Every cluster is made before anything moves, so that a failure changes nothing.
    std::vector<CCluster*> clusters;
    clusters.reserve(static_cast<std::size_t>(GetCount()));
    // One cluster for each child, so the loop that moves them finds a head to remove on every
    // turn.
    for (int i = 0; i < GetCount(); ++i) {
        auto* cluster = static_cast<CCluster*>(SafeCreateObject(RUNTIME_CLASS(CCluster)));
        if (!cluster) {
            for (CCluster* made : clusters)
                DeleteWithUndo(made);
            return 0;
        }
        clusters.push_back(cluster);
    }
    // Only unlinks what destination held, so those objects must have another holder.
    JournalRemoveAll(*destination);
    for (CCluster* cluster : clusters) {
        JournalAddTail(JournalRemoveHead(*this), *cluster);
        // The stroke was linked without AddStroke, so the new cluster has no bounds until this
        // call.
        cluster->RecalcBounds();
        JournalAddTail(cluster, *destination);
    }
    return 1;
}

void CCluster::CollectHints(CObList* hints) {
    // A CObList does not delete its elements, so whoever empties hints has to dispose of the new
    // object.
    hints->AddTail(new RectHint(Bounds(), GetRedrawMargin()));
}

void CCluster::SetStrokeWidth(std::int16_t width) {
    // The bounds are not recomputed here; GetRedrawMargin follows the new width because it asks
    // the pens each time.
    ForEachStroke(*this, [width](CStroke& stroke) { stroke.SetPenWidth(width); });
}

void CCluster::SetStrokeColor(COLORREF color) {
    ForEachStroke(*this, [color](CStroke& stroke) { stroke.SetColor(color); });
}

// --- What a cluster does not have --------------------------------------------------------------

void CCluster::CountImages(std::int16_t&, CRectObList*&, const LRect*, std::int16_t) {}
void CCluster::CollectRunMarks(CRectObList*, CRectObList*) {}
void CCluster::CollectRunEnds(CRectObList*, CRectObList*, CRectObList*) {}
void CCluster::SetAlignment(std::int16_t, CObList*) {}
void CCluster::SetFontIndex(std::int16_t) {}
void CCluster::SetLogFont(const LOGFONT&) {}

std::int16_t CCluster::HasMarkedChild(std::int16_t, std::int16_t) {
    return 0;
}

// Also 0 for a cluster without strokes, so GetCount is the way to ask for that.
std::int16_t CCluster::IsEmpty() const {
    return 0;
}

// Answers 0 even when there are strokes: together with IsEmpty, neither call tells whether ink is
// present.
std::int16_t CCluster::HasContent() const {
    return 0;
}

CRectObList* CCluster::GetFirstLeafOnLine(std::int16_t) {
    return nullptr;
}

CRectObList* CCluster::GetLastLeafOnLine(std::int16_t) {
    return nullptr;
}

std::int16_t CCluster::IsInkCluster() {
    return 1;
}

// Leaves the string as it is and still answers 1.
std::int16_t CCluster::AppendText(CString&, std::int16_t, std::int16_t) {
    return 1;
}

std::int16_t CCluster::ApplyFormat(CRectObList*, CObList*) {
    return 1;
}

// This and the setters below answer 1 without changing a stroke.
std::int16_t CCluster::SetBold(std::int16_t) {
    return 1;
}

std::int16_t CCluster::SetItalic(std::int16_t) {
    return 1;
}

std::int16_t CCluster::SetStrikeOut(std::int16_t) {
    return 1;
}

std::int16_t CCluster::SetUnderline(std::int16_t) {
    return 1;
}

std::int16_t CCluster::ChangeFontSize(std::int16_t) {
    return 1;
}

// From here on 1 means no objection, not a state: a cluster answers yes to left, right and centred
// alike.
std::int16_t CCluster::IsBold() {
    return 1;
}

std::int16_t CCluster::IsItalic() {
    return 1;
}

std::int16_t CCluster::IsStrikeOut() {
    return 1;
}

std::int16_t CCluster::IsUnderline() {
    return 1;
}

std::int16_t CCluster::IsAlignedLeft() {
    return 1;
}

std::int16_t CCluster::IsAlignedRight() {
    return 1;
}

std::int16_t CCluster::IsCentered() {
    return 1;
}
