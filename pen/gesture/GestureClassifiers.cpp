/*
 * Tests one pass's vertices, primitives and runs against fixed stroke shapes, such as a zigzag, a
 * loop or a line retraced on itself. A classifier first builds a KeyPointWriter, which empties the
 * caller's list, then rejects on the first failed test, and adds key points only once the shape is
 * accepted. Shapes of the same build share MatchTwoSegments or MatchRetrace and differ in their
 * numbers. Lengths are compared as squares with integer factors, so no roots or fractions are
 * needed. The table at the end pairs the classifiers with the passes they belong to.
 */
#include "pen/gesture/GestureClassifiers.h"

#include "pen/gesture/GestureGeometry.h"
#include "pen/gesture/GestureStages.h"

#include <algorithm>
#include <cstdlib>

namespace Gesture {

namespace {

// Terminates a key point list; the count does not include it.
constexpr GestureKeyPoint kEndRecord{-1, -1, -1, 0};

// Collects the key points of a classifier and ends the list.
class KeyPointWriter {
public:
    // Built before a classifier's first test, so an early return of 0 needs no clean-up of the
    // caller's list.
    KeyPointWriter(GestureKeyPoint* keyPoints, std::int16_t* keyCount)
        : keyPoints_(keyPoints), keyCount_(keyCount) {
        *keyCount_ = 0;
        keyPoints_[0] = kEndRecord;
    }
    // Overwrites the end record and puts a new one behind it, so the buffer needs one slot more
    // than the count. The answers here add at most three points, which takes four slots.
    void Add(const GestureKeyPoint& point) {
        keyPoints_[*keyCount_] = point;
        ++*keyCount_;
        keyPoints_[*keyCount_] = kEndRecord;
    }

private:
    GestureKeyPoint* keyPoints_;
    std::int16_t* keyCount_;
};

// Reads run 0 without a check; the classifiers that use it first require a run count of 1.
const GestureRun& FirstRun(const GesturePassContext& c) {
    return c.runs()[0];
}

const GesturePrimitive& Primitive(const GesturePassContext& c, int k) {
    return c.primitives()[k];
}

// Start and end of the first run, then `extra` when given.
std::int16_t Answer(const GesturePassContext& c, KeyPointWriter& out, std::int16_t code) {
    const GestureRun& run = FirstRun(c);
    out.Add(KeyPointOfVertex(c, Primitive(c, run.firstPrimitive).firstVertex, kKeyStart));
    out.Add(KeyPointOfVertex(c, Primitive(c, run.lastPrimitive).lastVertex, kKeyEnd));
    return code;
}

// The order of the list is fixed: start, end, then the vertex where the shape turns.
std::int16_t AnswerWithVertex(const GesturePassContext& c, KeyPointWriter& out, std::int16_t code,
                              int vertex) {
    Answer(c, out, code);
    out.Add(KeyPointOfVertex(c, vertex, kKeyVertex));
    return code;
}

// The crossing usually lies between vertices, so the key point takes its index from the given
// vertex, the start of the crossed edge, and its position from the crossing itself.
std::int16_t AnswerWithCrossing(const GesturePassContext& c, KeyPointWriter& out, std::int16_t code,
                                GesturePointXY crossing, int vertex) {
    Answer(c, out, code);
    const GestureTransform t{c.pass, c.flipTop, c.flipBottom, c.inputRect};
    // The crossing was computed in the coordinates of this pass, which may be flipped. It has to
    // go back to reference coordinates before scaling, or it would not match the start and end
    // points.
    const GesturePointXY back = InverseToReference(t, crossing);
    GestureKeyPoint key = KeyPointOfVertex(c, vertex, kKeyCrossing);
    key.x = ToInt16(std::int64_t{back.x} * c.scale);
    key.y = ToInt16(std::int64_t{back.y} * c.scale);
    out.Add(key);
    return code;
}

GesturePointXY V(const GesturePassContext& c, int i) {
    return VertexXY(c.vertices()[i]);
}

// The first crossing of an edge of vertices aFirst..aLast with one of bFirst..bLast, in order;
// edges that share a vertex are not tested. Answers the first edge's start through `edge`.
bool FirstCrossing(const GesturePassContext& c, int aFirst, int aLast, int bFirst, int bLast,
                   GesturePointXY* crossing, int* edge) {
    for (int i = aFirst; i < aLast; ++i) {
        for (int j = bFirst; j < bLast; ++j) {
            // Neighbouring edges meet at their common vertex, which would count as a crossing. For
            // i = 3 this skips j = 2, 3 and 4.
            if (j == i || j == i + 1 || j + 1 == i)
                continue;
            if (SegmentCrossing(V(c, i), V(c, i + 1), V(c, j), V(c, j + 1), crossing)) {
                *edge = i;
                return true;
            }
        }
    }
    return false;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

bool IsStraight(const GesturePrimitive& p) {
    return p.subKind == 301;
}

// One run and exactly two primitives (no pen-up link).
bool OneRunOfTwo(const GesturePassContext& c) {
    const GestureAnalysis& a = *c.analysis;
    return a.runCount == 1 && a.primitiveCount == 2;
}

} // namespace

// Goes from the vertex to its point in this pass and from there to the reference point, so the
// answer does not depend on the pass's own coordinates. The index stored is the reference index.
// Products are formed in 64 bits and narrowed last.
GestureKeyPoint KeyPointOfVertex(const GesturePassContext& c, int vertex, std::int16_t type) {
    const int point = c.vertices()[vertex].point;
    const int ref = c.referenceOf[point];
    const GesturePoint& p = c.reference[ref];
    return {static_cast<std::int16_t>(ref), ToInt16(std::int64_t{p.x} * c.scale),
            ToInt16(std::int64_t{p.y} * c.scale), type};
}

// Needs five or more straight primitives without a pen-up link, where the direction code changes
// by at least 4 from one to the next. Codes 20 and 16 pass, 20 and 17 do not.
std::int16_t MatchZigzag(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    KeyPointWriter out(keys, n);
    const GestureAnalysis& a = *c.analysis;
    if (a.runCount != 1 || a.primitiveCount < 5)
        return 0;
    for (int k = 0; k < a.primitiveCount; ++k) {
        const GesturePrimitive& p = Primitive(c, k);
        if (p.primitiveClass == kClassPenUp || !IsStraight(p))
            return 0;
        if (k > 0 && std::abs(p.direction - Primitive(c, k - 1).direction) < 4)
            return 0;
    }
    return Answer(c, out, kGestureZigzag);
}

// Accepts a rise, a fall and a second rise in which the later part cuts back through the first
// rise. The cheap position and class tests come first; the edge-by-edge crossing search runs last.
std::int16_t MatchCrossedWave(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    KeyPointWriter out(keys, n);
    const GestureAnalysis& a = *c.analysis;
    if (a.runCount != 1 || a.primitiveCount != 3)
        return 0;
    const GestureRun& run = FirstRun(c);
    const GesturePrimitive& p0 = Primitive(c, 0);
    const GesturePrimitive& p1 = Primitive(c, 1);
    const GesturePrimitive& p2 = Primitive(c, 2);
    const int last = a.vertexCount - 1;
    // The leftmost vertex is either the start of the stroke or the left end of the fall.
    if (run.leftVertex != p0.firstVertex && run.leftVertex != p1.leftVertex)
        return 0;
    if (run.bottomVertex != p0.firstVertex || run.rightVertex != last)
        return 0;
    // Y grows downwards, so the stroke must end in the upper half of its run: with minY 10 and
    // maxY 50 the last y must be below 30.
    if (c.vertices()[last].y >= ((run.minY + run.maxY) >> 1))
        return 0;
    if (p0.primitiveClass != kClassRising || p1.primitiveClass != kClassFalling ||
        p2.primitiveClass != kClassRising)
        return 0;
    if (p0.subKind != 301 && p0.subKind != 402)
        return 0;
    // A first rise of kind 402 is accepted only together with a fall of kind 402; a 301 rise
    // leaves the fall's kind open.
    if (p0.subKind != 301 && p1.subKind != 402)
        return 0;
    if (p1.minX >= p1.startX || (p2.subKind != 301 && p2.subKind != 402))
        return 0;
    // The second rise has to climb into the top third of the fall. With the fall starting at y 100
    // and 60 high, it must end above y 120.
    if (p2.endY >= p1.startY + p1.height / 3)
        return 0;
    GesturePointXY crossing{};
    int edge = -1;
    bool found = false;
    // Goes on after a hit, so the crossing kept is the one on the latest edge of the first rise
    // that has one.
    for (int i = p0.firstVertex; i < p0.lastVertex; ++i) {
        GesturePointXY x{};
        int e = -1;
        if (FirstCrossing(c, i, i + 1, p1.leftVertex, p2.lastVertex, &x, &e)) {
            crossing = x;
            edge = e;
            found = true;
        }
    }
    if (!found)
        return 0;
    return AnswerWithCrossing(c, out, kGestureCrossedWave, crossing, edge);
}

std::int16_t MatchLoop(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    KeyPointWriter out(keys, n);
    if (!OneRunOfTwo(c))
        return 0;
    const GesturePrimitive& p = Primitive(c, 0);
    const GesturePrimitive& q = Primitive(c, 1);
    if (p.primitiveClass != kClassFalling || q.primitiveClass != kClassRising)
        return 0;
    if (q.subKind != 401 || (p.subKind != 401 && p.subKind != 301))
        return 0;
    // Start and end must be nearly level: with heights 40 and 60 their y values may differ by less
    // than 10.
    if (4 * std::abs(p.startY - q.endY) >= std::min(p.height, q.height))
        return 0;
    // Tests the two straight chords first; the search over the real edges below still has to find
    // a crossing of its own.
    if (!SegmentsCross(V(c, p.firstVertex), V(c, p.rightVertex), V(c, q.leftVertex),
                       V(c, q.lastVertex)))
        return 0;
    GesturePointXY crossing{};
    int edge = -1;
    if (!FirstCrossing(c, p.firstVertex, p.rightVertex, q.leftVertex, q.lastVertex, &crossing,
                       &edge))
        return 0;
    const std::int64_t h = SquaredLength({p.startX, p.startY}, crossing);
    const std::int64_t l = SquaredLength({q.endX, q.endY}, crossing);
    const std::int64_t larger = std::max(h, l);
    const std::int64_t smaller = std::min(h, l);
    const std::int64_t height = std::max(p.height, q.height);
    // The two tails beyond the crossing must be alike and not too short: the longer is under three
    // times the shorter, and the shorter is over a quarter of the greater height. With a height of
    // 40, tails of 30 and 11 pass, while a shorter tail of 10 fails. A crossing on an end point
    // gives a tail of 0 and fails too.
    if (larger >= 9 * smaller || height * height >= 16 * smaller)
        return 0;
    return AnswerWithCrossing(c, out, kGestureLoop, crossing, edge);
}

std::int16_t MatchCaret(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    KeyPointWriter out(keys, n);
    if (!OneRunOfTwo(c))
        return 0;
    const GesturePrimitive& p = Primitive(c, 0);
    const GesturePrimitive& q = Primitive(c, 1);
    // Both sides must run to the right, so a caret drawn from right to left is not matched.
    if (p.primitiveClass != kClassRising || !IsStraight(p) || p.startX >= p.endX)
        return 0;
    if (q.primitiveClass != kClassFalling || !IsStraight(q) || q.startX >= q.endX)
        return 0;
    // Neither side may be 1.5 times the other or more: 4 * 15 * 15 equals 9 * 10 * 10, so lengths
    // 15 and 10 are already rejected.
    if (4 * q.squaredLength >= 9 * p.squaredLength || 4 * p.squaredLength >= 9 * q.squaredLength)
        return 0;
    // The turn is measured from the falling side to the rising one, the reverse of the drawing
    // order, so that the expected bend comes out positive.
    if (p.direction < 20 || !InRange(SignedTurn(q.direction, p.direction), 4, 9))
        return 0;
    return AnswerWithVertex(c, out, kGestureCaret, q.firstVertex);
}

namespace {

// The two-segment shapes: the run's three vertices a, b, c with their outgoing codes.
struct TwoSegmentShape {
    std::int16_t code;
    int d1Low, d1High; // d1 in this cyclic range
    int d2Low, d2High;
    bool turnFromFirst; // the turn from d1 to d2; otherwise from d2 to d1
    int turnLow, turnHigh;
    int shortFactor, longFactor; // shortFactor * |ab|^2 < longFactor * |bc|^2
};

// A low bound above the high one means the range wraps past zero: 22 to 2 takes codes from 22 up
// and codes up to 2.
bool InCyclicRange(int code, int low, int high) {
    return low <= high ? InRange(code, low, high) : (code >= low || code <= high);
}

// Works on vertices and their outgoing directions instead of primitive classes, so a corner is
// found even where the two segments do not form a rise and a fall.
std::int16_t MatchTwoSegments(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n,
                              const TwoSegmentShape& shape) {
    KeyPointWriter out(keys, n);
    const GestureAnalysis& a = *c.analysis;
    if (a.runCount != 1)
        return 0;
    const GestureRun& run = FirstRun(c);
    const int va = Primitive(c, run.firstPrimitive).firstVertex;
    const int vc = Primitive(c, run.lastPrimitive).lastVertex;
    // Exactly three vertices are wanted; one more bend anywhere in the run rejects it.
    if (vc - va != 2)
        return 0;
    const int vb = va + 1;
    const int d1 = c.vertices()[va].outDirection;
    const int d2 = c.vertices()[vb].outDirection;
    if (!InCyclicRange(d1, shape.d1Low, shape.d1High) ||
        !InCyclicRange(d2, shape.d2Low, shape.d2High))
        return 0;
    // The shape picks the order of the operands so that its own bend is positive; a bend the other
    // way then falls outside the turn range.
    const int turn = shape.turnFromFirst ? SignedTurn(d1, d2) : SignedTurn(d2, d1);
    if (!InRange(turn, shape.turnLow, shape.turnHigh))
        return 0;
    const std::int64_t ab = SquaredLength(V(c, va), V(c, vb));
    const std::int64_t bc = SquaredLength(V(c, vb), V(c, vc));
    // Factors 1 and 1 ask for a first segment shorter than the second. Factors 9 and 4 ask for a
    // second segment over 1.5 times the first: 10 and 15 fail, 10 and 16 pass.
    if (shape.shortFactor * ab >= shape.longFactor * bc)
        return 0;
    return AnswerWithVertex(c, out, shape.code, vb);
}

// The retrace shapes: p rising straight, q falling straight back along it.
std::int16_t MatchRetrace(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n,
                          std::int16_t code, int pLow, int pHigh, int qLow, int qHigh,
                          std::int64_t k, int tolerance) {
    KeyPointWriter out(keys, n);
    if (!OneRunOfTwo(c))
        return 0;
    const GesturePrimitive& p = Primitive(c, 0);
    const GesturePrimitive& q = Primitive(c, 1);
    if (p.primitiveClass != kClassRising || !IsStraight(p))
        return 0;
    if (q.primitiveClass != kClassFalling || !IsStraight(q))
        return 0;
    if (!InCyclicRange(p.direction, pLow, pHigh) || !InCyclicRange(q.direction, qLow, qHigh))
        return 0;
    // Both directions are taken from the tip, one to where the rise began and one to where the
    // fall ended. On a true retrace they agree; a tolerance of 0 demands the same code.
    const int back = DirectionCode(p.endX, p.endY, p.startX, p.startY);
    const int forth = DirectionCode(p.endX, p.endY, q.endX, q.endY);
    if (CyclicDistance(back, forth) > tolerance)
        return 0;
    // The factor applies to squared lengths: 9 keeps each side under three times the other, 4
    // under twice.
    if (p.squaredLength >= k * q.squaredLength || q.squaredLength >= k * p.squaredLength)
        return 0;
    return AnswerWithVertex(c, out, code, q.firstVertex);
}

} // namespace

// The turn test narrows the two ranges further: codes 13 and 16 both lie in range, but their turn
// of 3 is below 4.
std::int16_t MatchDownRight(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    return MatchTwoSegments(c, keys, n, {kGestureDownRight, 10, 13, 16, 18, true, 4, 8, 1, 1});
}

std::int16_t MatchCheck(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    KeyPointWriter out(keys, n);
    if (!OneRunOfTwo(c))
        return 0;
    const GesturePrimitive& p = Primitive(c, 0);
    const GesturePrimitive& q = Primitive(c, 1);
    if (p.primitiveClass != kClassFalling || (p.subKind != 301 && p.subKind != 402) ||
        !InRange(p.direction, 13, 16))
        return 0;
    if (q.primitiveClass != kClassRising || !IsStraight(q) || !InRange(q.direction, 20, 22))
        return 0;
    if (!InRange(SignedTurn(p.direction, q.direction), 3, 8))
        return 0;
    // The rising arm must be more than 1.5 times as long as the falling one, and the fall's split
    // distance must stay under a quarter of its squared length.
    if (4 * q.squaredLength <= 9 * p.squaredLength || 4 * p.splitDistance >= p.squaredLength)
        return 0;
    return AnswerWithVertex(c, out, kGestureCheck, p.lastVertex);
}

std::int16_t MatchDownLeft(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    return MatchTwoSegments(c, keys, n, {kGestureDownLeft, 10, 13, 4, 7, false, 3, 8, 1, 1});
}

std::int16_t MatchUpRight(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    return MatchTwoSegments(c, keys, n, {kGestureUpRight, 22, 2, 16, 18, false, 4, 8, 9, 4});
}

std::int16_t MatchRetraceUpLeft(const GesturePassContext& c, GestureKeyPoint* keys,
                                std::int16_t* n) {
    return MatchRetrace(c, keys, n, kGestureRetraceUpLeft, 2, 3, 14, 15, 9, 0);
}

std::int16_t MatchRetraceUpRight(const GesturePassContext& c, GestureKeyPoint* keys,
                                 std::int16_t* n) {
    return MatchRetrace(c, keys, n, kGestureRetraceUpRight, 20, 21, 8, 9, 9, 0);
}

// Pass 5 allows the way back to be off by one direction code, but in return holds the two lengths
// closer together.
std::int16_t MatchRetraceUp(const GesturePassContext& c, GestureKeyPoint* keys, std::int16_t* n) {
    const bool pass5 = c.pass == 5;
    return MatchRetrace(c, keys, n, kGestureRetraceUp, 22, 1, 10, 13, pass5 ? 4 : 9, pass5 ? 1 : 0);
}

// The masks read bit by bit: 0x03 is passes 0 and 1, 0x0d is passes 0, 2 and 3, and 0x30 is passes
// 4 and 5. MatchRetraceUp tests for pass 5 itself, so its mask and that test must change together.
const GestureClassifierEntry kGestureClassifiers[kGestureClassifierCount] = {
    {MatchZigzag, 0x03},         {MatchCrossedWave, 0x01}, {MatchLoop, 0x0d},
    {MatchCaret, 0x01},          {MatchDownRight, 0x01},   {MatchCheck, 0x01},
    {MatchDownLeft, 0x01},       {MatchUpRight, 0x01},     {MatchRetraceUpLeft, 0x01},
    {MatchRetraceUpRight, 0x01}, {MatchRetraceUp, 0x30},
};

} // namespace Gesture
