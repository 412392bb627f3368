// A device bitmap: pixels ready for the screen, 32 bits each (0xffRRGGBB), rows top down.
// What the imaging kit converts a picture into and what every drawing surface can draw.
#pragma once

#include <cstdint>
#include <vector>

struct CDeviceBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width x height, row after row

    CDeviceBitmap() = default;
    // A bitmap of that size filled with fill; the caller keeps both sizes positive.
    CDeviceBitmap(int w, int h, std::uint32_t fill = 0xffffffff)
        : width(w), height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
};
