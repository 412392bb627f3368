// The rubber-band rectangle of the selecting and zoom tools. It draws, hits and is stored as a
// rectangle, but its run-time record names CShape as its base, so it is no kind of
// CRectangle; its rubber band does not snap.
#pragma once

#include "model/Rectangle.h"

class CTracker : public CRectangle {
    DECLARE_DYNCREATE(CTracker)

public:
    CTracker() = default;

    // The bounds become the point, unsnapped.
    void BeginTrack(LPoint point) override;
    // Nothing when point is the bottom-right corner; else the feedback is erased and, unless
    // point is NoTrackPoint, the corner moves there and the feedback is drawn again.
    void TrackTo(CDC* dc, CCoordMapperList* mappers, LPoint point) override;
    // Collapses the tracker: with a point the top-left corner moves there; the bottom-right
    // corner becomes the top-left one.
    void SetPoint(const LPoint* point);
};
