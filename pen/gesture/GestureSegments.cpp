// Segment entries: the cut of every primitive into lines and arcs, its simplification, and the
// kinds that the entries give the primitives.
#include "pen/gesture/GestureStages.h"

#include <algorithm>

namespace Gesture {

namespace {

// Compared with squared distances, so 9 allows a deviation of 3 units. Unlike the limits taken
// from meanLength_, it stays the same whatever the size of the gesture.
constexpr std::int64_t kNearLine = 9; // squared distance within which vertices count as on a line

// Fills a table owned by the caller with entries in primitive order, then shrinks it in place. Cut
// must run before Simplify, because it sets both count_ and meanLength_, against which Simplify
// measures shortness. Neighbouring entries of one primitive share a vertex: the lastVertex of one
// is the firstVertex of the next, and the merge rules call it the joint. The builder keeps raw
// pointers to the vertices and the table, so both must stay in place while it is in use.
class SegmentBuilder {
public:
    SegmentBuilder(GestureAnalysis& a, GestureSegment* table, int capacity)
        : a_(a), v_(a.vertices.data()), table_(table), capacity_(capacity) {}

    // The cut of every stroke primitive; false when the table is too small.
    bool Cut();
    void Simplify();
    int count() const { return count_; }

private:
    GesturePointXY P(int i) const { return VertexXY(v_[i]); }
    // A vertex with either flag ends the arc that reaches it, so an arc from Cut never has a
    // corner strictly inside it.
    bool BreaksArc(int i) const { return (v_[i].flags & (kVertexStrokeLast | kVertexCorner)) != 0; }
    // Reads both neighbours of i, so i must not be the first or the last vertex.
    int TurnAt(int i) const { return TurnSign(P(i - 1), P(i), P(i + 1)); }
    // Largest squared distance of the vertices strictly between first and last from the line
    // through those two. It is 0 when nothing lies between them, as for a one-edge line or a
    // point.
    std::int64_t InnerDistance(int first, int last) const {
        std::int64_t largest = 0;
        for (int i = first + 1; i < last; ++i)
            largest = std::max(largest, SquaredLineDistance(P(first), P(last), P(i)));
        return largest;
    }
    // Appends an entry and derives its chord and distance from the vertices. Answers false,
    // leaving the table as it was, when it is full.
    bool Add(int primitive, int first, int last, std::int16_t type, int turn);
    // All three quantities are squared, so 3 percent here is about 17 percent in length. With
    // meanLength_ 10000 (100 units), an entry is short while neither chord nor distance exceeds
    // 300, about 17 units. The distance counts too, so a strongly bent arc whose ends nearly meet
    // is not taken for short.
    bool IsShort(std::int64_t chord, std::int64_t distance) const {
        return 100 * std::max(chord, distance) <= 3 * meanLength_;
    }
    bool IsShort(const GestureSegment& s) const { return IsShort(s.chord, s.distance); }
    // The end of the table also counts as the end of a primitive, which keeps the read of entry i
    // + 1 inside the entries in use.
    bool IsLastOfPrimitive(int i) const {
        return i + 1 >= count_ || table_[i + 1].primitive != table_[i].primitive;
    }
    bool IsFirstOfPrimitive(int i) const {
        return i == 0 || table_[i - 1].primitive != table_[i].primitive;
    }
    // Whether an edge of vertices eFirst..eLast crosses one of nFirst..nLast; edges that share a
    // vertex are not tested.
    bool EdgesCross(int eFirst, int eLast, int nFirst, int nLast) const;
    // Whether two neighbouring entries can form one arc: the joint must turn the same way as the
    // arc or arcs involved, and the edges must not cross. Two lines pass without a check.
    bool MergeTest(const GestureSegment& e, const GestureSegment& n) const;
    // Replaces entries i and i + 1 by one entry over both.
    void Merge(int i, std::int16_t type, int turn, std::int64_t distance);
    // The inner distance is an argument, so it is measured over the joined range before Merge
    // overwrites entry i and drops entry i + 1.
    void MergeWithInner(int i, std::int16_t type, int turn) {
        Merge(i, type, turn, InnerDistance(table_[i].firstVertex, table_[i + 1].lastVertex));
    }
    bool SimplifyShort(int& i);
    bool SimplifyMerge(int i);

    GestureAnalysis& a_;
    GestureVertex* v_;
    GestureSegment* table_;
    int capacity_;
    int count_ = 0;
    // Mean of the squared lengths of the stroke primitives, so a squared quantity itself. It is 0
    // until Cut has finished.
    std::int64_t meanLength_ = 0;
};

bool SegmentBuilder::Add(int primitive, int first, int last, std::int16_t type, int turn) {
    if (count_ == capacity_)
        return false;
    GestureSegment& s = table_[count_++];
    s.primitive = static_cast<std::int16_t>(primitive);
    s.firstVertex = static_cast<std::int16_t>(first);
    s.lastVertex = static_cast<std::int16_t>(last);
    s.type = type;
    s.turn = static_cast<std::int16_t>(turn);
    s.chord = SquaredLength(P(first), P(last));
    s.distance = InnerDistance(first, last);
    return true;
}

bool SegmentBuilder::Cut() {
    std::int64_t sum = 0;
    int strokePrimitives = 0;
    for (int k = 0; k < a_.primitiveCount; ++k) {
        const GesturePrimitive& p = a_.primitives[k];
        // Pen-up primitives get no entries and do not count towards the mean length.
        if (p.primitiveClass == kClassPenUp)
            continue;
        sum += p.squaredLength;
        ++strokePrimitives;
        // A primitive of a single vertex has no edge, so the loop below would add nothing for it;
        // it gets a point entry instead.
        if (p.firstVertex == p.lastVertex) {
            if (!Add(k, p.firstVertex, p.lastVertex, kSegmentPoint, 0))
                return false;
            continue;
        }
        int e = p.firstVertex;
        while (e < p.lastVertex) {
            // An arc needs two edges with an unbroken vertex between them. When the next vertex is
            // the last one or breaks arcs, the single edge becomes a line. Past this test e + 2 is
            // still within the primitive.
            if (e + 1 == p.lastVertex || BreaksArc(e + 1)) {
                if (!Add(k, e, e + 1, kSegmentLine, 0))
                    return false;
                ++e;
                continue;
            }
            const int g = TurnSign(P(e), P(e + 1), P(e + 2));
            int j = e + 1;
            // Extends the arc while the turn keeps its sign. For vertices 0 to 4 with turns 1, 1,
            // -1 at vertices 1, 2 and 3, j stops at 3: the arc covers 0 to 3, and the edge from 3
            // to 4 follows as a line. The first test, at e + 1, repeats the turn just taken as g,
            // so j reaches at least e + 2.
            while (j < p.lastVertex && !BreaksArc(j) && TurnAt(j) == g)
                ++j;
            if (!Add(k, e, j, kSegmentArc, g))
                return false;
            e = j;
        }
    }
    // With no stroke primitive there is nothing to average, and the test avoids a division by
    // zero.
    meanLength_ = strokePrimitives > 0 ? sum / strokePrimitives : 0;
    return true;
}

bool SegmentBuilder::EdgesCross(int eFirst, int eLast, int nFirst, int nLast) const {
    for (int i = eFirst; i < eLast; ++i) {
        for (int j = nFirst; j < nLast; ++j) {
            // Edge i runs from vertex i to i + 1. Neighbouring edges always meet at their common
            // vertex, which must not count as a crossing.
            if (i == j || i + 1 == j || j + 1 == i || i + 1 == j + 1)
                continue;
            if (SegmentsCross(P(i), P(i + 1), P(j), P(j + 1)))
                return true;
        }
    }
    return false;
}

bool SegmentBuilder::MergeTest(const GestureSegment& e, const GestureSegment& n) const {
    const int joint = e.lastVertex;
    const bool eArc = e.type == kSegmentArc;
    const bool nArc = n.type == kSegmentArc;
    if (!eArc && !nArc)
        return true;
    if (!eArc)
        return TurnAt(joint) == n.turn &&
               !EdgesCross(e.firstVertex, e.lastVertex, n.firstVertex, n.lastVertex);
    if (!nArc)
        return TurnAt(joint) == e.turn &&
               !EdgesCross(e.firstVertex, e.lastVertex - 1, n.firstVertex, n.lastVertex);
    return e.turn == n.turn && TurnAt(joint) == e.turn &&
           !EdgesCross(e.firstVertex, e.lastVertex, n.firstVertex, n.lastVertex);
}

// Both entries must belong to the same primitive. The entries after the pair move down by one, so
// any index beyond i refers to a different entry afterwards.
void SegmentBuilder::Merge(int i, std::int16_t type, int turn, std::int64_t distance) {
    GestureSegment& e = table_[i];
    e.lastVertex = table_[i + 1].lastVertex;
    e.type = type;
    // Line entries keep turn 0 whatever turn the caller worked out.
    e.turn = static_cast<std::int16_t>(type == kSegmentLine ? 0 : turn);
    e.chord = SquaredLength(P(e.firstVertex), P(e.lastVertex));
    e.distance = distance;
    for (int k = i + 1; k + 1 < count_; ++k)
        table_[k] = table_[k + 1];
    --count_;
}

// Rule for a short entry at i: it becomes a line and merges with a neighbour. Answers whether
// anything changed; i is left on the entry to look at next.
bool SegmentBuilder::SimplifyShort(int& i) {
    GestureSegment& e = table_[i];
    bool changed = e.type == kSegmentArc;
    if (e.type == kSegmentArc) {
        e.type = kSegmentLine;
        e.turn = 0;
    }
    // The last entry of a primitive joins the one before it, and every other entry joins the one
    // after it. An entry that is alone in its primitive has no partner and is left as a line.
    const bool mergeBack = IsLastOfPrimitive(i) && !IsFirstOfPrimitive(i);
    if (!mergeBack && IsLastOfPrimitive(i)) {
        ++i;
        return changed;
    }
    const int left = mergeBack ? i - 1 : i; // the pair (left, left + 1) merges
    const GestureSegment& first = table_[left];
    const GestureSegment& second = table_[left + 1];
    const GestureSegment& other = mergeBack ? first : second;
    const int joint = first.lastVertex;
    // Mirror images: e's far end against the other entry's far end.
    const int eFar = mergeBack ? e.lastVertex : e.firstVertex;
    const int otherFar = mergeBack ? other.firstVertex : other.lastVertex;
    const bool strict = v_[eFar].y < v_[otherFar].y;
    // When e's far end has the smaller y, the limit drops from 3 percent to 1 percent of the mean.
    // With meanLength_ 10000, an entry measuring 200 is short but stays separate here, while one
    // measuring 100 still merges.
    if (strict && 100 * std::max(e.chord, e.distance) > meanLength_) {
        ++i;
        return changed;
    }
    const GesturePointXY from = P(first.firstVertex);
    const GesturePointXY to = P(second.lastVertex);
    std::int16_t type = kSegmentArc;
    int turn = 0;
    std::int64_t distance = 0;
    // A line or another short entry is treated as one straight piece, so the bend is judged from
    // the two far ends and the joint alone.
    if (IsShort(other) || other.type != kSegmentArc) {
        turn = TurnSign(from, P(joint), to);
        distance = SquaredLineDistance(from, to, P(joint));
    } else {
        // A longer arc keeps its own turn. Its distance grows only if the joint lies further from
        // the line between e's far end and the arc's vertex next to the joint.
        turn = other.turn;
        const GesturePointXY near = mergeBack ? P(joint - 1) : P(joint + 1);
        const std::int64_t jointDistance = mergeBack ? SquaredLineDistance(near, to, P(joint))
                                                     : SquaredLineDistance(from, near, P(joint));
        distance = std::max(other.distance, jointDistance);
    }
    // If even the joined piece is short, it stays a line, and a later pass can merge it again.
    if (IsShort(SquaredLength(from, to), distance))
        type = kSegmentLine;
    Merge(left, type, turn, distance);
    // Steps over the merged entry. Having answered true, the rule makes Simplify run another pass,
    // which looks at it again.
    i = left + 1;
    return true;
}

// Rule for the merge of entry i with the next one of its primitive. Answers whether they merged.
bool SegmentBuilder::SimplifyMerge(int i) {
    const GestureSegment& e = table_[i];
    const GestureSegment& n = table_[i + 1];
    const int joint = e.lastVertex;
    const bool eArc = e.type == kSegmentArc;
    const bool nArc = n.type == kSegmentArc;
    const bool corner = (v_[joint].flags & kVertexCorner) != 0;
    if (eArc) {
        const int turn = e.turn;
        if (MergeTest(e, n)) {
            MergeWithInner(i, kSegmentArc, turn);
            return true;
        }
        const bool crossed = EdgesCross(e.firstVertex, e.lastVertex, n.firstVertex, n.lastVertex);
        if (!nArc && !crossed && TurnAt(joint) == turn &&
            InnerDistance(joint - 1, n.lastVertex) <= kNearLine) {
            MergeWithInner(i, kSegmentArc, turn);
            return true;
        }
        // Two arcs of the same turn also join over a small dent: the vertices on either side of
        // the joint turn the right way, and the joint lies within 3 units of the line between
        // them.
        if (nArc && n.turn == turn && !crossed && TurnAt(joint - 1) == turn &&
            TurnAt(joint + 1) == turn && InnerDistance(joint - 1, joint + 1) <= kNearLine) {
            MergeWithInner(i, kSegmentArc, turn);
            return true;
        }
        return false;
    }
    if (nArc) {
        const int turn = n.turn;
        if (MergeTest(e, n)) {
            MergeWithInner(i, kSegmentArc, turn);
            return true;
        }
        // A line can still run into an arc when the joint itself turns the wrong way, provided it
        // is no corner and the line, extended to the arc's second vertex, stays within 3 units of
        // straight.
        if (!corner && !EdgesCross(e.firstVertex, e.lastVertex, n.firstVertex, n.lastVertex) &&
            n.lastVertex > n.firstVertex + 1 && TurnAt(n.firstVertex + 1) == turn &&
            InnerDistance(e.firstVertex, n.firstVertex + 1) <= kNearLine) {
            MergeWithInner(i, kSegmentArc, turn);
            return true;
        }
        return false;
    }
    // Measured between the far ends of the two lines rather than the adjacent vertices as in
    // TurnAt, since a merged line can span several edges.
    const int jointTurn = TurnSign(P(e.firstVertex), P(joint), P(n.lastVertex));
    if (!corner) {
        const std::int64_t distance = InnerDistance(e.firstVertex, n.lastVertex);
        const std::int64_t chord = SquaredLength(P(e.firstVertex), P(n.lastVertex));
        // Squared form of a chord more than 10 times as long as the deviation. For a chord of 100
        // units, a deviation of 9 gives 10000 against 8100 and stays a line; a deviation of 10
        // gives 10000 against 10000 and becomes an arc.
        const bool straight = 3 * chord > 300 * distance;
        Merge(i, straight ? kSegmentLine : kSegmentArc, jointTurn, distance);
        return true;
    }
    // At a corner the lines stay apart unless the joint turns by 1 or one of them is short, below
    // about 71 percent of the mean in length. With meanLength_ 10000, a chord of 70 units merges
    // (9800) and one of 71 does not (10082).
    if (jointTurn == 1 || 2 * e.chord < meanLength_ || 2 * n.chord < meanLength_) {
        MergeWithInner(i, kSegmentArc, jointTurn);
        return true;
    }
    return false;
}

// Repeats whole passes until one changes nothing, since a merge can make a neighbour eligible.
// This ends: each merge removes an entry, and without a merge entries only go from arc to line,
// never back.
void SegmentBuilder::Simplify() {
    bool changed = true;
    while (changed) {
        changed = false;
        int i = 0;
        while (i < count_) {
            GestureSegment& e = table_[i];
            if (e.type == kSegmentPoint) {
                ++i;
                continue;
            }
            if (e.type == kSegmentArc && e.distance <= kNearLine) {
                e.type = kSegmentLine;
                e.turn = 0;
                changed = true;
            }
            if (IsShort(e)) {
                // SimplifyShort moves i itself, so the loop must not advance it again.
                changed |= SimplifyShort(i);
                continue;
            }
            // A long, flat arc becomes a line by the same 10 to 1 ratio as in SimplifyMerge. It is
            // not offered for a merge until the next pass, which the change brings about.
            if (e.type == kSegmentArc && 3 * e.chord > 300 * e.distance) {
                e.type = kSegmentLine;
                e.turn = 0;
                changed = true;
                ++i;
                continue;
            }
            if (!IsLastOfPrimitive(i) && SimplifyMerge(i))
                changed = true;
            ++i;
        }
    }
}

// Shared by both orders of a line and an arc. AssignKind negates the turn when the line comes
// first, so a line followed by an arc of turn 1 gets 501, just like an arc of turn -1 followed by
// a line.
int SubKindOfLineAndArc(int s) {
    return s == -1 ? 501 : 502;
}

} // namespace

// Simplifies in a local table and then copies the result, so a.segments is sized by the final
// count plus kSegmentRoom spare slots. segmentCount is cleared first and set only after the copy,
// so it reads 0 after any failure, including a gesture without stroke primitives.
bool BuildSegments(GestureAnalysis& a) {
    a.segmentCount = 0;
    GestureTable<GestureSegment> cut;
    if (!a.Allocate(cut, a.vertexCount + 1))
        return false;
    SegmentBuilder builder(a, cut.data(), cut.capacity());
    if (!builder.Cut() || builder.count() == 0)
        return false;
    builder.Simplify();
    const int count = builder.count();
    if (!a.Allocate(a.segments, count + kSegmentRoom))
        return false;
    for (int i = 0; i < count; ++i)
        a.segments[i] = cut[i];
    a.segmentCount = count;
    // Primitives without entries, such as pen-up ones, keep -1, which AssignKind tests for.
    for (int k = 0; k < a.primitiveCount; ++k)
        a.primitives[k].firstSegment = a.primitives[k].lastSegment = -1;
    // Cut adds entries primitive by primitive and merging keeps that order, so the entries of a
    // primitive are contiguous and its first and last index describe them all.
    for (int i = 0; i < count; ++i) {
        GesturePrimitive& p = a.primitives[a.segments[i].primitive];
        if (p.firstSegment < 0)
            p.firstSegment = static_cast<std::int16_t>(i);
        p.lastSegment = static_cast<std::int16_t>(i);
    }
    return true;
}

// Kind and sub-kind of primitive p from its entries.
void AssignKind(const GestureAnalysis& a, GesturePrimitive& p) {
    // Stays in force for a primitive with no entries, with a single point entry or with more than
    // two entries.
    p.kind = 1400;
    p.subKind = 0;
    if (p.firstSegment < 0)
        return;
    const int entries = p.lastSegment - p.firstSegment + 1;
    const GestureSegment& s = a.segments[p.firstSegment];
    if (entries == 1) {
        if (s.type == kSegmentLine) {
            p.kind = 300;
            p.subKind = 301;
        } else if (s.type == kSegmentArc) {
            p.kind = 400;
            p.subKind = s.turn == -1 ? 402 : 401;
        }
        return;
    }
    if (entries != 2)
        return;
    const GestureSegment& t = a.segments[p.firstSegment + 1];
    const GestureVertex* v = a.vertices.data();
    if (s.type == kSegmentLine && t.type == kSegmentLine) {
        const int turn = TurnSign(VertexXY(v[s.firstVertex]), VertexXY(v[s.lastVertex]),
                                  VertexXY(v[t.lastVertex]));
        p.kind = 600;
        p.subKind = turn == -1 ? 601 : 602;
    } else if (s.type == kSegmentArc && t.type == kSegmentArc && s.turn == t.turn) {
        p.kind = 700;
        p.subKind = s.turn == -1 ? 701 : 702;
    } else if (s.type == kSegmentLine) {
        p.kind = 500;
        p.subKind = static_cast<std::int16_t>(SubKindOfLineAndArc(-t.turn));
    } else {
        // Reached by an arc followed by a line, and also by two arcs of different turn; the first
        // arc alone decides the sub-kind.
        p.kind = 500;
        p.subKind = static_cast<std::int16_t>(SubKindOfLineAndArc(s.turn));
    }
}

// Needs the entry ranges set by BuildSegments. Pen-up primitives are handled here because
// AssignKind would give them 1400 for having no entries.
void AssignKinds(GestureAnalysis& a) {
    for (int k = 0; k < a.primitiveCount; ++k) {
        GesturePrimitive& p = a.primitives[k];
        if (p.primitiveClass == kClassPenUp) {
            p.kind = p.subKind = 0;
            continue;
        }
        AssignKind(a, p);
    }
}

} // namespace Gesture
