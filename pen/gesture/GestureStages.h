// The stages of one pass of the gesture recogniser: extreme marking, polygonal approximation,
// primitives, runs, segment entries and kinds, and the refinement between them and the
// classifiers.
#pragma once

#include "pen/gesture/GestureGeometry.h"
#include "pen/gesture/GestureTypes.h"

namespace Gesture {

// Reference divisor of the extreme marking and tolerance of the polygonal approximation.
inline constexpr int kExtremeDivisor = 7;
inline constexpr int kPolylineTolerance = 17;

// Turns `count` input entries into working points, `rect` their bounding rectangle, and
// divides the real points by the scale (bottom - top) / 200 when it is above 1. Answers the
// scale (at least 1), or 0 when the list holds no real point.
int LoadGesturePoints(const std::uint32_t* entries, int count, GesturePoint* points,
                      GestureRect* rect);

// Marks the vertical extremes of every stroke of the working points (point flags 1 bottom-type,
// 2 top-type) and answers the typical stroke height H through `typicalHeight`. Answers false,
// marking nothing, for more than kMaxGestureStrokes strokes or a failed allocation.
bool MarkExtremes(GesturePassContext& context, int divisor, int* typicalHeight);

// Builds context.analysis->vertices from the flagged working points. Answers false with no
// vertices on a failed allocation, a break-point order error or more than kMaxGestureVertices
// vertices.
bool ApproximatePolyline(GesturePassContext& context, int tolerance);

// Builds primitives, runs, segment entries, kinds and the index list of `analysis` from its
// vertices. Answers false, leaving no primitives, when the primitive table would pass
// kMaxGesturePrimitives, there is no segment entry or memory fails.
bool BuildStructure(GestureAnalysis& analysis);

// Kinds and sub-kinds of the primitives from their segment entries.
void AssignKinds(GestureAnalysis& analysis);

// Polygonal approximation and BuildStructure on the current working points.
bool AnalysePoints(GesturePassContext& context);

// The refinement: reference height R, hook removal with a rebuild, the markers and the
// re-segmentation. Answers false when a rebuild after hook removal fails or memory for the
// refinement could not be had; a split or merge that fails otherwise leaves its primitives.
bool RefinePass(GesturePassContext& context);

// The reference height R: the median of the runs' mean primitive heights, or H without one.
int ReferenceHeight(const GestureAnalysis& analysis, int typicalHeight);

inline GesturePointXY VertexXY(const GestureVertex& v) {
    return {v.x, v.y};
}

} // namespace Gesture
