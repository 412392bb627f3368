/*
 * Tracks, draws and hit-tests an ellipse that touches the four sides of its bounds. The rubber
 * band runs on the base class's box tracking, begun, tracked and ended in that order. Draw and the
 * feedback share DrawOutline, which relies on its caller holding a PenScope whose pen was made.
 * The outline hit test works on the bounds in doubles and needs no device.
 */
#include "model/Ellipse.h"

#include "model/CoordMapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_DYNCREATE(CEllipse, CShape)

namespace {

constexpr std::int32_t LargestSquare = Largest32 - 1;

// Takes 64 bits so that a mapped coordinate is checked before it is narrowed to int.
bool InDeviceRange(std::int64_t v) {
    return v >= -32766 && v <= 32767;
}

} // namespace

void CEllipse::BeginRubberBand(LPoint point) {
    BeginBox(point, BoxTrack::Snapped);
}

void CEllipse::TrackRubberBand(CDC* dc, CCoordMapperList* mappers, LPoint point) {
    TrackBox(dc, mappers, point, BoxTrack::Snapped);
}

std::int16_t CEllipse::EndRubberBand() {
    return EndBox();
}

void CEllipse::CopyShape(const CShape& source) {
    m_penWidth = source.GetPenWidth();
    m_color = source.GetColor();
    MutableBounds() = source.GetBoundsRect();
}

std::int16_t CEllipse::Draw(CDC* dc, CCoordMapper* mapper) {
    if (!mapper->IsVisible(Bounds()))
        return 0;
    const PenScope pen(*dc, *mapper, *this);
    if (pen.Made())
        DrawOutline(*dc, *mapper);
    return 1;
}

void CEllipse::DrawBoxFeedback(CDC& dc, const CCoordMapper& mapper) {
    const PenScope pen(dc, mapper, *this);
    if (!pen.Made())
        return;
    DrawOutline(dc, mapper);
    mapper.DrawLogRectFrame(dc, Bounds());
}

void CEllipse::DrawOutline(CDC& dc, const CCoordMapper& mapper) {
    const auto a = mapper.LogToDevWide(Bounds().TopLeft());
    const auto b = mapper.LogToDevWide(Bounds().BottomRight());
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    if (InDeviceRange(a.x) && InDeviceRange(a.y) && InDeviceRange(b.x) && InDeviceRange(b.y)) {
        // Mapping may swap the corners, so the smaller and larger coordinates are sorted out here.
        dc.Ellipse(static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)),
                   static_cast<int>(std::max(a.x, b.x)), static_cast<int>(std::max(a.y, b.y)));
    } else {
        // Segments short enough on the device to look round; the mapper clips each one.
        const double cx = (static_cast<double>(Bounds().left) + Bounds().right) / 2;
        const double cy = (static_cast<double>(Bounds().top) + Bounds().bottom) / 2;
        const double rx = (static_cast<double>(Bounds().right) - Bounds().left) / 2;
        const double ry = (static_cast<double>(Bounds().bottom) - Bounds().top) / 2;
        const double devicePerimeter =
            std::numbers::pi * (std::abs(double(b.x - a.x)) + std::abs(double(b.y - a.y)));
        // The estimate is twice a circle's perimeter, so a segment is about two device units long:
        // a circle 40000 across gives pi * 80000 / 4, or 62831 segments.
        const int segments = static_cast<int>(std::clamp(devicePerimeter / 4, 32.0, 65536.0));
        auto at = [&](int i) {
            const double angle = 2 * std::numbers::pi * i / segments;
            return LPoint{static_cast<std::int32_t>(std::lround(cx + rx * std::cos(angle))),
                          static_cast<std::int32_t>(std::lround(cy + ry * std::sin(angle)))};
        };
        mapper.MoveTo(dc, at(0));
        // The count runs up to segments itself, a full turn, to close the outline.
        for (int i = 1; i <= segments; ++i)
            mapper.LineTo(dc, at(i));
    }
    if (oldBrush && oldBrush->GetKind() == CGdiObject::Kind::Brush)
        dc.SelectObject(static_cast<CBrush*>(oldBrush));
}

std::int16_t CEllipse::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    const LRect& b = Bounds();
    const double width = static_cast<double>(b.right) - b.left;
    const double height = static_cast<double>(b.bottom) - b.top;
    std::int16_t answer = HitMiss;
    if (width != 0 && height != 0) {
        // Twice the offset from the centre, exact in double.
        const double dx = 2.0 * point.x - b.left - b.right;
        const double dy = 2.0 * point.y - b.top - b.bottom;
        const double squares = dx * dx + dy * dy;
        const double c = squares == 0 ? 0 : dx * dx / squares;
        const double h2 = height * height;
        // The radius in the point's direction, c being the squared cosine of its angle. For 200 by
        // 100, c = 1 on the horizontal axis gives the root of 2500 / 0.25, or 100, and c = 0 gives
        // 50. The centre takes c = 0 too.
        const double radius = std::sqrt((h2 / 4) / (1 - (1 - h2 / (width * width)) * c));
        // Measured along the ray from the centre, not as the shortest way to the outline, and cut
        // towards zero: a point 0.9 units off still passes a tolerance of 0.
        const double gap = std::trunc(std::sqrt(squares) / 2 - radius);
        const double square = gap * gap;
        distance = square >= LargestSquare ? LargestSquare : static_cast<std::int32_t>(square);
        answer = std::abs(gap) <= tolerance ? HitBody : HitMiss;
    }
    if (IsSelected()) {
        const std::int16_t frame = HitTestFrame(Bounds(), point, distance, tolerance);
        if (frame >= 1)
            answer = frame;
    }
    SetLastHit(answer);
    return answer;
}
