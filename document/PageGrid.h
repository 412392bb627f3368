// Pages and ruled lines in document units: where a page starts, how many ruled lines it holds,
// and the snaps of points onto the line grid, computed from a page setup's values.
//
// Pages are bands of the page height; page k covers k x height (inclusive) to (k + 1) x height
// (exclusive), for negative y too (floor). In a page, the top margin line lies at page start +
// top and the ruled lines follow it at the line spacing, n of them (LinesPerPage). Every
// function leaves values unchanged where a height or a spacing is not positive.
#pragma once

#include "model/CurrentDocument.h"
#include "model/LRect.h"

#include <cstdint>

// The start of the page holding y; y itself when the height is not positive.
std::int64_t PageStartOf(std::int64_t y, std::int32_t height);
// (height - top - bottom) / spacing, rounded up, at least 0; 0 when the spacing is not
// positive.
std::int32_t LinesPerPage(const PageMetricsValues& page);

// y moved down onto the next line position of its page: the top margin line for a point above
// it, a point on a line stays. A point below the last ruled line goes to the top margin line of
// the next page, so that snapping again changes nothing.
LPoint SnapDownToLine(LPoint point, const PageMetricsValues& page);
// y rounded to the nearest multiple of half the line spacing (none when that is 0), then
// SnapDownToLine.
LPoint SnapToHalfLine(LPoint point, const PageMetricsValues& page);
// The caret's snap: SnapToHalfLine, then x onto the left margin or onto the right margin line
// when within a quarter line spacing of it, then SnapDownToLine.
LPoint SnapToLine(LPoint point, const PageMetricsValues& page);
// The same on PageMetrics, the current document's page.
LPoint SnapToLine(LPoint point);

// The bottom margin that makes the writing area, height - top - bottom, a whole number of line
// spacings (rounding the count up); the bottom as it was when the height or the spacing is not
// positive.
std::int16_t NormalizedBottom(std::int16_t height, std::int16_t top, std::int16_t bottom,
                              std::int16_t lineSpacing);
