// Extreme marking: the strokes' vertical extremes with a hysteresis walk.
#include "pen/gesture/GestureStages.h"

namespace Gesture {

namespace {

// Splits the points into strokes at separators. Answers the stroke count, or -1 for too many.
int RecordStrokes(const GesturePassContext& context, GestureStroke* strokes) {
    const GesturePoint* points = context.points;
    int count = 0;
    for (int i = 0; i < context.pointCount;) {
        // Leading, trailing and repeated separators are passed over here, so no empty stroke is
        // recorded.
        if (IsSeparator(points[i])) {
            ++i;
            continue;
        }
        if (count == kMaxGestureStrokes)
            return -1;
        GestureStroke& s = strokes[count++];
        s = {};
        s.firstPoint = static_cast<std::int16_t>(i);
        // All four extremes start at the first point and move only on a strict improvement, so the
        // earliest of equal points is kept.
        s.topPoint = s.bottomPoint = s.leftPoint = s.rightPoint = s.firstPoint;
        s.minY = s.maxY = points[i].y;
        s.minX = s.maxX = points[i].x;
        for (; i < context.pointCount && !IsSeparator(points[i]); ++i) {
            const GesturePoint& p = points[i];
            const auto index = static_cast<std::int16_t>(i);
            if (p.y < s.minY) {
                s.minY = p.y;
                s.topPoint = index;
            }
            if (p.y > s.maxY) {
                s.maxY = p.y;
                s.bottomPoint = index;
            }
            if (p.x < s.minX) {
                s.minX = p.x;
                s.leftPoint = index;
            }
            if (p.x > s.maxX) {
                s.maxX = p.x;
                s.rightPoint = index;
            }
        }
        // The inner loop stopped on a separator or past the end, so the stroke's last point is the
        // one before.
        s.lastPoint = static_cast<std::int16_t>(i - 1);
        s.width = ToInt16(std::int32_t{s.maxX} - s.minX);
        s.height = ToInt16(std::int32_t{s.maxY} - s.minY);
    }
    return count;
}

// The typical stroke height from the strokes' heights.
int TypicalHeight(GestureStroke* strokes, int count) {
    if (count == 0)
        return 0;
    // Heights in ascending order, by repeated selection of the lowest stroke not yet taken.
    int sorted[kMaxGestureStrokes] = {};
    for (int n = 0; n < count; ++n) {
        int lowest = -1;
        for (int i = 0; i < count; ++i) {
            if (!strokes[i].taken && (lowest < 0 || strokes[i].height < strokes[lowest].height))
                lowest = i;
        }
        // RecordStrokes cleared this mark. The selection uses it up, so a second call on the same
        // strokes would find none left to take.
        strokes[lowest].taken = 1;
        sorted[n] = strokes[lowest].height;
    }
    // The lower middle: index 2 of five heights, index 1 of four.
    const int k = (count + 1) / 2 - 1 > 0 ? (count + 1) / 2 - 1 : 0;
    const int largest = sorted[count - 1];
    int t = sorted[k];
    // Many tiny strokes can drag the median down. For heights 2, 3, 4, 30, 40 the median 4 is
    // under a quarter of 40, so the first height that is at least 8 and over 10 is taken, which is
    // 30.
    if (4 * t < largest) {
        for (int i = k + 1; i < count; ++i) {
            if (sorted[i] >= 2 * t && 4 * sorted[i] > largest) {
                t = sorted[i];
                break;
            }
        }
    }
    return t;
}

// Start waits for the first move of a threshold's size. Turned follows a rise or fall until it
// stops. TrackTop and TrackBottom hold a candidate extreme in the anchor until the stroke moves
// away from it far enough.
enum class Walk { Turned, Start, TrackTop, TrackBottom };

// The hysteresis walk over one stroke.
void WalkStroke(GesturePoint* points, const GestureStroke& stroke, int threshold) {
    // With threshold 5 and y values 50, 47, 40, 42, 46, the 40 marks the first point as a bottom
    // and becomes the anchor, the 46 confirms it as a top, and the end is marked as a bottom.
    const int first = stroke.firstPoint;
    const int last = stroke.lastPoint;
    int anchor = first;
    int lastKind = 0; // 1 bottom, 2 top
    Walk state = Walk::Start;
    int i = first + 1;
    while (i <= last) {
        const int y = points[i].y;
        const int anchorY = points[anchor].y;
        switch (state) {
        case Walk::Start:
            // With a threshold of 0 the second point decides at once, and a level one counts as a
            // rise.
            if (y <= anchorY - threshold) {
                points[anchor].flags |= kPointBottomExtreme;
                lastKind = 1;
                state = Walk::Turned;
                // Continuing without advancing lets the Turned state look at this same point,
                // which may itself be the next candidate.
                continue;
            }
            if (y >= anchorY + threshold) {
                points[anchor].flags |= kPointTopExtreme;
                lastKind = 2;
                state = Walk::Turned;
                continue;
            }
            break;
        case Walk::Turned:
            if (i < last) {
                const int nextY = points[i + 1].y;
                // A level step ends a rise but not a fall, where the next point must be strictly
                // higher.
                if (lastKind == 1 && nextY >= y) {
                    anchor = i;
                    state = Walk::TrackTop;
                } else if (lastKind == 2 && nextY < y) {
                    anchor = i;
                    state = Walk::TrackBottom;
                }
            }
            break;
        case Walk::TrackTop:
            if (y > anchorY + threshold) {
                points[anchor].flags |= kPointTopExtreme;
                lastKind = 2;
                state = Walk::Turned;
                continue;
            }
            // Rising beyond the threshold means the candidate was just a pause: it stays unmarked
            // and the rise goes on. A smaller rise moves the candidate up.
            if (y < anchorY - threshold)
                state = Walk::Turned;
            else if (y < anchorY)
                anchor = i;
            break;
        case Walk::TrackBottom:
            if (y < anchorY - threshold) {
                points[anchor].flags |= kPointBottomExtreme;
                lastKind = 1;
                state = Walk::Turned;
                continue;
            }
            if (y > anchorY + threshold)
                state = Walk::Turned;
            else if (y > anchorY)
                anchor = i;
            break;
        }
        ++i;
    }
    switch (state) {
    case Walk::Turned:
        // Extremes alternate, so the end takes the kind opposite to the last one marked.
        points[last].flags |= lastKind == 1 ? kPointTopExtreme : kPointBottomExtreme;
        break;
    // The stroke never moved by the threshold, so its two ends are marked by comparing them. A
    // stroke of one point gets both flags on that point.
    case Walk::Start: {
        const bool lastHigher = points[last].y <= points[first].y; // a tie: first bottom-type
        points[first].flags |= lastHigher ? kPointBottomExtreme : kPointTopExtreme;
        points[last].flags |= lastHigher ? kPointTopExtreme : kPointBottomExtreme;
        break;
    }
    // The candidate was not confirmed before the stroke ended, so the last point takes the mark in
    // its place.
    case Walk::TrackTop:
        points[last].flags |= kPointTopExtreme;
        break;
    case Walk::TrackBottom:
        points[last].flags |= kPointBottomExtreme;
        break;
    }
}

} // namespace

// Both failures, no memory and too many strokes, return before a flag or the typical height is
// written. Without strokes it succeeds with a height of 0. Flags are added to those already on the
// points, not reset.
bool MarkExtremes(GesturePassContext& context, int divisor, int* typicalHeight) {
    GestureTable<GestureStroke> strokes;
    if (!strokes.Allocate(kMaxGestureStrokes))
        return false;
    const int count = RecordStrokes(context, strokes.data());
    if (count < 0)
        return false;
    const int t = TypicalHeight(strokes.data(), count);
    *typicalHeight = t;
    // One threshold serves all strokes, so a small stroke is judged by the typical size and not
    // its own. The division rounds down and the divisor must not be 0.
    const int threshold = t / divisor;
    for (int s = 0; s < count; ++s)
        WalkStroke(context.points, strokes[s], threshold);
    return true;
}

} // namespace Gesture
