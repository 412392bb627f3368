// Integer geometry of the gesture recogniser: direction codes, turns, distances, segment
// crossings and the transforms of the passes.
#pragma once

#include "pen/gesture/GestureRecognizer.h"

#include <cstdint>

namespace Gesture {

struct GesturePointXY {
    int x;
    int y;
};

// The direction from (ax, ay) to (bx, by), y growing downward, as one of 24 sectors of 15
// degrees numbered counter-clockwise on the screen from straight up: 0-5 up to left, 6-11 left
// to down, 12-17 down to right, 18-23 right to up. A sector holds its lower boundary. Two equal
// points answer 0.
int DirectionCode(int ax, int ay, int bx, int by);

// (b - a) reduced to -12..+12; positive turns counter-clockwise on the screen.
int SignedTurn(int a, int b);

// The cyclic distance of two direction codes, 0 to 12.
int CyclicDistance(int a, int b);

// Cross product of (b - a) and (c - a); positive when a, b, c turn clockwise on the screen.
std::int64_t Cross(GesturePointXY a, GesturePointXY b, GesturePointXY c);

// Sign of Cross: +1, -1 or 0.
int TurnSign(GesturePointXY a, GesturePointXY b, GesturePointXY c);

std::int64_t SquaredLength(GesturePointXY a, GesturePointXY b);

// Squared distance of p from the line through a and b, truncated; from b itself when a and b
// lie at one position (the line is then undefined).
std::int64_t SquaredLineDistance(GesturePointXY a, GesturePointXY b, GesturePointXY p);

// Whether segments ab and cd cross (touching counts): the orientations of c and d against ab
// have no common sign, nor those of a and b against cd.
bool SegmentsCross(GesturePointXY a, GesturePointXY b, GesturePointXY c, GesturePointXY d);

// The crossing point of segments ab and cd, rounded to the nearest unit. Answers false, with
// (32767, 32767), when they do not cross or their lines are parallel.
bool SegmentCrossing(GesturePointXY a, GesturePointXY b, GesturePointXY c, GesturePointXY d,
                     GesturePointXY* crossing);

// The transform that gives the points of pass `pass` (1 to 5). Passes 1 and 2 apply to the
// working points of the pass before; passes 3 to 5 to the reference points. `flipTop` and
// `flipBottom` are the y-range of the pass-1 points, `inputRect` the unscaled input rectangle.
struct GestureTransform {
    int pass;
    int flipTop;
    int flipBottom;
    GestureRect inputRect;
};

// Maps a point of the previous stage (the pass before for 1 and 2, the reference points for
// 3 to 5) to pass t.pass.
GesturePointXY TransformForPass(const GestureTransform& t, GesturePointXY p);

// Maps a point of pass t.pass all the way back to the orientation of the reference points,
// through the inverse of every transform that led to it.
GesturePointXY InverseToReference(const GestureTransform& t, GesturePointXY p);

// Rounded integer quotient, halves away from zero; b must not be 0.
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b);

// Clamps to the signed 16-bit range.
std::int16_t ToInt16(std::int64_t value);

} // namespace Gesture
