// Real-number arithmetic and comparisons, and the 32-bit square root, of the bridge build.
#include "pen/portlib/BridgePortLib.h"
#include "platform/WrapArith.h"

#include <bit>
#include <cmath>

namespace BridgePortLib {

int RealAdd(double a, double b, double* result) {
    *result = a + b;
    return 1;
}

int RealSub(double a, double b, double* result) {
    *result = a - b;
    return 1;
}

int RealMul(double a, double b, double* result) {
    *result = a * b;
    return 1;
}

int RealDiv(double a, double b, double* result) {
    *result = a / b;
    // Dividing by zero still answers 1; with IEEE doubles the result is an infinity or a NaN.
    return 1;
}

int RealMake(double* result, std::uint32_t low, std::uint32_t high) {
    *result = std::bit_cast<double>(std::uint64_t{high} << 32 | low);
    // For example, low 0 and high 0x3FF00000 give 1.0.
    return 1;
}

int RealGt(double a, double b) {
    return a > b ? 1 : 0;
}

int RealGe(double a, double b) {
    return a >= b ? 1 : 0;
}

int RealLt(double a, double b) {
    return a < b ? 1 : 0;
}

int RealLe(double a, double b) {
    return a <= b ? 1 : 0;
}

int RealEq(double a, double b) {
    return a == b ? 1 : 0;
}

int RealNe(double a, double b) {
    return a != b ? 1 : 0;
}

int RealFromShort(std::int16_t value, double* result) {
    *result = value;
    return 1;
}

int RealFromLong(std::int32_t value, double* result) {
    *result = value;
    return 1;
}

std::int32_t RealToLong(double value) {
    // A NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return INT32_MAX;
    // Values between -2147483649 and -2147483648 pass, because truncation brings them to
    // INT32_MIN.
    if (value <= -2147483649.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::int16_t LongSqrt(std::int32_t v) {
    if (v < 0)
        return 0;
    int shifts = 0;
    // Each division by 4 halves the root: 100000 becomes 25000 with one shift, and the root of
    // about 158 is doubled to 316.
    for (; v > 32767; v >>= 2)
        ++shifts;
    // The root scaled back in the 16-bit register of the original, where it can wrap.
    const std::int16_t root = Wrap16(std::int32_t{IntSqrt(static_cast<std::int16_t>(v))} << shifts);
    // For v = 2^30, eight shifts leave 16384; its root 128 scales back to 32768, wraps negative
    // and is answered as 32767.
    return root < 0 ? std::int16_t{32767} : root;
}

} // namespace BridgePortLib
