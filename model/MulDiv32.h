// The two helpers of every conversion between 32-bit document and 16-bit device values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// a * b / c, rounded half away from zero, from an exact 64-bit product. Answers 0x80000000
// when c is 0 or the quotient does not fit in 32 bits; 0x80000000 is also the true value
// -2^31, and callers do not tell the cases apart.
std::int32_t MulDiv32(std::int32_t a, std::int32_t b, std::int32_t c);

// v itself from -32766 to 32767; every other value, below or above, becomes the 16-bit no
// value 0x8001 (-32767). It never saturates.
constexpr std::int16_t ClampToShort(std::int32_t v) {
    return v >= -32766 && v <= 32767 ? static_cast<std::int16_t>(v) : std::int16_t{-32767};
}

// v saturated to the 32-bit range.
constexpr std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
