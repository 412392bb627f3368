/*
 * Computes the geometry of a dialog in which markers are dragged to set a word's baseline,
 * x-height and, optionally, a cut position. LayOut must come first, since PlaceMarkers centres the
 * markers in its tracks and Clamp holds them to its drawing area. PlaceMarkers maps the word's
 * values to device positions, and Compute maps moved markers back to logical values. Sums are made
 * in wider integers and then clamped, so extreme coordinates saturate instead of wrapping.
 */
#include "pen/GuidesDlgLayout.h"

#include <algorithm>

namespace {

std::int16_t Short(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// The upper bound is one below INT32_MAX, so that value is not produced.
std::int32_t Long(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, INT32_MIN, std::int64_t{INT32_MAX} - 1));
}

RECT Rect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return RECT{Short(left), Short(top), Short(right), Short(bottom)};
}

std::int16_t Middle(std::int16_t a, std::int16_t b) {
    return Short((std::int64_t{a} + b) / 2);
}

// value held within low to high; low when the range is empty.
std::int16_t Hold(std::int16_t value, int low, int high) {
    // The maximum is taken last, which is what lets low win: for 10 to 4, a value of 7 gives 10.
    return Short(std::max(low, std::min(high, int{value})));
}

} // namespace

void GuideMarker::CentreSquare() {
    // Half the size is used on both sides, so an odd kGuideSquare gives a square one unit smaller.
    const int half = kGuideSquare / 2;
    square = Rect(position.x - half, position.y - half, position.x + half, position.y + half);
}

void GuidesDlgLayout::LayOut(const RECT& client, const GuidesFont& font, bool withCut) {
    const int w = font.stripSize();
    const int h = font.stripSize();
    const int c = font.widestChar;
    const int l = client.left;
    const int t = client.top;
    const int r = client.right;
    const int b = client.bottom;

    // With a widest character of 8 and a client starting at 0, Cancel spans 8 to 60 and OK,
    // equally wide, 68 to 120.
    cancel = Rect(l + 8, t + 8, l + 12 + 6 * c, t + 12 + h); // 6: the length of "Cancel"
    const int buttonWidth = cancel.right - cancel.left;
    ok = Rect(cancel.right + 8, cancel.top, cancel.right + 8 + buttonWidth, cancel.bottom);
    // The strips and tracks take their extent from drawing, so it is set first. With a strip size
    // of 16 and a client 400 wide, drawing spans 36 to 364, the baseline track 372 to 380 and its
    // strip 382 to 398.
    drawing = Rect(l + w + 20, t + 40, r - w - 20, b - h - 20);

    baseLine.strip = Rect(r - w - 2, drawing.top, r - 2, drawing.bottom);
    baseLine.track =
        Rect(baseLine.strip.left - 10, drawing.top, baseLine.strip.left - 2, drawing.bottom);
    xHeight.strip = Rect(l + 2, drawing.top, l + w + 2, drawing.bottom);
    xHeight.track =
        Rect(xHeight.strip.right + 2, drawing.top, xHeight.strip.right + 10, drawing.bottom);
    hasCut = withCut;
    if (withCut) {
        cut.strip = Rect(drawing.left, b - h - 2, drawing.right, b - 2);
        cut.track = Rect(drawing.left, cut.strip.top - 10, drawing.right, cut.strip.top - 2);
    } else {
        // Clears what an earlier layout with a cut may have left.
        cut.strip = cut.track = cut.square = RECT{};
    }
}

LRect GuidesDlgLayout::WordArea(const LRect& bounds) {
    // Widens the word by a third of its width on each side: 100 to 400 becomes 0 to 500.
    const std::int64_t third = (std::int64_t{bounds.right} - bounds.left) / 3;
    return LRect(Long(bounds.left - third), bounds.top, Long(bounds.right + third), bounds.bottom);
}

void GuidesDlgLayout::PlaceMarkers(const CCoordMapper& mapper, const LRect& bounds,
                                   std::int16_t baseLineValue, std::int16_t xHeightValue) {
    // The baseline is counted down from the word's top and the x-height up from the baseline: top
    // 100, baseline 50 and x-height 20 put the markers at logical 150 and 130.
    const std::int64_t base = std::int64_t{bounds.top} + baseLineValue;
    baseLine.position = {Middle(baseLine.track.left, baseLine.track.right),
                         mapper.LogToDevPoint(LPoint{bounds.left, Long(base)}).y};
    xHeight.position = {Middle(xHeight.track.left, xHeight.track.right),
                        mapper.LogToDevPoint(LPoint{bounds.left, Long(base - xHeightValue)}).y};
    cut.position = {};
    if (hasCut)
        cut.position = {mapper.LogToDevPoint(LPoint{bounds.right, bounds.top}).x,
                        Middle(cut.track.top, cut.track.bottom)};
    for (GuideMarker* marker : {&baseLine, &xHeight, &cut}) {
        // Placing makes start and position equal again, dropping any earlier displacement.
        marker->start = marker->position;
        marker->CentreSquare();
    }
    // The loop has just centred a square on (0, 0) for the absent cut marker; it is emptied again.
    if (!hasCut)
        cut.square = RECT{};
}

// Limits only the axis the marker moves along, 4 units inside the drawing area; the other
// coordinate passes through unchanged.
POINT GuidesDlgLayout::Clamp(const GuideMarker& marker, POINT point) const {
    if (marker.MovesVertically())
        point.y = Hold(point.y, drawing.top + 4, drawing.bottom - 4);
    else
        point.x = Hold(point.x, drawing.left + 4, drawing.right - 4);
    return point;
}

// Where squares overlap, the baseline wins over the x-height, and both win over the cut.
GuideMarker* GuidesDlgLayout::MarkerAt(POINT point) {
    if (PtInRect(baseLine.square, point))
        return &baseLine;
    if (PtInRect(xHeight.square, point))
        return &xHeight;
    if (hasCut && PtInRect(cut.square, point))
        return &cut;
    return nullptr;
}

// Reverses PlaceMarkers for moved markers only; the other results keep their initial values.
GuidesDlgLayout::Results GuidesDlgLayout::Compute(const CCoordMapper& mapper,
                                                  const LRect& wordBounds,
                                                  std::int16_t wordBaseLine) const {
    Results results;
    if (hasCut && cut.Moved())
        results.cut = mapper.DevToLogPoint(cut.position).x;
    if (baseLine.Moved())
        results.baseLine =
            Long(std::int64_t{mapper.DevToLogPoint(baseLine.position).y} - wordBounds.top);
    // Measured from the wordBaseLine passed in, not from the baseline marker: top 100, baseline 50
    // and a marker at logical 130 give 20.
    if (xHeight.Moved())
        results.xHeight = Long(std::int64_t{wordBounds.top} + wordBaseLine -
                               mapper.DevToLogPoint(xHeight.position).y);
    return results;
}

SIZE GuidesMinimumClientSize(const GuidesFont& font) {
    const int w = font.stripSize();
    // OK ends 24 plus 12 character widths from the client's left; a width of 8 gives 120, and 128
    // with the margin.
    const int buttons = 24 + 12 * font.widestChar + 8; // both buttons and a margin
    // Leaves kGuidesMinDrawing for the drawing area, beyond the borders LayOut takes: a strip and
    // 20 at each side, 40 above, a strip and 20 below.
    return SIZE{Short(std::max(2 * w + 40 + kGuidesMinDrawing, buttons)),
                Short(font.stripSize() + 60 + kGuidesMinDrawing)};
}

GuidesFrameZone GuidesHitTest(POINT point, const RECT& window, const GuidesDlgLayout& layout) {
    // Buttons come first, because the caption band below would otherwise claim the parts of them
    // lying in the window's top 30 units.
    if (PtInRect(layout.ok, point) || PtInRect(layout.cancel, point))
        return GuidesFrameZone::Client;
    const bool left = point.x < window.left + 2;
    const bool right = point.x >= window.right - 2;
    const bool top = point.y < window.top + 2;
    const bool bottom = point.y >= window.bottom - 2;
    // Top and bottom are tested before the sides, so that a point within 2 units of two edges
    // answers the corner.
    if (top)
        return left    ? GuidesFrameZone::TopLeft
               : right ? GuidesFrameZone::TopRight
                       : GuidesFrameZone::Top;
    if (bottom)
        return left    ? GuidesFrameZone::BottomLeft
               : right ? GuidesFrameZone::BottomRight
                       : GuidesFrameZone::Bottom;
    if (left)
        return GuidesFrameZone::Left;
    if (right)
        return GuidesFrameZone::Right;
    if (point.y < window.top + 30)
        return GuidesFrameZone::Caption;
    return GuidesFrameZone::Client;
}
