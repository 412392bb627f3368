/*
 * Implements a list object whose children lie in a frame that is kept apart from their bounds.
 * Children enter and leave through the Journal functions, and insertions end by recomputing the
 * bounds. Hit tests, handle drags and focus rectangles work on the frame, which UpdateFrameRect
 * widens over the bounds and IsOutside cuts back where another rectangle intrudes. A frame of zero
 * height is a state of its own: UpdateFrameRect and FitFrameToNeighbours leave it alone until
 * PrepareFrame sets it to the bounds.
 */
#include "model/Diagram.h"

#include "model/Cluster.h"
#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Shape.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(CDiagram, CRectObList, 1)

namespace {

// The cap for squared distances, one below Largest32, so CenterDistance does not answer Largest32
// itself.
constexpr std::int64_t LargestSquare = Largest32 - 1;

bool IsClassNamed(const CObject* object, const char* name) {
    return std::strcmp(object->GetRuntimeClass()->m_lpszClassName, name) == 0;
}

// Makes no exception for an empty rectangle: widening by (0, 0, 0, 0) pulls in the origin.
void Widen(LRect& rect, const LRect& by) {
    rect.left = std::min(rect.left, by.left);
    rect.top = std::min(rect.top, by.top);
    rect.right = std::max(rect.right, by.right);
    rect.bottom = std::max(rect.bottom, by.bottom);
}

bool Intersect(const LRect& a, const LRect& b) {
    LRect overlap;
    return overlap.IntersectRect(a, b) != FALSE;
}

std::int64_t Centre(std::int32_t low, std::int32_t high) {
    return (std::int64_t{low} + high) / 2;
}

// d squared, saturated: a difference of 32-bit centres reaches 2^32.
std::int64_t SaturatedSquare(std::int64_t d) {
    constexpr std::int64_t Far = 46341; // the first magnitude whose square passes LargestSquare
    return d >= Far || d <= -Far ? LargestSquare : d * d;
}

} // namespace

CDiagram::~CDiagram() {
    while (GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(*this));
}

// Keeps one part of frame that rect leaves free, trying above, below, left and right in that
// order, not by size: frame (0, 0, 100, 100) with rect (20, 60, 80, 90) gives bottom 60. If rect
// spans the full height and leaves room on both sides or on neither, the result collapses to zero
// height at rect.top. Without an overlap frame comes back unchanged.
LRect CDiagram::FitChildRect(const LRect& frame, const LRect& rect) {
    LRect fitted = frame;
    if (!Intersect(frame, rect))
        return fitted;
    if (rect.top > frame.top)
        fitted.bottom = rect.top;
    else if (rect.bottom < frame.bottom)
        fitted.top = rect.bottom;
    else if (rect.left > frame.left && rect.right >= frame.right)
        fitted.right = rect.left;
    else if (rect.right < frame.right && rect.left <= frame.left)
        fitted.left = rect.right;
    else
        fitted.top = fitted.bottom = rect.top;
    return fitted;
}

// --- Children ----------------------------------------------------------------------------------

std::int16_t CDiagram::CanHoldChild(CRectObList* object) {
    // Refuses only objects whose class name is exactly CLogos; null is answered with 1.
    return object && IsClassNamed(object, "CLogos") ? 0 : 1;
}

std::int16_t CDiagram::AddChild(CRectObList* object) {
    JournalAddTail(object, *this);
    RecalcBounds();
    return 1;
}

// Moves the children out of the container at the head of list into this diagram, each beside the
// child FindBestChildFor picks, then takes the emptied container off list and deletes it. When
// that container is this diagram, the children are already in place, so they only give hints and
// the diagram is taken off list undeleted.
void CDiagram::InsertObjects(CRectObList* list, CObList* hints, std::int16_t force, std::int16_t,
                             std::int16_t) {
    if (!list || list->GetCount() == 0)
        return;
    CRectObList* head = AsList(list->GetHead());
    if (!head)
        return;
    Widen(MutableBounds(), head->GetBoundsRect());
    const auto addHint = [&](CRectObList& child) {
        if (force && hints)
            hints->AddTail(new RectHint(child.GetBoundsRect(), child.GetRedrawMargin()));
    };
    bool lastWasPicture = false;
    if (head == this) {
        for (CObject* object : *this)
            if (CRectObList* child = AsList(object))
                addHint(*child);
        JournalRemoveHead(*list);
    } else {
        while (head->GetCount() > 0) {
            CObject* object = JournalRemoveHead(*head);
            CRectObList* child = AsList(object);
            lastWasPicture = child && child->IsImage();
            std::int16_t kind = 0;
            CRectObList* neighbour = child ? FindBestChildFor(child, kind, 0) : nullptr;
            // Without a neighbour in this list at stays null, and the object goes to the head.
            POSITION at = neighbour ? Find(neighbour) : nullptr;
            if (at && kind == 0x40) {
                // Before the neighbour: after the one before it, or at the head.
                POSITION before = at;
                GetPrev(before);
                at = before;
            }
            if (at)
                JournalInsertAfter(at, object, *this);
            else
                JournalAddHead(object, *this);
            if (child)
                addHint(*child);
        }
        JournalRemoveHead(*list);
        DeleteWithUndo(head);
    }
    RecalcBounds();
    if (!lastWasPicture)
        return;
    // Pictures are drawn first, beneath the rest: all of them go to the head, in order.
    CObList pictures;
    for (POSITION at = GetHeadPosition(); at;) {
        // GetNext has to advance at before the removal, which invalidates the current position.
        const POSITION current = at;
        CRectObList* child = AsList(GetNext(at));
        if (child && child->IsImage()) {
            JournalRemoveAt(current, *this);
            pictures.AddTail(child);
        }
    }
    JournalAddHeadList(pictures, *this);
}

// Inserts nothing: the diagram only takes over the frame of object, which must not be null.
void CDiagram::InsertWithLayout(CRectObList*, CRectObList* object, const LRect&, std::int16_t) {
    MutableFrame() = object->GetFrameRect();
}

// --- Drawing -----------------------------------------------------------------------------------

void CDiagram::DrawSelection(CDC* dc, CCoordMapper* mapper) {
    // The base draws its handles around the bounds: around the frame for the time being.
    const LRect bounds = Bounds();
    MutableBounds() = Frame();
    CRectObList::DrawSelection(dc, mapper);
    MutableBounds() = bounds;
}

void CDiagram::DrawGuides(CDC*, CCoordMapper*, std::int16_t, CObList*, const LRect*) {}

void CDiagram::DrawFrameFocus(CDC* dc, CCoordMapperList* mappers) {
    if (!dc || !mappers)
        return;
    for (CObject* mapper : *mappers) {
        // A mirrored mapping returns the corners reversed, so they are put in order before
        // drawing.
        RECT device = static_cast<CCoordMapper*>(mapper)->LogToDevRect(Frame(), FALSE);
        if (device.left > device.right)
            std::swap(device.left, device.right);
        if (device.top > device.bottom)
            std::swap(device.top, device.bottom);
        dc->DrawFocusRect(device);
    }
}

// DrawFocusRect inverts pixels, so drawing the old frame again erases it. The frame may therefore
// change only between the two calls, and the old rectangle has to be on the screen beforehand.
void CDiagram::RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) {
    LRect frame = Frame();
    ApplyHandleDrag(frame, offset);
    if (frame == Frame())
        return;
    DrawFrameFocus(dc, mappers);
    MutableFrame() = frame;
    DrawFrameFocus(dc, mappers);
}

// --- Hits, grid and moves ----------------------------------------------------------------------

std::int16_t CDiagram::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    if (IsSelected())
        return HitTestFrame(Frame(), point, distance, tolerance);
    SetLastHit(HitTestBody(Frame(), point, distance));
    return GetLastHit();
}

void CDiagram::SnapPointToGrid(LPoint& out, LPoint point) {
    out = CShape::SnapToDrawingGrid(point);
}

void CDiagram::SnapMoveOffset(LSize& out, LSize offset) {
    out = CShape::SnapToDrawingSteps(offset);
}

LSize CDiagram::SnapHandleStep(LSize offset) {
    return CShape::SnapToDrawingSteps(offset);
}

// Bounds and frame move by the same snapped step, so they keep their relative position.
void CDiagram::MoveBy(LSize offset) {
    const LSize step = TakeSnappedMove(offset);
    if (step == LSize{})
        return;
    MutableBounds().OffsetRect(step);
    MutableFrame().OffsetRect(step);
}

void CDiagram::OffsetWithHints(LSize& offset, CObList* hints, std::int16_t* permission,
                               std::int16_t tolerance, CRectObList* reference) {
    SnapMoveOffset(offset, offset);
    CRectObList::OffsetWithHints(offset, hints, permission, tolerance, reference);
}

// --- Frame -------------------------------------------------------------------------------------

void CDiagram::UpdateFrameRect(const LRect&) {
    // A collapsed frame stays collapsed; PrepareFrame is what opens it again.
    if (Frame().Height() == 0)
        return;
    if (Frame() == EmptyLRect) {
        MutableFrame() = Bounds();
        return;
    }
    if (Intersect(Frame(), Bounds())) {
        Widen(MutableFrame(), Bounds());
        return;
    }
    // The frame has lost touch with the bounds. With bounds (0, 300, 50, 350) and a best child
    // whose frame starts at 300, it becomes (0, 300, 50, 300), a collapsed frame level with that
    // child.
    MutableFrame() = Bounds();
    std::int16_t kind = 0;
    if (CRectObList* child = FindBestChildFor(this, kind, 0))
        MutableFrame().top = MutableFrame().bottom = child->GetFrameRect().top;
}

// Tests for the last case of UpdateFrameRect, so the two conditions have to change together.
bool CDiagram::FrameFromChildren() const {
    return Frame().Height() != 0 && Frame() != EmptyLRect && !Intersect(Frame(), Bounds());
}

void CDiagram::PrepareFrame() {
    if (Frame().Height() == 0)
        MutableFrame() = Bounds();
}

void CDiagram::FitFrameToNeighbours(CRectObList* list) {
    if (Frame().top == Frame().bottom)
        return;
    CRectObList::FitFrameToNeighbours(list);
}

// Cuts the frame back to what rect leaves free and answers 1 whatever the outcome. The leading
// space is dropped when the frame now starts directly below rect or has collapsed.
std::int16_t CDiagram::IsOutside(const LRect& rect) {
    MutableFrame() = FitChildRect(Frame(), rect);
    if (Frame().top == rect.bottom || Frame().top == Frame().bottom)
        m_leadingSpace = 0;
    return 1;
}

// Answers the square of the distance, without a root: centres 300 and 400 apart give 250000. The
// diagram counts with bounds and frame together. The return value is 1 on a real overlap; touching
// edges give 0.
std::int16_t CDiagram::CenterDistance(const CRectObList* object, std::int32_t& distance) {
    LRect own = Bounds();
    Widen(own, Frame());
    const LRect& other = object->GetBoundsRect();
    const std::int64_t square =
        SaturatedSquare(Centre(own.left, own.right) - Centre(other.left, other.right)) +
        SaturatedSquare(Centre(own.top, own.bottom) - Centre(other.top, other.bottom));
    distance = static_cast<std::int32_t>(std::min(square, LargestSquare));
    return other.left < own.right && other.right > own.left && other.top < own.bottom &&
                   other.bottom > own.top
               ? 1
               : 0;
}

// --- Structure ---------------------------------------------------------------------------------

CRectObList* CDiagram::CreateEmptyCopy() {
    CRectObList* copy = AsList(CreateObjectLike(this));
    if (copy)
        copy->CopyRects(*this);
    return copy;
}

void CDiagram::CopyRects(const CRectObList& source) {
    CRectObList::CopyRects(source);
    // The source may be another kind of list, which has no leading space to copy.
    if (const auto* diagram = dynamic_cast<const CDiagram*>(&source))
        m_leadingSpace = diagram->m_leadingSpace;
}

CRectObList* CDiagram::Duplicate() {
    return Clone();
}

void CDiagram::CommitErase() {
    for (CObject* object : *this)
        if (CRectObList* child = AsList(object))
            child->CommitErase();
}

// Marks nothing; it tests whether all children are selected. An empty diagram answers 1, and an
// object that is not a list answers 0.
std::int16_t CDiagram::MarkSelectedRuns() {
    for (CObject* object : *this)
        if (const CRectObList* child = AsList(object); !child || !child->IsSelected())
            return 0;
    return 1;
}

// Works on list, not on the diagram's own children. The first cluster is taken off list and
// receives the strokes of the later ones, which stay in list; other objects are taken off and
// deselected. From a shape and clusters A, B and C, list keeps B and C. The answer is -1 after a
// merge and otherwise 0, though list may have changed then too.
std::int16_t CDiagram::GestureRegroup(LPoint, const LRect&, CRectObList* list, CDC*, std::int32_t) {
    if (!HasMarkedChild(0, 0))
        return 0;
    CCluster* target = nullptr;
    bool merged = false;
    for (POSITION at = list->GetHeadPosition(); at;) {
        const POSITION current = at;
        CRectObList* object = AsList(list->GetNext(at));
        if (!object)
            continue;
        if (!IsClassNamed(object, "CCluster")) {
            JournalRemoveAt(current, *list);
            object->SetSelected(FALSE);
        } else if (!target) {
            target = static_cast<CCluster*>(object);
            JournalRemoveAt(current, *list);
            target->SetSelected(FALSE);
        } else {
            CCluster::TransferStrokes(*static_cast<CCluster*>(object), *target);
            merged = true;
        }
    }
    if (!merged)
        return 0;
    // merged is set only once a target exists, so target is not null here.
    target->RecalcBounds();
    return -1;
}

std::int16_t CDiagram::AppendText(CString&, std::int16_t, std::int16_t) {
    return 0;
}
