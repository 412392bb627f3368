// Primitives, runs, segment entries and kinds of one analysis, built from its vertices.
#include "pen/gesture/GestureStages.h"

#include <algorithm>

namespace Gesture {

namespace {

// Turns the flagged vertex list of an analysis into primitives, then derives runs, an index list
// and vertex back-links from that table. BuildStructure drives it: BuildPrimitives walks the
// vertices once, opening, extending and closing one primitive at a time, and AddPenUpLink bridges
// the gap between strokes. Segments come next, and only then LinkPrimitives, which also calls
// BuildRuns, and finally the kinds. The steps share the tables and counts of GestureAnalysis, so
// each relies on the counts left by the one before. ReferenceHeight later reads the finished runs.
void OpenPrimitive(GesturePrimitive& p, const GestureVertex* v, int i) {
    p = {};
    p.firstVertex = p.lastVertex = static_cast<std::int16_t>(i);
    p.minX = p.maxX = v[i].x;
    p.minY = p.maxY = v[i].y;
    p.topVertex = p.rightVertex = p.leftVertex = p.bottomVertex = static_cast<std::int16_t>(i);
    p.splitX = p.splitY = -1;
    p.previous = p.next = -1;
    p.firstSegment = p.lastSegment = -1;
    p.run = -1;
}

void IncludeVertex(GesturePrimitive& p, const GestureVertex* v, int i) {
    const auto index = static_cast<std::int16_t>(i);
    // The comparisons are strict, so of several vertices at the same extreme the earliest one
    // keeps the role.
    if (v[i].y < p.minY) {
        p.minY = v[i].y;
        p.topVertex = index;
    }
    if (v[i].y > p.maxY) {
        p.maxY = v[i].y;
        p.bottomVertex = index;
    }
    if (v[i].x < p.minX) {
        p.minX = v[i].x;
        p.leftVertex = index;
    }
    if (v[i].x > p.maxX) {
        p.maxX = v[i].x;
        p.rightVertex = index;
    }
}

// Does not widen the box itself: the last vertex must already have gone through IncludeVertex, or
// width and height come out too small.
void ClosePrimitive(GesturePrimitive& p, const GestureVertex* v, int last) {
    p.lastVertex = static_cast<std::int16_t>(last);
    const GestureVertex& start = v[p.firstVertex];
    const GestureVertex& end = v[last];
    p.startX = start.x;
    p.startY = start.y;
    p.endX = end.x;
    p.endY = end.y;
    p.direction = static_cast<std::int16_t>(DirectionCode(start.x, start.y, end.x, end.y));
    p.width = ToInt16(std::int32_t{p.maxX} - p.minX);
    p.height = ToInt16(std::int32_t{p.maxY} - p.minY);
    p.squaredLength = SquaredLength(VertexXY(start), VertexXY(end));
    p.splitDistance = 0;
    // Only (-1, -1) means no split; a split point with just one coordinate at -1 still gets its
    // distance.
    if (p.splitX != -1 || p.splitY != -1)
        p.splitDistance =
            SquaredLineDistance(VertexXY(start), VertexXY(end), GesturePointXY{p.splitX, p.splitY});
    // y grows downwards, so a smaller end y is a rise. A level primitive counts as falling.
    p.primitiveClass = end.y < start.y ? kClassRising : kClassFalling;
}

bool AddPenUpLink(GestureAnalysis& a, int from, int to) {
    if (a.primitiveCount == kMaxGesturePrimitives)
        return false;
    GesturePrimitive& p = a.primitives[a.primitiveCount++];
    OpenPrimitive(p, a.vertices.data(), from);
    IncludeVertex(p, a.vertices.data(), to);
    ClosePrimitive(p, a.vertices.data(), to);
    // Must follow ClosePrimitive, which has just set a rising or falling class from the two end
    // points.
    p.primitiveClass = kClassPenUp;
    return true;
}

bool BuildPrimitives(GestureAnalysis& a) {
    GestureVertex* v = a.vertices.data();
    a.primitiveCount = 0;
    int open = -1;
    for (int i = 0; i < a.vertexCount; ++i) {
        // The link goes in before the new stroke's first primitive is opened, so table order
        // follows the pen. Vertex 0 has no predecessor to link from.
        if (open < 0 && (v[i].flags & kVertexStrokeFirst) && i > 0 && !AddPenUpLink(a, i - 1, i))
            return false;
        int closed = -1;
        if (open >= 0) {
            GesturePrimitive& p = a.primitives[open];
            IncludeVertex(p, v, i);
            // Only the first marked vertex inside the section is taken, and its mark is cleared;
            // later marks stay set. The start vertex is never tested for its own primitive,
            // because that one is opened further down.
            if (p.splitX == -1 && p.splitY == -1 && (v[i].marks & kMarkSplit) &&
                !(v[i].flags & kVertexSectionEnd)) {
                p.splitX = v[i].x;
                p.splitY = v[i].y;
                v[i].marks &= static_cast<std::uint8_t>(~kMarkSplit);
            }
            if (v[i].flags & kVertexSectionEnd) {
                ClosePrimitive(p, v, i);
                closed = open;
                open = -1;
            }
        }
        if (v[i].flags & kVertexSectionStart) {
            if (a.primitiveCount == kMaxGesturePrimitives)
                return false;
            const int k = a.primitiveCount++;
            OpenPrimitive(a.primitives[k], v, i);
            // One vertex may end a section and start the next, so closing comes before opening.
            // With starts at vertices 0 and 2 and ends at 2 and 4, primitive 0 covers 0..2 and
            // primitive 1 covers 2..4, linked both ways. After a pen-up nothing was closed here,
            // and the links stay -1.
            if (closed >= 0 && (v[i].flags & kVertexSectionEnd)) {
                a.primitives[k].previous = static_cast<std::int16_t>(closed);
                a.primitives[closed].next = static_cast<std::int16_t>(k);
            }
            open = k;
        }
    }
    // A primitive still open has no end vertex: the section flags are inconsistent.
    return open < 0;
}

void BuildRuns(GestureAnalysis& a) {
    const GestureVertex* v = a.vertices.data();
    a.runCount = 0;
    int section = 0;
    for (int k = 0; k < a.primitiveCount; ++k) {
        GesturePrimitive& p = a.primitives[k];
        if (p.primitiveClass == kClassPenUp)
            continue;
        // Pen-up links take no number: stroke, pen-up, stroke gives sections 0 and 1.
        p.section = static_cast<std::int16_t>(section++);
        // A primitive without a predecessor starts a new run; the others extend the latest one.
        if (p.previous < 0 || a.runCount == 0) {
            if (a.runCount == a.runs.capacity())
                return; // more chains than the table was made for: the links are broken
            GestureRun& r = a.runs[a.runCount++];
            r.firstPrimitive = r.lastPrimitive = static_cast<std::int16_t>(k);
            r.topVertex = p.topVertex;
            r.rightVertex = p.rightVertex;
            r.leftVertex = p.leftVertex;
            r.bottomVertex = p.bottomVertex;
        }
        GestureRun& r = a.runs[a.runCount - 1];
        r.lastPrimitive = static_cast<std::int16_t>(k);
        if (v[p.topVertex].y < v[r.topVertex].y)
            r.topVertex = p.topVertex;
        if (v[p.bottomVertex].y > v[r.bottomVertex].y)
            r.bottomVertex = p.bottomVertex;
        if (v[p.leftVertex].x < v[r.leftVertex].x)
            r.leftVertex = p.leftVertex;
        if (v[p.rightVertex].x > v[r.rightVertex].x)
            r.rightVertex = p.rightVertex;
        p.run = static_cast<std::int16_t>(a.runCount - 1);
        // Refreshed after each primitive, so the box is complete whichever primitive turns out to
        // be the last of the run.
        r.minX = v[r.leftVertex].x;
        r.maxX = v[r.rightVertex].x;
        r.minY = v[r.topVertex].y;
        r.maxY = v[r.bottomVertex].y;
        r.width = ToInt16(std::int32_t{r.maxX} - r.minX);
        r.height = ToInt16(std::int32_t{r.maxY} - r.minY);
    }
}

} // namespace

// Links of the vertices to their primitives, the index list, runs and section numbers, from
// the primitive table as it stands.
void LinkPrimitives(GestureAnalysis& a) {
    GestureVertex* v = a.vertices.data();
    // Links are cleared first because the loop below fills only zero entries; old values would
    // otherwise survive a second call.
    for (int i = 0; i < a.vertexCount; ++i)
        v[i].primitiveLink = 0;
    a.indexCount = 0;
    for (int k = 0; k < a.primitiveCount; ++k) {
        const GesturePrimitive& p = a.primitives[k];
        if (p.primitiveClass == kClassPenUp)
            continue;
        if (a.indexCount < a.primitiveIndex.capacity())
            a.primitiveIndex[a.indexCount++] = static_cast<std::int16_t>(k);
        // A vertex shared by two primitives stays with the earlier one, since the later one finds
        // it already set.
        for (int i = p.firstVertex; i <= p.lastVertex; ++i) {
            if (v[i].primitiveLink == 0)
                v[i].primitiveLink = static_cast<std::int16_t>(k + 1);
        }
        // ~k is negative even for k = 0, where -k would read as no link. If primitive 0 covers
        // vertices 0..2 and continues, vertices 0 and 1 hold 1, vertex 2 holds -1, and primitive 1
        // marks its own vertices from 3 on with 2.
        if (p.next >= 0)
            v[p.lastVertex].primitiveLink = static_cast<std::int16_t>(~k);
    }
    BuildRuns(a);
}

bool BuildSegments(GestureAnalysis& a);
void AssignKinds(GestureAnalysis& a);

bool BuildStructure(GestureAnalysis& a) {
    a.primitiveCount = a.runCount = a.segmentCount = a.indexCount = 0;
    if (!a.Allocate(a.primitives, kMaxGesturePrimitives) || !BuildPrimitives(a)) {
        a.primitiveCount = 0;
        return false;
    }
    int strokePrimitives = 0;
    for (int k = 0; k < a.primitiveCount; ++k)
        strokePrimitives += a.primitives[k].primitiveClass != kClassPenUp;
    // Every run holds at least one stroke primitive, so that count is enough room for the runs. An
    // input with no stroke primitive fails here without setting allocationFailed.
    if (strokePrimitives == 0 || !a.Allocate(a.runs, strokePrimitives) ||
        !a.Allocate(a.primitiveIndex, strokePrimitives + kIndexRoom) || !BuildSegments(a)) {
        a.primitiveCount = 0;
        return false;
    }
    LinkPrimitives(a);
    AssignKinds(a);
    return true;
}

bool AnalysePoints(GesturePassContext& context) {
    if (!ApproximatePolyline(context, kPolylineTolerance))
        return false;
    return BuildStructure(*context.analysis);
}

// Median over the runs of their mean primitive height, so that one unusually tall run barely
// shifts it.
int ReferenceHeight(const GestureAnalysis& a, int typicalHeight) {
    // Large enough because a run needs at least one primitive, and BuildPrimitives stops at this
    // same limit.
    int means[kMaxGesturePrimitives];
    int count = 0;
    for (int r = 0; r < a.runCount; ++r) {
        const GestureRun& run = a.runs[r];
        std::int64_t sum = 0;
        int n = 0;
        for (int k = run.firstPrimitive; k <= run.lastPrimitive; ++k) {
            if (a.primitives[k].primitiveClass == kClassPenUp)
                continue;
            sum += a.primitives[k].height;
            ++n;
        }
        means[count++] = n > 0 ? static_cast<int>(sum / n) : 0;
    }
    if (count == 0)
        return typicalHeight;
    std::sort(means, means + count);
    // With an even count this is the upper of the two middle values: 10, 20, 30, 40 gives 30. A
    // zero median, as from flat strokes, falls back to typicalHeight.
    const int median = means[count / 2];
    return median != 0 ? median : typicalHeight;
}

} // namespace Gesture
