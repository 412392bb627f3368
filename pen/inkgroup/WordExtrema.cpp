// The entry of the baseline estimator, the extremum nodes of a word and the geometry helpers.
#include "pen/inkgroup/BaselineEstimator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace InkGrouping {

using namespace InkPortLib;

namespace {

std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

std::int64_t Cross(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
    return ax * by - ay * bx;
}

} // namespace

// Nodes come from a fixed array, and builder.used also counts the list head that FindExtrema puts
// in slot 0. When the array is full the list stays as it was and false is returned. A new node's
// first equals its key until SettleExtremum widens it.
bool AppendExtremumNode(NodeBuilder& builder, std::uint8_t kind, std::int16_t key,
                        std::int16_t last) {
    if (builder.used >= kMaxNodes)
        return false;
    ExtremumNode* node = &builder.nodes[builder.used++];
    *node = {};
    node->kind = kind;
    node->key = key;
    node->first = key;
    node->last = last;
    node->prev = builder.last;
    builder.last->next = node;
    builder.last = node;
    return true;
}

// Writes the pen-down box into the word's block and returns 1 if a pen-down point has a negative
// x. A word without pen-down points gets left and top 32767 and right and bottom 0.
std::int16_t PointBounds(WordContext& c) {
    const PointBoxValue box = PointBox(c, 0, c.count - 1);
    WordGeometry& g = *c.block;
    g.left = box.minX;
    g.top = box.minY;
    g.right = box.maxX;
    g.bottom = box.maxY;
    for (int i = 0; i < c.count; ++i)
        if (!IsPenUp(c, i) && c.xs[i] < 0)
            return 1;
    return 0;
}

namespace {

// Finds a top's or bottom's flat region and chooses its key point in the middle of it.
void SettleExtremum(const WordContext& c, ExtremumNode* n) {
    const int v = c.ys[n->key];
    // Since y grows downward, the sign makes the distance from the extremum positive for both
    // kinds: a top's neighbours have larger y, a bottom's smaller.
    const int s = n->kind == kNodeTop ? 1 : -1;
    int first = n->key;
    // Just the early side needs a search, because FindExtrema has already set last to the point
    // before the one that moved a full threshold away. With threshold 8, a top at y 100 takes in
    // the points before it while their y is below 108. The loop has no index check of its own and
    // counts on IsPenUp to stop it at index -1.
    while (!IsPenUp(c, first - 1) && (c.ys[first - 1] - v) * s < c.threshold)
        --first;
    n->first = static_cast<std::int16_t>(first);
    int minX = INT_MAX, maxX = INT_MIN;
    for (int i = first; i <= n->last; ++i) {
        if (IsPenUp(c, i))
            continue;
        minX = std::min<int>(minX, c.xs[i]);
        maxX = std::max<int>(maxX, c.xs[i]);
    }
    // The key moves to the point at exactly the extreme y whose x is nearest the middle of the
    // region. If the region spans x 10 to 34 and the extreme y occurs at x 10, 20 and 30, the
    // middle is 22 and the point at x 20 wins. On a tie the earlier point stays.
    const int middle = (minX + maxX) / 2;
    int best = n->key, bestDistance = INT_MAX;
    for (int i = first; i <= n->last; ++i) {
        if (IsPenUp(c, i) || c.ys[i] != v)
            continue;
        const int d = std::abs(c.xs[i] - middle);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    n->key = static_cast<std::int16_t>(best);
}

} // namespace

// Scans each stroke for turning points, remembering the largest and smallest y since the last
// turn. A turn counts once y has come back from the remembered extreme by the threshold, so
// smaller wobbles make no node. Nodes are chained behind the head in slot 0 as start, alternating
// tops and bottoms, end. A stroke that never moves by the threshold gets just its start and end.
std::int16_t FindExtrema(WordContext& c) {
    c.nodes[0] = {};
    NodeBuilder b{c.nodes, 1, c.nodes};
    const int e = c.threshold;
    int maxI = 0, maxY = 0, minI = 0, minY = 0;
    bool inStroke = false, full = false;
    // Ends the stroke at point p: the extremum it was heading for, then the end node. Every node
    // of a stroke is appended only while the two places this needs stay free.
    auto closeStroke = [&](int p) {
        const auto last = static_cast<std::int16_t>(p);
        // After a top the stroke was heading down, so the pending extremum is the bottom at maxI,
        // and the other way round. When the last node is the start there is no pending extremum,
        // and the end node follows directly.
        if (b.last->kind == kNodeTop)
            AppendExtremumNode(b, kNodeBottom, static_cast<std::int16_t>(maxI), last);
        else if (b.last->kind == kNodeBottom)
            AppendExtremumNode(b, kNodeTop, static_cast<std::int16_t>(minI), last);
        AppendExtremumNode(b, kNodeEnd, last, last);
        inStroke = false;
    };
    // A top or bottom in the middle of a stroke; when it would not leave room for the close,
    // the stroke ends at the point before and the word's remaining points get no nodes.
    auto appendInner = [&](std::uint8_t kind, int key, int p) {
        // Three places are this node, the opposite extremum that closing will add, and the end
        // node.
        if (b.used + 3 > kMaxNodes) {
            closeStroke(p - 1);
            full = true;
            return false;
        }
        AppendExtremumNode(b, kind, static_cast<std::int16_t>(key),
                           static_cast<std::int16_t>(p - 1));
        return true;
    };
    for (int p = 0; p < c.count && !full; ++p) {
        if (IsPenUp(c, p))
            continue;
        const int y = c.ys[p];
        if (!inStroke) {
            // Two places are enough to begin, for the start and the end node; appendInner checks
            // for more room before it adds an extremum.
            if (b.used + 2 > kMaxNodes)
                break;
            AppendExtremumNode(b, kNodeStart, static_cast<std::int16_t>(p),
                               static_cast<std::int16_t>(p));
            maxI = minI = p;
            maxY = minY = y;
            inStroke = true;
        }
        // With threshold 8 and y values 100, 110, 105, 102, the bottom at 110 is confirmed at 102,
        // since 102 <= 110 - 8. Its last point is then the one with y 105.
        if (y <= maxY - e && b.last->kind != kNodeBottom) {
            if (!appendInner(kNodeBottom, maxI, p))
                break;
            // The search for the next top restarts here. A minimum kept from before the bottom
            // could lie above this point and place the next top on the wrong side of it.
            minI = p;
            minY = y;
        }
        if (y >= minY + e && b.last->kind != kNodeTop) {
            if (!appendInner(kNodeTop, minI, p))
                break;
            maxI = p;
            maxY = y;
        }
        if (y < minY) {
            minI = p;
            minY = y;
        }
        if (y > maxY) {
            maxI = p;
            maxY = y;
        }
        // The same test closes a stroke before a pen-up mark and at the end of the word, where p +
        // 1 equals count and IsPenUp has to report true.
        if (IsPenUp(c, p + 1))
            closeStroke(p);
    }
    b.last->next = nullptr;
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next)
        if (IsExtremum(n))
            SettleExtremum(c, n);
    return 0;
}

ExtremumNode* StrokeStart(ExtremumNode* n) {
    while (n != nullptr && n->kind != kNodeStart)
        n = n->prev;
    return n;
}

ExtremumNode* StrokeEnd(ExtremumNode* n) {
    while (n != nullptr && n->kind != kNodeEnd)
        n = n->next;
    return n;
}

// The range is clipped to the word and pen-up entries are skipped. With no point left, the box
// comes back inverted, with minima 32767 and maxima 0. As the maxima start at 0, they never come
// out negative.
PointBoxValue PointBox(const WordContext& c, int a, int b) {
    PointBoxValue box{32767, 32767, 0, 0};
    for (int i = std::max(a, 0); i <= b && i < c.count; ++i) {
        if (IsPenUp(c, i))
            continue;
        box.minX = std::min(box.minX, c.xs[i]);
        box.minY = std::min(box.minY, c.ys[i]);
        box.maxX = std::max(box.maxX, c.xs[i]);
        box.maxY = std::max(box.maxY, c.ys[i]);
    }
    return box;
}

// The result is the distance of p from the line through a and b, times the chord's length, with a
// sign for the side. For a (0,0), b (10,0) and p (5,3) it is 30, a distance of 3. The products are
// 64-bit because differences of 16-bit coordinates can reach 65535.
std::int64_t ChordCross(const WordContext& c, int a, int b, int p) {
    // (y - ya)(xb - xa) - (x - xa)(yb - ya)
    return static_cast<std::int64_t>(c.ys[p] - c.ys[a]) * (c.xs[b] - c.xs[a]) -
           static_cast<std::int64_t>(c.xs[p] - c.xs[a]) * (c.ys[b] - c.ys[a]);
}

// The chord is the same for all points, so the largest cross product marks the farthest point and
// no division is needed. Returns a if an end is unusable or if no point lies off the chord.
int FarthestFromChord(const WordContext& c, int a, int b) {
    if (a < 0 || b >= c.count || IsPenUp(c, a) || IsPenUp(c, b))
        return a;
    int best = a;
    std::int64_t bestValue = 0;
    int equals = -1; // equal values seen in the current run after its first, -1 outside a run
    for (int i = a + 1; i <= b; ++i) {
        if (IsPenUp(c, i)) {
            equals = -1;
            continue;
        }
        const std::int64_t v = std::llabs(ChordCross(c, a, b, i));
        if (v > bestValue) {
            bestValue = v;
            best = i;
            equals = 0;
        } else if (v == bestValue && bestValue > 0 && equals >= 0) {
            // Moving one step for every two further equal values keeps best in the middle of the
            // run. If the largest value holds from index 4 to 8, equals reaches 4 and best ends at
            // 6.
            if (++equals % 2 == 0)
                ++best;
        } else {
            // Leaving the run fixes best, so an equal value met later in a separate run does not
            // shift it.
            equals = -1;
        }
    }
    return best;
}

// Measures to the endless line through A and B, not to the segment, and to the point A when both
// coincide. For A (0,0), B (3,4) and P (5,0) the cross product is 20, and 400 / 25 gives 16.
// Results too large for 32 bits are held at INT32_MAX.
std::int32_t LineDistanceSquared(int ax, int ay, int bx, int by, int px, int py) {
    const std::int64_t dx = bx - ax, dy = by - ay;
    const std::int64_t qx = px - ax, qy = py - ay;
    __extension__ typedef unsigned __int128 Wide; // the square of a 34-bit cross product
    Wide result;
    if (dx == 0 && dy == 0) {
        result = static_cast<Wide>(qx * qx + qy * qy);
    } else {
        const std::int64_t cross = qx * dy - qy * dx;
        const auto c = static_cast<Wide>(cross < 0 ? -cross : cross);
        result = c * c / static_cast<Wide>(dx * dx + dy * dy);
    }
    return result > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(result);
}

int SegmentsCross(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
    // Parallel segments are answered first, even when they overlap. On a common line all four
    // products below would be zero, and both split tests would pass for segments that lie far
    // apart.
    if (Cross(bx - ax, by - ay, dx - cx, dy - cy) == 0)
        return 0;
    const std::int64_t d1 = Cross(dx - cx, dy - cy, ax - cx, ay - cy);
    const std::int64_t d2 = Cross(dx - cx, dy - cy, bx - cx, by - cy);
    const std::int64_t d3 = Cross(bx - ax, by - ay, cx - ax, cy - ay);
    const std::int64_t d4 = Cross(bx - ax, by - ay, dx - ax, dy - ay);
    // Each segment must have its ends on different sides of the other's line. A zero product
    // counts for either side, so segments that just touch do cross.
    const bool split1 = (d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0);
    const bool split2 = (d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0);
    return split1 && split2 ? 1 : 0;
}

// Finds where the two endless lines meet and returns 1 if that point lies between A and B; its
// place on CD is not tested. For A (0,0), B (10,0), C (4,-5), D (4,5) the numerator is 40 and the
// denominator 100, so x is 4 and the result 1. Parallel lines give 32767 for both coordinates and
// 0.
int LineIntersection(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy,
                     std::int16_t* x, std::int16_t* y) {
    const std::int64_t denominator = Cross(bx - ax, by - ay, dx - cx, dy - cy);
    if (denominator == 0) {
        *x = 32767;
        *y = 32767;
        return 0;
    }
    // A + t (B - A), t = numerator / denominator.
    const std::int64_t numerator = Cross(cx - ax, cy - ay, dx - cx, dy - cy);
    *x = Clamp16(ax + (bx - ax) * numerator / denominator);
    *y = Clamp16(ay + (by - ay) * numerator / denominator);
    // The denominator may be negative, so the test 0 <= t <= 1 is written out for both signs
    // instead of dividing.
    const bool within = denominator > 0 ? numerator >= 0 && numerator <= denominator
                                        : numerator <= 0 && numerator >= denominator;
    return within ? 1 : 0;
}

namespace {

// The length of a vector through IntSqrtLong, its components first halved together until the
// square fits the root's range; the cosine does not change with a vector's scale.
int VectorLength(std::int64_t& vx, std::int64_t& vy) {
    while (vx * vx + vy * vy >= (std::int64_t{1} << 30)) {
        vx /= 2;
        vy /= 2;
    }
    return IntSqrtLong(static_cast<std::int32_t>(vx * vx + vy * vy));
}

} // namespace

// Gives 100 times the cosine of the angle between the directions AB and CD. For (3,4) and (4,3) it
// is 100 * 24 / 25 = 96. A vector of length 0 gives 0, the same as a right angle.
int AngleCosine100(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
    std::int64_t ux = bx - ax, uy = by - ay, vx = dx - cx, vy = dy - cy;
    // These calls may shrink the components in place, so the dot product has to be taken after
    // them to match the scale of the lengths.
    const int lu = VectorLength(ux, uy);
    const int lv = VectorLength(vx, vy);
    if (lu == 0 || lv == 0)
        return 0;
    return static_cast<int>(100 * (ux * vx + uy * vy) / (static_cast<std::int64_t>(lu) * lv));
}

int FlatRunMiddle(int a, int limit, const std::int16_t* values, const std::int16_t* mask,
                  int count) {
    int end = a + 1;
    while (end < count && values[end] == values[a] && mask[end] >= 0)
        ++end;
    // The run may go on past the caller's range, up to count, so its middle is held at limit. A
    // run from 4 to 7 has its middle at 5, but with limit 4 the result is 4.
    return std::min((a + end - 1) / 2, limit);
}

namespace {

// The comparisons passed in are strict, so best stays on the first entry of the earliest extreme
// run, which FlatRunMiddle needs as its start. Entries with a negative mask are skipped, and -1
// means that none was left.
template <typename Better>
int ExtremePoint(const std::int16_t* values, const std::int16_t* mask, int a, int b, int count,
                 Better better) {
    int best = -1;
    for (int i = std::max(a, 0); i <= b && i < count; ++i) {
        if (mask[i] < 0)
            continue;
        if (best < 0 || better(values[i], values[best]))
            best = i;
    }
    return best < 0 ? -1 : FlatRunMiddle(best, b, values, mask, count);
}

} // namespace

int TopmostPoint(const WordContext& c, int a, int b) {
    return ExtremePoint(c.ys, c.ys, a, b, c.count, [](int v, int w) { return v < w; });
}

int LowestPoint(const WordContext& c, int a, int b) {
    return ExtremePoint(c.ys, c.ys, a, b, c.count, [](int v, int w) { return v > w; });
}

// The values serve as their own mask, so negative entries are ignored and cannot be the smallest.
int SmallestEntry(int a, int b, const std::int16_t* values, int count) {
    return ExtremePoint(values, values, a, b, count, [](int v, int w) { return v < w; });
}

int LargestEntry(int a, int b, const std::int16_t* values, int count) {
    return ExtremePoint(values, values, a, b, count, [](int v, int w) { return v > w; });
}

// Dividing the value by 4 halves its root, so the value is reduced until it fits IntSqrt's 16-bit
// argument and the root is shifted back. 40000 becomes 10000 with one shift, and the root 100
// becomes 200. Negative input gives 0.
std::int16_t IntSqrtLong(std::int32_t value) {
    if (value < 0)
        return 0;
    int shifts = 0;
    while (value >= 32768) {
        value >>= 2;
        ++shifts;
    }
    const std::int32_t root = static_cast<std::int32_t>(IntSqrt(static_cast<std::int16_t>(value)))
                              << shifts;
    // The largest inputs need eight shifts, and 181 << 8 is 46336, more than 16 bits can hold.
    return root > 32767 ? 32767 : static_cast<std::int16_t>(root);
}

std::int16_t MeanOf(const std::int16_t* values, int n) {
    if (n <= 0)
        return 1;
    std::int32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    return static_cast<std::int16_t>(sum / n);
}

// Finds the median without sorting or changing the list. It starts at the mean and steps to the
// next value on the side with more entries until the counts above and below balance or tip over.
// An empty list gives 1, as in MeanOf.
std::int16_t CentralValue(const std::int16_t* values, int n) {
    if (n <= 0)
        return 1;
    int r = MeanOf(values, n);
    int above = 0, below = 0;
    for (int i = 0; i < n; ++i) {
        above += values[i] > r;
        below += values[i] < r;
    }
    if (above == below)
        return static_cast<std::int16_t>(r);
    const int b = below < above ? 1 : -1;
    int a = 0, k = 0;
    // Each pass finds a, the distance to the nearest value in direction b, k, the entries there,
    // and z, the entries equal to r. Moving r takes the k entries off one side and adds the z
    // entries to the other, so the counts stay true without a recount.
    while (b * (above - below) > 0) {
        a = INT_MAX;
        k = 0;
        int z = 0;
        for (int i = 0; i < n; ++i) {
            const int d = b * (values[i] - r);
            z += d == 0;
            if (d <= 0)
                continue;
            if (d < a) {
                a = d;
                k = 1;
            } else if (d == a) {
                ++k;
            }
        }
        if (k == 0)
            return static_cast<std::int16_t>(r);
        if (b == 1) {
            above -= k;
            below += z;
        } else {
            above += z;
            below -= k;
        }
        r += b * a;
    }
    // How far the last step went past balance decides the result. Less than k means the median is
    // the value just reached, more than k the value before it. Equality puts it halfway: for 0, 2,
    // 8, 30 the search goes from 10 to 8 to 2 and returns 5.
    const int overshoot = -(b * (above - below));
    if (overshoot < k)
        return static_cast<std::int16_t>(r);
    if (k < overshoot)
        return static_cast<std::int16_t>(r - b * a);
    return static_cast<std::int16_t>(r - ((b * a) >> 1));
}

int CompareSign(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int IsSmallBox(const PointBoxValue& box, int size) {
    // About a third of size: for 80 the limit is 27, so both sides may be at most 26. An inverted
    // box from PointBox has negative sides and passes as small.
    const int limit = (size + 1) / 3;
    return box.maxX - box.minX < limit && box.maxY - box.minY < limit ? 1 : 0;
}

int IsStraight(const WordContext& c, int a, int b, int straightness) {
    if (a < 0 || b >= c.count || IsPenUp(c, a) || IsPenUp(c, b))
        return 0;
    const std::int64_t dx = c.xs[b] - c.xs[a], dy = c.ys[b] - c.ys[a];
    const std::int64_t chord = dx * dx + dy * dy;
    if (chord == 0)
        return 0;
    const int l = FarthestFromChord(c, a, b);
    const std::int64_t cross = std::llabs(ChordCross(c, a, b, l));
    // The cross product is distance times chord length, so this asks whether distance *
    // straightness <= length without a root. With straightness 10 and a chord of 100, a distance
    // of 10 passes and 11 fails.
    return cross * straightness <= chord ? 1 : 0;
}

int IsStraightSteep(const WordContext& c, int a, int b, int straightness) {
    if (!IsStraight(c, a, b, straightness))
        return 0;
    const int dx = std::abs(c.xs[b] - c.xs[a]), dy = std::abs(c.ys[b] - c.ys[a]);
    // Steep means that the height is at least about three quarters of the width: for dx 40 the
    // limit is 40 - 10 = 30.
    return dy >= dx - (dx + 2) / 4 ? 1 : 0;
}

// Gives the x at which the stroke passes the threshold level on one side of an extremum. The side
// picks the first or last point in writing order, whichever of them lies further left on the page.
int ExtremumEdgeX(const WordContext& c, const ExtremumNode* node, int side) {
    const bool left = side == kLeftSide;
    if (!IsExtremum(node))
        return c.xs[left ? node->first : node->last];
    const int level = NodeY(c, node) + (node->kind == kNodeTop ? c.threshold : -c.threshold);
    const int d = left ? node->first : node->last;
    const int n = left ? d - 1 : d + 1;
    if (IsPenUp(c, n))
        return c.xs[d];
    const int dy = c.ys[n] - c.ys[d];
    if (dy == 0)
        return c.xs[d];
    // Interpolates between the region's edge point and its outer neighbour. For a top at 100 with
    // threshold 8 the level is 108; from (50,104) to (40,112) the result is 50 + 4 * -10 / 8 = 45.
    return Clamp16(c.xs[d] + static_cast<std::int64_t>(level - c.ys[d]) * (c.xs[n] - c.xs[d]) / dy);
}

// The partner of ExtremumEdgeX: the y is the threshold level itself, except where the stroke
// begins or ends inside the region and its own end point is used.
int ExtremumEdgeY(const WordContext& c, const ExtremumNode* node, int side) {
    const bool left = side == kLeftSide;
    if (!IsExtremum(node))
        return c.ys[left ? node->first : node->last];
    if (left && IsPenUp(c, node->first - 1))
        return c.ys[node->first];
    if (!left && IsPenUp(c, node->last + 1))
        return c.ys[node->last];
    return NodeY(c, node) + (node->kind == kNodeTop ? c.threshold : -c.threshold);
}

// About 7.5 percent of the word's height, at least 2. For a height of 160, h is 10, e is 8, and 8
// + 4 gives 12. The lower bound also covers the inverted box of a word without points.
std::int16_t ExtremumThreshold(int top, int bottom) {
    const int h = std::max(2, (bottom - top) * 10 / 160);
    int e = h * 8 / 10;
    e = std::max(2, e + e / 2);
    return Clamp16(e);
}

// Returns 0 on success and 1 for bad arguments, failed allocation or a failed fit. A work area
// passed in holds the node array and stays the caller's; without one, an area is allocated and
// freed here.
std::int16_t EstimateWordGeometry(WordGeometry* block, void* work, const std::int16_t* xs,
                                  const std::int16_t* ys, std::int16_t count) {
    if (block == nullptr || xs == nullptr || ys == nullptr || count < 0)
        return 1;
    auto* context = static_cast<WordContext*>(MemAllocLock(sizeof(WordContext)));
    void* ownWork = work == nullptr ? MemAllocLock(kWorkAreaBytes) : nullptr;
    if (context == nullptr || (work == nullptr && ownWork == nullptr)) {
        MemFreeLock(context);
        MemFreeLock(ownWork);
        return 1;
    }
    WordContext& c = *context;
    // The threshold of 8 stands when the option below skips the measurement, and the cleared head
    // node then gives FitWordLines an empty list.
    c = {xs, ys, count, static_cast<ExtremumNode*>(work != nullptr ? work : ownWork), 8, block};
    c.nodes[0] = {};
    block->method = 0;
    // A bottom of 0 means that the box has not been set; a box the caller filled in is kept.
    if (block->bottom == 0)
        PointBounds(c);
    if (block->expectedOptions & 0x01) {
        block->coreHeightTrust = 100;
        block->baselineTrust = 100;
    } else {
        c.threshold = ExtremumThreshold(block->top, block->bottom);
        FindExtrema(c);
    }
    const std::int16_t result = FitWordLines(c) == 0 ? 0 : 1;
    MemFreeLock(ownWork);
    MemFreeLock(context);
    return result;
}

} // namespace InkGrouping
