// The entry of the gesture recogniser: the input list, the scale and the six passes.
#include "pen/gesture/GestureClassifiers.h"
#include "pen/gesture/GestureStages.h"

#include <algorithm>

namespace Gesture {

namespace {

// Unpacks the packed input into working points, scales tall ink down, and tries up to six passes
// until a classifier names a gesture. RecognizeGesture checks the arguments, keeps an untouched
// reference copy beside the working points, and shares both through one GesturePassContext.
// Between passes TransformPoints reshapes the working points; RunPass then builds a fresh analysis
// and asks the classifiers in table order. A positive code ends the search, zero moves on to the
// next pass, and a negative one gives up altogether.
bool IsSeparatorEntry(std::uint32_t entry) {
    return (entry & 0xffffu) == 0xffffu || (entry >> 16) == 0xffffu;
}

GesturePoint PointOfEntry(std::uint32_t entry) {
    if (IsSeparatorEntry(entry))
        return {-1, -1, kPointSeparator};
    // x is in the low half and y in the high half: 0x00140005 is the point (5, 20).
    return {static_cast<std::int16_t>(entry & 0xffffu), static_cast<std::int16_t>(entry >> 16), 0};
}

// Bounding rectangle of the real points; false when there is none.
bool BoundingRect(const GesturePoint* points, int count, GestureRect* rect) {
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const GesturePoint& p = points[i];
        if (IsSeparator(p))
            continue;
        if (!any) {
            *rect = {p.x, p.y, p.x, p.y};
            any = true;
            continue;
        }
        rect->left = std::min(rect->left, p.x);
        rect->top = std::min(rect->top, p.y);
        rect->right = std::max(rect->right, p.x);
        rect->bottom = std::max(rect->bottom, p.y);
    }
    return any;
}

// Clears the stage flags of every point; separators stay separators.
void ClearFlags(GesturePoint* points, int count) {
    for (int i = 0; i < count; ++i)
        points[i].flags &= kPointSeparator;
}

// Makes the working points of pass `pass` (1 to 5) from those of the pass before.
void TransformPoints(GesturePassContext& c, int pass) {
    const GestureTransform t{pass, c.flipTop, c.flipBottom, c.inputRect};
    // Passes 1 and 2 build on the points the previous pass left, so their transforms add up. From
    // pass 3 on each starts again from the reference, with the count and the index map reset to
    // match.
    if (pass >= 3) {
        for (int i = 0; i < c.referenceCount; ++i) {
            c.points[i] = c.reference[i];
            c.referenceOf[i] = static_cast<std::int16_t>(i);
        }
        c.pointCount = c.referenceCount;
    }
    for (int i = 0; i < c.pointCount; ++i) {
        GesturePoint& p = c.points[i];
        if (IsSeparator(p))
            continue;
        const GesturePointXY q = TransformForPass(t, {p.x, p.y});
        p.x = ToInt16(q.x);
        p.y = ToInt16(q.y);
    }
    ClearFlags(c.points, c.pointCount);
}

// The same classifier result means a different gesture once the points have been transformed, so
// the pass decides the final code. Zero passes through unchanged.
std::int16_t RemapCode(std::int16_t code, int pass) {
    if (code == kGestureLoop && pass == 2)
        return kGestureLoopFlipped;
    if (code == kGestureLoop && pass == 3)
        return kGestureLoopSideways;
    if (code == kGestureRetraceUp && pass == 5)
        return kGestureRetraceSideways;
    return code;
}

// One pass over the current working points. Answers the pass's code, or -1 when the
// recognition ends with no gesture.
int RunPass(GesturePassContext& c, GestureKeyPoint* keyPoints, std::int16_t* keyCount) {
    GestureAnalysis analysis;
    // The pass's structures live only as long as the pass.
    struct Attach {
        GesturePassContext& context;
        // attach is declared after analysis and so is destroyed first: the context lets go of the
        // pointer before the tables are released, on every return path.
        ~Attach() { context.analysis = nullptr; }
    } attach{c};
    c.analysis = &analysis;
    if (!BoundingRect(c.points, c.pointCount, &c.passRect))
        return -1;
    // Kept for the transform of pass 2, which needs the top and bottom of the pass 1 points.
    if (c.pass == 1) {
        c.flipTop = c.passRect.top;
        c.flipBottom = c.passRect.bottom;
    }
    if (!MarkExtremes(c, kExtremeDivisor, &c.typicalHeight))
        return -1;
    if (!ApproximatePolyline(c, kPolylineTolerance))
        return -1;
    if (!BuildStructure(analysis))
        return -1;
    if (!RefinePass(c))
        return -1;
    std::int16_t code = 0;
    for (const GestureClassifierEntry& entry : kGestureClassifiers) {
        // Bit n of the mask admits pass n, so pass 3 tests the value 8. The first classifier with
        // a nonzero code wins, which makes table order significant.
        if ((entry.passes & (1u << c.pass)) == 0)
            continue;
        code = entry.classify(c, keyPoints, keyCount);
        if (code != 0)
            break;
    }
    return RemapCode(code, c.pass);
}

} // namespace

// Answers the divisor used, at least 1, or 0 when the list has no real point. The rectangle stays
// in unscaled input units.
int LoadGesturePoints(const std::uint32_t* entries, int count, GesturePoint* points,
                      GestureRect* rect) {
    for (int i = 0; i < count; ++i)
        points[i] = PointOfEntry(entries[i]);
    if (!BoundingRect(points, count, rect))
        return 0;
    // Scale only real points: separators keep their role.
    const int scale = (std::int32_t{rect->bottom} - rect->top) / 200;
    // Heights below 400 are left alone. A height of 1000 gives scale 5, and y = 1003 becomes 200.
    if (scale <= 1)
        return 1;
    for (int i = 0; i < count; ++i) {
        if (IsSeparator(points[i]))
            continue;
        // A real coordinate may become -1 here, as -5 does at scale 5; it stays a point because
        // the role is held in the flag.
        points[i].x = static_cast<std::int16_t>(points[i].x / scale);
        points[i].y = static_cast<std::int16_t>(points[i].y / scale);
    }
    return scale;
}

std::int16_t RecognizeGesture(const std::uint32_t* points, std::int32_t count,
                              GestureKeyPoint* keyPoints, std::int16_t* keyCount,
                              GestureRect* rect) {
    // Cleared before the other arguments are checked, so a rejected call still leaves an empty
    // rectangle.
    if (rect != nullptr)
        *rect = {};
    if (keyPoints == nullptr || keyCount == nullptr || rect == nullptr)
        return kNoGesture;
    *keyCount = 0;
    keyPoints[0] = {-1, -1, -1, 0};
    // Three entries are the least that can hold a point between two separators. The upper limit
    // keeps every index within 16 bits for referenceOf. The count is tested before it is used to
    // reach the last entry.
    if (points == nullptr || count < 3 || count > kMaxGestureEntries ||
        !IsSeparatorEntry(points[0]) || !IsSeparatorEntry(points[count - 1]))
        return kNoGesture;

    GestureTable<GesturePoint> working;
    GestureTable<GesturePoint> reference;
    GestureTable<std::int16_t> referenceOf;
    if (!working.Allocate(count) || !reference.Allocate(count) || !referenceOf.Allocate(count))
        return kNoGesture;
    GestureRect bounds{};
    const int scale = LoadGesturePoints(points, count, working.data(), &bounds);
    if (scale == 0)
        return kNoGesture;
    *rect = bounds;
    // Copied after scaling, so the later passes restart from scaled points.
    for (int i = 0; i < count; ++i) {
        reference[i] = working[i];
        referenceOf[i] = static_cast<std::int16_t>(i);
    }

    GesturePassContext context;
    context.points = working.data();
    context.pointCount = count;
    context.referenceOf = referenceOf.data();
    context.reference = reference.data();
    context.referenceCount = count;
    context.scale = scale;
    context.inputRect = bounds;
    for (int pass = 0; pass <= 5; ++pass) {
        context.pass = pass;
        if (pass > 0)
            TransformPoints(context, pass);
        const int code = RunPass(context, keyPoints, keyCount);
        // Negative is a failed stage rather than an unmatched pass, so the remaining passes are
        // not tried.
        if (code < 0)
            return kNoGesture;
        if (code > 0)
            return static_cast<std::int16_t>(code);
    }
    return kNoGesture;
}

} // namespace Gesture
