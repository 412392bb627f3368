// The classifiers of the gesture recogniser: pure tests over the structures of one pass.
#pragma once

#include "pen/gesture/GestureTypes.h"

namespace Gesture {

// Each classifier clears *keyCount and writes the end record at keyPoints[0], then answers its
// gesture code with its key points written, or 0 leaving the empty list.
using GestureClassifier = std::int16_t (*)(const GesturePassContext& context,
                                           GestureKeyPoint* keyPoints, std::int16_t* keyCount);

std::int16_t MatchZigzag(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchCrossedWave(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchLoop(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchCaret(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchDownRight(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchCheck(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchDownLeft(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchUpRight(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchRetraceUpLeft(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchRetraceUpRight(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);
std::int16_t MatchRetraceUp(const GesturePassContext&, GestureKeyPoint*, std::int16_t*);

// The classifiers in the order they run, with the passes each runs in (bit p for pass p).
struct GestureClassifierEntry {
    GestureClassifier classify;
    unsigned passes;
};
inline constexpr int kGestureClassifierCount = 11;
extern const GestureClassifierEntry kGestureClassifiers[kGestureClassifierCount];

// The key point of vertex `vertex`: its reference point, in input units.
GestureKeyPoint KeyPointOfVertex(const GesturePassContext& context, int vertex, std::int16_t type);

} // namespace Gesture
