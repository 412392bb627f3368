/*
 * Holds a segment as two end points plus a bounding box and takes it from rubber band through
 * drawing, hit testing, dragging and scaling. EndRubberBand leaves the points absolute, so
 * NormalizePoints has to run once before AbsoluteStart and AbsoluteEnd, and whatever draws or
 * tests through them, give true positions. HitTest stores which end was hit and RedrawChanged
 * reads it back to choose the end to move.
 */
#include "model/Line.h"

#include "model/CoordMapper.h"
#include "model/ResizeScale.h"

#include <cmath>

IMPLEMENT_DYNCREATE(CLine, CShape)

namespace {

constexpr std::int32_t LargestSquare = Largest32 - 1;

// Compared as a double before the cast, because converting a value beyond 32 bits is undefined. A
// gap of 3 gives 9; a gap of 50000 would give 2,500,000,000 and is held at the limit.
std::int32_t StoredSquare(double gap) {
    const double square = gap * gap;
    return square >= LargestSquare ? LargestSquare : static_cast<std::int32_t>(square);
}

// The square of half around centre holds point: left and top edges in, right and bottom out.
bool InSquare(LPoint centre, LPoint point, std::int16_t half) {
    return std::int64_t{centre.x} - half <= point.x && point.x < std::int64_t{centre.x} + half &&
           std::int64_t{centre.y} - half <= point.y && point.y < std::int64_t{centre.y} + half;
}

} // namespace

// --- Rubber band -------------------------------------------------------------------------------

void CLine::BeginRubberBand(LPoint point) {
    SnapPointToGrid(m_start, point);
    m_end = m_start;
}

void CLine::TrackRubberBand(CDC* dc, CCoordMapperList* mappers, LPoint point) {
    LPoint end;
    SnapPointToGrid(end, point);
    if (end == m_end)
        return;
    // Relies on feedback that cancels when drawn twice: this call takes the old segment off, so it
    // has to come before m_end changes.
    DrawSegmentThrough(dc, mappers, m_start, m_end);
    m_end = end;
    DrawSegmentThrough(dc, mappers, m_start, m_end);
}

std::int16_t CLine::EndRubberBand() {
    // The box loses the direction, the points keep it: (30,10) to (10,40) gives the box
    // 10,10,30,40.
    MutableBounds() = {m_start.x, m_start.y, m_end.x, m_end.y};
    MutableBounds().NormalizeRect();
    return m_start != m_end ? 1 : 0;
}

// --- Geometry ----------------------------------------------------------------------------------

void CLine::CopyShape(const CShape& source) {
    m_penWidth = source.GetPenWidth();
    m_color = source.GetColor();
    MutableBounds() = source.GetBoundsRect();
    if (const auto* line = dynamic_cast<const CLine*>(&source)) {
        m_start = line->m_start;
        m_end = line->m_end;
    }
}

void CLine::NormalizePoints() {
    // Not repeatable: a second call would subtract the corner again.
    const LSize origin = ToSize(Bounds().TopLeft());
    m_start -= origin;
    m_end -= origin;
}

CRectObList* CLine::Clone() {
    auto* copy = static_cast<CLine*>(CShape::Clone());
    if (copy) {
        copy->m_start = m_start;
        copy->m_end = m_end;
    }
    return copy;
}

// --- Drawing -----------------------------------------------------------------------------------

void CLine::DrawSegment(CDC& dc, const CCoordMapper& mapper, LPoint from, LPoint to) {
    if (from == to)
        return;
    const PenScope pen(dc, mapper, *this);
    if (!pen.Made())
        return;
    mapper.MoveTo(dc, from);
    mapper.LineTo(dc, to);
}

void CLine::DrawSegmentThrough(CDC* dc, CCoordMapperList* mappers, LPoint from, LPoint to) {
    // The points are passed in instead of going through Draw, because during the rubber band the
    // bounds are not set yet.
    DrawFeedback(dc, mappers, [&](CDC& context, const CCoordMapper& mapper) {
        DrawSegment(context, mapper, from, to);
    });
}

std::int16_t CLine::Draw(CDC* dc, CCoordMapper* mapper) {
    if (!mapper->IsVisible(Bounds()))
        return 0;
    // Both sides must coincide, so a level or upright line with a flat box is still drawn.
    if (Bounds().left == Bounds().right && Bounds().top == Bounds().bottom)
        return 1;
    DrawSegment(*dc, *mapper, AbsoluteStart(), AbsoluteEnd());
    return 1;
}

void CLine::DrawSelection(CDC* dc, CCoordMapper* mapper) {
    const LPoint ends[] = {AbsoluteStart(), AbsoluteEnd()};
    DrawHandles(dc, mapper, ends);
}

// --- Hits, drags and resizes -------------------------------------------------------------------

std::int16_t CLine::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    const LPoint start = AbsoluteStart();
    const LPoint end = AbsoluteEnd();
    const double vx = static_cast<double>(end.x) - start.x;
    const double vy = static_cast<double>(end.y) - start.y;
    const double length2 = vx * vx + vy * vy;
    if (length2 == 0) {
        SetLastHit(HitMiss);
        return HitMiss;
    }
    const double wx = static_cast<double>(point.x) - start.x;
    const double wy = static_cast<double>(point.y) - start.y;
    // For (0,0) to (10,0) and the point (4,3), along is 40 / 100 = 0.4 and the gap is 30 / 10 = 3,
    // stored as 9.
    const double along = (wx * vx + wy * vy) / length2;
    std::int16_t answer = HitMiss;
    if (along >= 0 && along <= 1) {
        const double gap = std::trunc(std::abs(wx * vy - wy * vx) / std::sqrt(length2));
        distance = StoredSquare(gap);
        answer = gap <= tolerance ? HitBody : HitMiss;
    }
    const auto endSquare = [&](LPoint centre, std::int16_t code) {
        if (!InSquare(centre, point, tolerance))
            return false;
        // A body hit keeps its distance to the segment; the end changes just the code.
        if (answer == HitMiss)
            distance = StoredSquare(std::hypot(static_cast<double>(point.x) - centre.x,
                                               static_cast<double>(point.y) - centre.y));
        answer = code;
        return true;
    };
    // On a line so short that both squares hold the point, the start wins.
    if (!endSquare(start, 1))
        endSquare(end, 2);
    SetLastHit(answer);
    return answer;
}

void CLine::RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) {
    const LSize step = TakeSnappedMove(offset);
    if (step == LSize{})
        return;
    const int oldMode = dc ? dc->SetROP2(R2_NOTXORPEN) : 0;
    DrawThrough(dc, mappers);
    (GetLastHit() == 1 ? m_start : m_end) += step;
    // Both points become absolute while the old bounds are still there; replacing the bounds first
    // would shift them.
    m_start = AbsoluteStart();
    m_end = AbsoluteEnd();
    MutableBounds() = {m_start.x, m_start.y, m_end.x, m_end.y};
    MutableBounds().NormalizeRect();
    NormalizePoints();
    DrawThrough(dc, mappers);
    if (dc)
        dc->SetROP2(oldMode);
}

std::int16_t CLine::ScaleTo(const ResizeDescription& resize, CRectObList* reference, LSize&) {
    DrawThrough(resize.dc, resize.mappers);
    // Scaling from the reference keeps rounding from building up over repeated steps.
    if (const auto* original = dynamic_cast<const CLine*>(reference)) {
        const ResizeScale scale(resize);
        m_start = scale(original->AbsoluteStart());
        m_end = scale(original->AbsoluteEnd());
        MutableBounds() = scale(original->Bounds());
        NormalizePoints();
        // Snapped after the points became relative, so they move along with the top-left corner.
        MutableBounds().TopLeft() = SnapToDrawingGrid(Bounds().TopLeft());
        MutableBounds().BottomRight() = SnapToDrawingGrid(Bounds().BottomRight());
    }
    DrawThrough(resize.dc, resize.mappers);
    return 1;
}

std::int16_t CLine::ApplyResize(const ResizeDescription&) {
    return 1;
}
