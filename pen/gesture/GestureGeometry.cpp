/*
 * Turns integer points into the quantities that stroke analysis compares: one of 24 direction
 * codes, the turn between two codes, orientation signs, squared distances and crossing points.
 * Angles are compared through scaled sines and cosines and lengths stay squared, so division is
 * needed just for a line distance or a crossing. Cross underlies the turn sign, the line distance
 * and the crossing test. The functions keep no state; the two transform functions must be changed
 * together, because one undoes what the other builds up.
 */
#include "pen/gesture/GestureGeometry.h"

#include <cstdlib>

namespace Gesture {

namespace {

// Fixed-point sines and cosines of 15 and 30 degrees, scale 10000. The 45-degree pair is equal,
// so the octant test is a plain comparison.
constexpr std::int64_t kSin15 = 2588;
constexpr std::int64_t kCos15 = 9659;
constexpr std::int64_t kSin30 = 5000;
constexpr std::int64_t kCos30 = 8660;

// Sector 0-5 of the angle atan(a / b) from the quadrant's leading axis, a >= 0, b > 0.
int SectorInQuadrant(std::int64_t a, std::int64_t b) {
    // Cross-multiplying stands in for comparing a / b with a tangent. For a = 1, b = 2 (26.6
    // degrees) 9659 < 5176 fails and 8660 < 10000 holds, which gives sector 1.
    if (a < b) {
        if (a * kCos15 < b * kSin15)
            return 0;
        if (a * kCos30 < b * kSin30)
            return 1;
        return 2;
    }
    // Past 45 degrees the roles swap and <= replaces <, so an angle on a boundary still goes to
    // the higher sector; a == b gives 3.
    if (b * kCos15 <= a * kSin15)
        return 5;
    if (b * kCos30 <= a * kSin30)
        return 4;
    return 3;
}

int Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

} // namespace

int DirectionCode(int ax, int ay, int bx, int by) {
    const std::int64_t left = std::int64_t{ax} - bx; // leftward component
    const std::int64_t up = std::int64_t{ay} - by;   // upward component
    if (left == 0 && up == 0)
        return 0;
    // Each case turns its quadrant so that the axis it opens with becomes b. From (0, 0) to (10,
    // 10) left and up are both -10, so the answer is 12 + 3 = 15, midway between down and right.
    if (left >= 0 && up > 0)
        return SectorInQuadrant(left, up);
    if (left > 0 && up <= 0)
        return 6 + SectorInQuadrant(-up, left);
    if (left <= 0 && up < 0)
        return 12 + SectorInQuadrant(-left, -up);
    return 18 + SectorInQuadrant(up, -left);
}

int SignedTurn(int a, int b) {
    // Codes 22 and 2 differ by -20, which becomes a turn of +4. Exact half turns keep their sign,
    // so both 12 and -12 can come out.
    int d = b - a;
    while (d > 12)
        d -= 24;
    while (d < -12)
        d += 24;
    return d;
}

int CyclicDistance(int a, int b) {
    return std::abs(SignedTurn(a, b));
}

std::int64_t Cross(GesturePointXY a, GesturePointXY b, GesturePointXY c) {
    const std::int64_t bx = std::int64_t{b.x} - a.x;
    const std::int64_t by = std::int64_t{b.y} - a.y;
    const std::int64_t cx = std::int64_t{c.x} - a.x;
    const std::int64_t cy = std::int64_t{c.y} - a.y;
    return bx * cy - by * cx;
}

int TurnSign(GesturePointXY a, GesturePointXY b, GesturePointXY c) {
    return Sign(Cross(a, b, c));
}

std::int64_t SquaredLength(GesturePointXY a, GesturePointXY b) {
    const std::int64_t dx = std::int64_t{b.x} - a.x;
    const std::int64_t dy = std::int64_t{b.y} - a.y;
    return dx * dx + dy * dy;
}

std::int64_t SquaredLineDistance(GesturePointXY a, GesturePointXY b, GesturePointXY p) {
    const std::int64_t n = SquaredLength(a, b);
    if (n == 0)
        return SquaredLength(b, p);
    // |cross| < 2^34 for 16-bit coordinates, so its square needs more than 64 bits.
    __extension__ using Wide = __int128;
    const Wide cross = Cross(a, b, p);
    // The cross product is distance times chord length. For a chord from (0, 0) to (4, 0) and p at
    // (2, 3) this is 12 * 12 / 16 = 9.
    return static_cast<std::int64_t>(cross * cross / n);
}

bool SegmentsCross(GesturePointXY a, GesturePointXY b, GesturePointXY c, GesturePointXY d) {
    // Signs, not products: a product of two orientations can pass 64 bits.
    if (Sign(Cross(a, b, c)) * Sign(Cross(a, b, d)) > 0)
        return false;
    return Sign(Cross(c, d, a)) * Sign(Cross(c, d, b)) <= 0;
}

bool SegmentCrossing(GesturePointXY a, GesturePointXY b, GesturePointXY c, GesturePointXY d,
                     GesturePointXY* crossing) {
    *crossing = {32767, 32767};
    if (!SegmentsCross(a, b, c, d))
        return false;
    const std::int64_t rx = std::int64_t{b.x} - a.x, ry = std::int64_t{b.y} - a.y;
    const std::int64_t sx = std::int64_t{d.x} - c.x, sy = std::int64_t{d.y} - c.y;
    const std::int64_t denominator = rx * sy - ry * sx;
    // Four points on one line pass the sign test, yet have no single crossing, and the quotients
    // below need a nonzero divisor.
    if (denominator == 0)
        return false;
    // The fraction of ab at which the crossing lies is numerator / denominator. Segments (0,
    // 0)-(4, 4) and (0, 4)-(4, 0) give -16 / -32, hence (2, 2). Multiplying by rx or ry first
    // leaves a single rounding.
    const std::int64_t numerator = (std::int64_t{c.x} - a.x) * sy - (std::int64_t{c.y} - a.y) * sx;
    crossing->x = static_cast<int>(a.x + RoundedQuotient(rx * numerator, denominator));
    crossing->y = static_cast<int>(a.y + RoundedQuotient(ry * numerator, denominator));
    return true;
}

GesturePointXY TransformForPass(const GestureTransform& t, GesturePointXY p) {
    switch (t.pass) {
    case 1:
    case 3:
        return {p.y, p.x};
    case 2:
        return {p.x, t.flipTop + t.flipBottom - p.y};
    case 4:
        return {p.x, t.inputRect.bottom - p.y};
    case 5:
        return {p.y, t.inputRect.right - p.x};
    default:
        return p;
    }
}

GesturePointXY InverseToReference(const GestureTransform& t, GesturePointXY p) {
    switch (t.pass) {
    case 1:
    case 3:
        return {p.y, p.x};
    case 2: {
        // Pass 2 was made from pass 1, so the flip, which is its own inverse, is undone before the
        // axis swap.
        const GesturePointXY pass1{p.x, t.flipTop + t.flipBottom - p.y};
        return {pass1.y, pass1.x};
    }
    case 4:
        return {p.x, t.inputRect.bottom - p.y};
    case 5:
        return {t.inputRect.right - p.y, p.x};
    default:
        return p;
    }
}

std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b) {
    // The divisor is made positive first so that adding b / 2 rounds away from zero on both sides:
    // 7 / 2 gives 4 and -7 / 2 gives -4.
    if (b < 0) {
        a = -a;
        b = -b;
    }
    if (a >= 0)
        return (a + b / 2) / b;
    return -((-a + b / 2) / b);
}

std::int16_t ToInt16(std::int64_t value) {
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return static_cast<std::int16_t>(value);
}

} // namespace Gesture
