// The writing view's page-area arithmetic, without a window: the draw area, what a page area
// shows in it, and the window widths that fit a page. Device values are pixels, logical values
// document units.
#pragma once

#include "model/LRect.h"
#include "platform/WinTypes.h"

#include <cstdint>

// The rulers take this many pixels on the left and at the top, when both exist.
inline constexpr int RulerSize = 20;

// The client rectangle less the rulers (only when both exist), less the horizontal bar's height
// at the bottom and the vertical bar's width on the right (0 for a bar without a window).
RECT DrawAreaOf(const RECT& client, bool rulers, int horzBarHeight, int vertBarWidth);

struct PageAreaFit {
    RECT device;
    LRect logical;
};
// A page area fitted to drawArea with (x, y) at its top-left: drawArea with a width or height
// of 0 or less made one pixel; the logical width is width, the logical height keeps the aspect
// ratio, and y moves up so that the area ends at the extent's bottom, but not above 0.
PageAreaFit FitPageArea(RECT drawArea, std::int32_t x, std::int32_t y, std::int32_t width,
                        const LRect& extent);

// The client width at which a client width x height window shows at most 32766 units of a
// page of pageWidth, for a view with a page area; 0 when the window fits already, or when the
// extent's height gives nothing to widen to (0 or less). Never more than 32767.
int MinimumClientWidth(int width, int height, std::int32_t pageWidth, std::int32_t extentHeight,
                       int vertBarWidth);

// The window width at which a page (whole) or half a page fills a client of clientHeight: 0
// for a page height of 0 or less, and never below 0.
int PageFitWidth(int clientHeight, std::int32_t pageWidth, std::int32_t pageHeight, bool whole,
                 int vertBarWidth);
