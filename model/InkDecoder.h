// The ink-stream decoder: incremental decoding of fed bytes into stroke points (mode 1) or
// Bezier control points (mode 2), over a byte buffer that the caller provides.
#pragma once

#include "model/InkBits.h"
#include "platform/WinTypes.h"

#include <cstdint>

inline constexpr std::int16_t kInkDecodePoints = 1;
inline constexpr std::int16_t kInkDecodeControlPoints = 2;

// Answers of InkDecode below 1.
inline constexpr std::int16_t kInkEndOfStroke = -1;
inline constexpr std::int16_t kInkEndOfStream = -3;
inline constexpr std::int16_t kInkCorrupt = -4;

// Kinds InkDecode reports for the points it hands out.
inline constexpr std::int16_t kInkKindPoints = 1;
inline constexpr std::int16_t kInkKindControlPoints = 2;

// Holds up to a polyline's start and 32 further points, or a curve piece sampled at 17 points.
inline constexpr int kInkPieceBufferPoints = 33;

// Positions are in 1/256 document unit. They are kept in 64 bits so that the curve
// arithmetic of any stream is defined; a stream that moves a position outside the 32-bit range
// is corrupt.
struct InkDecoderState {
    std::int16_t mode;
    std::int32_t endStep;
    std::int32_t startStep;
    std::int32_t aStep;
    std::int32_t bStep;
    const InkSubTable* tables[kInkSubTableCount];
    std::int64_t x, y;       // current position
    std::int64_t endX, endY; // end of the previous piece
    std::int64_t pieceX[kInkPieceBufferPoints];
    std::int64_t pieceY[kInkPieceBufferPoints];
    std::int32_t capacityBits;
    InkBitReader reader; // the buffer, the bits fed and the read position
    BYTE* buffer;
    std::int16_t strokeKind; // InkPieceKind
    std::int16_t pieceCount;
    std::int16_t pieceNext;
    std::int16_t firstRecord;
    std::int16_t strokeStart;
    std::int16_t endOfStroke;
    std::int16_t lastX, lastY; // last point handed out in mode 1
    bool failed;               // once corrupt, every call answers kInkCorrupt
    bool bitByBit;             // reads numbers with the reference reader
};

// A decoder over buffer (size bytes, 1 to 32767), in mode 1 or 2. Null when the code tables
// are not loaded, memory is short, or the arguments are out of range.
InkDecoderState* InkDecoder(BYTE* buffer, std::int16_t size, std::int16_t mode);
// Frees a state; null is ignored.
void InkDecoderFree(InkDecoderState* state);
// Appends count bytes after those fed before: 1 on success; 0, feeding nothing, when the state
// or the bytes are null, count is not positive, or the buffer would overflow. Bytes that are
// already the buffer's next free bytes are not copied (feeding in place).
std::int16_t InkDecoderFeed(InkDecoderState* state, const BYTE* bytes, std::int16_t count);
// Decodes up to maxCount points into out (x, y offsets from the stream's origin, document
// units) and answers: n > 0 points written, with *kind set to kInkKindControlPoints when they
// are control points of curve pieces (mode 2), else kInkKindPoints; 0 when maxCount is 0 or
// the bytes fed are used up with no point pending; kInkEndOfStroke; kInkEndOfStream (again on
// every later call); kInkCorrupt (again on every later call). kind may be null.
// Points outside the 16-bit range, which only control points can reach, saturate to it.
std::int16_t InkDecode(InkDecoderState* state, POINT* out, std::int16_t maxCount,
                       std::int16_t* kind);
// Makes the state read numbers one bit at a time, the reference for the fast reading; for
// tests and benchmarks.
void InkDecoderUseBitByBitReading(InkDecoderState* state);
