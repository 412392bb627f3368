// The ink-stream encoder: cuts strokes into pieces, fits each with a four-coefficient cosine
// curve, quantises it and writes the records into an output of 4096 bytes.
#pragma once

#include "model/InkBits.h"
#include "platform/WinTypes.h"

#include <cstdint>

// Commands of InkEncode.
inline constexpr std::int16_t kInkAddPoints = -2;
inline constexpr std::int16_t kInkEndStroke = -1;
inline constexpr std::int16_t kInkEndData = -3;
inline constexpr std::int16_t kInkWriteCubics = -5;

inline constexpr int kInkEncoderOutputBytes = 4096;
inline constexpr int kInkPieceSamples = 65;
inline constexpr int kInkFitNodes = 9;
inline constexpr std::int16_t kInkOutputFull = 5; // the error code once the output is full

// Positions are in 1/256 document unit, lengths and arc parameters too.
struct InkEncoderState {
    struct Node {
        std::int64_t x, y; // fitted position (first table), sampled position (second table)
        std::int64_t step; // parameter step (first table), saved step (second table)
        std::int64_t t;    // arc parameter (first table), saved parameter (second table)
    };
    struct Sample {
        std::int64_t x, y;
        std::int64_t dx, dy;     // from the previous sample of the piece
        std::int64_t length;     // of the segment from the previous sample
        std::int64_t cumulative; // from the first sample of the piece
    };
    Node fitted[kInkFitNodes];
    Node sampled[kInkFitNodes];
    Sample samples[kInkPieceSamples];
    std::int64_t cx[4], cy[4]; // cosine coefficients c0 to c3
    std::int64_t previousC2x, previousC3x, previousC2y, previousC3y;
    std::int16_t quantStartX, quantEndX, quantAX, quantBX;
    std::int16_t quantStartY, quantEndY, quantAY, quantBY;
    std::int64_t change;
    std::int64_t lengthRatio; // units of 2^-24
    std::int64_t error;       // sum of squares; 64 bits, so a wild fit cannot pass for a good one
    std::int16_t sampleCount;
    std::int16_t quantiserSet;
    std::int16_t lastCommand;
    std::int16_t lastX, lastY;
    std::int16_t errorCode;
    bool overflowTraced;
    std::int32_t endStep, startStep, aStep, bStep;
    std::int64_t errorLimit;
    std::int64_t ratioLimit;
    std::int64_t changeLimit;
    int growIterations;
    int finalIterations;
    std::int64_t x, y; // current position
    std::int16_t firstStroke;
    std::int16_t firstPiece;
    std::int16_t setUpNodes;
    const InkSubTable* tables[kInkSubTableCount];
    std::int32_t capacityBits;
    std::int32_t committedBits; // everything written, the provisional end of data included
    std::int32_t writeBits;
    std::int32_t takeBits;
    bool ended; // after -3
    BYTE output[kInkEncoderOutputBytes];
};

// A fresh encoder; null when the code tables are not loaded or memory is short.
InkEncoderState* InkEncoder();
// Frees a state with its output; null is ignored.
void InkEncoderFree(InkEncoderState* state);
// Runs one command (see the k* commands above) on count points (x, y offsets from the
// stream's origin in document units). Answers the bytes written since the last take, or -1:
// for a null state, a command after -3 other than -3, missing points for -2 or -5, and every
// command that would write once the output was full. Other command values do nothing. The
// first point of the first stroke of a stream must be (0, 0).
std::int16_t InkEncode(InkEncoderState* state, std::int16_t command, std::int16_t count,
                       const POINT* points);
// The committed length in bytes (0 for a null state): always a complete stream.
std::int16_t InkEncodedLength(const InkEncoderState* state);
// Copies InkEncodedLength bytes to destination; answers the count (0 for null arguments).
std::int16_t InkCopyEncoded(const InkEncoderState* state, BYTE* destination);
// Bytes between the take mark and the write position; they always end on a record boundary.
std::int16_t InkPendingLength(const InkEncoderState* state);
// Copies those bytes, moves the take mark past them and answers their count.
std::int16_t InkTakePending(InkEncoderState* state, BYTE* destination);

// One fit of the current piece, for tests: iterations steps, with or without the limits.
// True on success; the coefficients of the last step stay in the state either way.
bool InkEncoderFit(InkEncoderState* state, int iterations, bool withLimits);
