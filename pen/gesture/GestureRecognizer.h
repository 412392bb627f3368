// The single-stroke gesture recogniser: reads a short piece of ink as one editing gesture.
#pragma once

#include <cstdint>

namespace Gesture {

// Gesture codes answered by RecognizeGesture; 0 is "no gesture".
inline constexpr std::int16_t kNoGesture = 0;
inline constexpr std::int16_t kGestureZigzag = 1;
inline constexpr std::int16_t kGestureCrossedWave = 2;
inline constexpr std::int16_t kGestureLoop = 3;
inline constexpr std::int16_t kGestureLoopFlipped = 4;
inline constexpr std::int16_t kGestureCaret = 5;
inline constexpr std::int16_t kGestureDownRight = 6;
inline constexpr std::int16_t kGestureCheck = 7;
inline constexpr std::int16_t kGestureDownLeft = 8;
inline constexpr std::int16_t kGestureUpRight = 9;
inline constexpr std::int16_t kGestureRetraceUpLeft = 10;
inline constexpr std::int16_t kGestureRetraceUpRight = 11;
inline constexpr std::int16_t kGestureRetraceUp = 12;
inline constexpr std::int16_t kGestureRetraceSideways = 13;
inline constexpr std::int16_t kGestureLoopSideways = 14;

// Types of a key point.
inline constexpr std::int16_t kKeyStart = 1;
inline constexpr std::int16_t kKeyEnd = 2;
inline constexpr std::int16_t kKeyVertex = 3;
inline constexpr std::int16_t kKeyCrossing = 4;

// One typed point of a recognised gesture, in input units. `index` is the input entry the point
// was taken from (for a crossing, the entry that starts the crossing piece of ink). A list of
// key points ends with the record {-1, -1, -1, 0}, which the count does not include.
struct GestureKeyPoint {
    std::int16_t index;
    std::int16_t x;
    std::int16_t y;
    std::int16_t type;
};

// Room the caller gives for key points; a recognised gesture writes at most three and the end
// record.
inline constexpr int kGestureKeyPointRoom = 160;

// Bounding rectangle of the input points, separators excluded, in input units.
struct GestureRect {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
};

// A separator entry: pen up between strokes. Any entry whose x or y is -1 is one.
inline constexpr std::uint32_t kGestureSeparator = 0xffffffffu;

// Packs one input entry: x in the low 16 bits, y in the high 16 bits, both signed.
constexpr std::uint32_t MakeGestureEntry(std::int16_t x, std::int16_t y) {
    return static_cast<std::uint16_t>(x) | (std::uint32_t{static_cast<std::uint16_t>(y)} << 16);
}

// Reads `count` entries of `points` (y growing downward) as one gesture. The list must be framed
// by separators (its first and last entries) and hold at most 32767 entries; anything else, ink
// that is no gesture and any failure to get work memory answer 0. `rect` is zeroed on every call
// and then, for a list that holds a point, set to the bounding rectangle. `keyPoints` (room for
// kGestureKeyPointRoom records) and `keyCount` receive the gesture's key points and the end
// record; any call that answers 0 leaves the end record alone with a count of 0. Null pointers
// answer 0. Keeps no state between calls; all work memory comes from the gesture build of the
// support layer and is released before the call returns.
std::int16_t RecognizeGesture(const std::uint32_t* points, std::int32_t count,
                              GestureKeyPoint* keyPoints, std::int16_t* keyCount,
                              GestureRect* rect);

} // namespace Gesture
