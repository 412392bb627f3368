// Classes of a word's strokes and extrema: bars, stems, dots, marks, hooks, loops and tails.
#include "pen/inkgroup/BaselineEstimator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace InkGrouping {

namespace {

int EdgeL(const WordContext& c, const ExtremumNode* n) {
    return ExtremumEdgeX(c, n, kLeftSide);
}
int EdgeR(const WordContext& c, const ExtremumNode* n) {
    return ExtremumEdgeX(c, n, kRightSide);
}

// The class of a stroke's extrema. The start node carries it too, so that a stroke without
// extrema still shows its class on the node before its end node.
void SetStrokeClass(ExtremumNode* start, ExtremumNode* end, std::uint8_t cls) {
    // The walk stops before the end node, whose own class stays as it was. A null end lets it run
    // to the tail of the list.
    for (ExtremumNode* n = start; n != nullptr && n != end; n = n->next)
        if (IsExtremum(n) || n == start)
            n->nodeClass = cls;
}

// Class 8 marks the whole stroke, its end node included, so that the lists skip it.
void MarkStroke(ExtremumNode* start, ExtremumNode* end) {
    // The end test follows the write, which is how the end node gets class 8 as well. Passing the
    // start of one stroke and the end of a later one marks everything between them.
    for (ExtremumNode* n = start; n != nullptr; n = n->next) {
        n->nodeClass = 8;
        if (n == end)
            break;
    }
}

struct StrokeCounts {
    int tops = 0;
    int bottoms = 0;
};

// Counts tops and bottoms separately from the start node up to, but not including, the end node;
// each comparison adds 0 or 1.
StrokeCounts CountExtrema(const ExtremumNode* start, const ExtremumNode* end) {
    StrokeCounts counts;
    for (const ExtremumNode* n = start; n != nullptr && n != end; n = n->next) {
        counts.tops += n->kind == kNodeTop;
        counts.bottoms += n->kind == kNodeBottom;
    }
    return counts;
}

// The end nodes of the word, in order: the n-th (0-based), null when there are fewer.
ExtremumNode* NthEnd(const WordContext& c, int index) {
    // The index is decremented only on end nodes, because the kind test comes first. With index 1
    // the first end node compares 1 with 0 and lowers it, and the second end node is returned.
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next)
        if (n->kind == kNodeEnd && index-- == 0)
            return n;
    return nullptr;
}

// An end node without a start node gives an inverted box, with minimum 32767 and maximum 0, so
// callers receive a box value in every case.
PointBoxValue StrokeBox(const WordContext& c, const ExtremumNode* end) {
    const ExtremumNode* start = StrokeStart(const_cast<ExtremumNode*>(end));
    return start != nullptr ? PointBox(c, start->key, end->key) : PointBoxValue{32767, 32767, 0, 0};
}

bool Lower(const PointBoxValue& a, const PointBoxValue& b) {
    return a.maxY < b.minY; // a lies above b
}

} // namespace

// Gathers the vertical distance from each top of class 1, 5 or 202 to the bottoms directly beside
// it. Values of y grow downwards, so bottom minus top is positive for an ordinary pair. A top at y
// 100 between bottoms at 160 and 150 contributes both 60 and 50.
void CollectTopHeights(const WordContext& c, HeightList& heights) {
    heights.n = 0;
    for (const ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        if (n->kind != kNodeTop || !(n->nodeClass == 1 || n->nodeClass == 5 || n->nodeClass == 202))
            continue;
        for (const ExtremumNode* m : {n->prev, n->next}) {
            // Once the list holds kMaxHeights values, further heights are dropped without notice.
            if (!IsKind(m, kNodeBottom) || heights.n >= kMaxHeights)
                continue;
            // The difference of two coordinates can be wider than 16 bits, so it is clamped before
            // the narrowing cast.
            heights.values[heights.n++] = static_cast<std::int16_t>(
                std::clamp(NodeY(c, m) - NodeY(c, n), INT16_MIN, INT16_MAX));
        }
    }
}

// Tests whether the stroke part below or beside a top runs through the bar. There are two ways to
// succeed, and only the first one sets the height; the second returns 1 with the height still 0,
// which RecordStem then takes as no gain.
int IsStemUnderBar(const WordContext& c, const ExtremumNode* top, const PointBoxValue& bar,
                   int barStart, int barEnd, int loose, int* height) {
    *height = 0;
    // The following bottom is preferred. Failing that, the preceding node is used whatever its
    // kind, except null or kind 0.
    const ExtremumNode* q = IsKind(top->next, kNodeBottom) ? top->next : top->prev;
    if (q == nullptr || q->kind == 0)
        return 0;
    const int e = c.threshold;
    const int left = EdgeL(c, top), right = EdgeR(c, top);
    const int ty = NodeY(c, top), qy = NodeY(c, q), tx = NodeX(c, top);
    // The stem is approximated by the segment from the top's right edge to the other node's left
    // edge, and the bar by the segment between its first and last points.
    const bool crosses = SegmentsCross(c.xs[barStart], c.ys[barStart], c.xs[barEnd], c.ys[barEnd],
                                       right, ty, EdgeL(c, q), qy) != 0;
    // A narrow top passes if the segments cross. With loose set to 1 it also passes without
    // crossing, provided the bar's lower side lies between the two nodes in y and the top is
    // within one threshold of the bar's horizontal extent.
    if (std::abs(right - left) < e && (crosses || (loose == 1 && ty < bar.maxY && bar.maxY < qy &&
                                                   bar.minX - e < tx && tx < bar.maxX + e))) {
        *height = qy - ty;
        return 1;
    }
    // The second way is for a top whose edges run right to left. The point a quarter of the way
    // down must lie above the middle of the bar: for y 100 and 180 that point is 100 + 45 - 25 =
    // 120.
    if (right < left && ty + (qy + 2) / 4 - (ty + 2) / 4 < (bar.minY + bar.maxY) / 2 && crosses)
        return 1;
    return 0;
}

// Accepts a stroke as a bar if it is flat as a whole, or flat once a short hook is cut off at one
// or both ends. The first stroke may have up to five extrema, later strokes up to three.
int IsFlatBar(const WordContext& c, const ExtremumNode* endNode, int k) {
    const ExtremumNode* start = StrokeStart(const_cast<ExtremumNode*>(endNode));
    if (start == nullptr)
        return 0;
    const StrokeCounts counts = CountExtrema(start, endNode);
    if (counts.tops + counts.bottoms > (k > 1 ? 3 : 5))
        return 0;
    const int ci = start->key, bi = endNode->key;
    const auto& x = c.xs;
    const auto& y = c.ys;
    const std::int64_t dx = std::abs(x[bi] - x[ci]), dy = std::abs(y[bi] - y[ci]);
    // The two straightness settings go with different slope limits, a width above 1.8 times the
    // height for 5 and above 3 times for 4. A stroke 90 wide and 40 high meets the first ratio,
    // 900 > 720, but not the second, 900 < 1200.
    if ((IsStraight(c, ci, bi, 5) && 10 * dx > 18 * dy) ||
        (IsStraight(c, ci, bi, 4) && 10 * dx > 30 * dy))
        return 1;
    // Each half of the stroke is searched for the point farthest from its own chord. These two
    // points are the candidate corners where a hook joins the bar.
    const int m = (bi + ci) / 2;
    const int o = FarthestFromChord(c, ci, m);
    const int t = FarthestFromChord(c, m, bi);
    auto flat = [&](int a, int b) {
        return IsStraight(c, a, b, 5) &&
               10 * std::abs(x[b] - x[a]) > 20 * static_cast<std::int64_t>(std::abs(y[b] - y[a]));
    };
    auto near = [&](int p, int q, int limit) {
        return std::abs(x[p] - x[q]) < limit && std::abs(y[p] - y[q]) < limit;
    };
    // A hook has to stay under a quarter of the bar's width in both x and y. Corners 80 apart give
    // (80 + 2) / 4 = 20.
    const int whole = (std::abs(x[t] - x[o]) + 2) / 4;
    if (flat(o, t) && near(ci, o, whole) && near(bi, t, whole))
        return 1;
    // The remaining two cases allow a hook at one end only, and measure the quarter on the part
    // that is left.
    if (flat(o, bi) && near(ci, o, (std::abs(x[o] - x[bi]) + 2) / 4))
        return 1;
    if (flat(ci, t) && near(bi, t, (std::abs(x[ci] - x[t]) + 2) / 4))
        return 1;
    return 0;
}

// Looks for a top under a small high stroke and, on success, gives that top class 5 as a side
// effect. The caller gives the small stroke itself class 4, so the two classes belong together.
int FindDottedStem(WordContext& c, ExtremumNode* /*endNode*/, const PointBoxValue& box,
                   int typicalHeight) {
    const WordGeometry& g = *c.block;
    // The stroke must end above the line two thirds of the way down the word. For top 100 and
    // bottom 400 the integer terms are 33 + 267 = 300.
    if (box.maxY >= (g.top + 1) / 3 + (2 * g.bottom + 1) / 3)
        return 0;
    const int limit = (typicalHeight + 1) / 3;
    if (box.maxY - box.minY >= limit || box.maxX - box.minX >= limit)
        return 0;
    // A wide dot may reach further sideways, up to half its own width, but the reach is at least
    // two thresholds.
    const int reach = std::max(2 * c.threshold, (box.maxX - box.minX) / 2);
    const int middle = (box.minX + box.maxX) / 2;
    ExtremumNode* best = nullptr;
    int bestDistance = INT_MAX;
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        // A top right before its stroke's end node, one not strictly below the small stroke, or
        // one already classed 3 or 6 cannot be chosen.
        if (n->kind != kNodeTop || IsKind(n->next, kNodeEnd) || NodeY(c, n) <= box.maxY ||
            n->nodeClass == 3 || n->nodeClass == 6 || !HasClearSide(c, n, kNodeTop, 1))
            continue;
        const int d = std::abs(NodeX(c, n) - middle);
        // The strict comparison keeps the earlier top in the list when two are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    if (best == nullptr || bestDistance > reach)
        return 0;
    best->nodeClass = 5;
    return 1;
}

// Decides whether a stroke was written above tops of other strokes. It searches the earlier
// strokes backwards first and looks at the stroke that follows only if that search reaches no
// verdict. The first stroke of the word, or one with more than two tops or two bottoms, is refused
// at once.
int IsOverTops(const WordContext& c, ExtremumNode* endNode, const PointBoxValue& box) {
    ExtremumNode* start = StrokeStart(endNode);
    if (start == nullptr)
        return 0;
    const StrokeCounts counts = CountExtrema(start, endNode);
    if (counts.tops > 2 || counts.bottoms >= 3 || start->prev == &c.nodes[0])
        return 0;
    auto lowerThanBox = [&](const ExtremumNode* n) {
        return n != nullptr && NodeY(c, n) > box.maxY;
    };
    auto previousTop = [](ExtremumNode* n) {
        for (n = n->prev; n != nullptr; n = n->prev)
            if (n->kind == kNodeTop)
                return n;
        return static_cast<ExtremumNode*>(nullptr);
    };
    auto nextTop = [](ExtremumNode* n) {
        for (n = n->next; n != nullptr; n = n->next)
            if (n->kind == kNodeTop)
                return n;
        return static_cast<ExtremumNode*>(nullptr);
    };
    // Tops right of the box are passed over, and a top under the box settles the answer if it is
    // lower than the box. The first core top left of the box ends the search either way.
    for (ExtremumNode* n = start->prev; n != nullptr && n != &c.nodes[0]; n = n->prev) {
        if (n->kind != kNodeTop || !IsCoreClass(n->nodeClass))
            continue;
        const int x = NodeX(c, n);
        if (x > box.maxX)
            continue;
        if (x >= box.minX) {
            if (lowerThanBox(n) && !IsKind(n->next, kNodeEnd))
                return 1;
            continue;
        }
        // The neighbouring tops are taken regardless of class and across stroke borders. The box
        // counts as lying over a pair of tops if both are below it.
        ExtremumNode* s = previousTop(n);
        ExtremumNode* r = nextTop(n);
        if (lowerThanBox(n) && lowerThanBox(r) && !IsKind(n->next, kNodeEnd))
            return 1;
        // The height test on s also rejects null, so it must stay ahead of the access to s->next.
        if (lowerThanBox(n) && lowerThanBox(s) && !IsKind(s->next, kNodeEnd))
            return 1;
        return 0;
    }
    // Reaching this point means no earlier core top lay left of the box and none under it gave a
    // match. The walk stops at the first top or end node of what follows.
    ExtremumNode* n = endNode->next;
    while (n != nullptr && n->kind != kNodeTop && n->kind != kNodeEnd)
        n = n->next;
    if (!IsKind(n, kNodeTop) || n->nodeClass != 1 || !lowerThanBox(n))
        return 0;
    // The following top must extend left past the box's right side, and the box must be narrower
    // than twice the top's reach to that edge. With the top at x 100 and its edge at 85, the box
    // has to be under 30 wide.
    const int edge = std::min(EdgeL(c, n), EdgeR(c, n));
    return edge < box.maxX && box.maxX - box.minX < 2 * (NodeX(c, n) - edge) ? 1 : 0;
}

// Recognises a stroke with one steady bend by checking its extrema from the end backwards and then
// the bow of its points. The result is 0 for no match; otherwise the sign gives the side of the
// bend and the size is 1 for the plain form or 10 for a looser one. IsMarkStroke accepts any
// nonzero value, while ClassifyStrokeEnds tells 1, -1 and the other negative values apart.
int StrokeEndShape(const WordContext& c, const ExtremumNode* endNode, int a, int b,
                   int straightness, int side) {
    // The three factors express width limits as fractions of the threshold. On the left side both
    // limits are 2 thresholds; on the right they are 8/2 = 4 and 5/2 = 2.5, so a threshold of 10
    // gives 40 and 25.
    const int r1 = side == kLeftSide ? 2 : 8;
    const int r2 = side == kLeftSide ? 2 : 5;
    const int r3 = side == kLeftSide ? 1 : 2;
    const int e = c.threshold;
    if (a < 0 || b >= c.count || a >= b || IsPenUp(c, a) || IsPenUp(c, b))
        return 0;
    const int dx = std::abs(c.xs[b] - c.xs[a]), dy = std::abs(c.ys[b] - c.ys[a]);
    // The height must be at least about three quarters of the width: a stroke 40 wide needs a
    // height of 40 - 10 = 30.
    if (dy < dx - (dx + 2) / 4)
        return 0;
    const ExtremumNode* s = endNode->prev;
    // The width is signed and turns negative when the edges run right to left, which is why some
    // tests below take its absolute value and others check the two signs separately.
    auto width = [&](const ExtremumNode* n) {
        return ExtremumEdgeX(c, n, kRightSide) - ExtremumEdgeX(c, n, kLeftSide);
    };
    if (!IsExtremum(s) || std::abs(width(s)) > (2 * dy + 1) / 3)
        return 0;
    int size = 1;
    if (side == kLeftSide && s->kind == kNodeTop)
        size = 10;
    if (side == kRightSide && s->kind == kNodeTop) {
        // On the right side a final top is stepped over, but only if its points follow the
        // previous node's without a gap.
        if (s->first > s->prev->last + 1)
            return 0;
        s = s->prev;
    }
    if (!IsExtremum(s))
        return 0;
    if (r3 * std::abs(width(s)) > r1 * e)
        size = 10;
    s = s->prev;
    if (!IsExtremum(s) || r3 * -width(s) > r1 * e || r3 * width(s) > r2 * e)
        return 0;
    const ExtremumNode* t = s->prev;
    // At most one more extremum may come before this one, and it must directly follow the start
    // node. Its right edge must also meet the left edge of s within one threshold.
    if (t != nullptr && t->kind != kNodeStart) {
        if (side == kLeftSide)
            size = 10;
        if (!IsKind(t->prev, kNodeStart) || !IsExtremum(t))
            return 0;
        if (std::abs(width(t)) > e + e / 2 ||
            std::abs(ExtremumEdgeX(c, s, kLeftSide) - ExtremumEdgeX(c, t, kRightSide)) > e ||
            std::abs(ExtremumEdgeY(c, s, kLeftSide) - ExtremumEdgeY(c, t, kRightSide)) > e)
            return 0;
        if (side == kRightSide && t->last + 1 < s->first)
            return 0;
    }
    const int l = FarthestFromChord(c, a, b);
    const std::int64_t k = ChordCross(c, a, b, l);
    const std::int64_t chord =
        static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
    // The bow has to be large for the length. With dx 30 and dy 40 the squared chord is 2500, so
    // at straightness 5 the cross value must exceed 500. A cross value of zero is rejected here
    // too, which gives bend a real sign below.
    if (chord >= straightness * std::llabs(k))
        return 0;
    const int bend = k > 0 ? 1 : -1;
    // The points are cut into three, four and then five parts by index, and a part that clearly
    // bends the other way rejects the stroke as S-shaped. Indexes 10 to 40 in three parts give
    // 10-20, 20-30 and 30-40. Empty parts and parts touching a pen-up are skipped.
    for (int parts = 3; parts <= 5; ++parts) {
        for (int i = 0; i < parts; ++i) {
            const int p = a + (b - a) * i / parts, q = a + (b - a) * (i + 1) / parts;
            if (q <= p || IsPenUp(c, p) || IsPenUp(c, q))
                continue;
            const std::int64_t px = c.xs[q] - c.xs[p], py = c.ys[q] - c.ys[p];
            const std::int64_t cross = ChordCross(c, p, q, FarthestFromChord(c, p, q));
            if (5 * std::llabs(cross) > px * px + py * py && (cross > 0 ? 1 : -1) != bend &&
                cross != 0)
                return 0;
        }
    }
    return size * bend;
}

// A stroke passes either as a straight steep line or through any left-side shape, so the sign and
// size of the shape do not matter here.
int IsMarkStroke(const WordContext& c, const ExtremumNode* endNode, int first, int last,
                 int straightness) {
    return IsStraightSteep(c, first, last, straightness) ||
                   StrokeEndShape(c, endNode, first, last, straightness, kLeftSide) != 0
               ? 1
               : 0;
}

namespace {

bool IsMark(const WordContext& c, const ExtremumNode* end) {
    const ExtremumNode* start = StrokeStart(const_cast<ExtremumNode*>(end));
    return start != nullptr && IsMarkStroke(c, end, start->key, end->key, 5) != 0;
}

} // namespace

// Returns how many strokes at the end of the word, 0 to 2, are marks. It only inspects the last
// two strokes; the caller does the marking. A word with a single stroke gives 0.
std::uint8_t TrailingMarks(const WordContext& c, ExtremumNode* lastEnd, int typicalHeight) {
    ExtremumNode* lastStart = StrokeStart(lastEnd);
    if (lastStart == nullptr || lastStart->prev == &c.nodes[0] || lastStart->prev == nullptr)
        return 0;
    ExtremumNode* beforeEnd = lastStart->prev;
    ExtremumNode* beforeStart = StrokeStart(beforeEnd);
    const PointBoxValue L = StrokeBox(c, lastEnd), P = StrokeBox(c, beforeEnd);
    const int e = c.threshold;
    const int top = c.block->top, bottom = c.block->bottom;
    // A small last stroke counts at least as one mark. It makes a pair with another small stroke
    // stacked on the same left side, or with a straight steep stroke above it that is close
    // sideways.
    if (IsSmallBox(L, typicalHeight)) {
        if (IsSmallBox(P, typicalHeight) && std::abs(L.minX - P.minX) < e &&
            (Lower(P, L) || Lower(L, P)))
            return 2;
        if (beforeStart != nullptr && IsStraightSteep(c, beforeStart->key, beforeEnd->key, 5) &&
            Lower(P, L) && (std::abs(L.maxX - P.minX) < e || std::abs(L.minX - P.maxX) < e))
            return 2;
        // A previous stroke reaching down to the dot is not part of the mark. If it ends higher,
        // both count only when the dot lies inside its horizontal extent, right of its left side
        // and short of its right side.
        if (P.maxY >= L.minY)
            return 1;
        if (L.maxX >= P.maxX)
            return 1;
        return P.minX < L.minX ? 2 : 1;
    }
    const bool lastMark = IsMark(c, lastEnd);
    if (lastMark && IsSmallBox(P, typicalHeight) && P.maxX < L.maxX + e && L.minX - e < P.maxX &&
        (Lower(P, L) || Lower(L, P)))
        return 2;
    // A mark that stays in the upper half of the word counts, and so does the stroke before it if
    // that is also a mark in the upper half.
    if (lastMark && L.maxY < (top + bottom) / 2) {
        if (!IsMark(c, beforeEnd))
            return 1;
        return P.maxY < (top + bottom) / 2 ? 2 : 1;
    }
    if (!lastMark)
        return 0;
    // A remaining mark counts only if it begins below the upper third. For top 100 and bottom 400
    // that line is 133 + 67 = 200.
    return L.minY > (bottom + 1) / 3 + (2 * top + 1) / 3 ? 1 : 0;
}

// Counts up to two marks at the start of the word. Both must lie entirely above the middle, and
// the second is considered only after the first has passed.
std::uint8_t LeadingMarks(const WordContext& c) {
    ExtremumNode* firstEnd = NthEnd(c, 0);
    if (firstEnd == nullptr)
        return 0;
    const int middle = (c.block->top + c.block->bottom) / 2;
    const PointBoxValue F = StrokeBox(c, firstEnd);
    if (!IsMark(c, firstEnd) || F.maxY >= middle)
        return 0;
    ExtremumNode* secondEnd = NthEnd(c, 1);
    if (secondEnd == nullptr || !IsMark(c, secondEnd))
        return 1;
    return StrokeBox(c, secondEnd).maxY < middle ? 2 : 1;
}

int IsOnlyBars(const WordContext& c, int strokes) {
    if (strokes < 1 || strokes > 2)
        return 0;
    int bars = 0;
    // The class is read from the node before the end node. That may be the start node, which
    // SetStrokeClass fills for strokes without extrema.
    for (const ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next)
        if (n->kind == kNodeEnd && n->prev != nullptr && n->prev->nodeClass == 2)
            ++bars;
    return bars == strokes ? 1 : 0;
}

namespace {

// Points into the caller's result, so that the searches can raise both maxima in place. It must
// not outlive that result.
struct StemSearch {
    int* stemHeight;
    int* stemHeightWide;
};

void RecordStem(const WordContext& c, const ExtremumNode* top, int height, StemSearch s) {
    *s.stemHeight = std::max(*s.stemHeight, height);
    // The second maximum leaves out tops whose edges are reversed by a full threshold or more. At
    // threshold 10 a width of -9 counts and -10 does not.
    if (EdgeR(c, top) - EdgeL(c, top) > -c.threshold)
        *s.stemHeightWide = std::max(*s.stemHeightWide, height);
}

// Class 3 on the tops from `from` up to (not including) `to` that stand under the bar.
bool SearchStems(WordContext& c, ExtremumNode* from, const ExtremumNode* to,
                 const PointBoxValue& bar, int barStart, int barEnd, int loose, StemSearch s) {
    // The search does not stop at the first hit, since each matching top needs its class and may
    // raise the stem heights. A null `to` extends it to the tail of the list.
    bool found = false;
    for (ExtremumNode* n = from; n != nullptr && n != to; n = n->next) {
        int height = 0;
        if (n->kind != kNodeTop || !IsStemUnderBar(c, n, bar, barStart, barEnd, loose, &height))
            continue;
        n->nodeClass = 3;
        RecordStem(c, n, height, s);
        found = true;
    }
    return found;
}

} // namespace

// Assigns the classes in three stages. Strokes are counted first, because a later rule needs to
// know which stroke is the last. One walk then classes each extremum and, at each end node, the
// stroke as a whole, which may overwrite the extremum classes. Finally marks at both ends of the
// word are set to class 8 over whatever they had.
ClassifyResult ClassifyExtrema(WordContext& c, int typicalHeight, int maxHeight, int heightCount) {
    ClassifyResult result{0, 0, 0, 1};
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        if (n->kind != kNodeStart)
            continue;
        ++result.strokes;
        const StrokeCounts counts = CountExtrema(n, StrokeEnd(n));
        if (counts.tops > 3 || counts.bottoms > 3)
            result.simple = 0;
    }
    const StemSearch stems{&result.stemHeight, &result.stemHeightWide};
    // This option switches off both searches for stems under a bar, so class 3 is not assigned and
    // the stem heights stay 0.
    const bool tallStrokeMode = (c.block->strokeOptions & 0x08) != 0;
    const int e = c.threshold;
    const WordGeometry& g = *c.block;
    ExtremumNode* start = nullptr;
    ExtremumNode* prevEnd = nullptr;
    int strokeNumber = 0;
    auto y = [&](const ExtremumNode* n) { return NodeY(c, n); };
    auto x = [&](const ExtremumNode* n) { return NodeX(c, n); };
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        ExtremumNode* prev = n->prev;
        ExtremumNode* next = n->next;
        if (n->kind == kNodeStart) {
            start = n;
            ++strokeNumber;
            continue;
        }
        if (IsExtremum(n)) {
            // Each extremum starts as ordinary. The rules below are not exclusive and the last one
            // that matches wins, so their order is part of the result.
            n->nodeClass = 1;
            n->state = 0;
            const bool top = n->kind == kNodeTop;
            // 3: the stem under the bar just written.
            if (!tallStrokeMode && top && IsKind(next, kNodeBottom) && IsKind(prev, kNodeStart) &&
                prevEnd != nullptr && prevEnd->prev != nullptr && prevEnd->prev->nodeClass == 2) {
                // The previous stroke is known to be a bar from the class on the node before its
                // end node, so its box and chord can be rebuilt from the end node alone.
                ExtremumNode* barStart = StrokeStart(prevEnd);
                int height = 0;
                if (barStart != nullptr &&
                    IsStemUnderBar(c, n, PointBox(c, barStart->key, prevEnd->key), barStart->key,
                                   prevEnd->key, 0, &height)) {
                    n->nodeClass = 3;
                    RecordStem(c, n, height, stems);
                }
            }
            // 9: a first bottom above the core.
            if (!top && IsKind(prev, kNodeStart) &&
                ((strokeNumber == 1 && heightCount > 5 && next != nullptr &&
                  IsKind(next->next, kNodeBottom) && y(n) < y(next->next)) ||
                 (IsKind(next, kNodeTop) && y(n) - y(next) < typicalHeight)))
                n->nodeClass = 9;
            // 12: a tail.
            if (!top && IsKind(next, kNodeEnd) && IsKind(prev, kNodeTop) &&
                8 * (y(n) - y(prev)) <= maxHeight)
                n->nodeClass = 12;
            // 10 and 6: a last top that turns back.
            if (top && IsKind(next, kNodeEnd)) {
                if (IsKind(prev, kNodeBottom) && y(prev) - y(n) < typicalHeight)
                    n->nodeClass = 10;
                const int right = EdgeR(c, n);
                // The turn test is limited to the last stroke of the word and to tops whose right
                // edge is near the word's left or right side.
                if (strokeNumber == result.strokes || right <= g.left + e || right >= g.right - e) {
                    const int gi = prev->key, hi = n->last;
                    const int li = FarthestFromChord(c, gi, hi);
                    // The sign tells on which side of the chord the farthest point lies. From (0,
                    // 100) to (40, 60) with the farthest point at (30, 90) the sum is 1200 - 400 =
                    // 800, a path sagging below the chord. The products are formed in 64 bits to
                    // avoid overflow.
                    const std::int64_t turn =
                        static_cast<std::int64_t>(c.xs[li] - c.xs[gi]) * (c.ys[gi] - c.ys[hi]) +
                        static_cast<std::int64_t>(c.xs[hi] - c.xs[gi]) * (c.ys[li] - c.ys[gi]);
                    if (turn > 0)
                        n->nodeClass = 10;
                }
                // This comes after both class 10 rules and overrides them when the top lies left
                // of a bottom whose edges are reversed.
                if (IsKind(prev, kNodeBottom) && x(n) < x(prev) && EdgeR(c, prev) < EdgeL(c, prev))
                    n->nodeClass = 6;
            }
            // 11: a shallow first top.
            if (top && IsKind(prev, kNodeStart) && IsKind(next, kNodeBottom) &&
                y(next) - y(n) <= (maxHeight + 4) / 8 && y(next) - y(n) <= typicalHeight / 2)
                n->nodeClass = 11;
            // 6: a top inside a loop.
            if (top && IsKind(prev, kNodeBottom) && IsKind(next, kNodeBottom) && x(prev) >= x(n) &&
                EdgeR(c, prev) < EdgeL(c, prev) && x(next) >= x(n) &&
                EdgeL(c, next) < EdgeR(c, next) && IsKind(prev->prev, kNodeTop) &&
                std::max(y(prev), y(next)) - y(n) < (maxHeight + 1) / 3)
                n->nodeClass = 6;
            // 61: a bottom closing a loop.
            if (!top && IsKind(prev, kNodeTop) && IsKind(prev->prev, kNodeBottom)) {
                const ExtremumNode* t = prev;
                const ExtremumNode* u = prev->prev;
                // The first condition asks that the earlier bottom be lower by at least a quarter
                // of the height between this bottom and the top. With the top at 60 and this
                // bottom at 100, 500 - 60 = 440, so the earlier bottom must be at y 110 or below.
                if (5 * y(n) - y(t) <= 4 * y(u) && EdgeL(c, u) < EdgeR(c, u) &&
                    EdgeR(c, t) < EdgeL(c, t) && EdgeL(c, u) < x(n) &&
                    EdgeL(c, n) < EdgeR(c, u) + e && EdgeL(c, n) < EdgeL(c, t) + e)
                    n->nodeClass = 61;
            }
            // 62: a bottom inside a loop that follows.
            if (!top && IsKind(next, kNodeTop) && IsKind(next->next, kNodeBottom)) {
                const ExtremumNode* t = next;
                const ExtremumNode* u = next->next;
                // This bottom must be higher than the next one, within its edges in x, and between
                // the reversed edges of the top that joins them.
                if (y(n) < y(u) && EdgeL(c, u) < x(n) && x(n) < EdgeR(c, u) && x(n) < EdgeL(c, t) &&
                    EdgeR(c, t) < x(n))
                    n->nodeClass = 62;
            }
            continue;
        }
        if (n->kind != kNodeEnd || start == nullptr)
            continue;
        // The end node is reset here because SetStrokeClass does not touch it. The stroke tests
        // then run in the order 7, 2, 4, and a later match replaces an earlier one.
        n->nodeClass = 0;
        const PointBoxValue box = PointBox(c, start->key, n->key);
        if (IsOverTops(c, n, box))
            SetStrokeClass(start, n, 7);
        if (IsFlatBar(c, n, strokeNumber)) {
            SetStrokeClass(start, n, 2);
            // Earlier strokes are searched first, with a true crossing required. Only if no stem
            // is found there does the looser test run from this stroke onwards.
            if (!tallStrokeMode &&
                !SearchStems(c, c.nodes[0].next, start, box, start->key, n->key, 0, stems))
                SearchStems(c, start, nullptr, box, start->key, n->key, 1, stems);
        }
        if (FindDottedStem(c, n, box, typicalHeight))
            SetStrokeClass(start, n, 4);
        const StrokeCounts counts = CountExtrema(start, n);
        // A low stroke without extrema has nothing to carry its class to the lists, so the end
        // node itself is set to 4.
        if (counts.tops + counts.bottoms == 0 && box.maxY - box.minY < e)
            n->nodeClass = 4;
        prevEnd = n;
    }
    // A word of one stroke is never turned into a mark, which would leave the lists empty.
    if (result.strokes > 1) {
        ExtremumNode* lastEnd = NthEnd(c, result.strokes - 1);
        const int trailing = lastEnd != nullptr ? TrailingMarks(c, lastEnd, typicalHeight) : 0;
        int marked = 0;
        if (trailing >= 1) {
            MarkStroke(StrokeStart(lastEnd), lastEnd);
            marked = 1;
        }
        // The second trailing mark needs a third stroke, so at least one stroke survives the
        // marking.
        if (trailing == 2 && result.strokes > 2) {
            ExtremumNode* end = NthEnd(c, result.strokes - 2);
            MarkStroke(StrokeStart(end), end);
            marked = 2;
        }
        // Leading marks are limited by the strokes still unmarked. With three strokes and one
        // trailing mark two are left, so even a leading count of 2 marks just the first stroke.
        const int left = result.strokes - marked;
        if (left > 1) {
            const int leading = LeadingMarks(c);
            if (leading >= 1) {
                ExtremumNode* end = NthEnd(c, 0);
                MarkStroke(c.nodes[0].next, end);
            }
            if (leading == 2 && left > 2) {
                ExtremumNode* end = NthEnd(c, 1);
                MarkStroke(c.nodes[0].next, end);
            }
        }
    }
    return result;
}

// A coarser classification that puts one class on each stroke's end node, judged from its chord,
// its shape and the stroke before it. It also yields a typical height and returns the number of
// strokes. CollectStrokeEndExtrema reads these end node classes.
int ClassifyStrokeEnds(WordContext& c, int* typical) {
    const int e = c.threshold;
    int strokes = 0, heightSum = 0, counted = 0, countedSum = 0;
    int prevFirst = -1, prevLast = -1, prevClass = 0;
    ExtremumNode* prevEnd = nullptr;
    for (ExtremumNode* start = c.nodes[0].next; start != nullptr; start = start->next) {
        if (start->kind != kNodeStart)
            continue;
        ExtremumNode* end = StrokeEnd(start);
        if (end == nullptr)
            break;
        const int a = start->key, b = end->key;
        const PointBoxValue box = PointBox(c, a, b);
        ++strokes;
        heightSum += box.maxY - box.minY;
        const StrokeCounts counts = CountExtrema(start, end);
        int cls = 1;
        // A narrow stroke without extrema is closed off early. Its height still enters the sum
        // over all strokes but not the preferred sum used for the typical height.
        if (counts.tops + counts.bottoms == 0 && box.maxX - box.minX < e) {
            end->nodeClass = 4;
            prevFirst = a;
            prevLast = b;
            prevClass = 4;
            prevEnd = end;
            // Moving to the end node lets the loop continue with the node after this stroke.
            start = end;
            continue;
        }
        const int dx = c.xs[b] - c.xs[a], dy = c.ys[b] - c.ys[a];
        const bool straight = IsStraight(c, a, b, 7) != 0;
        // A straight or flat stroke is 203 when at least as wide as it is high, otherwise 202;
        // equal sides give 203.
        if (straight || IsFlatBar(c, end, 1))
            cls = std::abs(dx) >= std::abs(dy) ? 203 : 202;
        // The chord crosses that of a straight previous stroke, so the two belong together and
        // both end nodes receive 204 further down.
        if ((prevClass == 202 || prevClass == 203) && prevFirst >= 0 &&
            SegmentsCross(c.xs[a], c.ys[a], c.xs[b], c.ys[b], c.xs[prevFirst], c.ys[prevFirst],
                          c.xs[prevLast], c.ys[prevLast]))
            cls = 204;
        if (cls == 202 && (prevClass == 1 || prevClass == 207) && prevFirst >= 0) {
            const int minY = std::min(c.ys[a], c.ys[b]), maxY = std::max(c.ys[a], c.ys[b]);
            // The band is the middle half of the stroke's height. From y 100 to 200 the bounds are
            // 100 + 50 - 25 = 125 and 200 - 50 + 25 = 175.
            const int bandLow = minY + (maxY + 2) / 4 - (minY + 2) / 4;
            const int bandHigh = maxY - (maxY + 2) / 4 + (minY + 2) / 4;
            const int topmost = TopmostPoint(c, prevFirst, prevLast);
            std::int16_t ix = 0, iy = 0;
            const std::int64_t e2 = 3 * static_cast<std::int64_t>(e) * e;
            // An upright joins the stroke before it if the line from that stroke's topmost point
            // to its last point meets the upright within the band.
            if (topmost >= 0 &&
                LineIntersection(c.xs[a], c.ys[a], c.xs[b], c.ys[b], c.xs[topmost], c.ys[topmost],
                                 c.xs[prevLast], c.ys[prevLast], &ix, &iy) &&
                iy >= bandLow && iy <= bandHigh) {
                cls = 205;
            } else if (prevEnd != nullptr &&
                       LineDistanceSquared(c.xs[a], c.ys[a], c.xs[b], c.ys[b], c.xs[prevLast],
                                           c.ys[prevLast]) <= e2) {
                ExtremumNode* prevStart = StrokeStart(prevEnd);
                const StrokeCounts pc = CountExtrema(prevStart, prevEnd);
                const ExtremumNode* firstExtremum = prevStart->next;
                if (pc.tops + pc.bottoms <= 3 && IsKind(firstExtremum, kNodeTop) &&
                    std::abs(ExtremumEdgeY(c, firstExtremum, kRightSide) -
                             ExtremumEdgeY(c, firstExtremum, kLeftSide)) >=
                        std::abs(ExtremumEdgeX(c, firstExtremum, kRightSide) -
                                 ExtremumEdgeX(c, firstExtremum, kLeftSide)) &&
                    c.ys[prevLast] >= bandLow && c.ys[prevLast] <= bandHigh)
                    cls = 205;
            }
        }
        if (!straight) {
            // The shape can replace a class set above for strokes that are flat but not straight.
            // Sizes of 10 do not give 207 or 208, though a negative one can still lead to 201.
            const int shape = StrokeEndShape(c, end, a, b, 7, kRightSide);
            if (shape == 1)
                cls = 207;
            else if (shape == -1)
                cls = 208;
            if (shape < 0 && prevClass != 0 && prevEnd != nullptr) {
                const PointBoxValue pbox = PointBox(c, prevFirst, prevLast);
                // The stroke must start below the upper third of the previous one. A previous box
                // from y 100 to 160 puts that line at 53 + 67 = 120.
                if (c.ys[a] > (pbox.maxY + 1) / 3 + (2 * pbox.minY + 1) / 3)
                    cls = 201;
            }
        }
        // Class 205 is stored on the previous stroke, while the current one becomes an ordinary 1
        // and so takes part in the typical height.
        end->nodeClass = static_cast<std::uint8_t>(cls == 205 ? 1 : cls);
        if ((cls == 204 || cls == 205) && prevEnd != nullptr)
            prevEnd->nodeClass = static_cast<std::uint8_t>(cls);
        if (end->nodeClass == 1 || end->nodeClass == 202) {
            ++counted;
            countedSum += box.maxY - box.minY;
        }
        prevFirst = a;
        prevLast = b;
        prevClass = end->nodeClass;
        prevEnd = end;
        start = end;
    }
    // The mean over strokes of class 1 and 202 is preferred, then the mean over all strokes, then
    // 1 for a word without strokes, which avoids a division by zero.
    if (typical != nullptr) {
        if (counted > 0)
            *typical = countedSum / counted;
        else
            *typical = strokes > 0 ? heightSum / strokes : 1;
    }
    return strokes;
}

} // namespace InkGrouping
