// A drawn ellipse, inscribed in its bounds, hit near its outline.
#pragma once

#include "model/Shape.h"

class CEllipse : public CShape {
    DECLARE_DYNCREATE(CEllipse)

public:
    void SerializeIso(CObjectArchive& archive) override;

    CEllipse() = default;

    // The rubber band, as the rectangle's; the feedback is the ellipse with its frame.
    void BeginRubberBand(LPoint point);
    void TrackRubberBand(CDC* dc, CCoordMapperList* mappers, LPoint point);
    std::int16_t EndRubberBand();

    void CopyShape(const CShape& source) override;
    // The outline, unfilled. Where the mapped bounds leave the device range, the outline is
    // drawn as segments through the mapper's clipping, so the visible part lands in place.
    std::int16_t Draw(CDC* dc, CCoordMapper* mapper) override;
    // 0 when the point lies within tolerance of the outline (squared distance written out),
    // else -1; an ellipse without width or height is never hit. A selected ellipse answers a
    // handle of its frame too.
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;

protected:
    void DrawBoxFeedback(CDC& dc, const CCoordMapper& mapper) override;

private:
    void DrawOutline(CDC& dc, const CCoordMapper& mapper);
};
