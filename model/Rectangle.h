// A drawn rectangle: the frame of its bounds, hit near its edges; the base of the tracker and
// of the picture-and-sound object.
#pragma once

#include "model/Shape.h"

class CRectangle : public CShape {
    DECLARE_DYNCREATE(CRectangle)

public:
    // The RECTANGLE record, also of the tracker, which is read back as a rectangle.
    void SerializeIso(CObjectArchive& archive) override;

    CRectangle() = default;

    // The rubber band: the bounds start at the snapped point and their bottom-right corner
    // follows the snapped pen; EndTrack normalises them and answers 1 when they have a width
    // and a height.
    virtual void BeginTrack(LPoint point);
    virtual void TrackTo(CDC* dc, CCoordMapperList* mappers, LPoint point);
    virtual std::int16_t EndTrack();

    void CopyShape(const CShape& source) override;
    std::int16_t Draw(CDC* dc, CCoordMapper* mapper) override;
    // The frame hit test of the bounds: near an edge or on a handle; the inside misses.
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    std::int16_t IsRectangular() override;

protected:
    // The frame of the bounds with the shape's pen.
    void DrawBoxFeedback(CDC& dc, const CCoordMapper& mapper) override;
    // Pen, colour and bounds of source.
    void CopyBoxOf(const CShape& source);
};
