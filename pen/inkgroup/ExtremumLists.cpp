// The lists of bottoms and tops of a word, and the rejection of the records outside its core.
#include "pen/inkgroup/BaselineEstimator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace InkGrouping {

// Percentages looked up as 4 * position + 2 * lower + direction. Positions 0 to 2 serve single
// records at the start, middle and end of the word, and 3 to 5 serve runs in the same places.
// Lower is 1 for the list of bottoms, and direction is 1 when the record lies below its neighbour.
// Both tables must keep this layout.
const std::uint8_t kSlopeTable[24] = {35, 35, 35, 35, 0,  0,  0,  0,  35, 50, 50, 50,
                                      35, 45, 35, 35, 45, 45, 45, 45, 35, 50, 50, 50};
const std::uint8_t kHeightTable[24] = {34, 48, 37, 48, 32, 32, 32, 32, 47, 50, 50, 50,
                                       48, 48, 48, 48, 32, 32, 32, 32, 47, 50, 50, 50};

namespace {

constexpr int kAngleLimit = 80;

// Code 101 is a confirmed low outlier of the lower list and 102 a confirmed high outlier of the
// upper list.
bool IsConfirmed(int code) {
    return code == 101 || code == 102;
}

// Codes 20, 40 and 60 stand for one, two or three records above their neighbours, and 30, 50 and
// 70 for the same below them.
bool IsMarked(int code) {
    return code >= 20 && code <= 70;
}

// Subtracting the offset closes the white gaps between strokes, so slopes are not flattened by
// wide spacing.
int SqueezedX(const ExtremumRecord& r) {
    return r.x - r.offset;
}

// The base line is indexed by point, not by record. Without one the base is 0.
int BaseAt(const std::int16_t* base, const ExtremumRecord& r) {
    return base != nullptr ? base[r.index] : 0;
}

int HeightAbove(const std::int16_t* base, const ExtremumRecord& r) {
    return BaseAt(base, r) - r.y;
}

std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// The white space between the boxes of the strokes that are not marks, up to the stroke that
// ends at `end` (every stroke when null), as CollectExtrema totals it.
int SqueezedOffset(const WordContext& c, const ExtremumNode* end) {
    // This total has to follow the same rules as CollectExtrema, or a record inserted later would
    // have an offset that does not fit its neighbours.
    int total = 0;
    bool haveBox = false;
    int previousMaxX = 0;
    const ExtremumNode* start = nullptr;
    for (const ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        if (n->kind == kNodeStart)
            start = n;
        if (n->kind != kNodeEnd || start == nullptr)
            continue;
        if (start->nodeClass != 8) {
            const PointBoxValue box = PointBox(c, start->key, n->key);
            // Overlapping strokes add nothing. The gap is measured from the latest unmarked
            // stroke, even if an earlier one reached further right.
            if (haveBox && box.minX - previousMaxX > 0)
                total = std::min(total + box.minX - previousMaxX, 32767);
            previousMaxX = box.maxX;
            haveBox = true;
        }
        if (n == end)
            break;
    }
    return total;
}

} // namespace

// Lists the nodes of one kind in writing order and also returns the total gap between strokes and
// a count of kept nodes. It relies on the classes from ClassifyExtrema and on states left by
// earlier rejections, so it can be run again after nodes have been excluded or readmitted.
CollectResult CollectExtrema(WordContext& c, std::uint8_t kind, RecordList& list) {
    CollectResult result{0, 0};
    list.n = 0;
    bool haveBox = false;
    int previousMaxX = 0;
    // A stroke's offset is known only when its end node is reached, so the index of its first
    // record is remembered and the offsets are filled in afterwards.
    int strokeFirstRecord = 0;
    const ExtremumNode* start = nullptr;
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        if (n->kind == kNodeStart) {
            start = n;
            strokeFirstRecord = list.n;
        }
        if (n->kind == kind) {
            const std::uint8_t cls = n->nodeClass;
            // This count goes by class alone, whatever the state. It includes class 8 and can
            // therefore differ from the length of the list.
            if (cls == 1 || cls == 3 || cls == 5 || cls == 8)
                ++result.kept;
            // State 111 keeps a node out whatever its class, and 110 brings it in whatever its
            // class. A 110 state is preserved so that later steps still recognise the readmitted
            // node.
            if (n->state != 111 && (IsCoreClass(cls) || n->state == 110) && list.n < kMaxRecords) {
                list.records[list.n++] = {0, c.xs[n->key], c.ys[n->key], n->key, 0, n};
                if (n->state != 110)
                    n->state = 100;
            }
        }
        if (n->kind != kNodeEnd || start == nullptr)
            continue;
        // A mark stroke carries class 8 on its start node too; the end node's class byte is
        // left as the classification set it.
        if (start->nodeClass != 8) {
            const PointBoxValue box = PointBox(c, start->key, n->key);
            if (haveBox && box.minX - previousMaxX > 0)
                result.gapTotal = std::min(result.gapTotal + box.minX - previousMaxX, 32767);
            previousMaxX = box.maxX;
            haveBox = true;
        }
        // Strokes spanning x 0-50, 70-120 and 130-160 get offsets 0, 20 and 30.
        for (int i = strokeFirstRecord; i < list.n; ++i)
            list.records[i].offset = static_cast<std::int16_t>(result.gapTotal);
    }
    return result;
}

// Takes at most one record per stroke, the extremum that reaches the top or bottom of the stroke's
// box. It needs the end node classes of ClassifyStrokeEnds and copies them to the chosen node,
// where RejectOutliersByStrokeEnds reads them. A stroke whose box limit is not at a node of the
// wanted kind adds nothing.
void CollectStrokeEndExtrema(WordContext& c, std::uint8_t kind, RecordList& list) {
    list.n = 0;
    for (ExtremumNode* end = c.nodes[0].next; end != nullptr; end = end->next) {
        if (end->kind != kNodeEnd)
            continue;
        const std::uint8_t cls = end->nodeClass;
        // Class 205 strokes supply a top but no bottom.
        if (!(cls == 1 || cls == 202 || (kind == kUpperKind && cls == 205)))
            continue;
        ExtremumNode* start = StrokeStart(end);
        if (start == nullptr)
            continue;
        const PointBoxValue box = PointBox(c, start->key, end->key);
        const int wanted = kind == kUpperKind ? box.minY : box.maxY;
        // The search runs backwards, so the last of several equally extreme nodes is taken.
        for (ExtremumNode* n = end->prev; n != nullptr && n != start; n = n->prev) {
            if (n->kind != kind || NodeY(c, n) != wanted)
                continue;
            if (list.n < kMaxRecords) {
                list.records[list.n++] = {0, c.xs[n->key], c.ys[n->key], n->key, 0, n};
                n->state = 100;
                n->nodeClass = cls;
            }
            break;
        }
    }
}

// A selection sort in place. Records with equal x may change their relative order.
void SortByX(RecordList& list) {
    for (int i = 0; i < list.n; ++i) {
        int smallest = i;
        for (int j = i + 1; j < list.n; ++j)
            if (list.records[j].x < list.records[smallest].x)
                smallest = j;
        std::swap(list.records[i], list.records[smallest]);
    }
}

// Gives code 20 to single records standing out upwards and 30 to those standing out downwards;
// other codes are left alone. An end record is compared with its one neighbour, an inner record
// with both. The list must be ordered along the word and its codes cleared beforehand.
void MarkOutliers(RecordList& list, int kept, const MarkLimits& m) {
    const int n = list.n;
    if (n < 2)
        return;
    ExtremumRecord* r = list.records;
    const int lower = m.kind == kLowerKind ? 1 : 0;
    auto endRecord = [&](int i, int j, int position) {
        const std::int64_t dy = r[i].y - r[j].y;
        const std::int64_t dx = std::abs(SqueezedX(r[i]) - SqueezedX(r[j]));
        // The last position in the lower list with a downward step gives 4 * 2 + 2 + 1 = 11, where
        // both tables hold 50. With dx 40 and a scale of 60, dy must then reach 20 for the slope
        // and 30 for the height, so 30 decides.
        const int index = 4 * position + 2 * lower + (dy >= 0 ? 1 : 0);
        int s = kSlopeTable[index], h = kHeightTable[index];
        // The special cases replace the table values in turn and the last that applies wins. The
        // strict increase by half is applied after them, to the height alone.
        if (n == 2) {
            s = 35;
            h = 40;
        }
        if (kept == 2 && lower && dy < 0) {
            s = 30;
            h = 10;
        }
        if (m.lenient) {
            s = 30;
            h = 20;
        }
        if (m.strict)
            h = 3 * h / 2;
        std::int64_t b = m.limit;
        // For tops the scale is also capped by the height of either record above the base, so that
        // low tops are judged by their own size.
        if (!lower)
            b = std::min<std::int64_t>({HeightAbove(m.base, r[i]), HeightAbove(m.base, r[j]), b});
        if (100 * dy >= s * dx && 100 * dy >= h * b)
            r[i].code = 30;
        else if (-100 * dy >= s * dx && -100 * dy >= h * b)
            r[i].code = 20;
    };
    // A first record that lies beyond the start limit is treated as a middle one, and likewise a
    // last record that falls short of the end limit.
    endRecord(0, 1, r[0].x > m.startLimit ? 1 : 0);
    for (int i = 1; i < n - 1; ++i) {
        const std::int64_t d1 = r[i].y - r[i - 1].y, d2 = r[i].y - r[i + 1].y;
        // An inner record must lie beyond both neighbours in the same direction. A level neighbour
        // or a mere step up or down does not qualify.
        if (!((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)))
            continue;
        // A cosine below -0.80, an angle wider than about 143 degrees, means the three records lie
        // almost on a line.
        if (AngleCosine100(SqueezedX(r[i]), r[i].y, SqueezedX(r[i - 1]), r[i - 1].y,
                           SqueezedX(r[i]), r[i].y, SqueezedX(r[i + 1]), r[i + 1].y) < -kAngleLimit)
            continue;
        // The middle position holds 32 in this table, or 48 when strict. With a scale of 50 a
        // record must differ by at least 16 from each neighbour.
        int k = m.lenient ? 20 : kHeightTable[4 + 2 * lower + (d1 >= 0 ? 1 : 0)];
        if (m.strict)
            k = 3 * k / 2;
        std::int64_t b1 = m.limit, b2 = m.limit;
        if (!lower) {
            b1 = std::min<std::int64_t>(
                {HeightAbove(m.base, r[i - 1]), HeightAbove(m.base, r[i]), m.limit});
            b2 = std::min<std::int64_t>(
                {HeightAbove(m.base, r[i + 1]), HeightAbove(m.base, r[i]), m.limit});
        }
        if (100 * d1 >= k * b1 && 100 * d2 >= k * b2)
            r[i].code = 30;
        else if (-100 * d1 >= k * b1 && -100 * d2 >= k * b2)
            r[i].code = 20;
    }
    endRecord(n - 1, n - 2, r[n - 1].x >= m.endLimit ? 2 : 1);
}

// Extends the outlier test to groups of two or more neighbouring records that are nearly level and
// together stand out. `run` counts steps, so maxRun 1 tests pairs and 2 also tests triples. At
// least one record must remain outside the group for comparison.
void MarkOutlierRuns(RecordList& list, const WordContext& c, const MarkLimits& m, int maxRun,
                     bool bottomNeighbourRule) {
    const int n = list.n;
    ExtremumRecord* r = list.records;
    const int lower = m.kind == kLowerKind ? 1 : 0;
    for (int run = 1; run <= maxRun && run < n - 1; ++run) {
        for (int j = run; j < n; ++j) {
            const int s = j - run;
            bool marked = false;
            int minY = INT_MAX, maxY = INT_MIN;
            for (int i = s; i <= j; ++i) {
                marked = marked || IsMarked(r[i].code);
                minY = std::min<int>(minY, r[i].y);
                maxY = std::max<int>(maxY, r[i].y);
            }
            // Groups holding an already marked record are skipped, except at the start of the
            // upper list, where they are tried again under a tighter flatness limit.
            if (marked && !(lower == 0 && s == 0))
                continue;
            // A missing neighbour is replaced by a distance of 0 and a rise of twice the limit,
            // values chosen so that an open side does not hinder the test at the word's ends.
            std::int64_t l = 0, u = 2 * static_cast<std::int64_t>(m.limit), v = 0, w = u;
            int signL = 0, signR = 0;
            if (s > 0) {
                l = std::abs(SqueezedX(r[s]) - SqueezedX(r[s - 1]));
                u = std::abs(r[s].y - r[s - 1].y);
                signL = CompareSign(r[s].y, r[s - 1].y);
            }
            if (j < n - 1) {
                v = std::abs(SqueezedX(r[j + 1]) - SqueezedX(r[j]));
                w = std::abs(r[j].y - r[j + 1].y);
                signR = CompareSign(r[j].y, r[j + 1].y);
            }
            // Opposite signs mean the group is a step between a higher and a lower neighbour. A
            // missing side has sign 0 and cannot cause this.
            if (signL * signR < 0)
                continue;
            const int below = signL >= 0 && signR >= 0 ? 1 : 0;
            std::int64_t h = m.limit, g = m.limit;
            if (!lower) {
                h = std::min<std::int64_t>(HeightAbove(m.base, r[s]), m.limit);
                g = std::min<std::int64_t>(HeightAbove(m.base, r[j]), m.limit);
                if (s > 0)
                    h = std::min<std::int64_t>(h, HeightAbove(m.base, r[s - 1]));
                if (j < n - 1)
                    g = std::min<std::int64_t>(g, HeightAbove(m.base, r[j + 1]));
            }
            int position = 4;
            if (s == 0 && r[s].x <= m.startLimit)
                position = 3;
            else if (j == n - 1 && r[j].x >= m.endLimit)
                position = 5;
            // Unlike the slope position, the height position ignores the start and end limits and
            // depends only on whether the group touches an end of the list.
            const int heightPosition = s == 0 ? 3 : (j == n - 1 ? 5 : 4);
            int slope = kSlopeTable[4 * position + 2 * lower + below];
            int flatness = marked ? 55 : 100;
            int height = kHeightTable[4 * heightPosition + 2 * lower + below];
            if (m.lenient) {
                slope = 40;
                flatness = 57;
                height = 30;
            }
            if (m.strict)
                height = 3 * height / 2;
            // For a pair of tops standing above the record to its left, the distance to that
            // record is corrected for the slant of the stem. The bottom after the first top must
            // still be listed or be a confirmed outlier, so the lower list has to be processed
            // first for this to apply.
            if (bottomNeighbourRule && !lower && run == 1 && !below && s > 0) {
                const ExtremumNode* top = r[s].node;
                const ExtremumNode* bottom = top != nullptr ? top->next : nullptr;
                if (IsKind(bottom, kNodeBottom) && (bottom->state == 100 || bottom->state == 101)) {
                    const std::int64_t dx = NodeX(c, top) - NodeX(c, bottom);
                    const std::int64_t dy = NodeY(c, bottom) - NodeY(c, top);
                    // The shift is the slant carried over the rise. With dx 10, dy 50 and a rise
                    // of 25 it is 5, which turns a distance of 30 into 25.
                    if (dx > 0 && dy != 0)
                        l = std::llabs(l - dx * u / dy);
                }
            }
            // Each side must be steep enough and high enough, and the spread inside the group must
            // be smaller than the lesser rise. Rises of 40 and 30 allow a spread below 30, or
            // below 16.5 when the limit is 55 percent.
            if (100 * u >= slope * l && 100 * u >= height * h && 100 * w >= slope * v &&
                100 * w >= height * g &&
                100 * static_cast<std::int64_t>(maxY - minY) < flatness * std::min(u, w)) {
                // The group code replaces any single code its members had, so later steps treat
                // them together.
                const int length = run + 1;
                const int code = below ? (length == 2 ? 50 : 70) : (length == 2 ? 40 : 60);
                for (int i = s; i <= j; ++i)
                    r[i].code = static_cast<std::int16_t>(code);
            }
        }
    }
}

// Compacts the list in place and keeps the order of the remaining records. Their nodes are not
// touched, so any state must be written to them before the call.
void RemoveByCode(RecordList& list, int code) {
    int kept = 0;
    for (int i = 0; i < list.n; ++i)
        if (list.records[i].code != code)
            list.records[kept++] = list.records[i];
    list.n = kept;
}

// Puts a node back at its place by x, ahead of records with the same x. It returns false and
// changes nothing when the list is full. The node's state is left to the caller.
bool InsertRecord(const WordContext& c, ExtremumNode* node, RecordList& list) {
    if (list.n >= kMaxRecords || list.n < 0)
        return false;
    const int x = c.xs[node->key];
    int at = 0;
    while (at < list.n && list.records[at].x < x)
        ++at;
    // Shifting starts at the tail so that no record is overwritten before it has been moved.
    for (int i = list.n; i > at; --i)
        list.records[i] = list.records[i - 1];
    list.records[at] = {110,
                        c.xs[node->key],
                        c.ys[node->key],
                        node->key,
                        static_cast<std::int16_t>(SqueezedOffset(c, StrokeEnd(node))),
                        node};
    ++list.n;
    return true;
}

// Fills up one end of a list with records of the other list that lie beyond it, shifted by an
// offset in y. The copies have no node, which makes the node-based tests pass over them. Both
// lists must be sorted by x, and an empty list stays empty because it has no end to extend from.
void ExtendList(RecordList& list, const RecordList& other, int offset, int side) {
    if (list.n <= 0)
        return;
    auto copy = [&](const ExtremumRecord& from) {
        ExtremumRecord r = from;
        r.code = 110;
        r.y = Clamp16(r.y + offset);
        r.node = nullptr;
        return r;
    };
    if (side == kLeftSide) {
        const int firstX = list.records[0].x;
        int m = 0;
        while (m < other.n && other.records[m].x < firstX)
            ++m;
        // The number of copies is cut to the free places before anything moves.
        m = std::min(m, kMaxRecords - list.n);
        if (m <= 0)
            return;
        // Moving from the last record down keeps the overlapping ranges intact.
        for (int i = list.n - 1; i >= 0; --i)
            list.records[i + m] = list.records[i];
        for (int i = 0; i < m; ++i)
            list.records[i] = copy(other.records[i]);
        list.n += m;
        return;
    }
    const int lastX = list.records[list.n - 1].x;
    for (int i = 0; i < other.n && list.n < kMaxRecords; ++i)
        if (other.records[i].x > lastX)
            list.records[list.n++] = copy(other.records[i]);
}

// Protects a record by negating its code, so that removal by code no longer matches it. Up to two
// further records with the same code, on the side away from the pair j - 1 and j, are protected
// with it. For codes 103, 103, 101 with j 2 and k 1, records 1 and 0 both become -103.
void RescueRecord(RecordList& list, int j, int k) {
    if (k < 0 || k >= list.n)
        return;
    const int code = list.records[k].code;
    list.records[k].code = static_cast<std::int16_t>(-code);
    const int step = k == j ? 1 : -1;
    for (int m = 1; m <= 2; ++m) {
        const int i = k + step * m;
        if (i < 0 || i >= list.n || list.records[i].code != code)
            break;
        list.records[i].code = static_cast<std::int16_t>(-code);
    }
}

namespace {

void Rescue(RecordList& list, int j, int target) {
    // A target outside the current pair has no outward side, so just that record is negated.
    if (target == j || target == j - 1) {
        RescueRecord(list, j, target);
    } else if (target >= 0 && target < list.n) {
        list.records[target].code = static_cast<std::int16_t>(-list.records[target].code);
    }
}

// Every neighbouring pair made of a confirmed and a doubtful record, in order.
template <typename Action>
void ForEachConfirmedDoubtfulPair(RecordList& list, Action action) {
    // The codes are read afresh at each step. A record rescued for one pair has a negative code
    // and no longer forms a pair with its next neighbour.
    for (int j = 1; j < list.n; ++j) {
        const int a = list.records[j - 1].code, b = list.records[j].code;
        if ((IsConfirmed(a) && b == 103) || (a == 103 && IsConfirmed(b)))
            action(j, IsConfirmed(b) ? j : j - 1);
    }
}

} // namespace

// Tells a wide, shallow bottom that belongs to a loop from one that could be a real descender.
// PassesLowTest uses it to refuse such bottoms.
int IsLoopBottom(const WordContext& c, const ExtremumNode* node) {
    const int e = c.threshold;
    const int left = ExtremumEdgeX(c, node, kLeftSide), right = ExtremumEdgeX(c, node, kRightSide);
    const int yl = ExtremumEdgeY(c, node, kLeftSide), yr = ExtremumEdgeY(c, node, kRightSide);
    // The width must be at least two and a half times the depth below the higher edge: a depth of
    // 10 needs a width of 25.
    if (2 * (right - left) < 5 * (NodeY(c, node) - std::min(yl, yr)))
        return 0;
    const ExtremumNode* prev = node->prev;
    const ExtremumNode* next = node->next;
    if (!IsKind(prev, kNodeTop) || !IsKind(next, kNodeTop))
        return 0;
    if (NodeX(c, next) < ExtremumEdgeX(c, next, kLeftSide) && NodeY(c, prev) < NodeY(c, next))
        return 0;
    const int h = yr - e;
    // If the path to the next top rises more than a threshold above the right edge, its highest
    // point decides. Lying right of the edge by a threshold or more means a loop bottom.
    const int g = TopmostPoint(c, node->last, next->last);
    if (g >= 0 && c.ys[g] < h)
        return c.xs[g] < right + e ? 0 : 1;
    // Otherwise the path is followed until the pen lifts, it rises too far or it passes the right
    // side. Reaching the end of the next top without any of these counts as a loop bottom; if not,
    // the highest point of the rest decides.
    int p = node->last;
    while (p < next->last && !IsPenUp(c, p) && c.ys[p] >= h && c.xs[p] <= right + e)
        ++p;
    if (p >= next->last)
        return 1;
    const int rest = TopmostPoint(c, p, next->last);
    return rest >= 0 && c.xs[rest] < right + e ? 0 : 1;
}

// A readmitted node counts as a bump at once. Otherwise the first four records are exempt, and the
// top must lie between two bottoms and be shallow, with a depth under a third of its width.
int IsBumpOnStem(const WordContext& c, const RecordList& upper, int i, const std::int16_t* base) {
    const ExtremumNode* node = upper.records[i].node;
    if (node == nullptr)
        return 0;
    if (node->state == 110)
        return 1;
    if (i <= 3 || !IsKind(node->prev, kNodeBottom) || !IsKind(node->next, kNodeBottom))
        return 0;
    const int left = ExtremumEdgeX(c, node, kLeftSide), right = ExtremumEdgeX(c, node, kRightSide);
    const int yl = ExtremumEdgeY(c, node, kLeftSide), yr = ExtremumEdgeY(c, node, kRightSide);
    if (3 * (std::max(yl, yr) - NodeY(c, node)) >= right - left)
        return 0;
    // Both bottoms must lie below a level two thirds of the way from the top to the base. For a
    // top at 100 and a base at 220 that is 33 + 147 = 180.
    const int level = (upper.records[i].y + 1) / 3 + (2 * BaseAt(base, upper.records[i]) + 1) / 3;
    return level < NodeY(c, node->prev) && level < NodeY(c, node->next) ? 1 : 0;
}

// Measures a record against the nodes of the other kind beside it, where d sets the sign so that
// an ordinary height is positive. Neighbours of a core class are preferred, and a difference of 0
// counts the same as no neighbour.
int PairHeight(const WordContext& c, const ExtremumRecord& record, int d, std::uint8_t otherKind) {
    const ExtremumNode* node = record.node;
    if (node == nullptr)
        return 0;
    auto difference = [&](const ExtremumNode* m, bool coreOnly) {
        if (!IsKind(m, otherKind) || (coreOnly && !IsCoreClass(m->nodeClass)))
            return 0;
        return (record.y - NodeY(c, m)) * d;
    };
    const int f = difference(node->prev, true), l = difference(node->next, true);
    if (f != 0 && l != 0) {
        auto isEnd = [](const ExtremumNode* m) {
            return m == nullptr || m->kind == kNodeStart || m->kind == kNodeEnd;
        };
        // The average is used only if neither neighbour sits at a stroke end. Otherwise the larger
        // height is taken.
        if (!isEnd(node->prev->prev) && !isEnd(node->next->next))
            return (f + l) / 2;
    }
    if (std::max(f, l) != 0)
        return std::max(f, l);
    const int m = std::max(difference(node->prev, false), difference(node->next, false));
    // Neighbours outside the core are trusted less, so a quarter is taken off: 40 becomes 40 - 10
    // = 30.
    return m - (m + 2) / 4;
}

namespace {

// A bottom passes if it lies more than t below an adjacent top of its own stroke or below the
// neighbouring record on the given side.
bool PassesLowTest(const WordContext& c, const RecordList& list, int i, int side, int t) {
    const ExtremumRecord& r = list.records[i];
    if (r.node == nullptr || IsLoopBottom(c, r.node))
        return false;
    for (const ExtremumNode* m : {r.node->prev, r.node->next})
        if (IsKind(m, kNodeTop) && r.y - NodeY(c, m) > t)
            return true;
    const int neighbour = i + side;
    return neighbour >= 0 && neighbour < list.n && r.y - list.records[neighbour].y > t;
}

// Turns codes 30 and 50 of the lower list into 101, or back to 0 if the test fails. If earlier
// outliers were found the test result is not needed. Readmitted nodes are skipped, which stops
// them from being thrown out again.
void ConfirmLowOutliers(const WordContext& c, RecordList& list, int t, bool earlier) {
    ExtremumRecord* r = list.records;
    for (int i = 0; i < list.n; ++i) {
        if (r[i].node != nullptr && r[i].node->state == 110)
            continue;
        if (r[i].code == 30) {
            const bool pass = PassesLowTest(c, list, i, -1, t) || PassesLowTest(c, list, i, 1, t);
            r[i].code = pass || earlier ? 101 : 0;
        } else if (r[i].code == 50 && i + 1 < list.n && r[i + 1].code == 50) {
            // Each member of a pair is tested towards its outer side, since the other member is
            // about level with it.
            const bool pass =
                PassesLowTest(c, list, i, -1, t) && PassesLowTest(c, list, i + 1, 1, t);
            r[i].code = r[i + 1].code = pass || earlier ? 101 : 0;
            ++i;
        }
    }
}

// The height above the base must be at least 55 percent of the maximum, so 55 when the maximum is
// 100.
bool PassesHighTest(const WordContext& c, const RecordList& list, int i, int m,
                    const std::int16_t* base) {
    const ExtremumRecord& r = list.records[i];
    return r.node != nullptr && IsCoreClass(r.node->nodeClass) && !IsBumpOnStem(c, list, i, base) &&
           100 * static_cast<std::int64_t>(HeightAbove(base, r)) >=
               55 * static_cast<std::int64_t>(m);
}

// Turns codes 20, 40 and 60 into 102 or 0 and reports whether any were confirmed. A single top of
// core class passes without the height test when earlier outliers exist; groups must always pass
// it in full.
bool ConfirmHighOutliers(const WordContext& c, RecordList& list, int m, const std::int16_t* base,
                         bool earlier) {
    ExtremumRecord* r = list.records;
    bool confirmed = false;
    for (int i = 0; i < list.n; ++i) {
        const int code = r[i].code;
        if (code == 20) {
            const bool core = r[i].node != nullptr && IsCoreClass(r[i].node->nodeClass);
            r[i].code = core && (earlier || PassesHighTest(c, list, i, m, base)) ? 102 : 0;
            confirmed = confirmed || r[i].code == 102;
            continue;
        }
        const int length = code == 40 ? 2 : (code == 60 ? 3 : 0);
        if (length == 0 || i + length > list.n)
            continue;
        bool all = true;
        for (int k = i; k < i + length; ++k)
            all = all && r[k].code == code && PassesHighTest(c, list, k, m, base);
        // A group stands or falls as a whole, and one failing member clears the others.
        for (int k = i; k < i + length; ++k)
            if (r[k].code == code)
                r[k].code = all ? 102 : 0;
        confirmed = confirmed || all;
        i += length - 1;
    }
    return confirmed;
}

void DropLowAscenders(RecordList& list, const std::int16_t* base) {
    int largest = 0, count = 0;
    std::int32_t sum = 0;
    for (int i = 0; i < list.n; ++i) {
        if (list.records[i].code == 102)
            continue;
        const int h = HeightAbove(base, list.records[i]);
        largest = std::max(largest, h);
        sum += h;
        ++count;
    }
    const int mean = count > 0 ? sum / count : 0;
    for (int i = 0; i < list.n; ++i)
        if (list.records[i].code == 102 &&
            HeightAbove(base, list.records[i]) <= largest - largest / 4 + mean / 4)
            list.records[i].code = 110;
}

// One sign of doubt is enough: a nearby node of the other kind within b in height, a position at
// the start or end of a stroke, or a neighbouring record more than b away in y. A record without a
// node is not doubted.
bool IsDoubtful(const WordContext& c, const RecordList& list, int i, int b) {
    const ExtremumRecord& r = list.records[i];
    const ExtremumNode* node = r.node;
    if (node == nullptr)
        return false;
    const std::uint8_t other = node->kind == kNodeTop ? kNodeBottom : kNodeTop;
    for (const ExtremumNode* m : {node->prev, node->next})
        if (IsKind(m, other) && std::abs(NodeY(c, m) - r.y) <= b)
            return true;
    if (IsKind(node->prev, kNodeStart) || IsKind(node->next, kNodeEnd))
        return true;
    for (int k : {i - 1, i + 1})
        if (k >= 0 && k < list.n && std::abs(list.records[k].y - r.y) > b)
            return true;
    return false;
}

// Handles the outliers that point towards the other list, bottoms that are too high and tops that
// are too low. The opposite direction has already been settled by the confirming steps.
void MarkDoubtful(const WordContext& c, RecordList& list, std::uint8_t kind, int b, int startLimit,
                  int endLimit) {
    const bool lower = kind == kLowerKind;
    const int single = lower ? 20 : 30;
    const int pair = lower ? 40 : 50;
    ExtremumRecord* r = list.records;
    for (int i = 0; i < list.n; ++i) {
        if (r[i].node != nullptr && r[i].node->state == 110)
            continue;
        if (r[i].code == single) {
            if (r[i].node != nullptr && r[i].node->nodeClass == 5)
                r[i].code = 0;
            else
                r[i].code = IsDoubtful(c, list, i, b) ? 103 : 0;
        } else if (r[i].code == pair && i + 1 < list.n && r[i + 1].code == pair) {
            const ExtremumNode* a = r[i].node;
            const ExtremumNode* z = r[i + 1].node;
            // A pair stays if either member has class 5 or was readmitted. Pairs of tops at the
            // very start or end of the word can also stay, because low tops are accepted there.
            bool keep = (a != nullptr && (a->nodeClass == 5 || a->state == 110)) ||
                        (z != nullptr && (z->nodeClass == 5 || z->state == 110));
            if (!lower && i + 2 == list.n && z != nullptr && IsKind(z->next, kNodeBottom) &&
                r[i + 1].x >= endLimit)
                keep = true;
            if (!lower && i == 0 && r[i].x <= startLimit)
                keep = true;
            const bool doubtful =
                !keep && IsDoubtful(c, list, i, b) && IsDoubtful(c, list, i + 1, b);
            r[i].code = r[i + 1].code = doubtful ? 103 : 0;
            ++i;
        }
    }
}

// Settles each pair by a given direction, keeping the confirmed record for a negative d and the
// doubtful one otherwise.
void KeepByDirection(RecordList& list, int d) {
    ForEachConfirmedDoubtfulPair(list, [&](int j, int confirmed) {
        const int doubtful = confirmed == j ? j - 1 : j;
        Rescue(list, j, d < 0 ? confirmed : doubtful);
    });
}

int RecordValue(const RecordList& list, int i, bool lower, const std::int16_t* base) {
    return lower ? list.records[i].y : HeightAbove(base, list.records[i]);
}

// The stem rule of the upper list: a confirmed top at least as high as a stem keeps the other.
bool StemRule(RecordList& list, int j, int confirmed, int stem, const std::int16_t* base) {
    // A stem height of 0 or less means that no stem was found, and the rule does not apply.
    if (stem <= 0)
        return false;
    if (HeightAbove(base, list.records[confirmed]) < stem)
        return false;
    Rescue(list, j, confirmed == j ? j - 1 : j);
    return true;
}

// Keeps the member of each pair that lies nearer to the mean of the ordinary records. It returns 1
// and decides nothing when there are fewer than two of those, which sends the caller to
// KeepPairByNeighbours.
int KeepNearestOfPair(RecordList& list, bool lower, const std::int16_t* base, int stem) {
    int ordinary = 0;
    std::int32_t sum = 0;
    for (int i = 0; i < list.n; ++i) {
        const int code = list.records[i].code;
        if (IsConfirmed(code) || code == 103)
            continue;
        ++ordinary;
        sum += RecordValue(list, i, lower, base);
    }
    if (ordinary <= 1)
        return 1;
    const int centre = sum / ordinary;
    ForEachConfirmedDoubtfulPair(list, [&](int j, int confirmed) {
        if (!lower && StemRule(list, j, confirmed, stem, base))
            return;
        const int a = std::abs(RecordValue(list, j - 1, lower, base) - centre);
        const int b = std::abs(RecordValue(list, j, lower, base) - centre);
        // On equal distance the earlier record is kept.
        Rescue(list, j, b < a ? j : j - 1);
    });
    return 0;
}

// Decides pairs when the list offers too few ordinary records for a mean. The rules are tried in
// order and the first that fits ends the decision, so the special cases must stay ahead of the
// final comparison with the spacing.
void KeepPairByNeighbours(const WordContext& c, RecordList& list, bool lower,
                          const RejectParams& p) {
    const int d = lower ? 1 : -1;
    const std::uint8_t other = lower ? kNodeTop : kNodeBottom;
    const int spacing = p.spacing;
    auto height = [&](int i) {
        return lower ? PairHeight(c, list.records[i], 1, other)
                     : HeightAbove(p.base, list.records[i]);
    };
    ForEachConfirmedDoubtfulPair(list, [&](int j, int confirmed) {
        const int doubtful = confirmed == j ? j - 1 : j;
        ExtremumRecord* r = list.records;
        // A doubtful bottom that opens its stroke loses to a confirmed one less than one and a
        // half spacings high, which is below 60 for a spacing of 40.
        if (lower && r[doubtful].node != nullptr && IsKind(r[doubtful].node->prev, kNodeStart) &&
            2 * PairHeight(c, r[confirmed], 1, other) < 3 * spacing) {
            Rescue(list, j, confirmed);
            return;
        }
        if (!lower && StemRule(list, j, confirmed, p.stem, p.base))
            return;
        const int h0 = height(j - 1), h1 = height(j);
        // A record no higher than an eighth of the maximum is too small to keep, so the other
        // member is rescued.
        if (8 * h0 <= p.maxHeight) {
            Rescue(list, j, j);
            return;
        }
        if (8 * h1 <= p.maxHeight) {
            Rescue(list, j, j - 1);
            return;
        }
        if (p.kept == 2 && list.n >= 2 && !(p.trust > 74 && lower && r[1].y <= r[0].y)) {
            // With two kept nodes the record nearer to the other list wins, the higher bottom or
            // the lower top. Equal heights keep the second.
            Rescue(list, j, (r[1].y - r[0].y) * d <= 0 ? 1 : 0);
            return;
        }
        if (list.n == 3 && p.kept == 3) {
            // In a list of three, the middle record is kept if the outer one stands out further
            // and the record on the far side is doubtful as well.
            if (j == 2 && (r[2].y - r[1].y) * d > 0 && r[0].code == 103) {
                Rescue(list, j, 1);
                return;
            }
            if (j == 1 && (r[1].y - r[0].y) * d < 0 && r[2].code == 103) {
                Rescue(list, j, 1);
                return;
            }
        }
        Rescue(list, j, std::abs(h1 - spacing) < std::abs(h0 - spacing) ? j : j - 1);
    });
}

// One full round over the list. Singles are marked before groups, because group codes replace
// single ones; confirmation and doubt then turn the marks into final codes, and only after both
// can mixed pairs be resolved. Bottoms are grouped in pairs at most, tops also in threes.
void MarkAndDecide(WordContext& c, RecordList& list, std::uint8_t kind, const RejectParams& p,
                   const MarkLimits& m) {
    const bool lower = kind == kLowerKind;
    for (int i = 0; i < list.n; ++i)
        list.records[i].code = 0;
    MarkOutliers(list, p.kept, m);
    MarkOutlierRuns(list, c, m, lower ? 1 : 2, true);
    if (lower) {
        ConfirmLowOutliers(c, list, p.meanHeight, p.earlierOutliers);
    } else if (ConfirmHighOutliers(c, list, p.maxHeight, p.base, p.earlierOutliers)) {
        DropLowAscenders(list, p.base);
    }
    MarkDoubtful(c, list, kind, p.meanHeight, m.startLimit, m.endLimit);
    // A known direction is used only in pass 1. Otherwise the mean decides, and the neighbours do
    // so if there is no usable mean.
    if (p.pass == 1 && p.direction != 0) {
        KeepByDirection(list, p.direction);
    } else if (KeepNearestOfPair(list, lower, p.base, p.stem) != 0) {
        KeepPairByNeighbours(c, list, lower, p);
    }
}

bool HasCode(const RecordList& list, int code) {
    for (int i = 0; i < list.n; ++i)
        if (list.records[i].code == code)
            return true;
    return false;
}

void SetStates(RecordList& list, int code) {
    for (int i = 0; i < list.n; ++i)
        if (list.records[i].code == code && list.records[i].node != nullptr)
            list.records[i].node->state = static_cast<std::uint8_t>(code);
}

} // namespace

// Works in two rounds, because taking out confirmed outliers gives the remaining records new
// neighbours. In the second round only doubtful records are removed; newly confirmed ones just
// help to decide the pairs and stay listed. The return value reports confirmed removals of the
// first round, not doubtful ones.
int RejectOutliers(WordContext& c, RecordList& list, std::uint8_t kind, const RejectParams& p) {
    for (int i = 0; i < list.n; ++i)
        list.records[i].code = 0;
    if (list.n < 2)
        return 0;
    const int confirmedCode = kind == kLowerKind ? 101 : 102;
    const MarkLimits m{p.typicalHeight, kind, p.startLimit, p.endLimit, p.base, false, false};
    MarkAndDecide(c, list, kind, p, m);
    bool removed = false;
    if (HasCode(list, confirmedCode)) {
        // The states go to the nodes before the records are removed, since the records hold the
        // only links this function has to them.
        SetStates(list, confirmedCode);
        for (int i = 0; i < list.n; ++i)
            if (list.records[i].code != confirmedCode)
                list.records[i].code = 0;
        RemoveByCode(list, confirmedCode);
        removed = true;
        MarkAndDecide(c, list, kind, p, m);
    }
    SetStates(list, 103);
    RemoveByCode(list, 103);
    return removed ? 1 : 0;
}

// A variant for lists built by CollectStrokeEndExtrema. It uses the lenient limits, confirms by
// stroke class instead of by height, and returns 1 for doubtful removals too.
int RejectOutliersByStrokeEnds(WordContext& c, RecordList& list, std::uint8_t kind, int limit,
                               const std::int16_t* base) {
    if (list.n < 2)
        return 0;
    const bool lower = kind == kLowerKind;
    const int confirmedCode = lower ? 101 : 102;
    // The limits are the x values of the outer records, so the first and last always count as
    // being at the ends of the word.
    const MarkLimits m{limit, kind, list.records[0].x, list.records[list.n - 1].x, base,
                       true,  false};
    for (int i = 0; i < list.n; ++i)
        list.records[i].code = 0;
    MarkOutliers(list, list.n, m);
    MarkOutlierRuns(list, c, m, lower ? 1 : 2, false);
    bool removed = false;
    for (int i = 0; i < list.n; ++i) {
        ExtremumRecord& r = list.records[i];
        // An outlier of class 202 or 205 is taken as confirmed without further tests. The extrema
        // beside it get class 206, which sets them apart from the ordinary ones.
        if (!IsMarked(r.code) || r.node == nullptr ||
            !(r.node->nodeClass == 202 || r.node->nodeClass == 205))
            continue;
        r.code = static_cast<std::int16_t>(confirmedCode);
        r.node->state = static_cast<std::uint8_t>(confirmedCode);
        for (ExtremumNode* n : {r.node->prev, r.node->next})
            if (IsExtremum(n))
                n->nodeClass = 206;
        removed = true;
    }
    RemoveByCode(list, confirmedCode);
    for (int i = 0; i < list.n; ++i)
        list.records[i].code = 0;
    // Marking is repeated because the neighbours have changed. If fewer than two records remain,
    // both calls do nothing.
    MarkOutliers(list, list.n, m);
    MarkOutlierRuns(list, c, m, lower ? 1 : 2, false);
    MarkDoubtful(c, list, kind, limit, m.startLimit, m.endLimit);
    if (HasCode(list, 103))
        removed = true;
    SetStates(list, 103);
    RemoveByCode(list, 103);
    return removed ? 1 : 0;
}

// Puts back confirmed low bottoms that turn out shallow compared with the deepest one. The base
// must be present, as it is read without a check. State 110 makes CollectExtrema accept the node
// again and ConfirmLowOutliers leave it alone.
int ReadmitDescenders(WordContext& c, RecordList& lower, const std::int16_t* base) {
    int deepest = 0;
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next)
        if (n->kind == kNodeBottom && n->state == 101)
            deepest = std::max(deepest, NodeY(c, n) - base[n->key]);
    int inserted = 0;
    for (ExtremumNode* n = c.nodes[0].next; n != nullptr; n = n->next) {
        if (n->kind != kNodeBottom || n->state != 101)
            continue;
        // The limit is 35 percent of the deepest drop. With a deepest drop of 40, one of 13 is
        // readmitted, 1300 < 1400, and one of 14 is not.
        if (100 * (NodeY(c, n) - base[n->key]) < 35 * deepest && InsertRecord(c, n, lower)) {
            n->state = 110;
            inserted = 1;
        }
    }
    return inserted;
}

// Removes tops that barely rise from the bottoms beside them although they stand high above the
// base. Both sides must be shallow, and a stroke's start or end counts as shallow on its side.
void DropShallowTops(WordContext& c, RecordList& upper, const std::int16_t* base, int pass) {
    const int factor = pass == 0 ? 5 : 10;
    for (int i = 0; i < upper.n; ++i) {
        ExtremumRecord& r = upper.records[i];
        if (r.node == nullptr)
            continue;
        const int height = base[r.index] - r.y;
        auto shallow = [&](const ExtremumNode* m, std::uint8_t endKind) {
            if (IsKind(m, endKind))
                return true;
            // The height above the base must exceed 2.5 times the rise in pass 0 and 5 times
            // later. At a height of 50 the rise must be below 20, then below 10.
            return IsKind(m, kNodeBottom) && 2 * height > factor * (NodeY(c, m) - r.y);
        };
        if (shallow(r.node->prev, kNodeStart) && shallow(r.node->next, kNodeEnd)) {
            r.code = 13;
            r.node->state = 13;
        }
    }
    RemoveByCode(upper, 13);
}

// Averages y without the pair k - 1 and k, giving a level to judge that pair by. With two records
// or fewer nothing would be left, and 1 is returned.
std::int16_t MeanOfOthers(const RecordList& list, int k) {
    if (list.n <= 2)
        return 1;
    std::int32_t sum = 0;
    int count = 0;
    for (int i = 0; i < list.n; ++i) {
        if (i == k - 1 || i == k)
            continue;
        sum += list.records[i].y;
        ++count;
    }
    return static_cast<std::int16_t>(count > 0 ? sum / count : 1);
}

// Drops records that lie too close to the other line or on its wrong side. Codes 103 or 104 left
// from an earlier step would be removed as well, so they should be cleared before the call.
void MarkByDistance(RecordList& list, const std::int16_t* other, std::uint8_t kind, int nearLimit,
                    int farLimit) {
    const bool lower = kind == kLowerKind;
    for (int i = 0; i < list.n; ++i) {
        ExtremumRecord& r = list.records[i];
        const int distance = lower ? r.y - other[r.index] : other[r.index] - r.y;
        // With a near limit of 40 and a far limit of 80, a distance below 10 is always dropped.
        // From 10 to 19 a record goes only if a neighbour is within 4 of it in y, and class 5 is
        // exempt from this second rule.
        if (distance < 0 || distance < farLimit / 8) {
            r.code = 104;
            continue;
        }
        if (distance >= nearLimit / 2 || (r.node != nullptr && r.node->nodeClass == 5))
            continue;
        for (int k : {i - 1, i + 1}) {
            if (k >= 0 && k < list.n && 10 * std::abs(list.records[k].y - r.y) <= nearLimit) {
                r.code = 103;
                break;
            }
        }
    }
    // Both codes become state 103 on the node, so later steps see one kind of rejection.
    for (int i = 0; i < list.n; ++i)
        if ((list.records[i].code == 103 || list.records[i].code == 104) &&
            list.records[i].node != nullptr)
            list.records[i].node->state = 103;
    RemoveByCode(list, 103);
    RemoveByCode(list, 104);
}

} // namespace InkGrouping
