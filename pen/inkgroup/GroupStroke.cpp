// The incremental grouping step: per-stroke measures, line tracking, column density and the
// baseline profile of the current line.
#include "pen/inkgroup/GroupingState.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

namespace InkGrouping {

using namespace InkPortLib;

namespace {

// Callers pass lo <= hi, which std::clamp requires.
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

// Adds in 32 bits with wrap-around, as the slant sums are kept.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// An average of 0 means that no line has been finished yet, so the current line's ratio stands
// alone; otherwise the two count equally.
int AveragedSpacingRatio(const GroupingState* s) {
    return s->avgSpacingRatio <= 0 ? s->spacingRatio : (s->spacingRatio + s->avgSpacingRatio) / 2;
}

// A byte of the stroke density buffer, or null outside it.
std::uint8_t* DensityAt(GroupingState* s, int x) {
    const int index = (x - s->densityOrigin) / 4;
    // The division rounds toward zero, so an x up to 3 left of the origin would give index 0. The
    // test on x itself keeps it out of the first cell.
    if (x < s->densityOrigin || index >= s->strokeDensitySize)
        return nullptr;
    return &s->strokeDensity[index];
}

// Saturates at 128, so one stroke adds at most 128 / 4 = 32 to a line column when it is merged.
void AddDensity(std::uint8_t* byte, int amount) {
    if (byte != nullptr)
        *byte = static_cast<std::uint8_t>(std::min(*byte + amount, 128));
}

// The result is at least 1: taking 12 from 24 leaves 12, taking 12 from 10 leaves 1.
void TakeDensity(std::uint8_t* byte, int amount) {
    if (byte != nullptr)
        *byte = static_cast<std::uint8_t>(*byte < amount + 1 ? 1 : *byte - amount);
}

// Expects a zeroed state. The expected character size seeds the size estimates and counts as the
// first sample of the tall-stroke mean, so tallCount starts at 1 and the mean has a divisor from
// the start.
void InitialiseState(GroupingState* s, const WordGrouperParams* params) {
    const std::int16_t expected = params->expectedCharSize;
    s->sensitivity = static_cast<std::int16_t>(Clamp(params->sensitivity, 0, 10));
    s->fixedLineTolerance = std::max<std::int16_t>(params->fixedLineTolerance, 0);
    s->tallSum = expected;
    s->tallMean = expected;
    s->letterWidth = expected;
    s->letterPitch = expected;
    s->charSize = expected;
    s->tallCount = 1;
    s->spacingRatio = 30;
    s->userData = params->userData;
    StartNewLine(s);
}

// The gap pointer is dropped between calls and taken again from its handle. Having no handle is a
// success: no gaps have been searched for yet.
bool LockGaps(GroupingState* s) {
    if (s->gapHandle == nullptr)
        return true;
    s->gaps = static_cast<LineGap*>(MemLock(s->gapHandle));
    return s->gaps != nullptr;
}

void FreeStrokeDensity(GroupingState* s) {
    MemFreeLock(s->strokeDensity);
    s->strokeDensity = nullptr;
    s->strokeDensitySize = 0;
}

// Closes the whole series, not just the current call, and leaves *state null. Callers must return
// at once.
std::int16_t Fail(WordGrouperParams* params, GroupingState** state) {
    ReleaseGroupingState(params, state);
    return 1;
}

} // namespace

// The highest index is 10031 / 16 = 626, the last entry. A result of 0 means that no baseline is
// known there.
std::int16_t ProfileAt(const GroupingState* state, int x) {
    return state->profile[Clamp(x, 0, kLineExtent - 1) / 16];
}

// The handle in params carries the series from call to call. workFlags is rebuilt from two bits of
// the caller's flags each time, so the return-stroke and dot-like marks of an earlier stroke do
// not survive into this one.
std::int16_t AttachGroupingState(WordGrouperParams* params, GroupingState** state) {
    *state = nullptr;
    if (params == nullptr)
        return 1;
    // A final call may come without points, because it can just close the series; other calls must
    // bring a stroke. This is tested before anything is allocated.
    if ((params->callFlags & kCallFinal) == 0 && params->pointCount <= 0)
        return 1;
    if (params->groupingState == nullptr) {
        MemHandle handle = MemAlloc(sizeof(GroupingState));
        void* address = MemLock(handle);
        if (address == nullptr) {
            MemFree(handle);
            return 1;
        }
        // The handle is stored once the lock has succeeded, so a failed first call leaves params
        // without a state.
        params->groupingState = handle;
        *state = new (address) GroupingState{};
        InitialiseState(*state, params);
    } else {
        void* address = MemLock(params->groupingState);
        if (address == nullptr)
            return 1; // nothing to release here; the caller decides
        *state = static_cast<GroupingState*>(address);
        // The state is locked by now, so a failure here releases it and ends the series.
        if (!LockGaps(*state))
            return Fail(params, state);
    }
    (*state)->callerFlags = params->callFlags;
    (*state)->workFlags =
        static_cast<std::int16_t>(params->callFlags & (kWorkFinal | kWorkNoStroke));
    return 0;
}

// Stroke density and points belong to a single call and are dropped; the gap block stays allocated
// and is merely unlocked. The state is unlocked last because the gap handle is read from it.
void DetachGroupingState(WordGrouperParams* params, GroupingState** state) {
    GroupingState* s = *state;
    if (s == nullptr)
        return;
    FreeStrokeDensity(s);
    if (s->gapHandle != nullptr)
        MemUnlock(s->gapHandle);
    s->gaps = nullptr;
    s->points = nullptr;
    MemUnlock(params->groupingState);
    *state = nullptr;
}

void ReleaseGroupingState(WordGrouperParams* params, GroupingState** state) {
    if (params == nullptr)
        return;
    GroupingState* s = *state;
    // Between calls the state is unlocked, so it is locked here to reach the buffers it owns.
    if (s == nullptr && params->groupingState != nullptr)
        s = static_cast<GroupingState*>(MemLock(params->groupingState));
    if (s != nullptr) {
        FreeStrokeDensity(s);
        MemUnlock(s->gapHandle);
        MemFree(s->gapHandle);
        // The state was built by placement new, so its destructor is called by hand before the
        // block is freed. The owned buffers go first, since their handles live in that block.
        s->~GroupingState();
    }
    MemUnlock(params->groupingState);
    MemFree(params->groupingState);
    params->groupingState = nullptr;
    *state = nullptr;
}

// Closes the current line, if there is one, and resets the fields that describe a line. The
// closing line's words must have been emitted before, because columns, profile and boxes are lost
// here.
void StartNewLine(GroupingState* s) {
    if (s->lineCount > 0) {
        s->finishedLinePeaks = static_cast<std::int16_t>(s->finishedLinePeaks + s->linePeaks);
        // Halving both sums keeps their ratio, and so the slant, but lets the next line weigh
        // more: 600 over 2000 becomes 300 over 1000, still a slant of 30.
        s->slantShiftSum /= 2;
        s->slantRiseSum /= 2;
        // The first finished line sets the average; later ones move it halfway. The new line then
        // starts from the average: 40 and a current 60 give 50 for both.
        auto average = [](std::int16_t& avg, std::int16_t& current) {
            avg = static_cast<std::int16_t>(avg <= 0 ? current : (current + avg) / 2);
            current = avg;
        };
        average(s->avgLetterWidth, s->letterWidth);
        average(s->avgLetterPitch, s->letterPitch);
        average(s->avgSpacingRatio, s->spacingRatio);
        std::fill(std::begin(s->columns), std::end(s->columns), std::uint8_t{0});
        std::fill(std::begin(s->profile), std::end(s->profile), std::int16_t{0});
        if (s->strokesInLine > 0) {
            // The stroke that caused the break was measured into the slot after the counted ones.
            // It becomes slot 0 of the new line, and its top must be carried over because
            // BuildStrokeDensity rewrites just the other fields.
            s->boxes[0] = s->boxes[s->strokesInLine];
            s->strokesInLine = 0;
        }
    }
    // An inverted, empty range, so that the min and max in MergeStrokeDensity take the first
    // stroke's edges as they are.
    s->lineLeft = kLineExtent;
    s->lineRight = 0;
    s->lineCoreLeft = kLineExtent;
    s->lineCoreRight = 0;
    s->linePeaks = 0;
    s->lineRightAtEmission = 0;
    s->lineInkWidth = 0;
    s->emissionMode = kEmitPartial;
    s->lineCount = static_cast<std::int16_t>(s->lineCount + 1);
    // Emissions of a line write from this entry onward, so the words of earlier lines are not
    // touched again.
    s->firstWordOfLine = s->wordCount;
    s->lineWordEnd = s->wordCount;
    s->firstStrokeOfLine = s->strokeCount;
    // StrokeLeavesLine sets the flag earlier in the same call when a return stroke ended the
    // previous line.
    s->returnStrokeMark = (s->workFlags & kWorkReturnStroke) ? 1 : 0;
}

// Takes the box, the mean height and the slant share of the points before the first negative y,
// which ends the stroke early. Returns 1 if no point is left. The edges are raw coordinates here;
// BuildStrokeDensity later replaces left and right by deslanted ones.
std::int16_t MeasureStroke(GroupingState* s) {
    const int minStep = std::max(s->charSize / 16, 3);
    const InkPoint* p = s->points;
    std::int32_t sumY = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::int32_t shiftSum = 0;
    std::int32_t riseSum = 0;
    int anchorX = 0, anchorY = 0;
    int n = 0;
    for (; n < s->pointCount && p[n].y >= 0; ++n) {
        const int x = p[n].x;
        const int y = p[n].y;
        sumY += y; // at most 32,767 points of 16 bits: no overflow
        if (n == 0) {
            minX = maxX = anchorX = x;
            minY = maxY = anchorY = y;
            continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        int dx = x - anchorX;
        int dy = anchorY - y;
        // Movements too short to give a direction are collected until they pass minStep from the
        // last anchor. With a character size of 160 the step is 10.
        if (std::abs(dx) + std::abs(dy) <= minStep)
            continue;
        anchorX = x;
        anchorY = y;
        // Steps flatter than about 45 degrees are left out, so crossbars and connecting strokes do
        // not disturb the slant.
        if (dy == 0 || 100 * std::abs(dx) / std::abs(dy) > 100)
            continue;
        if (dy < 0) { // the pen moved down: downstrokes weigh eight times
            // Both signs are turned so that a downstroke reads as the rise it would be in reverse.
            // Moving 20 down and 5 left gives a rise of 160 and a shift of 40, a slant of 25 to
            // the right.
            dy = -8 * dy;
            dx = -8 * dx;
        }
        shiftSum = WrapAdd(shiftSum, dx);
        riseSum = WrapAdd(riseSum, dy);
    }
    if (n == 0)
        return 1;
    // The shortened count holds from here on; later steps read the last point through it.
    s->pointCount = static_cast<std::int16_t>(n);
    s->left = static_cast<std::int16_t>(minX);
    // right and bottom lie one past the outermost point, capped to fit 16 bits.
    s->right = static_cast<std::int16_t>(std::min(maxX + 1, 32767));
    s->top = static_cast<std::int16_t>(minY);
    s->bottom = static_cast<std::int16_t>(std::min(maxY + 1, 32767));
    s->width = static_cast<std::int16_t>(std::min(maxX - minX + 1, 32767));
    s->height = static_cast<std::int16_t>(std::min(maxY - minY + 1, 32767));
    s->meanY = static_cast<std::int16_t>(sumY / n);
    // The newest stroke sits in the slot after the counted ones until GroupStroke counts it.
    StrokeBox& box = s->boxes[s->strokesInLine];
    box.left = s->left;
    box.rightEnd = s->right;
    box.top = s->top;
    // Short or flat strokes say too little about slant and leave the old value in place.
    if (n >= 10 && riseSum > 160) {
        s->slantShiftSum = WrapAdd(s->slantShiftSum, shiftSum);
        s->slantRiseSum = WrapAdd(s->slantRiseSum, riseSum);
        // The sum wraps, so it can come out as 0 even after a positive addition.
        if (s->slantRiseSum != 0) {
            // 64 bits: the product of a 32-bit sum by 100 overflows 32 bits for long strokes.
            std::int64_t slant = std::int64_t{100} * s->slantShiftSum / s->slantRiseSum;
            // With little evidence the slant is taken at half: a shift of 100 over a rise of 400
            // gives 12 instead of 25.
            if (s->slantRiseSum < 500)
                slant /= 2;
            s->slant = static_cast<std::int16_t>(std::clamp<std::int64_t>(slant, -32768, 32767));
        }
    }
    // Dots and dashes stay out of the mean height, which would otherwise sink with each of them.
    if (s->height > s->charSize / 4) {
        s->tallSum += s->height;
        s->tallCount = static_cast<std::int16_t>(s->tallCount + 1);
        s->tallMean = static_cast<std::int16_t>(s->tallSum / s->tallCount);
    }
    return 0;
}

// Blends the old size with new evidence, so one odd stroke cannot move it far. linePeaks still
// dates from the previous call, as the current stroke has not been merged.
void UpdateCharSize(GroupingState* s) {
    const int ratio = AveragedSpacingRatio(s);
    int size;
    if (s->linePeaks + s->finishedLinePeaks > 3) {
        // The tall mean is scaled by 40 percent plus half the spacing ratio. With ratio 30, tall
        // mean 100, pitch 45 and old size 80, this gives 55 and a size of (45 + 80 + 55) / 3 = 60.
        const std::int32_t tall = std::int32_t{s->tallMean} * (ratio / 2 + 40) / 100;
        size = static_cast<int>((s->letterPitch + s->charSize + tall) / 3);
    } else {
        size = (s->charSize + s->tallMean) / 2;
    }
    // The lower bound of 20 also keeps the size usable as a divisor in BuildStrokeDensity.
    s->charSize = static_cast<std::int16_t>(Clamp(size, 20, 32767));
}

// Accepts a wide, flat stroke that runs out to the right and comes back: both ends lie in the left
// third of its width. It compares raw points with left, so it must run before BuildStrokeDensity
// deslants the edges.
bool IsReturnStroke(const GroupingState* s) {
    const int w = s->width;
    if (2 * w < s->charSize || w < 3 * s->height)
        return false;
    const InkPoint first = s->points[0];
    const InkPoint last = s->points[s->pointCount - 1];
    return 3 * (first.x - s->left) <= w && 3 * (last.x - s->left) <= w;
}

// Returns 1 when the stroke belongs to a new line. The stroke's mean y is compared with the
// profile at its left edge, within a range that depends on its size and on how far back along the
// line it lies.
std::int16_t StrokeLeavesLine(GroupingState* s) {
    const int e = s->charSize;
    const int b = s->letterWidth;
    const int a = ProfileAt(s, s->left);
    // No baseline has been written at this x, so there is nothing to continue.
    if (a <= 0)
        return 1;
    if ((s->callerFlags & kCallReturnStrokes) && IsReturnStroke(s)) {
        s->workFlags |= kWorkReturnStroke;
        return 1;
    }
    // d and f grow as the stroke's left and right edges fall behind the end of the line's core.
    // They narrow the downward range, since a stroke that is both lower and further back probably
    // starts a new line.
    const int d = Clamp((s->lineCoreRight - 2 * b - s->left) / 2, 0, e);
    const int f = Clamp((s->lineCoreRight - s->right - b) / 2, 0, e);
    // Grows as the stroke's top reaches up toward the line. With size 60, profile 200 and top 220
    // it is (30 + 200 - 220) * 3 = 30.
    const int g = Clamp((e / 2 + a - s->top) * 3, 0, e);
    // The upward range starts at twice the downward one. Low and narrow strokes get more room in
    // both: with size 60, m goes from 120 to 160 to 213, and o from 240 to 320 to 426.
    int m = 2 * e;
    int o = 4 * e;
    if (s->height < e) {
        m += m / 3;
        if (s->width < s->letterPitch)
            m += m / 3;
    }
    if (s->height < e)
        o += o / 3;
    if (s->width < s->letterPitch)
        o += o / 3;
    int down;
    int up;
    if (s->fixedLineTolerance > 0) {
        down = up = s->fixedLineTolerance;
    } else {
        m = m + (s->height < s->width ? 0 : g) - f - d;
        // The automatic ranges do not shrink below one and a quarter character sizes, however
        // large d and f are.
        const int e2 = e + e / 4;
        down = std::max(m, e2);
        up = std::max(o, e2);
    }
    return (a - up <= s->meanY && s->meanY <= a + down) ? 0 : 1;
}

namespace {

// The deslanted frame of one stroke, with the memory of its latest top turn and latest dense x
// that sampling and depositing share.
struct DensityWalk {
    GroupingState* s;
    int e;       // character size
    int bandTop; // reference y - e / 2
    int bandBottom;
    int slant;
    int referenceY;
    bool hasTopTurn = false;
    int lastTopTurnX = 0;
    int lastDenseX = 0;

    int Deslant(int x, int y) const {
        // Points above the reference y move left for a positive slant and points below it move
        // right. At slant 25, a point 40 above moves by -10. The upper clamp keeps x / 4 within
        // the last column, 2507.
        const std::int64_t shift = std::int64_t{y - referenceY} * slant / 100;
        return static_cast<int>(std::clamp<std::int64_t>(x + shift, 0, kMaxDeslantedX));
    }

    // Adds `o` to every unit of x from `from` toward `to`, `to` excluded, and forgets a top turn
    // that the ink has filled in.
    void DepositRun(int from, int to, int o) {
        // The end is excluded because the next run starts there and would deposit on it twice.
        const int step = from < to ? 1 : -1;
        for (int x = from; x != to; x += step) {
            std::uint8_t* byte = DensityAt(s, x);
            AddDensity(byte, o);
            if (byte == nullptr || *byte <= 23)
                continue;
            const int distance = std::abs(x - lastTopTurnX);
            if (hasTopTurn && distance < e / 4 && distance > 4) {
                // Takes back the 24 that the turn was given, now that real ink beside it is dense
                // enough.
                TakeDensity(DensityAt(s, lastTopTurnX), 24);
                hasTopTurn = false;
            }
            lastDenseX = x;
        }
    }
};

} // namespace

// Walks the points in deslanted x and deposits density into cells of 4 units: steep movement near
// the line's middle weighs much, flat or outlying movement little. The dense cells give the
// stroke's core, from which word gaps are later measured. Returns 1 if the buffer cannot be
// allocated.
std::int16_t BuildStrokeDensity(GroupingState* s) {
    const int e = s->charSize;
    // The path length between samples. It is halved until the line has more than three peaks,
    // while the character size is still a rough estimate.
    int q = e / 8;
    if (s->linePeaks <= 3)
        q /= 2;
    q = Clamp(q, 2, 100);

    const int atLeft = ProfileAt(s, s->left);
    // Deslanting turns about a height between the stroke's own mean and the line's profile, so
    // neighbouring strokes are shifted on a similar footing.
    const int c = atLeft <= 0 ? s->meanY : (s->meanY + atLeft) / 2;
    DensityWalk walk{s, e, c - e / 2, c + e / 2, s->slant, c};

    // The shifts at the stroke's top and bottom are its extremes, so the buffer range covers the
    // deslanted points in between.
    const int s1 = static_cast<int>(std::int64_t{s->top - c} * s->slant / 100);
    const int s2 = static_cast<int>(std::int64_t{s->bottom - c} * s->slant / 100);
    const int rangeLeft = Clamp(s->left + std::min(s1, s2), 0, kMaxDeslantedX);
    const int rangeRight =
        std::max(Clamp(s->right + std::max(s1, s2), 0, kMaxDeslantedX), rangeLeft);
    // A multiple of 4 aligns the buffer's cells with the line's columns. The 8 spare cells in the
    // size cover the rounding at both ends.
    s->densityOrigin = static_cast<std::int16_t>(rangeLeft & ~3);
    const int size = (rangeRight - rangeLeft) / 4 + 8;
    FreeStrokeDensity(s);
    s->strokeDensity = static_cast<std::uint8_t*>(MemAllocLock(static_cast<std::uint32_t>(size)));
    if (s->strokeDensity == nullptr)
        return 1;
    s->strokeDensitySize = size;

    const bool isLong = 2 * e < rangeRight - rangeLeft;
    const InkPoint* p = s->points;
    const int n = s->pointCount;
    int markX = walk.Deslant(p[0].x, p[0].y);
    int markY = p[0].y;
    int prevX = markX;
    int prevY = markY;
    int deslantedLeft = markX;
    int deslantedRight = markX;
    std::int32_t path = 0;
    // No accepted y is negative, so starting as descending from 0 lets the first points set the
    // extreme.
    bool descending = true;
    int extremeY = 0;
    int o = 1;
    bool doubled = isLong;
    for (int i = 0; i < n; ++i) {
        const int y = p[i].y;
        const int x = walk.Deslant(p[i].x, y);
        deslantedLeft = std::min(deslantedLeft, x);
        deslantedRight = std::max(deslantedRight, x);
        path += std::abs(x - prevX) + std::abs(y - prevY);
        prevX = x;
        prevY = y;

        // y grows downward. A reversal counts once it exceeds an eighth of the character size,
        // which filters jitter; until then the extreme just follows the pen.
        if (descending) {
            if (y < extremeY - e / 8) {
                descending = false;
                extremeY = y;
            } else if (y > extremeY) {
                extremeY = y;
            }
        } else if (y > extremeY + e / 8) {
            descending = true;
            extremeY = y;
            // An arch with little vertical ink would look like a gap, so its top gets 24, enough
            // to pass the core limit of 11, unless there is dense ink close to its left.
            if (x > walk.lastDenseX + e / 4) {
                AddDensity(DensityAt(s, x), 24);
                walk.hasTopTurn = true;
                walk.lastTopTurnX = x;
                walk.lastDenseX = x;
            }
        } else if (y < extremeY) {
            extremeY = y;
        }

        // The first sample and the last four points of a long stroke use a doubled step and a
        // quarter of the weight, which keeps long lead-ins and tails out of the core.
        if (isLong && i >= n - 4)
            doubled = true;
        const bool last = i == n - 1;
        // The last point is sampled whatever the distance, so the stroke's end is deposited too.
        if (path <= (doubled ? 2 * q : q) && !last)
            continue;

        // Vertical travel relative to the character size; outside the middle band it counts as 1,
        // so ascenders and descenders do not close gaps.
        int v = std::abs(y - markY) * 72 / e;
        if (y < walk.bandTop || y > walk.bandBottom)
            v = 1;
        if (doubled)
            v /= 4;
        v = std::max(v, 1);
        if (x != markX) {
            // Density per unit of x follows steepness, capped by v. At size 72, moving 9 down and
            // 3 across gives 9 / 3 + 1 = 4 against v = 9. The last piece may be very short and
            // keeps the previous value instead.
            if (!last)
                o = std::abs(y - markY) / std::abs(x - markX) + 1;
            o = std::min(o, v);
            walk.DepositRun(markX, x, o);
        } else {
            if (!last)
                o = 4 * v;
            AddDensity(DensityAt(s, x), o);
        }
        markX = x;
        markY = y;
        path = 0;
        doubled = false;
    }

    int coreLeft = -1;
    int coreRight = -1;
    int maximum = 0;
    // Steps of one cell; the extra 4 makes sure that the cell of the right edge is visited.
    for (int x = deslantedLeft; x < deslantedRight + 4; x += 4) {
        const std::uint8_t* byte = DensityAt(s, x);
        const int value = byte != nullptr ? *byte : 0;
        maximum = std::max(maximum, value);
        if (value > 11) {
            if (coreLeft < 0)
                coreLeft = x;
            coreRight = x;
        }
    }
    // A stroke with no dense cell still needs a core, or gap detection would not see it. Its
    // middle cell gets one: edges 100 and 110 give 210 / 8 * 4 = 104.
    if (maximum < 12) {
        const int middle = (deslantedLeft + deslantedRight) / 8 * 4;
        AddDensity(DensityAt(s, middle), 12);
        coreLeft = coreRight = middle;
        s->workFlags |= kWorkDotLike;
    }
    // Left edges round down and right edges round up to an exclusive multiple of 4, so loops over
    // columns cover whole cells. From here on these fields are deslanted.
    s->coreLeft = static_cast<std::int16_t>(coreLeft & ~3);
    s->coreRight = static_cast<std::int16_t>((coreRight / 4 + 1) * 4);
    s->left = static_cast<std::int16_t>(deslantedLeft & ~3);
    s->right = static_cast<std::int16_t>((deslantedRight + 4) & ~3);
    s->width = static_cast<std::int16_t>(deslantedRight - deslantedLeft + 1);
    StrokeBox& box = s->boxes[s->strokesInLine];
    box.left = static_cast<std::int16_t>(deslantedLeft);
    box.rightEnd = static_cast<std::int16_t>(deslantedRight + 1);
    box.coreRightEnd = static_cast<std::int16_t>(s->coreRight + 1);
    return 0;
}

// Adds a quarter of the stroke's density to the line's columns and widens the line's extent. The
// extent grows even when the ink itself is left out.
void MergeStrokeDensity(GroupingState* s) {
    const int a = ProfileAt(s, s->coreLeft);
    bool merge = true;
    if (s->workFlags & kWorkDotLike) {
        // On a column that is already inked, the artificial density of a dot is taken back, so a
        // dot above a letter does not fake a peak.
        if (s->columns[s->coreLeft / 4] != 0)
            TakeDensity(DensityAt(s, s->coreLeft), 12);
        if (s->width < s->letterWidth / 2 && a > 0 && a < s->top)
            merge = false; // a dot below the baseline, such as a full stop, adds no ink
    }
    if (merge) {
        for (int x = s->left; x < s->right; x += 4) {
            const std::uint8_t* byte = DensityAt(s, x);
            std::uint8_t& column = s->columns[x / 4];
            const int d = (byte != nullptr ? *byte / 4 : 0) + (column & kColumnDensity);
            const bool core = x >= s->coreLeft && x < s->coreRight;
            // The sum is capped at 63 so that it cannot spill into the core bit, and a core bit
            // once set stays set.
            column = static_cast<std::uint8_t>((column & kColumnCore) | std::min(d, 63) |
                                               (core ? kColumnCore : 0));
        }
    }
    s->lineLeft = std::min(s->lineLeft, s->left);
    s->lineRight = std::max(s->lineRight, s->right);
    s->lineCoreLeft = std::min(s->lineCoreLeft, s->coreLeft);
    s->lineCoreRight = std::max(s->lineCoreRight, s->coreRight);
}

// Expects MergeStrokeDensity to have run, since lineRight must already include this stroke. The
// more a stroke looks like a full letter, the more it moves the baseline.
void UpdateBaselineProfile(GroupingState* s) {
    const int a = ProfileAt(s, s->left);
    int b = s->meanY;
    const int c = s->charSize;
    const int d = s->height;
    // Small strokes are damped here and again below, leaving them a sixteenth of the weight:
    // profile 200 and mean y 264 give 216, then 204.
    if (d < c / 2 && a > 0)
        b = (b + 3 * a) / 4;
    // Dots and crossbars added late, well behind the line's end, leave the profile as it is.
    if (a > 0 && s->right < s->lineRight - s->letterWidth)
        return;
    if (a > 0)
        b = (d < c || s->width < s->letterPitch) ? (3 * a + b) / 4 : (a + b) / 2;
    // Runs leftward from the right edge, overwriting the entries under the stroke and filling
    // unknown ones before it, and stops at the first known entry to its left.
    for (int x = s->right - 1; x >= 0; x -= 16) {
        std::int16_t& entry = s->profile[x / 16];
        if (entry != 0 && x < s->left)
            break;
        entry = static_cast<std::int16_t>(b);
    }
    // The baseline is carried six character sizes ahead, so that the next stroke to the right
    // finds a value to be compared with.
    const int end = std::min(s->right + 6 * c, kLineExtent);
    for (int x = s->right; x < end; x += 16)
        s->profile[x / 16] = static_cast<std::int16_t>(b);
}

// Handles one stroke, or closes the series on a final call. The stroke is measured and tested
// against the line before its ink is merged, because a line break must emit the old line without
// it. Failures after attaching release the state.
std::int16_t GroupStroke(const InkPoint* points, WordGrouperParams* params,
                         WordGrouperOutput* output) {
    GroupingState* s = nullptr;
    if (AttachGroupingState(params, &s) != 0)
        return 1;
    s->points = points;
    s->pointCount = points != nullptr ? params->pointCount : 0;
    const bool final = (s->workFlags & kWorkFinal) != 0;
    // A final call without points, after earlier strokes, skips the analysis and emits what the
    // line already holds.
    if (!(final && s->strokeCount > 0 && s->pointCount <= 0)) {
        if (s->strokeCount >= kMaxStrokes || s->pointCount <= 0 || output == nullptr ||
            output->wordTable == nullptr || MeasureStroke(s) != 0)
            return Fail(params, &s);
        // The line test below scales its ranges by the character size, so the size is brought up
        // to date first.
        UpdateCharSize(s);
        if (s->strokesInLine > 0 && StrokeLeavesLine(s)) {
            s->holdBackDistance = 0;
            s->emissionMode = kEmitLineBreak;
            // Must come before StartNewLine, which clears the columns and boxes that the emission
            // reads. The gaps still date from the previous call and so exclude this stroke.
            if (EmitLineWords(s, output) != 0)
                return Fail(params, &s);
            StartNewLine(s);
        }
        if (BuildStrokeDensity(s) != 0)
            return Fail(params, &s);
        MergeStrokeDensity(s);
        UpdateBaselineProfile(s);
        if (FindLineGaps(s) != 0)
            return Fail(params, &s);
        // Peaks come before gap measures, which divide by their number; both need the merged
        // columns.
        CountLinePeaks(s);
        MeasureLineGaps(s);
        if (!final) {
            // Partial words are written again once the line has grown by more than four letter
            // pitches since the last time, not after each stroke.
            if (params->holdBackFactor > 0 && s->strokesInLine > 0 &&
                s->lineRight - s->lineRightAtEmission > 4 * s->letterPitch) {
                // Twice the letter width per unit of the factor: factor 2 and width 30 hold back
                // 120 units at the line's end.
                s->holdBackDistance = static_cast<std::int16_t>(
                    std::clamp(params->holdBackFactor * s->letterWidth * 2, -32768, 32767));
                s->emissionMode = kEmitPartial;
                if (EmitLineWords(s, output) != 0)
                    return Fail(params, &s);
                s->lineRightAtEmission = s->lineRight;
            }
            // An uncounted stroke leaves its number and box slot to the next one.
            if ((s->workFlags & kWorkNoStroke) == 0) {
                s->strokeCount = static_cast<std::int16_t>(s->strokeCount + 1);
                s->strokesInLine = static_cast<std::int16_t>(s->strokesInLine + 1);
            }
            DetachGroupingState(params, &s);
            return 0;
        }
    } else {
        // Tells SlotEnd that the slot after the counted strokes holds no new box.
        s->workFlags |= kWorkNoStroke;
    }
    s->holdBackDistance = 0;
    s->emissionMode = kEmitFinal;
    const std::int16_t failed = EmitLineWords(s, output);
    // The series ends here whether or not the emission succeeded.
    ReleaseGroupingState(params, &s);
    return failed;
}

} // namespace InkGrouping
