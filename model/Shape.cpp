/*
 * Gives the drawn shapes their common behaviour: a leaf that derives from the list class but
 * answers searches, range walks and merges for itself. A box is dragged out by BeginBox, then
 * TrackBox for each pen position, then EndBox. Moves shift bounds and frame together, and the old
 * rectangles go to the undo journal before they change. The text and font operations at the end do
 * nothing or return a constant.
 */
#include "model/Shape.h"

#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/ResizeScale.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/WrapArith.h"

#include <algorithm>
#include <limits>

IMPLEMENT_DYNCREATE(CShape, CRectObList)

namespace {

// d rounded to a multiple of step, halves away from 0; d itself for a step of 0 or less.
std::int64_t RoundToStep(std::int64_t d, std::int64_t step) {
    if (step <= 0)
        return d;
    // With a step of 10, 14 gives 19 / 10 * 10 = 10 and 15 gives 20. Rounding the magnitude makes
    // -15 give -20; the same sum on the signed value would give -10.
    const std::int64_t magnitude = ((d < 0 ? -d : d) + (step >> 1)) / step * step;
    return d < 0 ? -magnitude : magnitude;
}

std::int32_t SnapAxis(std::int32_t value, std::int32_t origin, std::int32_t step) {
    // The grid starts at origin, not at 0: with origin 100 and step 30, 144 lies 44 along, which
    // rounds to 30 and gives 130. The difference is taken in 64 bits so that it cannot overflow.
    return Clamp32(origin + RoundToStep(std::int64_t{value} - origin, step));
}

// The range walk of a leaf: met while the walk is off, a boundary turns it on (and off again
// at once when first and last are one object); met while on, it ends the range. Both
// boundaries are collected.
std::int16_t CollectLeafInRange(CRectObList& leaf, const CRectObList* first,
                                const CRectObList* last, std::int16_t& walkState,
                                CRectObList& destination) {
    const bool boundary = &leaf == first || &leaf == last;
    // The end of the range is only noted here; clearing walkState at once would make the test
    // below skip the closing boundary.
    bool switchOff = false;
    if (boundary) {
        switchOff = walkState != 0 || first == last;
        walkState = 1;
    }
    if (!walkState)
        return 0;
    JournalAddTail(&leaf, destination);
    if (switchOff)
        walkState = 0;
    return 1;
}

} // namespace

// --- Own operations ----------------------------------------------------------------------------

void CShape::CopyShape(const CShape&) {}

void CShape::NormalizePoints() {}

LPoint CShape::SnapToDrawingGrid(LPoint point) {
    // The two axes have different steps and origins. SnapToDrawingSteps uses the same steps
    // without an origin, since a distance has none.
    return {SnapAxis(point.x, PageMetrics.left, PageMetrics.halfLine),
            SnapAxis(point.y, PageMetrics.top, PageMetrics.halfLineSnap)};
}

LSize CShape::SnapToDrawingSteps(LSize offset) {
    return {Clamp32(RoundToStep(offset.cx, PageMetrics.halfLine)),
            Clamp32(RoundToStep(offset.cy, PageMetrics.halfLineSnap))};
}

// --- Pen ---------------------------------------------------------------------------------------

CShape::PenScope::PenScope(CDC& dc, const CCoordMapper& mapper, const CShape& shape) : m_dc(dc) {
    int width = 1;
    // Under R2_NOTXORPEN, where drawing a figure twice restores the pixels, the pen stays 1 wide.
    // Otherwise a pen width of 3 is converted as 30 logical units and raised to at least 1.
    if (dc.GetROP2() != R2_NOTXORPEN)
        width = std::max<int>(1, mapper.LogToDevLength(std::int32_t{shape.m_penWidth} * 10));
    m_made = m_pen.CreatePen(PS_SOLID, width, shape.m_color) != FALSE;
    if (m_made)
        m_old = dc.SelectObject(&m_pen);
}

CShape::PenScope::~PenScope() {
    // This body runs before the members are destroyed, so the old pen is back in the device
    // context before m_pen goes.
    if (m_made && m_old)
        m_dc.SelectObject(m_old);
}

// --- Rubber band of the box shapes -------------------------------------------------------------

void CShape::BeginBox(LPoint point, BoxTrack mode) {
    LPoint start = point;
    if (mode == BoxTrack::Snapped)
        SnapPointToGrid(start, point);
    // Both corners start at one point, so the box is empty and the first TrackBox call has no old
    // band to draw over.
    MutableBounds().TopLeft() = start;
    MutableBounds().BottomRight() = start;
}

void CShape::TrackBox(CDC* dc, CCoordMapperList* mappers, LPoint point, BoxTrack mode) {
    LPoint corner = point;
    if (mode == BoxTrack::Snapped)
        SnapPointToGrid(corner, point);
    // Several pen positions can snap to one corner; leaving here saves drawing the same band
    // twice.
    if (corner == Bounds().BottomRight())
        return;
    // This call must come before the corner changes, because it draws over the band at its old
    // place; the second call draws the new one.
    DrawBoxFeedbackThrough(dc, mappers);
    if (mode == BoxTrack::Free && corner == NoTrackPoint)
        return;
    MutableBounds().BottomRight() = corner;
    DrawBoxFeedbackThrough(dc, mappers);
}

std::int16_t CShape::EndBox() {
    // A drag up or to the left leaves the corners swapped, so they are put in order here.
    MutableBounds().NormalizeRect();
    return Bounds().Width() != 0 && Bounds().Height() != 0 ? 1 : 0;
}

void CShape::DrawBoxFeedbackThrough(CDC* dc, CCoordMapperList* mappers) {
    // The check applies to the erasing and the drawing call alike, so a band that was never drawn
    // is not drawn over either.
    if (Bounds().Width() == 0 || Bounds().Height() == 0)
        return;
    DrawFeedback(dc, mappers, [this](CDC& context, const CCoordMapper& mapper) {
        DrawBoxFeedback(context, mapper);
    });
}

void CShape::DrawBoxFeedback(CDC&, const CCoordMapper&) {}

// --- Geometry and moves ------------------------------------------------------------------------

void CShape::RecalcBounds() {}

void CShape::ResetMoveOffset() {
    if (m_journaled) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
    }
    m_moveOffset = {};
}

void CShape::OffsetBy(LSize offset) {
    // Recording comes before the offsets below, or undo would receive the moved rectangles. While
    // the document is moving it is left out here.
    if (m_journaled && !IsCurrentDocMoving()) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
    }
    MutableBounds().OffsetRect(offset);
    MutableFrame().OffsetRect(offset);
}

void CShape::MoveBy(LSize offset) {
    const LSize step = TakeSnappedMove(offset);
    if (step == LSize{})
        return;
    MutableBounds().OffsetRect(step);
    MutableFrame().OffsetRect(step);
}

void CShape::SnapPointToGrid(LPoint& out, LPoint point) {
    out = SnapToDrawingGrid(point);
}

void CShape::SnapMoveOffset(LSize& out, LSize offset) {
    out = SnapToDrawingSteps(offset);
}

LSize CShape::SnapHandleStep(LSize offset) {
    LSize step;
    SnapMoveOffset(step, offset);
    return step;
}

std::int16_t CShape::ScaleTo(const ResizeDescription& resize, CRectObList* reference, LSize&) {
    DrawThrough(resize.dc, resize.mappers);
    // The new bounds come from the reference, not from this shape's own, so rounding does not pile
    // up over a drag while the reference stays unchanged. With the anchor at 0 and a width going
    // from 100 to 150, an edge at 40 moves to 60.
    if (reference) {
        const ResizeScale scale(resize);
        MutableBounds() = scale(reference->GetBoundsRect());
    }
    DrawThrough(resize.dc, resize.mappers);
    return 1;
}

std::int16_t CShape::ApplyResize(const ResizeDescription&) {
    // Each corner snaps separately, so the size can change too: with grid lines every 10 from 0,
    // edges at 14 and 26 land on 10 and 30.
    MutableBounds().TopLeft() = SnapToDrawingGrid(Bounds().TopLeft());
    MutableBounds().BottomRight() = SnapToDrawingGrid(Bounds().BottomRight());
    return 1;
}

CRectObList* CShape::Clone() {
    auto* copy = dynamic_cast<CShape*>(CreateObjectLike(this));
    if (!copy)
        return nullptr;
    // Only the two rectangles are set here; pen width and colour can be carried over with
    // CopyShape where a class overrides it, as CRectangle does.
    copy->MutableBounds() = Bounds();
    copy->MutableFrame() = Frame();
    return copy;
}

// --- Hits and searches -------------------------------------------------------------------------

CRectObList* CShape::HitSelectedHandle(LPoint point, std::int16_t tolerance) {
    std::int32_t distance = Largest32;
    // Any code of 1 or more counts here, while HitSelectedBody accepts HitBody alone. Both clear
    // the move offset on a hit, so that a new drag starts from zero.
    if (!IsSelected() || HitTest(point, distance, tolerance) < 1)
        return nullptr;
    m_moveOffset = {};
    return this;
}

CRectObList* CShape::HitSelectedBody(LPoint point, std::int16_t tolerance) {
    std::int32_t distance = Largest32;
    if (!IsSelected() || HitTest(point, distance, tolerance) != HitBody)
        return nullptr;
    m_moveOffset = {};
    return this;
}

std::int16_t CShape::FindContainerAt(LPoint point, std::int16_t tolerance,
                                     std::int32_t& bestDistance, CRectObList*& nearestLeaf,
                                     CRectObList*&) {
    std::int32_t distance = Largest32;
    // The shape's own test goes first; after a miss, or with no tolerance, the body test over the
    // bounds can still find a point inside a frame.
    std::int16_t code = tolerance > 0 ? HitTest(point, distance, tolerance) : HitMiss;
    if (code == HitMiss)
        code = HitTestBody(Bounds(), point, distance);
    // Only a strictly nearer shape replaces the best so far, so of two at equal distance the one
    // visited first stays.
    if (code == HitMiss || distance >= bestDistance)
        return 0;
    nearestLeaf = this;
    bestDistance = distance;
    return 1;
}

std::int16_t CShape::CollectRange(const CRectObList* first, const CRectObList* last,
                                  std::int16_t& walkState, CRectObList* destination, CRectObList**,
                                  std::int16_t*) {
    return CollectLeafInRange(*this, first, last, walkState, *destination);
}

std::int16_t CShape::CollectInLasso(CStroke* lasso, CRectObList* destination, CRectObList**,
                                    std::int16_t*) {
    if (!lasso->IsLassoed(Bounds()))
        return 0;
    JournalAddTail(this, *destination);
    return 1;
}

std::int16_t CShape::MergeInto(CRectObList* destination, CRectObList* source, POSITION position,
                               std::int16_t flag) {
    if (!IsSelected())
        return 0;
    JournalAddTail(this, *destination);
    // With flag set the shape moves: it leaves source at position, which must be its own place
    // there, and loses its selection. Without flag it stays in source, still selected.
    if (flag) {
        JournalRemoveAt(position, *source);
        SetSelected(FALSE);
    }
    return 1;
}

void CShape::SelectInto(CRectObList* list) {
    SetSelected(TRUE);
    JournalAddTail(this, *list);
}

void CShape::ExtendFrame() {
    MutableFrame() = Bounds();
}

std::int16_t CShape::GetRedrawMargin() {
    // Half the pen width, rounded down, plus 1: a width of 5 gives 3, and a width of 0 still gives
    // 1.
    return static_cast<std::int16_t>((m_penWidth >> 1) + 1);
}

void CShape::CollectHints(CObList* hints) {
    // A CObList does not delete its elements, so whoever empties hints must delete the new
    // RectHint.
    hints->AddTail(new RectHint(Bounds(), GetRedrawMargin()));
}

void CShape::SetStrokeWidth(std::int16_t width) {
    m_penWidth = width;
}

void CShape::SetStrokeColor(COLORREF color) {
    m_color = color;
}

CRectObList* CShape::FindNearestChild(LPoint, std::int16_t*, std::int16_t) {
    // The answer is the shape itself whatever the point, and the second argument is left
    // unwritten.
    return this;
}

// --- What a shape does not have ----------------------------------------------------------------

CRectObList* CShape::GetFirstLeaf() {
    return nullptr;
}

CRectObList* CShape::GetLastLeaf() {
    return nullptr;
}

CRectObList* CShape::FindParent(const CObject*) {
    return nullptr;
}

std::int16_t CShape::RecalcLayout(CDC*, std::int32_t, std::int16_t) {
    return 0;
}

std::int16_t CShape::HasMarkedChild(std::int16_t, std::int16_t) {
    return 0;
}

std::int16_t CShape::IsEmpty() const {
    // IsEmpty, IsVoid and HasContent all answer 0 for a shape, so none of them can stand for the
    // opposite of another.
    return 0;
}

std::int16_t CShape::IsVoid() const {
    return 0;
}

std::int16_t CShape::HasContent() const {
    return 0;
}

void CShape::CountImages(std::int16_t&, CRectObList*&, const LRect*, std::int16_t) {}
void CShape::CollectRunMarks(CRectObList*, CRectObList*) {}
void CShape::CollectRunEnds(CRectObList*, CRectObList*, CRectObList*) {}
void CShape::SetFontIndex(std::int16_t) {}
void CShape::SetLogFont(const LOGFONT&) {}
void CShape::SetAlignment(std::int16_t, CObList*) {}

std::int16_t CShape::SetBold(std::int16_t) {
    return 1;
}

std::int16_t CShape::SetItalic(std::int16_t) {
    return 1;
}

std::int16_t CShape::SetStrikeOut(std::int16_t) {
    return 1;
}

std::int16_t CShape::SetUnderline(std::int16_t) {
    return 1;
}

std::int16_t CShape::IsBold() {
    // The style queries answer 1 whatever was set before, which is the neutral value if a caller
    // joins the answers of several objects with a logical and.
    return 1;
}

std::int16_t CShape::IsItalic() {
    return 1;
}

std::int16_t CShape::IsStrikeOut() {
    return 1;
}

std::int16_t CShape::IsUnderline() {
    return 1;
}

std::int16_t CShape::ChangeFontSize(std::int16_t) {
    return 1;
}

std::int16_t CShape::IsAlignedLeft() {
    // All three alignment queries answer 1 at once, so for a shape they do not exclude one
    // another.
    return 1;
}

std::int16_t CShape::IsAlignedRight() {
    return 1;
}

std::int16_t CShape::IsCentered() {
    return 1;
}

std::int16_t CShape::ApplyFormat(CRectObList*, CObList*) {
    return 1;
}
