/*
 * Draws, tracks and hit-tests a rectangle as the frame of its bounds, leaving the rubber band to
 * the box helpers of CShape in snapped mode. TrackBox calls back into DrawBoxFeedback, so the band
 * and the finished shape share one drawing routine.
 */
#include "model/Rectangle.h"

#include "model/CoordMapper.h"

IMPLEMENT_DYNCREATE(CRectangle, CShape)

void CRectangle::BeginTrack(LPoint point) {
    BeginBox(point, BoxTrack::Snapped);
}

void CRectangle::TrackTo(CDC* dc, CCoordMapperList* mappers, LPoint point) {
    TrackBox(dc, mappers, point, BoxTrack::Snapped);
}

std::int16_t CRectangle::EndTrack() {
    return EndBox();
}

void CRectangle::CopyBoxOf(const CShape& source) {
    m_penWidth = source.GetPenWidth();
    m_color = source.GetColor();
    MutableBounds() = source.GetBoundsRect();
}

void CRectangle::CopyShape(const CShape& source) {
    CopyBoxOf(source);
}

std::int16_t CRectangle::Draw(CDC* dc, CCoordMapper* mapper) {
    if (!mapper->IsVisible(Bounds()))
        return 0;
    DrawBoxFeedback(*dc, *mapper);
    return 1;
}

void CRectangle::DrawBoxFeedback(CDC& dc, const CCoordMapper& mapper) {
    // The pen stays selected until this scope ends; if it could not be created, nothing is drawn.
    const PenScope pen(dc, mapper, *this);
    if (pen.Made())
        mapper.DrawLogRectFrame(dc, Bounds());
}

std::int16_t CRectangle::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    return HitTestFrame(Bounds(), point, distance, tolerance);
}

std::int16_t CRectangle::IsRectangular() {
    return 1;
}
