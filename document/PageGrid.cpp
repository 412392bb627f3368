/*
 * Computes the line grid from page metrics, with a page found by floor division and a line by
 * ceiling division from the top margin. SnapToLine builds on SnapToHalfLine, which builds on
 * SnapDownToLine, so each result ends on a line position. Sums run in 64 bits and are clamped when
 * narrowed, so coordinates near the 32-bit limits do not wrap.
 */
#include "document/PageGrid.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    // C++ division truncates toward zero, so an inexact negative quotient is one too high: -1 /
    // 11000 gives 0 and is corrected to -1, the page above.
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
    return -FloorDiv(-value, divisor);
}

std::int32_t Saturate32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int64_t PageStartOf(std::int64_t y, std::int32_t height) {
    if (height <= 0)
        return y;
    return FloorDiv(y, height) * height;
}

std::int32_t LinesPerPage(const PageMetricsValues& page) {
    if (page.lineSpacing <= 0)
        return 0;
    // With height 11000, margins of 750 and spacing 500 the area is 9500, which gives 19 lines.
    const std::int64_t area = std::int64_t{page.height} - page.top - page.bottom;
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, CeilDiv(area, page.lineSpacing)));
}

LPoint SnapDownToLine(LPoint point, const PageMetricsValues& page) {
    const std::int32_t spacing = page.lineSpacing;
    if (page.height <= 0 || spacing <= 0)
        return point;
    const std::int64_t pageStart = PageStartOf(point.y, page.height);
    const std::int64_t firstLine = pageStart + page.top;
    const std::int64_t below = std::max<std::int64_t>(0, point.y - firstLine);
    std::int64_t y = firstLine + CeilDiv(below, spacing) * spacing;
    // With those values the last line lies at 750 + 19 x 500 = 10250. A y of 10300 rounds up to
    // 10750, which is past it, and becomes 11750, the top margin line of the next page.
    if (y > firstLine + std::int64_t{LinesPerPage(page)} * spacing)
        y = pageStart + page.height + page.top; // past the last ruled line
    point.y = Saturate32(y);
    return point;
}

LPoint SnapToHalfLine(LPoint point, const PageMetricsValues& page) {
    const std::int32_t h = page.lineSpacing / 2;
    // Adding h / 2 before the floor rounds to the nearest step. With spacing 500, 870 becomes 750
    // and stays there, while 880 becomes 1000 and then moves down to the line at 1250.
    if (h > 0)
        point.y = Saturate32(FloorDiv(std::int64_t{point.y} + h / 2, h) * h);
    return SnapDownToLine(point, page);
}

LPoint SnapToLine(LPoint point, const PageMetricsValues& page) {
    point = SnapToHalfLine(point, page);
    const std::int64_t reach = (page.lineSpacing / 2) / 2;
    const std::int32_t rightLine = page.width - page.right;
    if (std::llabs(std::int64_t{point.x} - page.left) <= reach)
        point.x = page.left;
    if (std::llabs(std::int64_t{point.x} - rightLine) <= reach)
        point.x = rightLine;
    return SnapDownToLine(point, page);
}

LPoint SnapToLine(LPoint point) {
    return SnapToLine(point, PageMetrics);
}

std::int16_t NormalizedBottom(std::int16_t height, std::int16_t top, std::int16_t bottom,
                              std::int16_t lineSpacing) {
    if (height <= 0 || lineSpacing <= 0)
        return bottom;
    const std::int64_t lines = CeilDiv(std::int64_t{height} - top - bottom, lineSpacing);
    std::int64_t normalized = std::int64_t{height} - lines * lineSpacing - top;
    // Rounding the line count up can take more than the bottom margin had. Height 11000, top 750,
    // bottom 0 and spacing 500 give 21 lines and -250; giving one line back makes it 250.
    if (normalized < 0)
        normalized += lineSpacing;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(normalized, INT16_MIN, INT16_MAX));
}
