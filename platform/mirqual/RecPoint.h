// A point of the maker's recognizers: signed 16-bit x and y; y = -1 ends a stroke.
#pragma once

#include <cstdint>

struct RecPoint {
    std::int16_t x;
    std::int16_t y;
};

// The y of the marker that ends a stroke.
inline constexpr std::int16_t kStrokeEndY = -1;
