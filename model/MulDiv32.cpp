/*
 * Divides magnitudes in unsigned 64-bit arithmetic and applies the sign last, so rounding up a
 * magnitude moves the result away from zero.
 */
#include "model/MulDiv32.h"

std::int32_t MulDiv32(std::int32_t a, std::int32_t b, std::int32_t c) {
    constexpr std::int32_t kOverflow = INT32_MIN;
    if (c == 0)
        return kOverflow;

    const std::int64_t product = std::int64_t{a} * b;
    const bool negative = (product < 0) != (c < 0);
    const std::uint64_t magnitude =
        product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    // Widening c before negating lets -2^31 become 2^31, which 32 bits cannot hold.
    const std::uint64_t divisor =
        c < 0 ? 0 - static_cast<std::uint64_t>(std::int64_t{c}) : static_cast<std::uint64_t>(c);
    if ((magnitude >> 32) >= divisor)
        return kOverflow;

    std::uint64_t quotient = magnitude / divisor; // below 2^32 by the test above
    // The threshold is half the divisor, rounded up: 7 / 2 leaves 1, which reaches (2 + 1) / 2 =
    // 1, so 3 becomes 4.
    if (magnitude % divisor >= (divisor + 1) / 2) {
        ++quotient;
        if (quotient > 0xffffffffu) // the 32-bit quotient wrapped to 0
            return kOverflow;
    }
    if (!negative)
        return quotient <= 0x7fffffffu ? static_cast<std::int32_t>(quotient) : kOverflow;
    if (quotient >= 0x80000000u)
        return kOverflow; // includes the exact value -2^31
    return -static_cast<std::int32_t>(quotient);
}
