// The fit of a word's baseline and mean line through its cleaned bottoms and tops.
#include "pen/inkgroup/BaselineEstimator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace InkGrouping {

using namespace InkPortLib;

namespace {

// Saturates instead of wrapping: a line extrapolated to 40000 is stored as 32767, whereas a plain
// cast would turn it into a negative y.
std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// y of the line through records p and q at x; a zero x step counts as 1.
std::int64_t Interpolate(const ExtremumRecord& p, const ExtremumRecord& q, int x) {
    // Callers pass records in ascending x, so the step is not negative; the substitute of 1 exists
    // only to keep the division below defined when both records share an x.
    const int step = q.x - p.x != 0 ? q.x - p.x : 1;
    // The product is formed in 64 bits before dividing, so a long step does not overflow. With p
    // at (0, 10), q at (10, 20) and x = 3 the result is 10 + 3 * 10 / 10 = 13.
    return p.y + static_cast<std::int64_t>(x - p.x) * (q.y - p.y) / step;
}

} // namespace

// Gives the mean height, over the window x - w to x + w, of the polyline through the records, so
// one stray record is smoothed rather than followed. The list must already be sorted by x, because
// both scans stop at the first record past their bound. An empty list gives 0, which callers have
// to handle as "no line" themselves.
int LineAtPoint(const WordContext& c, int i, const RecordList& list, int w) {
    const int n = list.n;
    const ExtremumRecord* r = list.records;
    if (n <= 0)
        return 0;
    const int x = c.xs[i];
    const int lo = x - w, hi = x + w;
    // After the two scans, a is the last record at or left of the window (-1 if there is none) and
    // b the first at or right of its end (n if there is none). The records strictly between them
    // are the inner vertices.
    int a = -1;
    for (int k = 0; k < n && r[k].x <= lo; ++k)
        a = k;
    int b = a + 1;
    while (b < n && r[b].x < hi)
        ++b;
    // More than nine segments: the records nearest the window's start are kept.
    const int segments = std::min(b - a, 9);
    const int x0 = std::max<int>(c.block->left, lo);
    // Outside the range of the records the line continues flat at the first or last record's y; it
    // is not extrapolated, so a steep end segment cannot run away.
    const std::int64_t y0 =
        a == -1 ? r[0].y : (a == n - 1 ? r[n - 1].y : Interpolate(r[a], r[a + 1], lo));
    const int xe = std::max(x0, std::min<int>(c.block->right, hi));
    const std::int64_t ye =
        b == 0 ? r[0].y : (b == n ? r[n - 1].y : Interpolate(r[b - 1], r[b], hi));
    // Clipping to the block can leave a window of no width; the start height is then the answer,
    // and there is no area to average.
    if (xe == x0)
        return Clamp16(y0);
    // The polyline: start, the vertices (equal x merged into their mean y), end.
    std::int64_t vx[12], vy[12];
    int count = 0;
    vx[count] = x0;
    vy[count++] = y0;
    for (int k = a + 1; k <= a + segments - 1 && k < n; ++k) {
        // Clipping the window to the block can put an inner record outside x0..xe. Pulling it back
        // keeps the vertices in ascending x, so no trapezoid below gets a negative width.
        const int kx = std::clamp<int>(r[k].x, x0, xe);
        int sum = r[k].y, merged = 1;
        while (k + 1 <= a + segments - 1 && k + 1 < n && r[k + 1].x == r[k].x) {
            sum += r[++k].y;
            ++merged;
        }
        vx[count] = kx;
        vy[count++] = sum / merged;
    }
    vx[count] = xe;
    vy[count++] = ye;
    // Sums twice the trapezoid areas and halves once at the end, which loses less to rounding. For
    // a line from (0, 10) to (10, 20): (10 + 20) * 10 = 300, halved 150, divided by the width 10
    // gives 15.
    std::int64_t area = 0;
    for (int k = 1; k < count; ++k)
        area += (vy[k - 1] + vy[k]) * (vx[k] - vx[k - 1]);
    return Clamp16(area / 2 / std::max(1, xe - x0));
}

// Fills byX with the indices of the pen-down points in ascending x, one per distinct x, and
// returns how many there are. Both arrays need room for c.count entries. With xs 5, 3, 5 the
// sorted order is 1, 0, 2; point 2 repeats x = 5 and is dropped, so byX holds 1, 0 and the result
// is 2.
int PointsByX(const WordContext& c, std::int16_t* byX, std::int16_t* scratch) {
    int m = 0;
    for (int i = 0; i < c.count; ++i)
        if (!IsPenUp(c, i))
            byX[m++] = static_cast<std::int16_t>(i);
    // Bottom-up merge sort: equal x keep point order.
    std::int16_t* from = byX;
    std::int16_t* to = scratch;
    for (int width = 1; width < m; width *= 2) {
        for (int lo = 0; lo < m; lo += 2 * width) {
            const int mid = std::min(lo + width, m), hi = std::min(lo + 2 * width, m);
            int i = lo, j = mid, k = lo;
            // The right half wins only when strictly smaller. That keeps the sort stable, and the
            // duplicate removal below then keeps the lowest point index for each x.
            while (i < mid && j < hi)
                to[k++] = c.xs[from[j]] < c.xs[from[i]] ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < hi)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    // The sorted run may have ended in either array. Compacting into byX works for both, because
    // distinct never passes k and so no unread entry is overwritten.
    int distinct = 0;
    for (int k = 0; k < m; ++k)
        if (distinct == 0 || c.xs[from[k]] != c.xs[byX[distinct - 1]])
            byX[distinct++] = from[k];
    return distinct;
}

// Returns 1 when no nearby ink of the same stroke lies beyond the extremum, that is above a top or
// below a bottom, and 0 when some does. From mode 2 on, the closest earlier extremum of the same
// kind with a nonzero state must be clear as well. A node without both stroke ends counts as
// clear.
int HasClearSide(const WordContext& c, const ExtremumNode* node, std::uint8_t kind, int mode) {
    const ExtremumNode* start = StrokeStart(const_cast<ExtremumNode*>(node));
    const ExtremumNode* end = StrokeEnd(const_cast<ExtremumNode*>(node));
    if (start == nullptr || end == nullptr)
        return 1;
    const ExtremumNode* r = node;
    if (mode >= 2) {
        for (const ExtremumNode* m = node->prev; m != nullptr && m != start; m = m->prev) {
            if (m->kind == kind && m->state != 0) {
                r = m;
                break;
            }
        }
    }
    // The points examined reach back past the preceding extremum of the same kind to the node
    // before it, and forward likewise; without such a neighbour they run to the stroke's end. Ink
    // further along the stroke does not count against the extremum.
    int from = start->key;
    for (const ExtremumNode* m = r->prev; m != nullptr && m != start; m = m->prev) {
        if (m->kind == kind) {
            if (m->prev != nullptr)
                from = m->prev->first;
            break;
        }
    }
    int to = end->key + 1;
    for (const ExtremumNode* m = node->next; m != nullptr && m != end; m = m->next) {
        if (m->kind == kind) {
            if (m->next != nullptr)
                to = m->next->last;
            break;
        }
    }
    const int half = c.threshold / 2;
    auto blocked = [&](const ExtremumNode* n) {
        const int ny = NodeY(c, n), nx = NodeX(c, n);
        // The extremum's own points, first to last, are skipped so that it cannot block itself.
        // Other points count only if their x is less than half the threshold away.
        for (int p = std::max(from, 0); p < to && p < c.count; ++p) {
            if (IsPenUp(c, p) || (p >= n->first && p <= n->last))
                continue;
            const bool beyond = kind == kNodeTop ? c.ys[p] < ny : c.ys[p] > ny;
            if (beyond && std::abs(c.xs[p] - nx) < half)
                return true;
        }
        return false;
    };
    return blocked(node) || (r != node && blocked(r)) ? 0 : 1;
}

namespace {

// Four parallel arrays of one entry per ink point, carved by Run out of a single allocation. base
// and mean are indexed by point and hold 0 at pen-up entries, so readers must test IsPenUp first;
// byX holds point indices in x order and is filled only up to m_.
struct PointArrays {
    std::int16_t* base;
    std::int16_t* mean;
    std::int16_t* byX;
    std::int16_t* scratch;
};

// One pair of lists for each pass, so that a second pass that turns out no better can be dropped
// and the first pass's records used again.
struct FitWork {
    RecordList lower[2];
    RecordList upper[2];
};

// State of one fit. Run drives it: it collects the records, fits both lines per point, samples
// them into core_, meanY_ and baseY_, then checks the result and may repeat. The steps share the
// members and also write to the node states in the context. Penalties and flags accumulate without
// being reset, so an object serves a single Run.
class WordFit {
public:
    explicit WordFit(WordContext& c) : c_(c), g_(*c.block) {}
    std::int16_t Run();

private:
    // With both trusts at 100 Run skips the fit entirely: the expected values are taken over as
    // the lines and the confidence is reported as 0.
    bool TrustsFull() const { return g_.coreHeightTrust == 100 && g_.baselineTrust == 100; }
    int Width() const { return std::max(1, g_.right - g_.left); }
    int Height() const { return std::max(1, g_.bottom - g_.top); }
    bool PrePass();
    bool CollectAndReject(int pass, RecordList& lower, RecordList& upper);
    void BaselinePerPoint(const RecordList& lower);
    void MeanLinePerPoint(const RecordList& upper);
    void SampleLines(const RecordList& upper, const RecordList& lower);
    int CheckLines(const RecordList& upper, const RecordList& lower, int pass);
    int NeedsStrokeEndMethod();
    void FallbackLines(bool onlyBars);
    void ExtendEnds(RecordList& lower, RecordList& upper);
    int DetailProfile();
    int RejectList(RecordList& list, std::uint8_t kind, int pass);

    WordContext& c_;
    WordGeometry& g_;
    FitWork* work_ = nullptr;
    PointArrays p_{};
    int method_ = kGeometryNormal;
    // Adds up every compromise made on the way; Run turns the total into the confidence at the
    // end.
    int penalty_ = 0;
    int typical_ = 1, meanHeight_ = 1, maxHeight_ = 1;
    ClassifyResult classes_{0, 0, 0, 1};
    int spacing_ = 1;
    int startLimit_ = 0, endLimit_ = 0;
    int keptLower_ = 0, keptUpper_ = 0;
    int upperM_ = 0;
    // Half the averaging window handed to LineAtPoint. It is derived from the kept counts, so it
    // must be set before either line is fitted.
    int halfWindow_ = 1;
    int m_ = 0; // ordered points
    int core_ = 0, meanY_ = 0, baseY_ = 0;
    int upperDirection_ = 0, lowerDirection_ = 0;
    // Directions found by the first check, held for the second pass's rejection. CheckLines
    // overwrites upperDirection_ and lowerDirection_ each time, hence the separate copies.
    int passDirectionUpper_ = 0, passDirectionLower_ = 0;
    bool highFound_ = false, lowFound_ = false;
    bool fellBack_ = false;
};

// Derives the height statistics that the normal method's rejection depends on. False means that
// the memory was not available, and Run then gives up.
bool WordFit::PrePass() {
    auto* heights = static_cast<HeightList*>(MemAllocLock(sizeof(HeightList)));
    if (heights == nullptr)
        return false;
    // Every extremum starts from the same class and state, so results left by an earlier run over
    // the same nodes cannot influence this one.
    for (ExtremumNode* n = c_.nodes[0].next; n != nullptr; n = n->next) {
        if (IsExtremum(n)) {
            n->nodeClass = 1;
            n->state = 0;
        }
    }
    CollectTopHeights(c_, *heights);
    typical_ = heights->n > 0 ? CentralValue(heights->values, heights->n) : Height();
    maxHeight_ = heights->n > 0 ? *std::max_element(heights->values, heights->values + heights->n)
                                : Height();
    classes_ = ClassifyExtrema(c_, typical_, maxHeight_, heights->n);
    // The heights are collected again now that the extrema are classified. typical_ and
    // meanHeight_ come from this second round, while maxHeight_ stays at the value from before
    // classification.
    CollectTopHeights(c_, *heights);
    typical_ = heights->n > 0 ? CentralValue(heights->values, heights->n) : Height();
    meanHeight_ = heights->n > 0 ? MeanOf(heights->values, heights->n) : Height();
    MemFreeLock(heights);
    return true;
}

// Bundles the settings for one rejection round. The two kinds differ in their height limit:
// bottoms use maxHeight_, tops use upperM_, which is measured from the fitted baseline. The
// bottoms therefore have to be finished before this is called for tops.
int WordFit::RejectList(RecordList& list, std::uint8_t kind, int pass) {
    const bool lower = kind == kLowerKind;
    RejectParams p{};
    p.pass = pass;
    p.typicalHeight = typical_;
    p.meanHeight = meanHeight_;
    p.maxHeight = lower ? maxHeight_ : upperM_;
    p.stem = classes_.stemHeight - c_.threshold;
    p.spacing = spacing_;
    p.kept = lower ? keptLower_ : keptUpper_;
    p.direction = lower ? passDirectionLower_ : passDirectionUpper_;
    // Findings of the first check are passed on only in the second pass; in pass 0 there has been
    // no check yet.
    p.earlierOutliers = pass == 1 && (lower ? lowFound_ : highFound_);
    p.trust = g_.coreHeightTrust;
    p.startLimit = startLimit_;
    p.endLimit = endLimit_;
    p.base = p_.base;
    return RejectOutliers(c_, list, kind, p);
}

// Fills both lists for one pass, removes outliers and leaves the baseline fitted; the mean line is
// left to the caller. False means that one of the lists came out empty and the fallback lines have
// already been written.
bool WordFit::CollectAndReject(int pass, RecordList& lower, RecordList& upper) {
    if (method_ == kGeometryNormal) {
        keptLower_ = CollectExtrema(c_, kLowerKind, lower).kept;
        keptUpper_ = CollectExtrema(c_, kUpperKind, upper).kept;
    } else {
        int typical = typical_;
        ClassifyStrokeEnds(c_, &typical);
        typical_ = std::max(1, typical);
        CollectStrokeEndExtrema(c_, kLowerKind, lower);
        CollectStrokeEndExtrema(c_, kUpperKind, upper);
        keptLower_ = lower.n;
        keptUpper_ = upper.n;
    }
    if (lower.n == 0 || upper.n == 0) {
        penalty_ += 100;
        FallbackLines(IsOnlyBars(c_, classes_.strokes) != 0);
        return false;
    }
    SortByX(lower);
    SortByX(upper);
    // Taken straight after sorting, so the limits describe the bottoms as collected, before any
    // rejection shortens the list.
    startLimit_ = lower.records[0].x;
    endLimit_ = lower.records[lower.n - 1].x;
    if (method_ == kGeometryNormal) {
        const int f = lower.n;
        const int span = f >= 2 ? endLimit_ - startLimit_ : Width();
        // Spacing is 1.4 times the average span per bottom: a span of 300 with 3 bottoms gives 300
        // * 14 / 30 = 140. Both lists are known to be nonempty here, so f is at least 1.
        spacing_ = span * 14 / (f * 10);
        // Bottoms bunched within less than the word's height say little about spacing, so the
        // word's width or the expected core height is used instead.
        if (span < Height()) {
            spacing_ = g_.coreHeightTrust < 50 ? Width() * 14 / (f * 10) : g_.expectedCoreHeight;
            if (g_.coreHeightTrust > 89)
                spacing_ = g_.expectedCoreHeight;
        }
        const int removed = RejectList(lower, kLowerKind, pass);
        // The full window is about one average gap between extrema wide: a word 400 wide with 5
        // kept gives a half window of 40. The inner 1 prevents a division by zero and the outer
        // one keeps the window from vanishing.
        halfWindow_ = std::max(1, Width() / (2 * std::max({keptLower_, keptUpper_, 1})));
        BaselinePerPoint(lower);
        // Rejection may have taken out genuine bottoms, so some can be readmitted against the
        // fresh baseline, followed by one more rejection. The baseline is refitted whenever the
        // list has changed, because the next step and the tops below measure against it.
        if (removed) {
            int changed = ReadmitDescenders(c_, lower, p_.base);
            const int again = RejectList(lower, kLowerKind, pass);
            if (changed || again)
                BaselinePerPoint(lower);
            if (again && ReadmitDescenders(c_, lower, p_.base))
                BaselinePerPoint(lower);
        }
        // Largest distance from the fitted baseline up to a collected top. It is measured before
        // shallow tops are dropped and serves as the height limit for the rejections that follow.
        upperM_ = 0;
        for (int i = 0; i < upper.n; ++i)
            upperM_ = std::max(upperM_, p_.base[upper.records[i].index] - upper.records[i].y);
        DropShallowTops(c_, upper, p_.base, pass);
        if (RejectList(upper, kUpperKind, pass))
            RejectList(upper, kUpperKind, pass);
    } else {
        RejectOutliersByStrokeEnds(c_, lower, kLowerKind, typical_, p_.base);
        halfWindow_ = std::max(1, Width() / (2 * std::max({keptLower_, keptUpper_, 1})));
        BaselinePerPoint(lower);
        // The order of the operands matters: bottoms are screened again only if the tops lost
        // something, and the baseline is refitted only if that second screening removed a bottom.
        if (RejectOutliersByStrokeEnds(c_, upper, kUpperKind, typical_, p_.base) &&
            RejectOutliersByStrokeEnds(c_, lower, kLowerKind, typical_, p_.base))
            BaselinePerPoint(lower);
    }
    return true;
}

// Writes a baseline y for every point, with 0 at pen-up entries. Without any bottoms it falls back
// to the block's bottom, or to the expected baseline if both trusts are at least 50.
void WordFit::BaselinePerPoint(const RecordList& lower) {
    const bool lowTrust = g_.coreHeightTrust < 50 || g_.baselineTrust < 50;
    for (int i = 0; i < c_.count; ++i) {
        if (IsPenUp(c_, i))
            p_.base[i] = 0;
        else if (lower.n > 0)
            p_.base[i] = static_cast<std::int16_t>(LineAtPoint(c_, i, lower, halfWindow_));
        else
            p_.base[i] = lowTrust ? g_.bottom : g_.expectedBaseline;
    }
}

// Must follow BaselinePerPoint, since two of its cases are built from the values in base. Pen-up
// entries get 0.
void WordFit::MeanLinePerPoint(const RecordList& upper) {
    const bool lowTrust = g_.coreHeightTrust < 50 || g_.baselineTrust < 50;
    int smallestBase = INT_MAX;
    for (int i = 0; i < c_.count; ++i)
        if (!IsPenUp(c_, i))
            smallestBase = std::min<int>(smallestBase, p_.base[i]);
    for (int i = 0; i < c_.count; ++i) {
        if (IsPenUp(c_, i)) {
            p_.mean[i] = 0;
        } else if (upper.n >= 2) {
            p_.mean[i] = static_cast<std::int16_t>(LineAtPoint(c_, i, upper, halfWindow_));
        } else if (upper.n == 1) {
            const ExtremumRecord& r = upper.records[0];
            // A single top gives no slope, so the mean line runs parallel to the baseline at that
            // top's distance. With the top at y 60 over a baseline of 100, a point whose baseline
            // is 110 gets 70.
            p_.mean[i] = Clamp16(p_.base[i] + (r.y - p_.base[r.index]));
        } else if (method_ == kGeometryStrokeEnds) {
            p_.mean[i] = g_.top;
        } else {
            // With low trust the mean line is put a third of the way from the top to the highest
            // baseline value: top 30 and baseline 90 give 61 / 3 + 91 / 3 = 20 + 30 = 50. The
            // thirds are rounded separately.
            p_.mean[i] = lowTrust ? Clamp16((2 * g_.top + 1) / 3 + (smallestBase + 1) / 3)
                                  : Clamp16(g_.expectedBaseline - g_.expectedCoreHeight);
        }
    }
}

// Condenses the lines per point into the three numbers core_, meanY_ and baseY_. It reads byX and
// m_, so PointsByX has to run first, and it must be repeated after each refit or the three values
// go stale.
void WordFit::SampleLines(const RecordList& upper, const RecordList& lower) {
    int s = 0, e = m_;
    // Prefers the x range that both lists cover, because beyond it at least one line is only a
    // flat continuation. If no point falls in that range, all the ordered points are used.
    if (upper.n >= 2 && lower.n >= 2) {
        const int lo = std::max(upper.records[0].x, lower.records[0].x);
        const int hi = std::min(upper.records[upper.n - 1].x, lower.records[lower.n - 1].x);
        int rs = 0;
        while (rs < m_ && c_.xs[p_.byX[rs]] < lo)
            ++rs;
        int re = rs;
        while (re < m_ && c_.xs[p_.byX[re]] <= hi)
            ++re;
        if (re > rs) {
            s = rs;
            e = re;
        }
    }
    std::int16_t cores[50], means[50], bases[50];
    int samples = 0;
    auto take = [&](int point) {
        cores[samples] = Clamp16(p_.base[point] - p_.mean[point]);
        means[samples] = p_.mean[point];
        bases[samples++] = p_.base[point];
    };
    const int m = e - s;
    // At 50 points or more the samples are spread evenly over x, so densely written parts do not
    // outweigh the rest. From x 0 to 500 the targets are 0, 10, up to 490, and each takes the
    // closest point. With fewer points each one is a sample, which keeps the arrays within bounds.
    if (m >= 50) {
        const int firstX = c_.xs[p_.byX[s]], lastX = c_.xs[p_.byX[e - 1]];
        int k = s;
        for (int i = 0; i < 50; ++i) {
            const int x =
                firstX + static_cast<int>(static_cast<std::int64_t>(lastX - firstX) * i / 50);
            while (k + 1 < e && c_.xs[p_.byX[k + 1]] <= x)
                ++k;
            int point = p_.byX[k];
            if (c_.xs[point] != x && k + 1 < e &&
                std::abs(c_.xs[p_.byX[k + 1]] - x) < std::abs(c_.xs[point] - x))
                point = p_.byX[k + 1];
            take(point);
        }
    } else {
        for (int k = s; k < e; ++k)
            take(p_.byX[k]);
    }
    // The core height is the central value of the differences at each point, not the difference of
    // the two central values, so on a sloping word it need not equal baseY_ - meanY_.
    core_ = CentralValue(cores, samples);
    meanY_ = CentralValue(means, samples);
    baseY_ = CentralValue(bases, samples);
}

namespace {

// One kind of extremum as the check sees it: tops against the mean line, bottoms against the
// baseline, mirrored through s (+1 for tops, -1 for bottoms: s x y grows towards the core).
struct SideCounters {
    // Extrema of state 103 since the last one that restarted the count.
    int run = 0;
    // Number of state 103 extrema in the stroke, or -1 once an extremum has restarted the count;
    // it then stays -1 to the end of the stroke.
    int stroke = 0;
};

} // namespace

// Measures how badly the fitted lines match the extrema. The result is 0 for a good match, grows
// with each contradiction, and above 99 makes Run abandon the fit. As a side effect it revises
// node states and sets the two directions, which are the hints for a second pass. Needs meanY_,
// baseY_ and core_ from SampleLines.
int WordFit::CheckLines(const RecordList& upper, const RecordList& lower, int pass) {
    int doubt = 0;
    const int a = meanY_, b = baseY_, core = std::max(1, core_);
    int extent = 0;
    for (int i = 0; i < c_.count; ++i) {
        if (IsPenUp(c_, i))
            continue;
        extent = std::max({extent, p_.base[i] - c_.ys[i], c_.ys[i] - p_.mean[i]});
    }
    // Ink that reaches eight core heights or more from a line suggests that the core was fitted
    // far too small.
    if (extent >= 8 * core)
        doubt += 5;
    int aboveMean = 0, belowMean = 0, belowBase = 0, aboveBase = 0;
    bool hanging = false;
    const bool tallMode = (g_.strokeOptions & 0x08) != 0;
    // The search crosses stroke boundaries and ends only at the list's head node or its end, so
    // the neighbour may belong to another stroke.
    auto nearestCore = [&](ExtremumNode* n, std::uint8_t kind, bool forward) {
        for (ExtremumNode* m = forward ? n->next : n->prev; m != nullptr && m != &c_.nodes[0];
             m = forward ? m->next : m->prev)
            if (m->kind == kind && m->state == 100)
                return m;
        return static_cast<ExtremumNode*>(nullptr);
    };
    // At least c / 10 further from the core's other line than a neighbouring core extremum.
    auto outrankedByNeighbour = [&](ExtremumNode* n, int s) {
        for (bool forward : {false, true}) {
            const ExtremumNode* m = nearestCore(n, n->kind, forward);
            if (m != nullptr && s * (NodeY(c_, n) - NodeY(c_, m)) >= core / 10)
                return true;
        }
        return false;
    };
    auto earlierWithState = [](ExtremumNode* n, const ExtremumNode* start) {
        for (ExtremumNode* m = n->prev; m != nullptr && m != start; m = m->prev)
            if (m->kind == n->kind && m->state != 0)
                return m;
        return static_cast<ExtremumNode*>(nullptr);
    };
    int strokeNumber = 0;
    for (ExtremumNode* start = c_.nodes[0].next; start != nullptr; start = start->next) {
        if (start->kind != kNodeStart)
            continue;
        ExtremumNode* end = StrokeEnd(start);
        if (end == nullptr)
            break;
        ++strokeNumber;
        SideCounters tops, bottoms;
        ExtremumNode* highestTop = nullptr;
        ExtremumNode* lowestBottom = nullptr;
        for (ExtremumNode* n = start->next; n != end; n = n->next) {
            if (!IsExtremum(n))
                continue;
            const int y = NodeY(c_, n);
            if (n->kind == kNodeTop) {
                if (IsCoreClass(n->nodeClass) &&
                    (highestTop == nullptr || y < NodeY(c_, highestTop)))
                    highestTop = n;
                if (n->state == 100 || n->state == 102 || n->state == 110 ||
                    (n->state == 0 && y <= a)) {
                    tops.run = 0;
                    tops.stroke = -1;
                }
                // A 110 or 111 still on the node is provisional and is settled first: 110 becomes
                // an ordinary 100, and 111 becomes 102 or 103 depending on its side of the mean
                // line. The tests below may then set either one anew.
                if (n->state == 110)
                    n->state = 100;
                else if (n->state == 111)
                    n->state = y > a ? 103 : 102;
                if (n->state == 102 || n->state == 103 || n->nodeClass == 3) {
                    aboveMean += y < a;
                    belowMean += y > a;
                }
                if (n->state == 103) {
                    if (tops.stroke >= 0)
                        ++tops.stroke;
                    // Two tops in a row below the mean line, both with clear ink above them, speak
                    // against the line rather than the tops, so both are marked 110. For bottoms
                    // the matching test asks for a third in a row.
                    if (y < b && tops.run > 0 && HasClearSide(c_, n, kNodeTop, 2)) {
                        n->state = 110;
                        if (ExtremumNode* m = earlierWithState(n, start))
                            m->state = 110;
                        doubt += 1;
                    } else {
                        ++tops.run;
                    }
                }
                const int h = p_.base[n->key] - y;
                // A top below the baseline contradicts the fit outright and weighs 4. One that is
                // merely shallow weighs 1, and only if a neighbouring core top stands clearly
                // higher.
                if ((n->state == 100 || n->state == 110) && y > b) {
                    n->state = 111;
                    doubt += 4;
                } else if ((n->state == 100 || n->state == 110) &&
                           (8 * h < extent || (2 * h < core && n->nodeClass != 5)) &&
                           outrankedByNeighbour(n, 1)) {
                    n->state = 111;
                    doubt += 1;
                }
                if (tallMode && n->state == 102 && strokeNumber >= 3 &&
                    PointBox(c_, start->key, end->key).maxX < g_.right - c_.threshold) {
                    n->state = 110;
                    doubt += 1;
                }
            } else {
                if (n->nodeClass == 1 && (lowestBottom == nullptr || y > NodeY(c_, lowestBottom)))
                    lowestBottom = n;
                if (n->state == 100 || n->state == 101 || n->state == 110 ||
                    (n->state == 0 && y >= b)) {
                    bottoms.run = 0;
                    bottoms.stroke = -1;
                }
                if (n->state == 110)
                    n->state = 100;
                else if (n->state == 111)
                    n->state = y < b ? 103 : 101;
                if (n->state == 101 || n->state == 103) {
                    belowBase += y > b;
                    aboveBase += y < b;
                }
                if (n->state == 103) {
                    if (bottoms.stroke >= 0)
                        ++bottoms.stroke;
                    if (y > a && bottoms.run > 1 && HasClearSide(c_, n, kNodeBottom, 2)) {
                        n->state = 110;
                        if (ExtremumNode* m = earlierWithState(n, start))
                            m->state = 110;
                        doubt += bottoms.run == 2 ? 2 : 1;
                    } else {
                        ++bottoms.run;
                    }
                }
                const int d = y - p_.mean[n->key];
                if ((n->state == 100 || n->state == 110) && y < a) {
                    n->state = 111;
                    doubt += 4;
                } else if ((n->state == 100 || n->state == 110) &&
                           (8 * d < extent || 2 * d < core) && outrankedByNeighbour(n, -1)) {
                    n->state = 111;
                    doubt += 1;
                }
            }
        }
        // Only strokes that have a state 103 extremum and nothing that restarted the count on that
        // side are examined further; the others agree with the lines.
        if (tops.stroke < 1 && bottoms.stroke < 1) {
            start = end;
            continue;
        }
        const PointBoxValue box = PointBox(c_, start->key, end->key);
        const int w = box.maxX - box.minX, h = box.maxY - box.minY;
        // Skips a small, narrow stroke at the word's right edge: less than half a core high and
        // less than one and a half times as wide as high.
        if (!(box.maxX < g_.right - c_.threshold || 2 * h >= core || 2 * w >= 3 * h)) {
            start = end;
            continue;
        }
        if (IsStraight(c_, start->key, end->key, 5) ||
            StrokeEndShape(c_, end, start->key, end->key, 5, kLeftSide) != 0) {
            // An upright stroke whose last extremum is a bottom well above the baseline. With core
            // 40 the margin is 42 / 4 = 10, so it has to end more than 10 above.
            if (bottoms.stroke >= 1 && h >= w && IsKind(end->prev, kNodeBottom) &&
                b - NodeY(c_, end->prev) > (core + 2) / 4)
                hanging = true;
            start = end;
            continue;
        }
        const bool wideSpan = pass == 1 && highestTop != nullptr && lowestBottom != nullptr &&
                              NodeY(c_, lowestBottom) - NodeY(c_, highestTop) > (b - a + 2) / 4;
        // Brings back the stroke's highest core top if it stands at least roughly a fifth of the
        // core above the baseline: with the mean line at 100 and the baseline at 150 the bound is
        // 120 + 20 = 140. More than two left-out tops, or a wide span in the second pass, also
        // suffice.
        if (highestTop != nullptr && tops.stroke > 0 &&
            (tops.stroke > 2 || wideSpan || NodeY(c_, highestTop) < 4 * b / 5 + a / 5)) {
            highestTop->state = 110;
            doubt += 1;
        }
        if (lowestBottom != nullptr && bottoms.stroke > 0 &&
            (bottoms.stroke > 2 || wideSpan ||
             (NodeY(c_, lowestBottom) >= 3 * a / 4 + b / 4 && highestTop != nullptr &&
              a < NodeY(c_, highestTop)))) {
            lowestBottom->state = 110;
            doubt += 1;
        }
        start = end;
    }
    // The excess of extrema left outside the lists over those inside becomes doubt. The direction
    // is -1 when they lie outside the core, above the mean line or below the baseline, and 1 when
    // they lie on the core's side. With 4 tops in the list and 8 left out above, the doubt rises
    // by 8 - 4 - 1 = 3.
    const int u = upper.n, w = lower.n;
    upperDirection_ = lowerDirection_ = 0;
    if (aboveMean > 5 && aboveMean > u + 1) {
        upperDirection_ = -1;
        doubt += aboveMean - u - 1;
    }
    if (Width() > Height() || classes_.strokes > 1) {
        if (aboveBase > w && belowBase <= w + 1) {
            lowerDirection_ = 1;
            doubt += aboveBase - w;
        }
        if (belowMean > u && aboveMean <= u + 1) {
            upperDirection_ = 1;
            doubt += belowMean - u;
        }
        if (belowBase > w + 1 && aboveBase <= w) {
            lowerDirection_ = -1;
            doubt += belowBase - w - 1;
        }
    }
    // With both expectations well trusted, a baseline more than one expected core height away from
    // its expected place overrides the direction found by counting.
    if (g_.coreHeightTrust > 89 && g_.baselineTrust > 89) {
        if (b < g_.expectedBaseline - g_.expectedCoreHeight) {
            lowerDirection_ = -1;
            doubt += 2;
        } else if (b > g_.expectedBaseline + g_.expectedCoreHeight) {
            lowerDirection_ = 1;
            doubt += 2;
        }
    }
    // Such a stroke, with no left-out extremum above the mean line or below the baseline, adds
    // enough to exceed Run's limit of 99 once any other doubt exists or equal 100 by itself, so
    // the fit is replaced by the fallback lines.
    if (hanging && aboveMean == 0 && belowBase == 0)
        doubt += 100;
    return doubt;
}

// Decides, after a normal fit, whether the word is better measured by its stroke ends. It looks
// for tall, narrow strokes whose height the fitted core does not explain and answers 1 only if
// they agree with one another. It reads base and mean, so the lines have to be current.
int WordFit::NeedsStrokeEndMethod() {
    ClassifyStrokeEnds(c_, nullptr);
    // A stroke takes at least two nodes, so the work area holds fewer than kMaxNodes / 2.
    struct StrokeSpan {
        ExtremumNode* start;
        ExtremumNode* end;
        PointBoxValue box;
    };
    StrokeSpan strokes[kMaxNodes / 2];
    int count = 0;
    for (ExtremumNode* start = c_.nodes[0].next; start != nullptr && count < kMaxNodes / 2;
         start = start->next) {
        if (start->kind != kNodeStart)
            continue;
        ExtremumNode* end = StrokeEnd(start);
        if (end == nullptr)
            break;
        strokes[count++] = {start, end, PointBox(c_, start->key, end->key)};
        start = end;
    }
    int marks = 0, candidates = 0;
    bool allBottoms = true, allTops = true;
    int smallest = 32767, largest = 0;
    const StrokeSpan* candidate = nullptr;
    for (int k = 0; k < count; ++k) {
        const StrokeSpan& s = strokes[k];
        const int cls = s.end->nodeClass;
        const PointBoxValue& box = s.box;
        marks += cls == 4;
        if ((cls == 204 && box.minY <= g_.top) ||
            ((cls == 207 || cls == 208) && box.maxY < (g_.top + 4 * g_.bottom) / 5))
            return 0;
        if (!(cls == 1 || cls == 202 || cls == 207))
            continue;
        const int w = box.maxX - box.minX, h = box.maxY - box.minY;
        // The largest core height fitted at the stroke's topmost and lowest points. If it exceeds
        // 10/11 of the stroke's height, or the stroke is wider than 1.4 times its height, the
        // normal fit stands: for height 110 the limit is 100.
        int fitted = 0;
        for (int p : {TopmostPoint(c_, s.start->key, s.end->key),
                      LowestPoint(c_, s.start->key, s.end->key)})
            if (p >= 0)
                fitted = std::max(fitted, p_.base[p] - p_.mean[p]);
        if (10 * w > 14 * h || 11 * fitted > 10 * h)
            return 0;
        bool rejectedBottom = false, rejectedTop = false;
        for (const ExtremumNode* n = s.start->next; n != s.end; n = n->next) {
            if (n->kind == kNodeBottom && n->state == 101)
                rejectedBottom = true;
            if (n->kind == kNodeTop &&
                (n->state == 102 || ((n->nodeClass == 3 || n->state == 13 || n->state == 110) &&
                                     ExtremumEdgeY(c_, n, kRightSide) < p_.mean[n->key])))
                rejectedTop = true;
        }
        // Height by which the candidate is compared with the others; it grows to include a
        // neighbouring stroke that stands in for a missing rejected extremum.
        int extra = h;
        // A neighbour wholly below or above, on its side, stands in for a rejected extremum.
        for (int neighbour : {k + 1, k - 1}) {
            if (neighbour < 0 || neighbour >= count)
                continue;
            const PointBoxValue& o = strokes[neighbour].box;
            const bool beside = neighbour > k ? o.minX > box.maxX : o.maxX < box.minX;
            if (!beside)
                continue;
            if (!rejectedBottom && allBottoms && o.minY > box.maxY) {
                rejectedBottom = true;
                extra = o.maxY - box.minY;
            }
            if (!rejectedTop && allTops && o.maxY < box.minY) {
                rejectedTop = true;
                extra = box.maxY - o.minY;
            }
        }
        allBottoms = allBottoms && rejectedBottom;
        allTops = allTops && rejectedTop;
        smallest = std::min(smallest, extra);
        largest = std::max(largest, extra);
        ++candidates;
        candidate = &s;
    }
    // Candidates must be of similar height, the largest at most 1.5 times the smallest: 60 and 90
    // pass, 60 and 91 do not. The test for no candidates comes first, as smallest and candidate
    // are meaningless without one.
    if (candidates == 0 || (candidates >= 2 && !allBottoms && !allTops) ||
        10 * largest > 15 * smallest || (candidates == 1 && count > 3) ||
        (count == 2 && marks == 1))
        return 0;
    if (candidates >= 2)
        return 1;
    if (!allBottoms || candidate->end->nodeClass == 202)
        return 0;
    // A lone candidate needs more evidence: each of its accepted bottoms must overlap in x with a
    // rejected bottom somewhere from the start of the word up to the candidate's end.
    for (const ExtremumNode* n = candidate->start->next; n != candidate->end; n = n->next) {
        if (n->kind != kNodeBottom || n->state != 100)
            continue;
        const int l = ExtremumEdgeX(c_, n, kLeftSide), r = ExtremumEdgeX(c_, n, kRightSide);
        bool overlaps = false;
        for (const ExtremumNode* m = c_.nodes[0].next; m != nullptr && m != candidate->end;
             m = m->next) {
            if (m->kind != kNodeBottom || m->state != 101)
                continue;
            const int ml = ExtremumEdgeX(c_, m, kLeftSide), mr = ExtremumEdgeX(c_, m, kRightSide);
            overlaps = overlaps ||
                       (std::min(ml, mr) <= std::max(l, r) && std::max(ml, mr) >= std::min(l, r));
        }
        if (!overlaps)
            return 0;
    }
    return 1;
}

// Writes level lines from the expected values or the word's box, and sets everything a completed
// fit would have set, including the point order, since it can be called before PointsByX has run.
// Setting fellBack_ ends Run's loop and keeps the plausibility test from running on these lines.
void WordFit::FallbackLines(bool onlyBars) {
    int baseline = 0, meanLine = 0;
    const int top = g_.top, bottom = g_.bottom;
    if (g_.coreHeightTrust >= 50 && g_.baselineTrust >= 50) {
        baseline = g_.expectedBaseline;
        meanLine = g_.expectedBaseline - g_.expectedCoreHeight;
    } else if (g_.coreHeightTrust >= 50 && !onlyBars) {
        const int expected = g_.expectedCoreHeight;
        // A word shorter than the expected core is centred in it: top 100, bottom 120 and expected
        // 40 give lines at 90 and 130. A taller word is taken to stand on its bottom edge.
        if (bottom - top < expected) {
            const int middle = (top + bottom) / 2;
            meanLine = middle - expected / 2;
            baseline = middle + expected / 2;
        } else {
            baseline = bottom;
            meanLine = bottom - expected;
        }
    } else if (onlyBars) {
        // For a word of bars alone the core is made larger than the ink: top 100 and bottom 140
        // give lines at 60 and 180. The minimum of 12 keeps a flat bar from producing a tiny core.
        const int h = std::max(bottom - top, 12);
        meanLine = top - h;
        baseline = bottom + h;
    } else {
        baseline = bottom;
        meanLine = (bottom + 1) / 3 + (2 * top + 1) / 3;
    }
    for (int i = 0; i < c_.count; ++i) {
        const bool up = IsPenUp(c_, i);
        p_.base[i] = up ? 0 : Clamp16(baseline);
        p_.mean[i] = up ? 0 : Clamp16(meanLine);
    }
    baseY_ = Clamp16(baseline);
    meanY_ = Clamp16(meanLine);
    core_ = Clamp16(baseline - meanLine);
    m_ = PointsByX(c_, p_.byX, p_.scratch);
    fellBack_ = true;
}

// Repairs word ends where the lines pinch together because one list stops short of the other. The
// shorter list is extended along the one that reaches further, at the distance measured at its own
// last record.
void WordFit::ExtendEnds(RecordList& lower, RecordList& upper) {
    if (lower.n == 0 || upper.n == 0 || m_ == 0)
        return;
    for (int side : {kLeftSide, kRightSide}) {
        const int point = side == kLeftSide ? p_.byX[0] : p_.byX[m_ - 1];
        const int factor = side == kLeftSide ? 1 : 2;
        // The right end is held to a stricter test: with core 40 the left end is extended at a
        // local core of 40 or less, the right end only at 20 or less.
        if (core_ < factor * (p_.base[point] - p_.mean[point]))
            continue;
        penalty_ += 5;
        const ExtremumRecord& lowEnd =
            side == kLeftSide ? lower.records[0] : lower.records[lower.n - 1];
        const ExtremumRecord& upEnd =
            side == kLeftSide ? upper.records[0] : upper.records[upper.n - 1];
        const bool lowerReachesFurther =
            side == kLeftSide ? lowEnd.x < upEnd.x : lowEnd.x > upEnd.x;
        if (lowerReachesFurther) {
            ExtendList(upper, lower, upEnd.y - p_.base[upEnd.index], side);
            MeanLinePerPoint(upper);
        } else {
            ExtendList(lower, upper, lowEnd.y - p_.mean[lowEnd.index], side);
            BaselinePerPoint(lower);
        }
        // Sampling again inside the loop gives the right side the core height as it stands after a
        // change on the left.
        SampleLines(upper, lower);
    }
}

int WordFit::DetailProfile() {
    if (m_ <= 0)
        return 1;
    const int h = g_.bottom - g_.top != 0 ? g_.bottom - g_.top : 1;
    auto scale = [&](int v) {
        v -= g_.top;
        if (v <= 0)
            v = 1;
        return static_cast<std::uint8_t>(
            std::clamp(static_cast<std::int64_t>(std::min(v, h)) * 255 / h, std::int64_t{0},
                       std::int64_t{255}));
    };
    const int width = g_.right - g_.left;
    for (int position = 0; position < 10; ++position) {
        int point = p_.byX[0];
        if (position > 0) {
            const int x = g_.left + position * width / 9;
            // Takes the first ordered point at or right of the position whose mean line is not 0.
            // If there is none, point is left at the last ordered point, so a value is always
            // stored.
            for (int k = 0; k < m_; ++k) {
                point = p_.byX[k];
                if (c_.xs[point] >= x && p_.mean[point] != 0)
                    break;
            }
        }
        g_.detail->lines[position][0] = scale(p_.mean[point]);
        g_.detail->lines[position][1] = scale(p_.base[point]);
    }
    return 0;
}

// Carries out the fit and stores the result in the word's geometry. Returns 0 on success and 1 if
// memory ran out or no usable core was found; in that case core height, baseline, method and
// confidence keep their old values.
std::int16_t WordFit::Run() {
    method_ = g_.methodRequest == 2 ? kGeometryStrokeEnds : kGeometryNormal;
    if (method_ == kGeometryNormal && !TrustsFull() && !PrePass())
        return 1;
    if (method_ == kGeometryStrokeEnds)
        typical_ = meanHeight_ = maxHeight_ = Height();
    const int count = std::max<int>(c_.count, 1);
    // One block holds the lists followed by the four 16-bit arrays, so a single release at the end
    // covers everything. A word without points still gets one entry per array.
    const std::uint32_t bytes = sizeof(FitWork) + 4u * static_cast<std::uint32_t>(count) * 2u;
    void* block = MemAllocLock(bytes);
    if (block == nullptr)
        return 1;
    work_ = static_cast<FitWork*>(block);
    auto* arrays = reinterpret_cast<std::int16_t*>(work_ + 1);
    p_ = {arrays, arrays + count, arrays + 2 * count, arrays + 3 * count};
    for (int i = 0; i < 4 * count; ++i)
        arrays[i] = 0;
    if (TrustsFull()) {
        penalty_ += 100;
        FallbackLines(false);
    }
    int pass = 0, firstDoubt = 0;
    // Runs at most three times: a normal pass, a second one guided by the first check's doubts,
    // and one by the stroke-end method. That method leaves the loop right after its fit, so it
    // cannot start another round.
    while (!fellBack_) {
        RecordList& lower = work_->lower[pass];
        RecordList& upper = work_->upper[pass];
        lower.n = upper.n = 0;
        std::fill(p_.base, p_.base + count, std::int16_t{0});
        std::fill(p_.mean, p_.mean + count, std::int16_t{0});
        if (!CollectAndReject(pass, lower, upper))
            break;
        MeanLinePerPoint(upper);
        m_ = PointsByX(c_, p_.byX, p_.scratch);
        SampleLines(upper, lower);
        if (method_ == kGeometryStrokeEnds) {
            ExtendEnds(lower, upper);
            break;
        }
        int doubt = CheckLines(upper, lower, pass);
        if (doubt > 99) {
            penalty_ += 100;
            FallbackLines(false);
            break;
        }
        const MarkLimits strictUpper{typical_, kUpperKind, startLimit_, endLimit_,
                                     p_.base,  false,      true};
        const MarkLimits strictLower{typical_, kLowerKind, startLimit_, endLimit_,
                                     p_.base,  false,      true};
        // Codes are cleared so that only the marks set by the strict calls below are counted.
        // These marks remove no record; they merely add up to 2 to the doubt.
        for (RecordList* list : {&lower, &upper})
            for (int i = 0; i < list->n; ++i)
                list->records[i].code = 0;
        MarkOutliers(upper, keptUpper_, strictUpper);
        MarkOutlierRuns(upper, c_, strictUpper, 2, false);
        MarkOutliers(lower, keptLower_, strictLower);
        MarkOutlierRuns(lower, c_, strictLower, 2, false);
        bool high = false, low = false;
        for (int i = 0; i < upper.n; ++i) {
            const int code = upper.records[i].code;
            high = high || code == 20 || code == 40 || code == 60;
        }
        for (int i = 0; i < lower.n; ++i) {
            const int code = lower.records[i].code;
            low = low || code == 30 || code == 50;
        }
        doubt += high + low;
        if (pass == 0 && doubt > 0) {
            firstDoubt = doubt;
            highFound_ = high;
            lowFound_ = low;
            passDirectionUpper_ = upperDirection_;
            passDirectionLower_ = lowerDirection_;
            // The second pass rewrites the node states, so they are saved for the case that it has
            // to be undone.
            for (ExtremumNode* n = c_.nodes[0].next; n != nullptr; n = n->next)
                n->savedState = n->state;
            pass = 1;
            continue;
        }
        // A second pass that does not lower the doubt is undone: node states are restored and both
        // lines refitted from the first pass's lists. The point order depends on the ink alone and
        // stays valid. An equal doubt costs 10, as neither pass is clearly right.
        if (pass == 1 && doubt >= firstDoubt) {
            if (doubt == firstDoubt)
                penalty_ += 10;
            pass = 0;
            for (ExtremumNode* n = c_.nodes[0].next; n != nullptr; n = n->next)
                n->state = n->savedState;
            halfWindow_ = std::max(1, Width() / (2 * std::max({keptLower_, keptUpper_, 1})));
            BaselinePerPoint(work_->lower[0]);
            MeanLinePerPoint(work_->upper[0]);
            SampleLines(work_->upper[0], work_->lower[0]);
        }
        const bool tallTest =
            (g_.simpleWritingOption == 0 && method_ == kGeometryNormal && classes_.simple) ||
            (g_.strokeOptions & 0x08);
        if (tallTest && method_ == kGeometryNormal && NeedsStrokeEndMethod()) {
            penalty_ += 10;
            // If both expectations are trusted at 90 or more they are used directly, and no
            // stroke-end fit is tried.
            if (g_.coreHeightTrust < 90 || g_.baselineTrust < 90) {
                // The stroke-end method starts over on the first pass's lists.
                method_ = kGeometryStrokeEnds;
                pass = 0;
                continue;
            }
            penalty_ += 100;
            FallbackLines(false);
            break;
        }
        ExtendEnds(work_->lower[pass], work_->upper[pass]);
        break;
    }
    if (!fellBack_) {
        bool crossed = false;
        for (int i = 0; i < c_.count; ++i)
            crossed = crossed || (!IsPenUp(c_, i) && p_.base[i] - p_.mean[i] < 1);
        // Even a fit that passed the check is discarded if the lines touch or cross at some point,
        // or if the core contradicts a trusted expectation. With 60 expected, that is a core above
        // 180, or below 61 / 3 = 20 when there are fewer than 4 bottoms.
        const int expected = g_.expectedCoreHeight, trust = g_.coreHeightTrust;
        if (crossed || (trust > 74 && 3 * expected < core_) ||
            (trust > 89 && work_->lower[pass].n < 4 && core_ < (expected + 1) / 3)) {
            penalty_ += 100;
            FallbackLines(false);
        }
    }
    // Each line is moved 6 outwards, so any core from 0 to 11 ends up between 12 and 23, and the
    // per-point values and the summary move together. The penalty of 20 rules out a confidence
    // above 50.
    if (core_ < 12) {
        penalty_ += 20;
        for (int i = 0; i < c_.count; ++i) {
            if (IsPenUp(c_, i))
                continue;
            p_.base[i] = Clamp16(p_.base[i] + 6);
            p_.mean[i] = Clamp16(p_.mean[i] - 6);
        }
        core_ += 12;
        meanY_ -= 6;
        baseY_ += 6;
    }
    // Lines that still cross come only from a word without points or from inconsistent bounds
    // or expected values in the block: such a word cannot be estimated.
    std::int16_t result = 0;
    if (core_ < 12 || m_ <= 0)
        result = 1;
    if (result == 0 && g_.detail != nullptr && DetailProfile() != 0)
        result = 1;
    if (result == 0) {
        const int lowerCount = work_->lower[pass].n, upperCount = work_->upper[pass].n;
        // The penalty decides how far the confidence may rise: 90 needs none at all and at least 5
        // records in each list, 75 allows one end extension of 5 and needs at least 4 in each, and
        // everything else stays at 50.
        int confidence = 50;
        if (penalty_ < 10 && lowerCount > 3 && upperCount > 3)
            confidence = 75;
        if (penalty_ == 0 && lowerCount > 4 && upperCount > 4)
            confidence = 90;
        if (TrustsFull())
            confidence = 0;
        g_.coreHeight = Clamp16(core_);
        g_.baseline = Clamp16(baseY_);
        g_.method = static_cast<std::int16_t>(method_);
        g_.confidence = g_.confidenceAgain = static_cast<std::int16_t>(confidence);
    }
    // The lists and the per-point lines go with this block; only what was copied into the geometry
    // outlives the fit.
    MemFreeLock(block);
    return result;
}

} // namespace

// Each call builds a fresh WordFit, so penalties and flags of one word cannot carry over to the
// next.
std::int16_t FitWordLines(WordContext& c) {
    WordFit fit(c);
    return fit.Run();
}

} // namespace InkGrouping
