/*
 * Decodes an ink stream, fed in parts, into points or curve control points. InkDecoder ties a
 * state to the caller's buffer, InkDecoderFeed appends bytes to it, and InkDecode reads one record
 * at a time into a piece buffer, from which it fills the caller's array. Coordinates have 8
 * fractional bits until they are handed out. The state carries position, stroke and undelivered
 * points between calls. The code tables must be loaded before a decoder is made and stay loaded
 * while it is used, and a record must be fed whole before it is decoded.
 */
#include "model/InkDecoder.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Last point before one has been handed out, far from ordinary coordinates so that the first point
// is not dropped as a near repeat.
constexpr std::int16_t kNoPoint = -32767; // 0x8001

bool InInt32Range(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

std::int16_t ToDocumentUnits(std::int64_t value) {
    // The arithmetic shift rounds down, also below zero: 2048 gives 8, and -1 gives -1. What
    // exceeds 16 bits is clamped rather than wrapped.
    const std::int64_t units = value >> 8;
    if (units < std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    if (units > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(units);
}

bool ReadNumber(InkDecoderState& state, int table, int& value) {
    if (state.bitByBit)
        return ReadInkNumberBitByBit(state.reader, *state.tables[table], value);
    return ReadInkNumber(state.reader, *state.tables[table], value);
}

// Reads a delta pair and moves the current position by it.
bool ReadMove(InkDecoderState& state, int tableX, int tableY, std::int32_t step) {
    int dx = 0;
    int dy = 0;
    if (!ReadNumber(state, tableX, dx) || !ReadNumber(state, tableY, dy))
        return false;
    // A delta of 3 with step 2048 moves by 6144, which is 24 document units. A failure can leave
    // the position already moved; the callers then give up the stream.
    state.x += std::int64_t{dx} * step;
    state.y += std::int64_t{dy} * step;
    return InInt32Range(state.x) && InInt32Range(state.y);
}

// Does not check for room: a curve adds at most 17 points to an emptied buffer, and the polyline
// loop checks for itself.
void Buffer(InkDecoderState& state, std::int64_t x, std::int64_t y) {
    state.pieceX[state.pieceCount] = x;
    state.pieceY[state.pieceCount] = y;
    ++state.pieceCount;
}

struct Bezier {
    std::int64_t p[4];
};

// The cosine form c0 + c1 cos t + c2 cos 2t + c3 cos 3t from its ends S, E and c2 = a, c3 = b,
// as Bezier control points. The divisions truncate toward zero.
Bezier CurveToBezier(std::int64_t start, std::int64_t end, std::int64_t a, std::int64_t b) {
    // At t = 0 the form is c0 + c1 + c2 + c3 = S, at t = pi it is c0 - c1 + c2 - c3 = E; solving
    // gives c0 and c1. With S = 0, E = 600 and a = b = 0 the control points are 0, 200, 400 and
    // 600, a straight line.
    const std::int64_t c0 = (start + end) / 2 - a;
    const std::int64_t c1 = (start - end) / 2 - b;
    const std::int64_t c2 = a;
    const std::int64_t c3 = b;
    return {{c0 + c1 + c2 + c3, c0 + (c1 - 5 * c2) / 3 - 5 * c3, c0 + 5 * c3 - (5 * c2 + c1) / 3,
             c0 - c1 + c2 - c3}};
}

// The point at t = i/16 by de Casteljau steps in fixed point, shifts arithmetic.
std::int64_t BezierAt(const Bezier& curve, int i) {
    // The first level shifts before multiplying, the later ones after, and the order changes the
    // result: for a difference of 200 and i = 8, 8 * (200 >> 4) is 96, but (8 * 200) >> 4 is 100.
    const std::int64_t* p = curve.p;
    const std::int64_t q0 = p[0] + i * ((p[1] - p[0]) >> 4);
    const std::int64_t q1 = p[1] + i * ((p[2] - p[1]) >> 4);
    const std::int64_t q2 = p[2] + i * ((p[3] - p[2]) >> 4);
    const std::int64_t r0 = q0 + ((i * (q1 - q0)) >> 4);
    const std::int64_t r1 = q1 + ((i * (q2 - q1)) >> 4);
    return r0 + ((i * (r1 - r0)) >> 4);
}

bool DecodeCurveRecord(InkDecoderState& state) {
    std::int64_t startX = state.endX;
    std::int64_t startY = state.endY;
    if (state.strokeStart) {
        // The stream's first record carries no start move and begins at the current position.
        // Later strokes carry one, while a continuing piece starts at the previous piece's end.
        if (state.firstRecord) {
            state.firstRecord = 0;
        } else if (!ReadMove(state, kInkStartDx, kInkStartDy, state.startStep)) {
            return false;
        }
        startX = state.x;
        startY = state.y;
    }
    if (!ReadMove(state, kInkEndDx, kInkEndDy, state.endStep))
        return false;
    int ax = 0, ay = 0, bx = 0, by = 0;
    if (!ReadNumber(state, kInkAx, ax) || !ReadNumber(state, kInkAy, ay) ||
        !ReadNumber(state, kInkBx, bx) || !ReadNumber(state, kInkBy, by))
        return false;

    const Bezier curveX = CurveToBezier(startX, state.x, std::int64_t{ax} * state.aStep,
                                        std::int64_t{bx} * state.bStep);
    const Bezier curveY = CurveToBezier(startY, state.y, std::int64_t{ay} * state.aStep,
                                        std::int64_t{by} * state.bStep);
    if (state.mode == kInkDecodeControlPoints) {
        // A continuing piece leaves out its first control point, which stands for the end of the
        // piece before: two pieces give 4 + 3 points.
        for (int k = state.strokeStart ? 0 : 1; k < 4; ++k)
            Buffer(state, curveX.p[k], curveY.p[k]);
    } else {
        // Gives 17 points, t = 0 to 16/16. The start of a continuing piece is repeated here and
        // left to the near-point test in InkDecode.
        Buffer(state, curveX.p[0], curveY.p[0]);
        for (int i = 1; i < 16; ++i)
            Buffer(state, BezierAt(curveX, i), BezierAt(curveY, i));
        Buffer(state, curveX.p[3], curveY.p[3]);
    }
    // Keeps the exact end, not the last control point, which truncation can shift by one, so such
    // errors do not add up from piece to piece.
    state.endX = state.x;
    state.endY = state.y;
    return true;
}

// One record holds a start point and then, for each further point, a 0 bit and a move; a 1 bit
// ends it. The stored curve end is not updated, because a curve can follow only at a stroke start,
// where it is not used.
bool DecodePolylineRecord(InkDecoderState& state) {
    if (state.firstRecord)
        state.firstRecord = 0;
    else if (!ReadMove(state, kInkStartDx, kInkStartDy, state.startStep))
        return false;
    Buffer(state, state.x, state.y);
    for (;;) {
        int last = 0;
        if (!state.reader.ReadBit(last))
            return false;
        if (last)
            return true;
        // Tested after the end bit, so a record that fills the buffer exactly is still accepted.
        if (state.pieceCount == kInkPieceBufferPoints)
            return false;
        if (!ReadMove(state, kInkEndDx, kInkEndDy, state.endStep))
            return false;
        Buffer(state, state.x, state.y);
    }
}

void SetKind(const InkDecoderState& state, std::int16_t* kind) {
    if (!kind)
        return;
    const bool controlPoints =
        state.mode == kInkDecodeControlPoints && state.strokeKind == kInkCurvePieces;
    *kind = controlPoints ? kInkKindControlPoints : kInkKindPoints;
}

// The failure is final: later InkDecode calls answer the same code at once, and the points of the
// broken record are dropped.
std::int16_t Corrupt(InkDecoderState& state) {
    state.failed = true;
    state.pieceCount = 0;
    state.pieceNext = 0;
    return kInkCorrupt;
}

bool IsNear(std::int16_t a, std::int16_t b) {
    const int difference = a - b;
    return difference >= -1 && difference <= 1;
}

} // namespace

InkDecoderState* InkDecoder(BYTE* buffer, std::int16_t size, std::int16_t mode) {
    const InkCodeTables* tables = GetInkCodeTables();
    if (!tables || !buffer || size <= 0 ||
        (mode != kInkDecodePoints && mode != kInkDecodeControlPoints))
        return nullptr;
    auto* state = new (std::nothrow) InkDecoderState{};
    if (!state)
        return nullptr;
    state->mode = mode;
    // As 256 makes one document unit, a delta of 1 moves an end point by 2048 / 256 = 8 units.
    state->endStep = 2048;
    state->startStep = 2048;
    state->aStep = 2252;
    state->bStep = 2560;
    for (int i = 0; i < kInkSubTableCount; ++i)
        state->tables[i] = &tables->Sub(i);
    state->capacityBits = std::int32_t{size} * 8;
    // The buffer stays the caller's: it must outlive the state, and InkDecoderFree does not
    // release it.
    state->buffer = buffer;
    state->reader = InkBitReader(buffer, 0);
    state->strokeKind = kInkCurvePieces;
    state->firstRecord = 1;
    state->lastX = kNoPoint;
    state->lastY = kNoPoint;
    return state;
}

void InkDecoderUseBitByBitReading(InkDecoderState* state) {
    if (state)
        state->bitByBit = true;
}

void InkDecoderFree(InkDecoderState* state) {
    delete state;
}

std::int16_t InkDecoderFeed(InkDecoderState* state, const BYTE* bytes, std::int16_t count) {
    if (!state || !bytes || count <= 0)
        return 0;
    const std::int32_t fed = state->reader.BitsFed();
    // All or nothing: a part that does not fit is refused whole, and the caller may go on decoding
    // what was fed before.
    if (fed + std::int32_t{count} * 8 > state->capacityBits)
        return 0;
    BYTE* next = state->buffer + fed / 8;
    // The caller may have put the bytes in their place already; memmove also allows a source that
    // overlaps the buffer.
    if (bytes != next)
        std::memmove(next, bytes, static_cast<std::size_t>(count));
    state->reader.SetBitsFed(fed + std::int32_t{count} * 8);
    return 1;
}

std::int16_t InkDecode(InkDecoderState* state, POINT* out, std::int16_t maxCount,
                       std::int16_t* kind) {
    if (!state || state->failed)
        return kInkCorrupt;
    if (maxCount <= 0 || !out)
        return 0;
    std::int16_t written = 0;
    for (;;) {
        // Delivers what an earlier call left over before reading on. With room for 3, a piece of 4
        // control points goes out as 3 and then 1.
        while (state->pieceNext < state->pieceCount) {
            const std::int16_t x = ToDocumentUnits(state->pieceX[state->pieceNext]);
            const std::int16_t y = ToDocumentUnits(state->pieceY[state->pieceNext]);
            ++state->pieceNext;
            if (state->mode == kInkDecodePoints) {
                // Compares with the last point handed out, not the last decoded, so slow movement
                // still shows: of x = 10, 11, 12 on one line, 10 and 12 are kept. Control points
                // are not thinned, as a curve needs each of them.
                if (IsNear(x, state->lastX) && IsNear(y, state->lastY))
                    continue;
                state->lastX = x;
                state->lastY = y;
            }
            out[written++] = POINT{x, y};
            if (written == maxCount) {
                SetKind(*state, kind);
                return written;
            }
        }
        state->pieceCount = 0;
        state->pieceNext = 0;

        // Zero means the next record's first bit is still unread; after a stop at the end of a
        // stroke it has been read and must not be read again.
        if (!state->strokeStart) {
            InkBitReader& reader = state->reader;
            // Records start on byte boundaries. Aligning twice changes nothing, so a call that
            // runs out of data here can be repeated after more is fed.
            reader.AlignToByte();
            if (reader.BitsLeft() <= 0) {
                SetKind(*state, kind);
                return written;
            }
            const bool firstBit = reader.Position() == 0;
            int bit = 0;
            reader.ReadBit(bit);
            state->strokeStart = static_cast<std::int16_t>(bit);
            // A set bit starts a stroke and so ends the one before, except at the very first bit
            // of the stream.
            if (bit && !firstBit)
                state->endOfStroke = 1;
        }
        if (state->endOfStroke) {
            // Points already written go out first with the flag left set; the next call then has
            // none and reports the end of the stroke.
            if (written == 0) {
                state->endOfStroke = 0;
                return kInkEndOfStroke;
            }
            SetKind(*state, kind);
            return written;
        }
        // The kind is read at a stroke start and holds for its continuing records. Once it is end
        // of data it is not read again.
        if (state->strokeStart && state->strokeKind != kInkEndOfData) {
            int pieceKind = 0;
            if (!ReadInkPieceKind(state->reader, pieceKind))
                return Corrupt(*state);
            state->strokeKind = static_cast<std::int16_t>(pieceKind);
        }
        switch (state->strokeKind) {
        case kInkCurvePieces:
            if (!DecodeCurveRecord(*state))
                return Corrupt(*state);
            state->strokeStart = 0;
            break;
        case kInkPolyline:
            if (!DecodePolylineRecord(*state))
                return Corrupt(*state);
            state->strokeStart = 0;
            break;
        default:
            // Leaves the state so that every later call comes straight back here and answers end
            // of stream again.
            state->strokeStart = 1;
            state->endOfStroke = 0;
            return kInkEndOfStream;
        }
    }
}
