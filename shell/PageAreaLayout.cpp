/*
 * Computes rectangles and window widths for showing a page, scaling between pixels and document
 * units with MulDiv32. Sums that could leave 32 bits are made in 64 bits and then clamped to the
 * range of the result.
 */
#include "shell/PageAreaLayout.h"

#include "model/MulDiv32.h"
#include "platform/DC.h"

#include <algorithm>
#include <limits>

namespace {

// The lowest 32-bit value is kept out of the results because MulDiv32 uses it to report an
// overflow.
constexpr std::int32_t Saturate32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min() + 1, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

RECT DrawAreaOf(const RECT& client, bool rulers, int horzBarHeight, int vertBarWidth) {
    RECT area = client;
    if (rulers) {
        area.left = SaturateToShort(area.left + RulerSize);
        area.top = SaturateToShort(area.top + RulerSize);
    }
    area.bottom = SaturateToShort(area.bottom - horzBarHeight);
    area.right = SaturateToShort(area.right - vertBarWidth);
    return area;
}

PageAreaFit FitPageArea(RECT drawArea, std::int32_t x, std::int32_t y, std::int32_t width,
                        const LRect& extent) {
    // A window narrower or lower than its bars and rulers still gets one pixel each way: a
    // width of 0 would divide by zero below, and a negative height turn the page upside down.
    if (drawArea.right <= drawArea.left)
        drawArea.right = SaturateToShort(drawArea.left + 1);
    if (drawArea.bottom <= drawArea.top)
        drawArea.bottom = SaturateToShort(drawArea.top + 1);
    const int deviceWidth = drawArea.right - drawArea.left;
    const int deviceHeight = drawArea.bottom - drawArea.top;
    // The height follows the aspect ratio: a 400 x 200 pixel area and a width of 1000 give 500.
    std::int32_t height = MulDiv32(width, deviceHeight, deviceWidth);
    if (height == std::numeric_limits<std::int32_t>::min()) // overflow: as tall as can be
        height = std::numeric_limits<std::int32_t>::max();
    std::int64_t top = y;
    // With that height of 500, y = 800 and an extent ending at 1000, the area would end at 1300,
    // so top moves up to 500. If the extent ended at 300, top would stop at 0 and the area reach
    // past the extent.
    if (top + height > extent.bottom)
        top = std::max<std::int64_t>(std::int64_t{extent.bottom} - height, 0);
    const LRect logical{x, Saturate32(top), Saturate32(std::int64_t{x} + width),
                        Saturate32(top + height)};
    return {drawArea, logical};
}

int MinimumClientWidth(int width, int height, std::int32_t pageWidth, std::int32_t extentHeight,
                       int vertBarWidth) {
    const int h = height - RulerSize;
    const int w = width - vertBarWidth - RulerSize;
    if (MulDiv32(pageWidth, h, w) <= 32766)
        return 0;
    const std::int32_t shown = std::min<std::int32_t>(extentHeight, 32766);
    if (shown <= 0)
        return 0;
    // With a page width of 20000, h = 600 and an extent height of 30000, the page part is 400
    // pixels; a 16 pixel bar and the ruler make it 436.
    const std::int64_t needed =
        std::int64_t{MulDiv32(pageWidth, h, shown)} + vertBarWidth + RulerSize;
    if (needed <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(needed, 32767));
}

int PageFitWidth(int clientHeight, std::int32_t pageWidth, std::int32_t pageHeight, bool whole,
                 int vertBarWidth) {
    const std::int64_t divisor = whole ? std::int64_t{pageHeight} : 2 * std::int64_t{pageHeight};
    if (divisor <= 0)
        return 0;
    // For a whole page of 2000 x 3000 and a client height of 620, 600 pixels remain below the
    // ruler, the page takes 400 across, and a 16 pixel bar and the ruler bring the width to 436.
    const std::int64_t fit = std::int64_t{MulDiv32(pageWidth, clientHeight - RulerSize,
                                                   static_cast<std::int32_t>(divisor))} +
                             vertBarWidth + RulerSize;
    return static_cast<int>(std::clamp<std::int64_t>(fit, 0, 32767));
}
