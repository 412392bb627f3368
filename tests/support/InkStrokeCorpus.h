// A deterministic corpus of handwriting-like strokes for the codec's tests and benchmarks,
// and the whole-stroke encoding that stroke compression does.
#pragma once

#include "model/LRect.h"
#include "platform/String.h"

#include <string>
#include <vector>

struct CorpusStroke {
    std::string name;
    std::vector<LPoint> points; // document units; the first point is the stroke's origin
};

// Dots, dashes, lines, arcs and circles, loops and cursive runs, zigzags with sharp corners,
// pen pauses (repeated points, jitter under 4 units), strokes that reach and pass the offset
// limits, and, when asked, a 5,000-point scribble. Sampled a few to some tens of units apart.
// The same on every call.
std::vector<CorpusStroke> MakeInkStrokeCorpus(bool withScribble = true);

// Encodes a whole stroke as stroke compression does: open, -1, every point from the first as
// origin, -1, -3, all bytes, close. Empty when the tables are not loaded.
CString EncodeWholeStroke(const std::vector<LPoint>& points);
