// A drawn straight line between two end points. While the user drags it out the points are
// absolute; once placed they are offsets from the bounds' top-left corner.
#pragma once

#include "model/Shape.h"

class CLine : public CShape {
    DECLARE_DYNCREATE(CLine)

public:
    void SerializeIso(CObjectArchive& archive) override;

    CLine() = default;

    LPoint GetStart() const { return m_start; }
    LPoint GetEnd() const { return m_end; }
    void SetPoints(LPoint start, LPoint end) {
        m_start = start;
        m_end = end;
    }

    // The rubber band: both points start at the snapped point, the end follows the snapped
    // pen, and the end step sets the bounds to the box of the two points, answering 1 when
    // they differ. The points stay absolute.
    void BeginRubberBand(LPoint point);
    void TrackRubberBand(CDC* dc, CCoordMapperList* mappers, LPoint point);
    std::int16_t EndRubberBand();

    void CopyShape(const CShape& source) override;
    void NormalizePoints() override;

    // From the top-left corner plus the start point to the top-left corner plus the end point;
    // nothing when the bounds are a single point.
    std::int16_t Draw(CDC* dc, CCoordMapper* mapper) override;
    // NOT-XOR squares at both end points.
    void DrawSelection(CDC* dc, CCoordMapper* mapper) override;
    // 0 within tolerance of the segment, -1 off it or beyond its ends; then the square of the
    // tolerance around the start point answers 1 and that around the end point 2 (left and
    // top edges in, right and bottom edges out). A line of length 0 is never hit.
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    // Drags the end point of the last hit (1 the start) in grid steps.
    void RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) override;
    // The end points scale with the bounds; then they become relative to the new top-left
    // corner and both corners snap to the grid.
    std::int16_t ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                         LSize& correction) override;
    std::int16_t ApplyResize(const ResizeDescription& resize) override;
    CRectObList* Clone() override;

private:
    LPoint AbsoluteStart() const { return Bounds().TopLeft() + ToSize(m_start); }
    LPoint AbsoluteEnd() const { return Bounds().TopLeft() + ToSize(m_end); }
    static LSize ToSize(LPoint point) { return {point.x, point.y}; }
    // The segment with the shape's pen; nothing when its ends coincide.
    void DrawSegment(CDC& dc, const CCoordMapper& mapper, LPoint from, LPoint to);
    void DrawSegmentThrough(CDC* dc, CCoordMapperList* mappers, LPoint from, LPoint to);

    LPoint m_start;
    LPoint m_end;
};
