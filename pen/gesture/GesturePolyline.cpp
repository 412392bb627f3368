// Polygonal approximation: break points, sections split by the farthest point, directions and
// corners.
#include "pen/gesture/GestureStages.h"

namespace Gesture {

namespace {

GesturePointXY PointXY(const GesturePoint& p) {
    return {p.x, p.y};
}

// Flags 4 and 8 on the points around every separator.
void MarkStrokeEnds(GesturePassContext& context) {
    GesturePoint* points = context.points;
    for (int i = 0; i < context.pointCount; ++i) {
        if (IsSeparator(points[i]))
            continue;
        // Testing i == 0 first keeps the look back inside the table. A stroke of one point
        // receives both flags. Flags are added here and not cleared, so those set earlier stay.
        if (i == 0 || IsSeparator(points[i - 1]))
            points[i].flags |= kPointStrokeFirst;
        if (i + 1 == context.pointCount || IsSeparator(points[i + 1]))
            points[i].flags |= kPointStrokeLast;
    }
}

// Translates the four point flags that make a break point into their vertex counterparts; other
// point flags are dropped.
std::uint8_t VertexFlagsOf(std::uint16_t pointFlags) {
    std::uint8_t flags = 0;
    if (pointFlags & kPointStrokeFirst)
        flags |= kVertexStrokeFirst;
    if (pointFlags & kPointStrokeLast)
        flags |= kVertexStrokeLast;
    if (pointFlags & kPointBottomExtreme)
        flags |= kVertexBottomType;
    if (pointFlags & kPointTopExtreme)
        flags |= kVertexTopType;
    return flags;
}

bool IsBreakPoint(const GesturePoint& p) {
    return !IsSeparator(p) && (p.flags & (kPointStrokeFirst | kPointStrokeLast |
                                          kPointBottomExtreme | kPointTopExtreme)) != 0;
}

// The split points of section first..last (point indexes), ends included, in point order.
// Splitting stops when the stack is full or the section has taken kMaxSectionSteps steps: the
// chords found so far then stand.
struct SplitStack {
    std::int16_t points[kMaxSplitStack];
    int count = 0;
    int firstSplit = -1; // the section's first split point, or -1
};

// The point between o and e farthest from their chord; over a run of equal maxima the middle one.
int FarthestPoint(const GesturePoint* points, int o, int e, std::int64_t* cross) {
    // With o and e fixed, the cross product grows with the distance from the chord, so comparing
    // it needs no division. When o and e lie at one position it is 0 for all points between, and
    // the tie rule then picks the middle one. Answers -1 when o and e are neighbours.
    int best = -1;
    std::int64_t bestCross = -1;
    int runEnd = -1;
    int ties = 0;
    for (int i = o + 1; i < e; ++i) {
        std::int64_t c = Cross(PointXY(points[o]), PointXY(points[e]), PointXY(points[i]));
        if (c < 0)
            c = -c;
        if (c > bestCross) {
            bestCross = c;
            best = i;
            runEnd = i;
            ties = 0;
        } else if (c == bestCross && i == runEnd + 1) {
            runEnd = i;
            // Every second tie moves best on by one. A run of five equal points has four ties and
            // ends on the third point; a run of four ends on the second.
            if (++ties % 2 == 0)
                ++best;
        }
    }
    *cross = bestCross;
    return best;
}

void SplitSection(const GesturePoint* points, int first, int last, int tolerance,
                  SplitStack& stack) {
    stack.points[0] = static_cast<std::int16_t>(first);
    stack.points[1] = static_cast<std::int16_t>(last);
    stack.count = 2;
    const std::int64_t sectionChord = SquaredLength(PointXY(points[first]), PointXY(points[last]));
    const std::int64_t tolerance2 = std::int64_t{tolerance} * tolerance;
    int at = 0; // stack position of the current vertex o
    // A step either accepts the chord at `at` or splits it, and both count towards the limit. The
    // loop also ends once `at` reaches the last split point, which has no chord after it.
    for (int step = 0; step < kMaxSectionSteps && at + 1 < stack.count; ++step) {
        const int o = stack.points[at];
        const int e = stack.points[at + 1];
        std::int64_t cross = 0;
        const int g = FarthestPoint(points, o, e, &cross);
        // Neighbouring points have nothing between them to split at.
        bool keep = g < 0;
        if (!keep) {
            const std::int64_t n = SquaredLength(PointXY(points[o]), PointXY(points[e]));
            const std::int64_t d2 =
                SquaredLineDistance(PointXY(points[o]), PointXY(points[e]), PointXY(points[g]));
            // The first test keeps a chord whose farthest point is nearer than tolerance percent
            // of the chord: with tolerance 10 and length 100, d2 must be below 100, a distance
            // under 10. The second keeps deviations below a fortieth of the whole section's chord,
            // so a section chord of 200 ignores distances under 5.
            keep = 100 * d2 < tolerance2 * n / 100 || 400 * d2 < sectionChord / 4;
        }
        if (keep) {
            ++at;
            continue;
        }
        if (stack.count == kMaxSplitStack)
            return;
        // Shifting from the top down keeps entries from being overwritten. The position `at` does
        // not move, so the nearer half, o to g, is examined next.
        for (int k = stack.count; k > at + 1; --k)
            stack.points[k] = stack.points[k - 1];
        stack.points[at + 1] = static_cast<std::int16_t>(g);
        ++stack.count;
        // AppendSection puts kMarkSplit on this point alone, not on the splits found later.
        if (stack.firstSplit < 0)
            stack.firstSplit = g;
    }
}

// Appends one point as a vertex, or merges into the last vertex when it is the same point.
bool AppendVertex(GestureAnalysis& analysis, int point, std::uint8_t flags, std::uint8_t marks) {
    GestureVertex* vertices = analysis.vertices.data();
    // The end of one section is the start of the next. Merging them gives a single vertex with
    // both section flags, which SetDirections treats as an inner joint.
    if (analysis.vertexCount > 0 && vertices[analysis.vertexCount - 1].point == point) {
        vertices[analysis.vertexCount - 1].flags |= flags;
        vertices[analysis.vertexCount - 1].marks |= marks;
        return true;
    }
    if (analysis.vertexCount == kMaxGestureVertices)
        return false;
    GestureVertex& v = vertices[analysis.vertexCount++];
    v = {};
    v.point = static_cast<std::int16_t>(point);
    v.flags = flags;
    v.marks = marks;
    return true;
}

bool AppendSection(GesturePassContext& context, int first, int last, std::uint8_t firstFlags,
                   std::uint8_t lastFlags, int tolerance) {
    // SplitSection leaves at least the two ends on the stack, so the first and last entries are
    // distinct and the two flag assignments below do not meet on one vertex.
    SplitStack stack;
    SplitSection(context.points, first, last, tolerance, stack);
    for (int k = 0; k < stack.count; ++k) {
        const int point = stack.points[k];
        std::uint8_t flags = 0;
        if (k == 0)
            flags = firstFlags | kVertexSectionStart;
        if (k + 1 == stack.count)
            flags = lastFlags | kVertexSectionEnd;
        const std::uint8_t marks = point == stack.firstSplit ? kMarkSplit : 0;
        if (!AppendVertex(*context.analysis, point, flags, marks))
            return false;
    }
    return true;
}

// Directions and corners of every vertex, and their coordinates.
void SetDirections(GesturePassContext& context) {
    GestureAnalysis& a = *context.analysis;
    GestureVertex* v = a.vertices.data();
    // Coordinates are filled in for the whole table first, because the directions below also read
    // the following vertex.
    for (int i = 0; i < a.vertexCount; ++i) {
        v[i].x = context.points[v[i].point].x;
        v[i].y = context.points[v[i].point].y;
    }
    const auto direction = [&](int from, int to) {
        return DirectionCode(v[from].x, v[from].y, v[to].x, v[to].y);
    };
    for (int i = 0; i < a.vertexCount; ++i) {
        const bool hasNext = i + 1 < a.vertexCount;
        const bool hasPrevious = i > 0;
        const bool starts = (v[i].flags & kVertexSectionStart) != 0;
        const bool ends = (v[i].flags & kVertexSectionEnd) != 0;
        // This code looks to the next vertex in the table even across a pen-up, while
        // directionWord below stays inside the stroke at a section's open start or end.
        v[i].outDirection =
            static_cast<std::int16_t>(hasNext ? direction(i, i + 1) : kLastVertexDirection);
        if ((starts && !ends) || !hasPrevious) {
            v[i].directionWord = static_cast<std::uint16_t>(hasNext ? direction(i, i + 1) : 0);
            continue;
        }
        if ((ends && !starts) || !hasNext) {
            v[i].directionWord = static_cast<std::uint16_t>(direction(i - 1, i));
            continue;
        }
        const int b = direction(i, i + 1);
        const int c = direction(i - 1, i);
        // A turn of 8 sectors (120 degrees) or more makes a corner, which keeps both directions:
        // outgoing in the high byte, incoming in the low one. Incoming 3 and outgoing 14 give 14 *
        // 256 + 3 = 3587.
        if (CyclicDistance(b, c) > 7) {
            v[i].flags |= kVertexCorner;
            v[i].directionWord = static_cast<std::uint16_t>((b << 8) | c);
        } else {
            // A gentler bend is smoothed to the direction from the vertex before to the vertex
            // after.
            v[i].directionWord = static_cast<std::uint16_t>(direction(i - 1, i + 1));
        }
    }
}

} // namespace

bool ApproximatePolyline(GesturePassContext& context, int tolerance) {
    GestureAnalysis& analysis = *context.analysis;
    // Failures below also put the count back to 0, so a false answer leaves no half-built
    // polyline.
    analysis.vertexCount = 0;
    if (!analysis.Allocate(analysis.vertices, kMaxGestureVertices))
        return false;
    // Has to run before the walk, which finds strokes by these flags.
    MarkStrokeEnds(context);
    const GesturePoint* points = context.points;
    bool open = false;
    int previous = -1; // the last break point of the open stroke
    for (int i = 0; i < context.pointCount; ++i) {
        if (!IsBreakPoint(points[i]))
            continue;
        const std::uint16_t flags = points[i].flags;
        if (flags & kPointStrokeFirst) {
            // A second stroke start before the open stroke has ended means the flags do not pair
            // up, and the pass is given up. The same goes for a break point outside a stroke and
            // for a stroke still open after the loop.
            if (open) {
                analysis.vertexCount = 0;
                return false;
            }
            open = true;
            previous = i;
        } else if (!open) {
            analysis.vertexCount = 0;
            return false;
        } else {
            const std::uint8_t firstFlags = VertexFlagsOf(points[previous].flags);
            if (!AppendSection(context, previous, i, firstFlags, VertexFlagsOf(flags), tolerance)) {
                analysis.vertexCount = 0;
                return false;
            }
            // The break point that closed this section opens the next. A one-point stroke reaches
            // neither call nor section: it opens and closes in the same step and adds no vertex.
            previous = i;
        }
        if (flags & kPointStrokeLast)
            open = false;
    }
    if (open) {
        analysis.vertexCount = 0;
        return false;
    }
    SetDirections(context);
    // Ink made only of one-point strokes ends here with no vertices and answers false.
    return analysis.vertexCount > 0;
}

} // namespace Gesture
