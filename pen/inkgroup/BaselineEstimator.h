// The inside of the baseline estimator: the word context, its extremum nodes and records, and the
// steps of the fit, declared here so that the tests can reach each of them.
#pragma once

#include "pen/inkgroup/WordGrouper.h"

#include <cstdint>

namespace InkGrouping {

// Kinds of an extremum node. A top is a local minimum of y, a bottom a local maximum.
inline constexpr std::uint8_t kNodeTop = 1;
inline constexpr std::uint8_t kNodeBottom = 3;
inline constexpr std::uint8_t kNodeStart = 16;
inline constexpr std::uint8_t kNodeEnd = 32;

// Sides of ExtremumEdgeX and ExtremumEdgeY.
inline constexpr int kLeftSide = 16;
inline constexpr int kRightSide = 32;

struct ExtremumNode {
    std::uint8_t kind;       // kNodeTop, kNodeBottom, kNodeStart, kNodeEnd; 0 for the head
    std::uint8_t state;      // 0, 13, 100..103, 110, 111 (the lists and the check)
    std::uint8_t nodeClass;  // set by the classification
    std::uint8_t savedState; // state kept while a second pass runs
    std::int16_t first;      // first point of a flat extremum; a start or end node's point
    std::int16_t last;       // the point before the one that ended it; a start or end node's point
    std::int16_t key;        // the point that stands for it
    ExtremumNode* next;
    ExtremumNode* prev;
};

// The work area holds the head and at most kMaxNodes - 1 nodes of a word.
inline constexpr int kMaxNodes = 200;
inline constexpr std::uint32_t kWorkAreaBytes = kMaxNodes * sizeof(ExtremumNode);

struct WordContext {
    const std::int16_t* xs;
    const std::int16_t* ys;
    std::int16_t count;
    ExtremumNode* nodes; // kMaxNodes; nodes[0] is the head
    std::int16_t threshold;
    WordGeometry* block;
};

// Any negative y marks a pen-up; the word-points buffer uses (0, -1).
inline bool IsPenUp(const WordContext& c, int i) {
    return i < 0 || i >= c.count || c.ys[i] < 0;
}

// Builds the node list of a word. nodes[0] must exist; every node is cleared when appended.
struct NodeBuilder {
    ExtremumNode* nodes;
    int used; // nodes taken, the head included
    ExtremumNode* last;
};

// Appends a node behind `last`. Answers false, adding nothing, when the work area is full.
bool AppendExtremumNode(NodeBuilder& builder, std::uint8_t kind, std::int16_t key,
                        std::int16_t last);

// Bounds of the points that are not pen-up marks into the block. Answers 1 when a point has a
// negative x, else 0.
std::int16_t PointBounds(WordContext& c);

// The hysteresis of FindExtrema for a word whose points span top..bottom: at least 2.
std::int16_t ExtremumThreshold(int top, int bottom);

// Builds the node list. When the work area fills, the stroke at hand ends early (its start node
// always keeps an end node) and the points after it get no nodes. Answers 0.
std::int16_t FindExtrema(WordContext& c);

// Box of points a..b: low = (min x, min y), high = (max x, max y); empty: 32767 and 0.
struct PointBoxValue {
    std::int16_t minX, minY, maxX, maxY;
};
PointBoxValue PointBox(const WordContext& c, int a, int b);

// The index in a+1..b farthest from the chord a..b (a when none lies off it); ties take the
// middle of a run.
int FarthestFromChord(const WordContext& c, int a, int b);
// Signed cross product (p - a) x (b - a) in 64 bits.
std::int64_t ChordCross(const WordContext& c, int a, int b, int p);

std::int32_t LineDistanceSquared(int ax, int ay, int bx, int by, int px, int py);
int SegmentsCross(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy);
int LineIntersection(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy,
                     std::int16_t* x, std::int16_t* y);
int AngleCosine100(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy);

// From a, the middle of the run of values equal to values[a] (pen-ups of mask end it), at most
// limit. count bounds both arrays.
int FlatRunMiddle(int a, int limit, const std::int16_t* values, const std::int16_t* mask,
                  int count);
int TopmostPoint(const WordContext& c, int a, int b);
int LowestPoint(const WordContext& c, int a, int b);
// The same over one array whose pen-up entries are -1.
int SmallestEntry(int a, int b, const std::int16_t* values, int count);
int LargestEntry(int a, int b, const std::int16_t* values, int count);

std::int16_t IntSqrtLong(std::int32_t value);
std::int16_t MeanOf(const std::int16_t* values, int n);
std::int16_t CentralValue(const std::int16_t* values, int n);
int CompareSign(int a, int b);
int IsSmallBox(const PointBoxValue& box, int size);
int IsStraight(const WordContext& c, int a, int b, int straightness);
int IsStraightSteep(const WordContext& c, int a, int b, int straightness);
int ExtremumEdgeX(const WordContext& c, const ExtremumNode* node, int side);
int ExtremumEdgeY(const WordContext& c, const ExtremumNode* node, int side);

// Node helpers.
inline int NodeY(const WordContext& c, const ExtremumNode* n) {
    return c.ys[n->key];
}
inline int NodeX(const WordContext& c, const ExtremumNode* n) {
    return c.xs[n->key];
}
inline bool IsExtremum(const ExtremumNode* n) {
    return n != nullptr && (n->kind == kNodeTop || n->kind == kNodeBottom);
}
inline bool IsKind(const ExtremumNode* n, std::uint8_t kind) {
    return n != nullptr && n->kind == kind;
}
// The start node of n's stroke and its end node.
ExtremumNode* StrokeStart(ExtremumNode* n);
ExtremumNode* StrokeEnd(ExtremumNode* n);

// ---- Classification ----

inline constexpr int kMaxHeights = 100;

struct HeightList {
    std::int16_t values[kMaxHeights];
    int n;
};

// Heights of the core tops above their neighbouring bottoms; stops at kMaxHeights.
void CollectTopHeights(const WordContext& c, HeightList& heights);

struct ClassifyResult {
    int strokes;
    int stemHeightWide;
    int stemHeight;
    int simple;
};
ClassifyResult ClassifyExtrema(WordContext& c, int typicalHeight, int maxHeight, int heightCount);

int IsStemUnderBar(const WordContext& c, const ExtremumNode* top, const PointBoxValue& bar,
                   int barStart, int barEnd, int loose, int* height);
int IsFlatBar(const WordContext& c, const ExtremumNode* endNode, int strokeNumber);
int FindDottedStem(WordContext& c, ExtremumNode* endNode, const PointBoxValue& box,
                   int typicalHeight);
int IsOverTops(const WordContext& c, ExtremumNode* endNode, const PointBoxValue& box);
std::uint8_t TrailingMarks(const WordContext& c, ExtremumNode* lastEnd, int typicalHeight);
std::uint8_t LeadingMarks(const WordContext& c);
int IsMarkStroke(const WordContext& c, const ExtremumNode* endNode, int first, int last,
                 int straightness);
int StrokeEndShape(const WordContext& c, const ExtremumNode* endNode, int a, int b,
                   int straightness, int side);
int IsOnlyBars(const WordContext& c, int strokes);
int ClassifyStrokeEnds(WordContext& c, int* typical);

// A node is in the core for the fit when its class is one of these.
inline bool IsCoreClass(std::uint8_t cls) {
    return cls == 1 || cls == 5;
}

// ---- Extremum records ----

inline constexpr int kMaxRecords = 50;

struct ExtremumRecord {
    std::int16_t code;
    std::int16_t x;
    std::int16_t y;
    std::int16_t index;
    std::int16_t offset; // white space between strokes up to this record's stroke
    ExtremumNode* node;  // null for a record copied from the other list
};

struct RecordList {
    ExtremumRecord records[kMaxRecords];
    int n;
};

inline constexpr std::uint8_t kLowerKind = kNodeBottom;
inline constexpr std::uint8_t kUpperKind = kNodeTop;

extern const std::uint8_t kSlopeTable[24];
extern const std::uint8_t kHeightTable[24];

struct CollectResult {
    int kept;
    int gapTotal;
};
CollectResult CollectExtrema(WordContext& c, std::uint8_t kind, RecordList& list);
void CollectStrokeEndExtrema(WordContext& c, std::uint8_t kind, RecordList& list);
void SortByX(RecordList& list);

// Parameters of one marking run.
struct MarkLimits {
    int limit;
    std::uint8_t kind;
    int startLimit;
    int endLimit;
    const std::int16_t* base; // baseline per point, for the upper list
    bool lenient;
    bool strict;
};
void MarkOutliers(RecordList& list, int kept, const MarkLimits& m);
void MarkOutlierRuns(RecordList& list, const WordContext& c, const MarkLimits& m, int maxRun,
                     bool bottomNeighbourRule);

void RemoveByCode(RecordList& list, int code);
bool InsertRecord(const WordContext& c, ExtremumNode* node, RecordList& list);
void ExtendList(RecordList& list, const RecordList& other, int offset, int side);
void RescueRecord(RecordList& list, int j, int k);

// What the fit hands the rejection of one list.
struct RejectParams {
    int pass;
    int typicalHeight;
    int meanHeight;
    int maxHeight;        // M for the upper list
    int stem;             // stem height minus the threshold
    int spacing;          // expected spacing
    int kept;             // kept count of the list
    int direction;        // from the first pass's check, 0 for none
    bool earlierOutliers; // the previous pass left outliers in this list
    int trust;            // trust in the expected core height
    int startLimit;       // first and last x of the lower list
    int endLimit;
    const std::int16_t* base;
};
int RejectOutliers(WordContext& c, RecordList& list, std::uint8_t kind, const RejectParams& p);
int RejectOutliersByStrokeEnds(WordContext& c, RecordList& list, std::uint8_t kind, int limit,
                               const std::int16_t* base);
int ReadmitDescenders(WordContext& c, RecordList& lower, const std::int16_t* base);
void DropShallowTops(WordContext& c, RecordList& upper, const std::int16_t* base, int pass);
std::int16_t MeanOfOthers(const RecordList& list, int k);
void MarkByDistance(RecordList& list, const std::int16_t* base, std::uint8_t kind, int nearLimit,
                    int farLimit);

int IsLoopBottom(const WordContext& c, const ExtremumNode* node);
int IsBumpOnStem(const WordContext& c, const RecordList& upper, int i, const std::int16_t* base);
int PairHeight(const WordContext& c, const ExtremumRecord& record, int d, std::uint8_t otherKind);

// ---- Fitting ----

int LineAtPoint(const WordContext& c, int i, const RecordList& list, int halfWindow);
// Indices of the points that are not pen-up marks, by x; of equal x only the first. Answers the
// number listed. scratch holds c.count entries.
int PointsByX(const WordContext& c, std::int16_t* byX, std::int16_t* scratch);
int HasClearSide(const WordContext& c, const ExtremumNode* node, std::uint8_t kind, int mode);
std::int16_t FitWordLines(WordContext& c);

} // namespace InkGrouping
