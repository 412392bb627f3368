// What the rulers show of an object: its first-line marker and its column.
#pragma once

#include "model/LRect.h"

#include <cstdint>

struct RulerDescriptor {
    // The first-line marker's x; NoRulerMarker when the object has none.
    static constexpr std::int32_t NoRulerMarker = -0x7fffffff; // 0x80000001

    std::int32_t firstLineStart = NoRulerMarker;
    // The edges the rulers show; the null rectangle means there is nothing to show or set.
    LRect rect;
};
