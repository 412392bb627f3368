// The refinement of one pass: the reference height, hook removal with a rebuild, the markers and
// the re-segmentation that carries out their splits and merges.
#include "pen/gesture/GestureStages.h"

#include <algorithm>
#include <cstdlib>

namespace Gesture {

// Declared outside the unnamed namespace so that the call below binds to the Gesture function;
// inside it the name would denote a separate local one.
void LinkPrimitives(GestureAnalysis& a);

namespace {

// Resegment answers all four of these marks alike, by cutting the primitive at the marked inner
// vertex.
constexpr std::uint8_t kSplitMarks = kMarkSplit | kMarkJointSplit | kMarkBarBefore | kMarkBarAfter;

// Both ends count, and the vertex where two primitives of a stroke join is counted in each.
int VertexCountOf(const GesturePrimitive& p) {
    return p.lastVertex - p.firstVertex + 1;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

bool IsFalling(const GesturePrimitive& p) {
    return p.primitiveClass == kClassFalling;
}

// The primitive of a vertex, from its primitive link; -1 for none.
int PrimitiveOfVertex(const GestureVertex& v) {
    // Both signs can name the same primitive: 3 gives 2, and -3 gives ~(-3) = 2. Resegment tells
    // them apart, since it cuts only at vertices with a positive link.
    if (v.primitiveLink > 0)
        return v.primitiveLink - 1;
    if (v.primitiveLink < 0)
        return ~v.primitiveLink;
    return -1;
}

// Gives the vertex of a part with more than two vertices that lies farthest from the part's
// chord mark 1, for the primitive builder to take as the split point.
void MarkFarthest(GestureVertex* v, int first, int last) {
    // Starting the distance at -1 lets a vertex lying on the chord win, so any part with an inner
    // vertex gets a mark. Among equal distances the first stays; with no inner vertex nothing is
    // marked.
    int best = -1;
    std::int64_t bestDistance = -1;
    for (int i = first + 1; i < last; ++i) {
        const std::int64_t d =
            SquaredLineDistance(VertexXY(v[first]), VertexXY(v[last]), VertexXY(v[i]));
        if (d > bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (best >= 0)
        v[best].marks |= kMarkSplit;
}

// Copies vertices first..last of the pass into `part`, each of `cuts` (indexes of the pass)
// ending one section and starting the next, and builds the part's primitives. Answers whether
// the part has primitives and segment entries.
bool BuildPart(const GestureAnalysis& a, int first, int last, const int* cuts, int cutCount,
               GestureAnalysis& part) {
    const int count = last - first + 1;
    if (count < 2 || !part.Allocate(part.vertices, count))
        return false;
    GestureVertex* v = part.vertices.data();
    for (int i = 0; i < count; ++i) {
        // The part works on copies, so a trial leaves the pass's vertices untouched. Marks, links
        // and section flags are reset because they describe the old segmentation; corner and
        // stroke flags stay valid and are kept.
        v[i] = a.vertices[first + i];
        v[i].marks = 0;
        v[i].flags &= static_cast<std::uint8_t>(~(kVertexSectionStart | kVertexSectionEnd));
        v[i].primitiveLink = 0;
    }
    part.vertexCount = count;
    v[0].flags |= kVertexSectionStart;
    v[count - 1].flags |= kVertexSectionEnd;
    int from = 0;
    for (int c = 0; c < cutCount; ++c) {
        const int at = cuts[c] - first;
        // The cuts must be in rising order and lie between first and last, since each is turned
        // into an index of the copy and closes the stretch that began at the cut before.
        v[at].flags |= kVertexSectionStart | kVertexSectionEnd;
        MarkFarthest(v, from, at);
        from = at;
    }
    MarkFarthest(v, from, count - 1);
    return BuildStructure(part) && part.primitiveCount > 0 && part.segmentCount > 0;
}

// BuildPart for the pass `a`, which learns of a part's failed allocation.
bool BuildPartOf(GestureAnalysis& a, int first, int last, const int* cuts, int cutCount,
                 GestureAnalysis& part) {
    const bool built = BuildPart(a, first, last, cuts, cutCount, part);
    // The flag is gathered with |= so that one failed trial stays recorded through later
    // successful ones; RefinePass answers from it at the end.
    a.allocationFailed |= part.allocationFailed;
    return built;
}

bool SplitPrimitive(GestureAnalysis& a, int k, int at, GestureAnalysis& part) {
    const GesturePrimitive& p = a.primitives[k];
    // The cut must lie strictly inside, so that each side has at least two vertices. The split
    // counts only if the builder really answers two primitives.
    if (at <= p.firstVertex || at >= p.lastVertex)
        return false;
    return BuildPartOf(a, p.firstVertex, p.lastVertex, &at, 1, part) && part.primitiveCount == 2;
}

bool MergePrimitives(GestureAnalysis& a, int k, GestureAnalysis& part) {
    const GesturePrimitive& p = a.primitives[k];
    if (p.next < 0)
        return false;
    const GesturePrimitive& n = a.primitives[p.next];
    // No cut is passed, so the builder sees the vertices of both primitives as one section. The
    // merge holds only if it reads them as a single primitive.
    return BuildPartOf(a, p.firstVertex, n.lastVertex, nullptr, 0, part) &&
           part.primitiveCount == 1;
}

// Replaces primitives k .. k + m - 1 of the pass by the primitives of `part`, whose vertex
// indexes count from the first vertex of primitive k. Refuses, changing nothing, when a table
// would pass its capacity or memory fails.
bool ReplacePrimitives(GestureAnalysis& a, int k, int m, const GestureAnalysis& part) {
    // All sizes are worked out before anything changes. Merging two of five primitives into one
    // gives 5 - 2 + 1 = 4, and segment entries are counted the same way, where a negative
    // firstSegment means the primitive has none.
    const int base = a.primitives[k].firstVertex;
    const int primitiveCount = a.primitiveCount - m + part.primitiveCount;
    int oldSegments = 0;
    for (int j = k; j < k + m; ++j) {
        const GesturePrimitive& p = a.primitives[j];
        if (p.firstSegment >= 0)
            oldSegments += p.lastSegment - p.firstSegment + 1;
    }
    const int segmentCount = a.segmentCount - oldSegments + part.segmentCount;
    const int indexCount = a.indexCount - m + part.primitiveCount;
    if (primitiveCount > kMaxGesturePrimitives || segmentCount > a.segments.capacity() ||
        indexCount > a.primitiveIndex.capacity())
        return false;
    // The new order is assembled in scratch tables because the old entries are still being read,
    // and so that a failed allocation leaves the pass as it was.
    GestureTable<GesturePrimitive> primitives;
    GestureTable<GestureSegment> segments;
    if (!a.Allocate(primitives, kMaxGesturePrimitives) ||
        !a.Allocate(segments, a.segments.capacity()))
        return false;

    int np = 0;
    int ns = 0;
    // Appends one primitive with its segment entries and renumbers both. The old segment range is
    // read before it is reset, and the offset moves part-relative vertices into the pass: with
    // base 7, a segment over 0..3 becomes 7..10. Primitives that come from the pass itself use
    // offset 0.
    const auto append = [&](GesturePrimitive p, const GestureSegment* table, int offset) {
        const int first = p.firstSegment;
        const int last = p.lastSegment;
        p.firstSegment = p.lastSegment = -1;
        for (int s = first; first >= 0 && s <= last; ++s) {
            GestureSegment e = table[s];
            e.primitive = static_cast<std::int16_t>(np);
            e.firstVertex = static_cast<std::int16_t>(e.firstVertex + offset);
            e.lastVertex = static_cast<std::int16_t>(e.lastVertex + offset);
            if (p.firstSegment < 0)
                p.firstSegment = static_cast<std::int16_t>(ns);
            p.lastSegment = static_cast<std::int16_t>(ns);
            segments[ns++] = e;
        }
        primitives[np++] = p;
    };
    for (int j = 0; j < k; ++j)
        append(a.primitives[j], a.segments.data(), 0);
    for (int j = 0; j < part.primitiveCount; ++j) {
        GesturePrimitive p = part.primitives[j];
        // Vertex indexes of a part start at 0, so each index field of its primitives is moved by
        // base. The coordinates need no change, being copies of the pass's own.
        const auto shift = [base](std::int16_t& vertex) {
            vertex = static_cast<std::int16_t>(vertex + base);
        };
        shift(p.firstVertex);
        shift(p.lastVertex);
        shift(p.topVertex);
        shift(p.rightVertex);
        shift(p.leftVertex);
        shift(p.bottomVertex);
        append(p, part.segments.data(), base);
    }
    for (int j = k + m; j < a.primitiveCount; ++j)
        append(a.primitives[j], a.segments.data(), 0);

    // Copied back into the existing table, so references that callers hold into it stay valid,
    // though they may now show another primitive.
    for (int j = 0; j < np; ++j)
        a.primitives[j] = primitives[j];
    for (int s = 0; s < ns; ++s)
        a.segments[s] = segments[s];
    a.primitiveCount = np;
    a.segmentCount = ns;

    // Primitives of one stroke continue into each other where they share a vertex.
    const auto isStroke = [&](int j) { return a.primitives[j].primitiveClass != kClassPenUp; };
    for (int j = 0; j < np; ++j) {
        GesturePrimitive& p = a.primitives[j];
        if (!isStroke(j))
            continue;
        // The old neighbour numbers are stale after renumbering, so links are derived again from
        // adjacency: two stroke primitives in a row that share a vertex. Hook primitives take
        // part, because only the pen-up class is excluded.
        p.previous = p.next = -1;
        if (j > 0 && isStroke(j - 1) && a.primitives[j - 1].lastVertex == p.firstVertex)
            p.previous = static_cast<std::int16_t>(j - 1);
        if (j + 1 < np && isStroke(j + 1) && a.primitives[j + 1].firstVertex == p.lastVertex)
            p.next = static_cast<std::int16_t>(j + 1);
    }
    // Section flags of the vertices the replacement touched.
    const int lastVertex = a.primitives[k + part.primitiveCount - 1].lastVertex;
    // Clearing the whole span first removes the flags of a joint that a merge has dissolved; the
    // loop after it then flags the ends of the new primitives.
    for (int i = base; i <= lastVertex; ++i)
        a.vertices[i].flags &=
            static_cast<std::uint8_t>(~(kVertexSectionStart | kVertexSectionEnd));
    for (int j = k; j < k + part.primitiveCount; ++j) {
        a.vertices[a.primitives[j].firstVertex].flags |= kVertexSectionStart;
        a.vertices[a.primitives[j].lastVertex].flags |= kVertexSectionEnd;
    }
    // Comes last, as it works on the finished tables. Resegment goes on reading vertex links after
    // a replacement and needs them to match the new numbering.
    LinkPrimitives(a);
    return true;
}

// Works in two steps: the Mark methods set bits on vertices and answer whether they set any, then
// Resegment carries the bits out by replacing primitives. Marks live in the analysis and outlast
// the object, whereas the hook list belongs to one Refiner and refers to the vertices it was
// collected from.
class Refiner {
public:
    explicit Refiner(GesturePassContext& c) : c_(c), a_(*c.analysis) {}

    bool MarkHooks();
    // Cuts the marked hooks out of the working points. Answers whether any point went.
    bool RemoveHooks();
    bool MarkLoopJoints();
    bool MarkArcMerges();
    bool MarkFalling702();
    bool MarkBars();
    bool MarkNonBasicSplits();
    bool MarkFalling502();
    void Resegment();

private:
    GestureVertex& V(int i) const { return a_.vertices[i]; }
    GesturePrimitive& P(int k) const { return a_.primitives[k]; }
    bool IsCorner(int i) const { return (V(i).flags & kVertexCorner) != 0; }
    bool StartsOrEndsStroke(int i) const {
        return (V(i).flags & (kVertexStrokeFirst | kVertexStrokeLast)) != 0;
    }
    // Markers that add a mark go through here, so that TakeMarked can tell whether Resegment has
    // anything to do.
    void Mark(int i, std::uint8_t mark) {
        V(i).marks |= mark;
        marked_ = true;
    }
    // Reading also clears the flag, so each Mark method reports its own findings and not those of
    // the one before.
    bool TakeMarked() {
        const bool marked = marked_;
        marked_ = false;
        return marked;
    }
    // The turn at vertex f: between the outgoing codes of the vertex before and of f.
    int TurnAt(int f) const { return CyclicDistance(V(f - 1).outDirection, V(f).outDirection); }
    int Direction(int from, int to) const {
        return DirectionCode(V(from).x, V(from).y, V(to).x, V(to).y);
    }
    void HookAtStart(int k);
    void HookAtEnd(int k);
    int ScaleHookLength(int k, int f, int t, bool atStart, int length) const;
    bool SplitAndReplace(int k, int at, int hookMark);
    bool MergeAndReplace(int k);

    GesturePassContext& c_;
    GestureAnalysis& a_;
    bool marked_ = false;
    // The hooks found, in the order of their vertices: one at each end of every run at most.
    struct Hook {
        int startVertex; // carries mark 4
        int endVertex;   // carries mark 8
    };
    Hook hooks_[2 * kMaxGesturePrimitives];
    int hookCount_ = 0;
    // The bits serve Resegment and the list serves RemoveHooks. If the list were full the bits
    // would still be set.
    void AddHook(int startVertex, int endVertex) {
        Mark(startVertex, kMarkHookStart);
        Mark(endVertex, kMarkHookEnd);
        if (hookCount_ < 2 * kMaxGesturePrimitives)
            hooks_[hookCount_++] = {startVertex, endVertex};
    }
};

// Step 5 of the hook test: L adjusted by the turn t at f. Answers -1 for no hook.
int Refiner::ScaleHookLength(int k, int f, int t, bool atStart, int length) const {
    const GesturePrimitive& p = P(k);
    // The end of the primitive that lies away from the tested hook. A hook that reaches to within
    // one vertex of it leaves little else of the primitive, and gets half as much length again.
    const int far = atStart ? p.lastVertex : p.firstVertex;
    if (std::abs(far - f) <= 1)
        length = 3 * length / 2;
    const int neighbour = atStart ? p.next : p.previous;
    const bool threeVertices = VertexCountOf(p) == 3 && f == p.firstVertex + 1;
    // Two bars running in exactly opposite directions, with the possible hook taking up one of
    // them entirely.
    const bool oppositeBars = f == far && p.kind == 300 && neighbour >= 0 &&
                              P(neighbour).kind == 300 &&
                              std::abs(p.direction - P(neighbour).direction) == 12;
    // An exact reversal gets the widest allowance. A length of 80 near the far end becomes 120 and
    // then 480, so the callers' limit of length / 8 rises from 10 to 60.
    if (t == 12 && (threeVertices || oppositeBars))
        return 4 * length;
    // Turns under 5 sectors (75 degrees) are no hook. Above that the allowance grows with the
    // sharpness: two thirds at 5, unchanged for 6 to 9, one and a half times at 10, double beyond.
    if (t < 5)
        return -1;
    if (t == 5)
        return 2 * length / 3;
    if (t <= 9)
        return length;
    if (t == 10)
        return 3 * length / 2;
    return 2 * length;
}

void Refiner::HookAtStart(int k) {
    const GesturePrimitive& p = P(k);
    const int v0 = p.firstVertex;
    const int vn = p.lastVertex;
    // If the second vertex already ends the stroke there is nothing left for a hook to hang on.
    if (v0 + 1 > vn || (V(v0 + 1).flags & kVertexStrokeLast))
        return;
    int f = v0 + 1;
    int top = std::min(V(v0).y, V(f).y);
    int bottom = std::max(V(v0).y, V(f).y);
    // The candidate runs from the start to the first corner, or to the primitive's end when there
    // is none, and its vertical extent is gathered on the way.
    while (f < vn && !IsCorner(f)) {
        ++f;
        top = std::min<int>(top, V(f).y);
        bottom = std::max<int>(bottom, V(f).y);
    }
    if (V(f).flags & kVertexStrokeLast)
        return;
    const int d = bottom - top;
    const int w = V(f).x - p.startX;
    const int r = c_.referenceHeight;
    // A hook that fills its whole primitive is measured against the next primitive, because
    // comparing it with its own height would say nothing.
    const int ph = f == vn && p.next >= 0 ? P(p.next).height : p.height;
    // Candidates of three or more steps are considered only on a bar or when they are low against
    // the reference height: with r = 60, d may be up to 40.
    if (!(f - v0 < 3 || p.kind == 300 || r >= 3 * d / 2))
        return;
    const int t = f > v0 ? TurnAt(f) : 0;
    const int length = ScaleHookLength(k, f, t, true, std::max(r, ph));
    if (length < 0 || ph < 3 * std::abs(d) || StartsOrEndsStroke(f))
        return;
    // Width and height must each stay within an eighth of the adjusted length. With r = 80, ph =
    // 100 and a turn of 7 the length is 100, so the limit is 12 and a width of 13 is refused.
    if (length / 8 < std::abs(w) || length / 8 < std::abs(d))
        return;
    // A moderate turn with a larger extent needs more proof: a trial split must leave a remainder
    // of another sub-kind than the whole. If the remainder reads the same, no hook is recorded.
    // The trial does not alter the primitives of the pass.
    if (f != vn && t < 10 && length / 10 < std::abs(w) + std::abs(d)) {
        GestureAnalysis part;
        if (!SplitPrimitive(a_, k, f, part) || part.primitives[1].subKind == p.subKind)
            return;
    }
    AddHook(v0, f);
}

// Mirror of HookAtStart: walks back from the last vertex, compares with the previous primitive,
// and takes part 0 of the trial split as the remainder.
void Refiner::HookAtEnd(int k) {
    const GesturePrimitive& p = P(k);
    const int v0 = p.firstVertex;
    const int vn = p.lastVertex;
    if (vn - 1 < v0 || (V(vn - 1).flags & kVertexStrokeFirst))
        return;
    int f = vn - 1;
    int top = std::min(V(vn).y, V(f).y);
    int bottom = std::max(V(vn).y, V(f).y);
    while (f > v0 && !IsCorner(f)) {
        --f;
        top = std::min<int>(top, V(f).y);
        bottom = std::max<int>(bottom, V(f).y);
    }
    if (V(f).flags & kVertexStrokeFirst)
        return;
    const int d = bottom - top;
    const int w = p.endX - V(f).x;
    const int r = c_.referenceHeight;
    const int ph = f == v0 && p.previous >= 0 ? P(p.previous).height : p.height;
    if (!(vn - f < 3 || p.kind == 300 || r >= 3 * d / 2))
        return;
    const int t = f > 0 ? TurnAt(f) : 0;
    const int length = ScaleHookLength(k, f, t, false, std::max(r, ph));
    // The last condition refuses a vertex that already closes a hook found at the start, so two
    // hooks cannot share it.
    if (length < 0 || ph < 3 * std::abs(d) || StartsOrEndsStroke(f) || (V(f).marks & kMarkHookEnd))
        return;
    if (length / 8 < std::abs(w) || length / 8 < std::abs(d))
        return;
    if (f != v0 && t < 10 && length / 10 < std::abs(w) + std::abs(d)) {
        GestureAnalysis part;
        if (!SplitPrimitive(a_, k, f, part) || part.primitives[0].subKind == p.subKind)
            return;
    }
    AddHook(f, vn);
}

bool Refiner::MarkHooks() {
    for (int r = 0; r < a_.runCount; ++r) {
        // The start is tested before the end of each run, both because HookAtEnd looks for the
        // mark of a start hook and because RemoveHooks compares each range with the one before.
        HookAtStart(a_.runs[r].firstPrimitive);
        HookAtEnd(a_.runs[r].lastPrimitive);
    }
    return TakeMarked();
}

bool Refiner::RemoveHooks() {
    GesturePoint* points = c_.points;
    const auto strokeEnd = [&](int point) {
        return (points[point].flags & (kPointStrokeFirst | kPointStrokeLast)) != 0;
    };
    // The range of points each hook cuts: from the point after its start vertex (or the vertex
    // itself at a stroke's end) to the point before its end vertex (or the vertex itself). A
    // range must reach an end of its stroke, stay inside it and leave it at least two points,
    // and must not overlap the range before; a hook that fails this stays where it is.
    int lastCut = -1;
    bool any = false;
    for (int h = 0; h < hookCount_; ++h) {
        const int first = V(hooks_[h].startVertex).point;
        const int last = V(hooks_[h].endVertex).point;
        // The vertex where the hook meets the rest of the stroke is kept. A hook from point 0, a
        // stroke start, to vertex point 6 cuts 0..5, and point 6 becomes the new start.
        const int start = strokeEnd(first) ? first : first + 1;
        const int end = strokeEnd(last) ? last : last - 1;
        // Drops a range with no points in it and one that runs into the range accepted before.
        if (start > end || start <= lastCut)
            continue;
        // Finds the limits of the stroke around the range, which the tests below need to see that
        // the cut takes off an end and not a middle piece.
        int strokeFirst = start;
        while (strokeFirst > 0 && !IsSeparator(points[strokeFirst - 1]))
            --strokeFirst;
        int strokeLast = end;
        while (strokeLast + 1 < c_.pointCount && !IsSeparator(points[strokeLast + 1]))
            ++strokeLast;
        bool crossesSeparator = false;
        for (int j = start; j <= end; ++j)
            crossesSeparator |= IsSeparator(points[j]);
        const bool reachesEnd = start == strokeFirst || end == strokeLast;
        if (crossesSeparator || !reachesEnd ||
            (strokeLast - strokeFirst + 1) - (end - start + 1) < 2)
            continue;
        // Points are flagged only once a range has passed all tests, so a refused hook leaves no
        // flag that the copying loop would act on.
        points[start].flags |= kPointHookStart;
        points[end].flags |= kPointHookEnd;
        lastCut = end;
        any = true;
    }
    if (!any)
        return false;
    // Compacts in place. The write position does not pass the read position, so no point is
    // overwritten before it has been read.
    int kept = 0;
    bool removing = false;
    for (int i = 0; i < c_.pointCount; ++i) {
        GesturePoint p = points[i];
        if (p.flags & kPointHookStart) {
            removing = true;
            // The last kept point before a cut becomes the stroke's end, unless the cut began at
            // the stroke's start and a separator, or nothing, stands there.
            if (kept > 0 && !IsSeparator(points[kept - 1]))
                points[kept - 1].flags |= kPointStrokeLast;
        }
        if (removing) {
            if (p.flags & kPointHookEnd) {
                removing = false;
                // The flag goes on the source entry, which the next step copies. A one-point range
                // carries both hook flags and so begins and ends within one step.
                if (i + 1 < c_.pointCount && !IsSeparator(points[i + 1]))
                    points[i + 1].flags |= kPointStrokeFirst;
            }
            continue;
        }
        points[kept] = p;
        // Has to move together with its point, or later steps would look up the wrong reference
        // point.
        c_.referenceOf[kept] = c_.referenceOf[i];
        ++kept;
    }
    c_.pointCount = kept;
    return true;
}

bool Refiner::MarkLoopJoints() {
    int r = c_.referenceHeight;
    for (int x = 0; x < a_.indexCount; ++x) {
        const GesturePrimitive& s = P(a_.primitiveIndex[x]);
        if (!IsFalling(s) || s.next < 0)
            continue;
        const GesturePrimitive& n = P(s.next);
        const GestureVertex& joint = V(s.lastVertex);
        // The joint must not already be due for a merge, and the stroke must leave it somewhere
        // between straight up and left.
        if ((joint.marks & kMarkMerge) || !InRange(joint.outDirection, 0, 6))
            continue;
        // The next primitive must be low against this one. With s.height = 60 the test lets
        // n.height go up to 23, since 3 * 23 - 60 = 9 is within 60 / 6.
        if (s.height / 6 < 3 * n.height - s.height)
            continue;
        // A quarter of the larger of the two heights is how far the leftmost vertex of n may lie
        // above the end of s. That end must also lie to the right of n's left edge.
        const int d = s.height < r ? r / 4 : s.height / 4;
        const int leftY = V(n.leftVertex).y;
        if (s.endY - leftY > d || s.endX <= n.minX)
            continue;
        if (n.next < 0 && n.lastVertex == n.topVertex)
            continue;
        // The two marks work as a pair: the old joint is to dissolve and the new one to arise at
        // the leftmost vertex of n.
        Mark(n.leftVertex, kMarkJointSplit);
        Mark(s.lastVertex, kMarkMerge);
        if (n.next < 0)
            continue;
        Mark(n.lastVertex, kMarkMerge);
        r /= 7;
        // Follows the chain and asks for further merges as long as a primitive has a successor and
        // ends close to the height of the leftmost vertex.
        for (int f = n.next; f >= 0 && P(f).next >= 0 && std::abs(P(f).endY - leftY) <= r;
             f = P(f).next)
            Mark(P(f).lastVertex, kMarkMerge);
    }
    return TakeMarked();
}

bool Refiner::MarkArcMerges() {
    for (int x = 0; x < a_.indexCount; ++x) {
        const GesturePrimitive& p = P(a_.primitiveIndex[x]);
        if (!IsFalling(p) || p.subKind != 501)
            continue;
        // Slack for the tests below. With p.height = 80 it is 10, so a neighbour lower than 30
        // counts as small (3 * 29 - 80 = 7).
        const int c = p.height / 8;
        if (p.previous >= 0 && p.firstVertex > 0) {
            const GesturePrimitive& q = P(p.previous);
            // A small lead-in piece is taken into the arc unless the pen turns back by 10 sectors
            // or more at the joint. The check of firstVertex above guards the look at the vertex
            // before.
            if ((q.kind == 300 || q.subKind == 402) &&
                CyclicDistance(V(p.firstVertex).outDirection, V(p.firstVertex - 1).outDirection) <
                    10 &&
                3 * q.height - p.height < c && p.startX - q.startX < c)
                Mark(p.firstVertex, kMarkMerge);
        }
        if (p.next >= 0) {
            const GesturePrimitive& n = P(p.next);
            // The counterpart at the arc's end; here the turn at the joint is not tested.
            if ((n.kind == 300 || n.subKind == 401) && 3 * n.height - p.height < c &&
                n.endX - p.endX < c)
                Mark(p.lastVertex, kMarkMerge);
        }
    }
    return TakeMarked();
}

bool Refiner::MarkFalling702() {
    for (int x = 0; x < a_.indexCount; ++x) {
        const GesturePrimitive& p = P(a_.primitiveIndex[x]);
        // The cut is asked for where the first segment entry ends, so a primitive without entries
        // is passed over.
        if (IsFalling(p) && p.subKind == 702 && p.firstSegment >= 0)
            Mark(a_.segments[p.firstSegment].lastVertex, kMarkJointSplit);
    }
    return TakeMarked();
}

bool Refiner::MarkBars() {
    const int b = c_.referenceHeight / 3;
    for (int x = 0; x < a_.indexCount; ++x) {
        const GesturePrimitive& s = P(a_.primitiveIndex[x]);
        const bool afterMergedArc = s.previous >= 0 && P(s.previous).subKind == 501;
        // Flat means a height under three eighths of the width: with width 80, 3 * 29 - 80 = 7 is
        // below 10, while a height of 30 fails. A bar behind an arc that itself begins with a
        // merge is left out, which is why MarkArcMerges has to run first.
        if (s.kind == 300 && s.width > b && 3 * s.height - s.width < s.width / 8 &&
            !(afterMergedArc && (V(P(s.previous).firstVertex).marks & kMarkMerge)))
            Mark(s.firstVertex, kMarkBarBefore);
        // What follows looks at the outer segments of a run, so a primitive with neighbours on
        // both sides is done.
        if (s.previous >= 0 && s.next >= 0)
            continue;
        if ((IsFalling(s) && s.subKind == 501) ||
            (afterMergedArc && (V(s.firstVertex).marks & kMarkMerge)))
            continue;
        const int count = VertexCountOf(s);
        if (s.previous < 0 && s.next < 0) {
            // A primitive standing alone is judged by its proportions whatever its kind. It needs
            // a third vertex before the end segments can be looked at separately.
            if (s.width > b && 3 * s.height < s.width)
                Mark(s.firstVertex, kMarkBarBefore);
            if (count < 3)
                continue;
        }
        if (count < 2)
            continue;
        if (s.previous < 0 && IsFalling(s)) {
            const int v0 = s.firstVertex;
            int l = CyclicDistance(V(v0).outDirection, V(v0 + 1).outDirection);
            // A turn of 4 or 5 is borderline, so it is measured again against the direction over
            // the next two segments. That reads v0 + 3, which needs four vertices.
            if ((l == 4 || l == 5) && count >= 4)
                l = CyclicDistance(V(v0).outDirection, Direction(v0 + 1, v0 + 3));
            const int dx = std::abs(V(v0 + 1).x - V(v0).x);
            const int dy = std::abs(V(v0 + 1).y - V(v0).y);
            // The opening segment must be wider than a third of the reference height and more than
            // three times as wide as high. In a primitive of fewer than four vertices a turn of 4
            // is enough; otherwise it must exceed 5.
            if (dx > b && 3 * dy < dx && (l > 5 || (l > 3 && count < 4)) && s.subKind != 702)
                Mark(v0 + 1, kMarkBarBefore);
        }
        // The same test mirrored for the closing segment of a rising primitive; three vertices
        // keep vn - 2 inside it.
        if (s.next < 0 && s.primitiveClass == kClassRising && count >= 3) {
            const int vn = s.lastVertex;
            int l = CyclicDistance(V(vn - 1).outDirection, V(vn - 2).outDirection);
            if ((l == 4 || l == 5) && count >= 4 && V(vn - 1).x < V(vn).x)
                l = CyclicDistance(V(vn - 1).outDirection, Direction(vn - 3, vn - 1));
            const int dx = std::abs(V(vn).x - V(vn - 1).x);
            const int dy = std::abs(V(vn).y - V(vn - 1).y);
            if (dx > b && 3 * dy < dx && (l > 5 || (l >= 4 && count <= 3)))
                Mark(vn - 1, kMarkBarAfter);
        }
    }
    return TakeMarked();
}

bool Refiner::MarkNonBasicSplits() {
    for (int x = 0; x < a_.indexCount; ++x) {
        const int k = a_.primitiveIndex[x];
        GesturePrimitive& s = P(k);
        const bool upright = 2 * s.width < 3 * s.height;
        // Kinds that need no further cutting. A falling 702 belongs here only when upright (width
        // under one and a half times the height) and with a direction in the listed sectors.
        const bool basic = s.kind == 300 || s.kind == 400 || (s.kind == 500 && IsFalling(s)) ||
                           (s.kind == 700 && s.subKind == 702 && upright &&
                            (s.direction >= 20 || s.direction <= 4 || InRange(s.direction, 8, 16)));
        if (basic)
            continue;
        int marks = 0;
        int lastMarked = -1;
        for (int i = s.firstVertex + 1; i < s.lastVertex; ++i) {
            const int y = V(i).y;
            // Both comparisons are strict, so a vertex level with a neighbour is not an extreme.
            const bool extreme =
                (y < V(i - 1).y && y < V(i + 1).y) || (y > V(i - 1).y && y > V(i + 1).y);
            if (!extreme)
                continue;
            Mark(i, kMarkSplit);
            ++marks;
            lastMarked = i;
        }
        bool ownSubKind = false;
        if (lastMarked >= 0) {
            GestureAnalysis part;
            // Tries the cut at the last extreme. If one half still has the sub-kind of the whole,
            // the extremes alone do not simplify the primitive, and the segment joints are marked
            // too.
            ownSubKind = SplitPrimitive(a_, k, lastMarked, part) &&
                         (part.primitives[0].subKind == s.subKind ||
                          part.primitives[1].subKind == s.subKind);
        }
        if ((marks == 0 || ownSubKind) && s.firstSegment >= 0) {
            const int entries = s.lastSegment - s.firstSegment + 1;
            // With three or more entries the last joint is left uncut: four entries give two
            // joints, two entries give one.
            const int joints = entries >= 3 ? entries - 2 : entries - 1;
            for (int e = 0; e < joints; ++e) {
                const int joint = a_.segments[s.firstSegment + e].lastVertex;
                // A joint that is already marked must not raise the count again, as the test for
                // exactly one mark below relies on it.
                if (!(V(joint).marks & kMarkSplit)) {
                    Mark(joint, kMarkSplit);
                    ++marks;
                    lastMarked = std::max(lastMarked, joint);
                }
            }
        }
        // From here a lone cut of a kind 500 primitive may be withdrawn, provided one half would
        // be a mere bar and the line runs on nearly straight through the cut.
        if (s.kind != 500 || marks != 1 || lastMarked < 0)
            continue;
        GestureAnalysis part;
        if (!SplitPrimitive(a_, k, lastMarked, part))
            continue;
        const GesturePrimitive& p0 = part.primitives[0];
        const GesturePrimitive& p1 = part.primitives[1];
        if (p0.kind != 300 && p1.kind != 300)
            continue;
        const int m = lastMarked;
        const int ym = V(m).y;
        // Vertices closer in height to the cut than this are skipped on both sides, so the two
        // directions are taken over a meaningful distance. If none is farther, the primitive's
        // last vertex and vertex 0 serve instead.
        const int threshold = std::min(std::abs(s.maxY - ym), std::abs(s.endY - ym));
        int after = s.lastVertex;
        for (int i = m + 1; i <= s.lastVertex; ++i) {
            if (std::abs(V(i).y - ym) > threshold) {
                after = i;
                break;
            }
        }
        int before = 0;
        for (int i = m - 1; i >= 0; --i) {
            if (std::abs(V(i).y - ym) > threshold) {
                before = i;
                break;
            }
        }
        // A bend under 3 sectors (45 degrees) takes the mark away, and the primitive adopts the
        // kind of its curved half. marked_ stays set, so the method may answer true although this
        // mark is gone; Resegment then simply finds nothing here.
        if (CyclicDistance(Direction(before, m), Direction(m, after)) < 3) {
            V(m).marks &= static_cast<std::uint8_t>(~kMarkSplit);
            const GesturePrimitive& curved = p0.kind != 300 ? p0 : p1;
            s.kind = curved.kind;
            s.subKind = curved.subKind;
        }
    }
    return TakeMarked();
}

bool Refiner::MarkFalling502() {
    for (int x = 0; x < a_.indexCount; ++x) {
        const GesturePrimitive& p = P(a_.primitiveIndex[x]);
        if (!IsFalling(p) || p.subKind != 502 || p.firstSegment < 0)
            continue;
        const int v = a_.segments[p.firstSegment].lastVertex;
        // Excluding the first vertex keeps v - 1, read below, inside the primitive.
        if (!IsCorner(v) || v == p.firstVertex)
            continue;
        const int y = V(v).y;
        // With minY = 100 and maxY = 160 the corner counts as near the top above y = 120 and near
        // the bottom below y = 130. The direction tested is the outgoing one at the top and the
        // incoming one at the bottom.
        const bool nearTop = 3 * (y - p.minY) < p.height && InRange(V(v).outDirection, 0, 6);
        const bool nearBottom = 2 * (p.maxY - y) < p.height && InRange(V(v - 1).outDirection, 0, 6);
        if (nearTop || nearBottom)
            Mark(v, kMarkJointSplit);
    }
    return TakeMarked();
}

bool Refiner::SplitAndReplace(int k, int at, int hookMark) {
    GestureAnalysis part;
    if (!SplitPrimitive(a_, k, at, part))
        return false;
    if (hookMark != 0) {
        // An arc of sub-kind 501 that still yields a 501 half is left whole, so no hook is split
        // off it.
        const bool keepWhole =
            IsFalling(P(k)) && P(k).subKind == 501 &&
            (part.primitives[0].subKind == 501 || part.primitives[1].subKind == 501);
        if (keepWhole)
            return false;
        // A start mark on an inner vertex means the hook follows it, hence part 1; an end mark
        // means the hook lies before it, hence part 0.
        part.primitives[hookMark == kMarkHookStart ? 1 : 0].primitiveClass = kClassHook;
    }
    return ReplacePrimitives(a_, k, 1, part);
}

bool Refiner::MergeAndReplace(int k) {
    GestureAnalysis part;
    if (!MergePrimitives(a_, k, part))
        return false;
    // Replaces k and the primitive right after it, which relies on next being k + 1, as
    // ReplacePrimitives links it.
    return ReplacePrimitives(a_, k, 2, part);
}

void Refiner::Resegment() {
    for (int i = 0; i < a_.vertexCount; ++i) {
        GestureVertex& v = V(i);
        const std::uint8_t marks = v.marks & 0x7f;
        // Looked up afresh for each vertex, because a replacement made for an earlier vertex
        // renumbers the primitives behind it.
        const int k = PrimitiveOfVertex(v);
        if (marks == 0 || k < 0)
            continue;
        // A cut is possible only strictly inside a primitive and away from the stroke's ends;
        // SplitPrimitive would refuse the primitive's own ends anyway.
        const bool inner = v.primitiveLink >= 1 && !StartsOrEndsStroke(i) && i > P(k).firstVertex &&
                           i < P(k).lastVertex;
        // One action is taken per vertex, with splits ahead of hooks and hooks ahead of merges.
        // The marks acted on are cleared even if the replacement was refused, so a later call does
        // not try again; other marks stay for it.
        if (inner && (marks & kSplitMarks)) {
            SplitAndReplace(k, i, 0);
            v.marks &= static_cast<std::uint8_t>(~kSplitMarks);
        } else if (marks & kMarkBarBefore) {
            // A bar mark that cannot lead to a cut, such as one on a primitive's first vertex, is
            // left standing and also holds back a merge at that vertex.
            continue;
        } else if (inner && (marks & (kMarkHookStart | kMarkHookEnd))) {
            SplitAndReplace(k, i, (marks & kMarkHookStart) ? kMarkHookStart : kMarkHookEnd);
            v.marks &= static_cast<std::uint8_t>(~(kMarkHookStart | kMarkHookEnd));
        } else if (marks & kMarkMerge) {
            MergeAndReplace(k);
            v.marks &= static_cast<std::uint8_t>(~kMarkMerge);
        }
    }
}

} // namespace

bool RefinePass(GesturePassContext& context) {
    GestureAnalysis& a = *context.analysis;
    // Must be set before the markers run, as they take their thresholds from it.
    context.referenceHeight = ReferenceHeight(a, context.typicalHeight);
    {
        Refiner refiner(context);
        // The points are analysed again only if some were really cut. When hooks were found but
        // none could be removed, their marks stay on the vertices and the later Resegment splits
        // them off as hook primitives.
        if (refiner.MarkHooks() && refiner.RemoveHooks() && !AnalysePoints(context))
            return false;
    }
    // A fresh object, because the hook list of the first refers to vertices that the new analysis
    // may have replaced.
    Refiner refiner(context);
    // Carried out on its own, so that the markers below judge the primitives as they stand after
    // these splits and merges.
    if (refiner.MarkLoopJoints())
        refiner.Resegment();
    bool marked = refiner.MarkArcMerges();
    // With |= each marker runs whatever the ones before it answered; || would skip the rest after
    // the first success.
    marked |= refiner.MarkFalling702();
    marked |= refiner.MarkBars();
    marked |= refiner.MarkNonBasicSplits();
    marked |= refiner.MarkFalling502();
    if (marked)
        refiner.Resegment();
    // Also covers trial parts that ran out of memory: their refusal looks like an ordinary no to
    // the marker, and only this flag tells the difference.
    return !context.analysis->allocationFailed;
}

} // namespace Gesture
