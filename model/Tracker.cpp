/*
 * Tracks a rubber-band box without snapping and collapses it to a point.
 */
#include "model/Tracker.h"

IMPLEMENT_DYNCREATE(CTracker, CShape)

void CTracker::BeginTrack(LPoint point) {
    BeginBox(point, BoxTrack::Free);
}

void CTracker::TrackTo(CDC* dc, CCoordMapperList* mappers, LPoint point) {
    TrackBox(dc, mappers, point, BoxTrack::Free);
}

void CTracker::SetPoint(const LPoint* point) {
    if (point)
        MutableBounds().TopLeft() = *point;
    // Copied after the top-left has moved; a null point collapses the box where it stands.
    MutableBounds().BottomRight() = Bounds().TopLeft();
}
