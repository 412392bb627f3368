/*
 * Turns pen points or cubic Bezier curves into records of a bit stream held in the encoder state.
 * InkEncode dispatches the commands: points become samples, and each sample that is kept triggers
 * a fit of the piece that holds it. When the fit fails or the piece is full, the piece is cut,
 * fitted again and written as a curve record. Records are coded against a current position that
 * moves by the quantised steps, so rounding errors do not add up. After every record a provisional
 * end of data is written, which the next record overwrites, so the committed bytes form a complete
 * stream.
 */
#include "model/InkEncoder.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Cosine constants in units of 2^-23: sqrt 2 = 2 cos(pi/4), 2 cos(pi/8), 2 sin(pi/8).
constexpr std::int64_t kSqrt2 = 11863283;
constexpr std::int64_t kTwoCos8 = 15500126;
constexpr std::int64_t kTwoSin8 = 6420362;
constexpr std::int64_t kRatioFailure = 268435456; // 16 in units of 2^-24
constexpr std::int64_t kShortestSegment = 1024;   // 4 document units
constexpr std::int64_t kShortestPiece = 1024;

// The exact floor of the square root.
std::uint64_t ISqrt(std::uint64_t n) {
    // Finds the root one binary digit at a time, from the highest power of four not above n. For n
    // = 10, bit starts at 4: n becomes 6 and root 4; then bit is 1, 6 >= 5 holds, and root becomes
    // 2 + 1 = 3. For n = 0 bit runs down to 0 and the answer is 0.
    std::uint64_t root = 0;
    std::uint64_t bit = std::uint64_t{1} << 62;
    while (bit > n)
        bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

std::int64_t Abs(std::int64_t value) {
    return value < 0 ? -value : value;
}

// The length of a segment: the components are halved until a rough length fits in 16 bits,
// and the root of the halved values is scaled back. The squares are summed in 64 bits.
std::int64_t SegmentLength(std::int64_t dx, std::int64_t dy) {
    std::int64_t ax = Abs(dx);
    std::int64_t ay = Abs(dy);
    // The larger component plus half the smaller is never below the true length, so once rough
    // fits in 16 bits the root does too. Offsets of 768 and 1024 give rough 1408, no halving and
    // the length 1280, which is 5 document units.
    std::int64_t rough = (ax + ay + std::max(ax, ay)) / 2;
    int halvings = 0;
    while (rough > 65535) {
        rough >>= 1;
        ax >>= 1;
        ay >>= 1;
        ++halvings;
    }
    return static_cast<std::int64_t>(ISqrt(static_cast<std::uint64_t>(ax * ax + ay * ay)))
           << halvings;
}

std::int64_t Distance(std::int64_t dx, std::int64_t dy) {
    return static_cast<std::int64_t>(ISqrt(static_cast<std::uint64_t>(dx * dx + dy * dy)));
}

std::int64_t Times(std::int64_t value, std::int64_t constant) {
    return (value * constant) >> 23;
}

// value * cos(j pi / 8). The constants are the doubled cosines of the transform; evaluating
// the curve halves them by shifting one bit further.
std::int64_t TimesCos(std::int64_t value, int j) {
    // Folds the angle into 0 to pi, since cos(2 pi - a) = cos a. CurveAt passes j up to 24: j = 21
    // becomes 5, whose cosine is -sin(pi/8), and j = 24 becomes 8, which negates the value.
    int angle = j % 16;
    if (angle > 8)
        angle = 16 - angle;
    switch (angle) {
    case 0:
        return value;
    case 1:
        return (value * kTwoCos8) >> 24;
    case 2:
        return (value * kSqrt2) >> 24;
    case 3:
        return (value * kTwoSin8) >> 24;
    case 4:
        return 0;
    case 5:
        return (value * -kTwoSin8) >> 24;
    case 6:
        return (value * -kSqrt2) >> 24;
    case 7:
        return (value * -kTwoCos8) >> 24;
    default:
        return -value;
    }
}

// The nearest whole number of steps, halves away from zero.
std::int16_t Nearest(std::int64_t value, std::int64_t step) {
    // The step must be positive. With step 2048, 3072 doubles to 3 half steps and gives (3 + 1) /
    // 2 = 2, while 3000 truncates to 2 half steps and gives 1. Results beyond 16 bits saturate.
    const std::int64_t doubled = 2 * value / step;
    const std::int64_t nearest = (value >= 0 ? doubled + 1 : doubled - 1) / 2;
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(nearest, std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max()));
}

// The divisor is 9 although the nodes span eight intervals, so t_8 is 8/9 of the length.
// PlaceNodes divides by t_8, which makes the spread even: for length 9216, node 1 has t = 1024 and
// lands at 9216 * 1024 / 8192 = 1152, an eighth of the way.
void SpreadNodesEvenly(InkEncoderState& s) {
    const std::int64_t length = s.samples[s.sampleCount - 1].cumulative;
    for (int k = 0; k < kInkFitNodes; ++k) {
        s.fitted[k].step = length / 9;
        s.fitted[k].t = k * length / 9;
    }
}

// The step and t of the sampled table serve as the backup of the last good nodes. PlaceNodes
// writes just x and y there, so the backup survives later fits until the next save.
void SaveNodes(InkEncoderState& s) {
    for (int k = 0; k < kInkFitNodes; ++k) {
        s.sampled[k].step = s.fitted[k].step;
        s.sampled[k].t = s.fitted[k].t;
    }
}

void RestoreNodes(InkEncoderState& s) {
    for (int k = 0; k < kInkFitNodes; ++k) {
        s.fitted[k].step = s.sampled[k].step;
        s.fitted[k].t = s.sampled[k].t;
    }
}

// Node k at the arc length L * t_k / t_8 along the samples. False when t_8 is not positive.
bool PlaceNodes(InkEncoderState& s) {
    const int count = s.sampleCount;
    const InkEncoderState::Sample* samples = s.samples;
    const std::int64_t length = samples[count - 1].cumulative;
    const std::int64_t last = s.fitted[kInkFitNodes - 1].t;
    // Without this test the divisions below would divide by zero, as for a piece of a single
    // sample whose nodes were spread over length 0.
    if (last <= 0)
        return false;
    // The length along the samples over the length along the fitted nodes. A value far above 1
    // means that the curve has collapsed or cuts corners that the pen went round.
    s.lengthRatio = (length << 24) / last;
    s.sampled[0].x = samples[0].x;
    s.sampled[0].y = samples[0].y;
    s.sampled[8].x = samples[count - 1].x;
    s.sampled[8].y = samples[count - 1].y;
    // The segment index is not reset between nodes: t does not decrease with k, so one walk over
    // the samples serves all the inner nodes.
    int segment = 1;
    for (int k = 1; k < kInkFitNodes - 1; ++k) {
        if (count < 2) {
            s.sampled[k].x = samples[0].x;
            s.sampled[k].y = samples[0].y;
            continue;
        }
        const std::int64_t target = length * s.fitted[k].t / last;
        while (segment < count - 1 && samples[segment].cumulative < target)
            ++segment;
        const InkEncoderState::Sample& from = samples[segment - 1];
        const InkEncoderState::Sample& to = samples[segment];
        const std::int64_t span = to.cumulative - from.cumulative;
        const std::int64_t along = std::clamp<std::int64_t>(target - from.cumulative, 0, span);
        s.sampled[k].x = span > 0 ? from.x + (to.x - from.x) * along / span : to.x;
        s.sampled[k].y = span > 0 ? from.y + (to.y - from.y) * along / span : to.y;
    }
    return true;
}

// The nine-node cosine transform of one coordinate: c0 to c3 from the node positions.
void Transform(const std::int64_t (&v)[kInkFitNodes], std::int64_t start, std::int64_t end,
               std::int64_t (&c)[4]) {
    c[2] = (v[0] + v[8] - 2 * v[4] + Times(v[1] + v[7] - v[3] - v[5], kSqrt2)) >> 3;
    c[3] = (v[0] - v[8] + Times(v[6] - v[2], kSqrt2) + Times(v[5] - v[3], kTwoCos8) +
            Times(v[1] - v[7], kTwoSin8)) >>
           3;
    // c0 and c1 are chosen so that the curve meets both ends, to within the rounding of the
    // shifts, whatever c2 and c3 are. With start 0, end 2048 and c2 = c3 = 0 they are 1024 and
    // -1024, giving 0 at node 0 and 2048 at node 8. This is why a curve record needs no c0 or c1.
    c[0] = ((start + end) >> 1) - c[2];
    c[1] = ((start - end) >> 1) - c[3];
}

// Node k lies at the angle k pi / 8, so k = 0 is the start of the piece and k = 8 its end.
std::int64_t CurveAt(const std::int64_t (&c)[4], int k) {
    return c[0] + TimesCos(c[1], k) + TimesCos(c[2], 2 * k) + TimesCos(c[3], 3 * k);
}

void FitCoefficients(InkEncoderState& s) {
    std::int64_t xs[kInkFitNodes];
    std::int64_t ys[kInkFitNodes];
    for (int k = 0; k < kInkFitNodes; ++k) {
        xs[k] = s.sampled[k].x;
        ys[k] = s.sampled[k].y;
    }
    const InkEncoderState::Sample& first = s.samples[0];
    const InkEncoderState::Sample& last = s.samples[s.sampleCount - 1];
    Transform(xs, first.x, last.x, s.cx);
    Transform(ys, first.y, last.y, s.cy);
    for (int k = 0; k < kInkFitNodes; ++k) {
        s.fitted[k].x = CurveAt(s.cx, k);
        s.fitted[k].y = CurveAt(s.cy, k);
    }
}

std::int64_t FitError(const InkEncoderState& s) {
    std::int64_t error = 0;
    // The end nodes are left out because the choice of c0 and c1 already pins them to the samples.
    for (int k = 1; k < kInkFitNodes - 1; ++k) {
        const std::int64_t dx = s.fitted[k].x - s.sampled[k].x;
        const std::int64_t dy = s.fitted[k].y - s.sampled[k].y;
        error += dx * dx + dy * dy;
    }
    return error;
}

// Moves the nodes to the arc lengths along the fitted points. True when the piece is so
// short that the even spread is put back, which ends the fit with success.
bool MoveNodes(InkEncoderState& s) {
    std::int64_t total = 0;
    s.fitted[0].t = 0;
    for (int k = 1; k < kInkFitNodes; ++k) {
        total += Distance(s.fitted[k].x - s.fitted[k - 1].x, s.fitted[k].y - s.fitted[k - 1].y);
        s.fitted[k].t = total;
    }
    if (total >= kShortestPiece)
        return false;
    // Fitted points this close together would give unreliable proportions for the next step, so
    // the nodes go back to the even spread over the sample length.
    SpreadNodesEvenly(s);
    return true;
}

// ---- Writing --------------------------------------------------------------------------

struct RecordStart {
    std::int32_t writeBits;
    std::int64_t x, y;
};

// Writes one record from writeBits on, over the provisional end of data. A failure sticks in m_ok
// and turns later writes into no-ops, so callers may ignore the single results and check Close
// alone. It must be constructed before the current position is moved, because m_start is what Undo
// goes back to.
class RecordWriter {
public:
    explicit RecordWriter(InkEncoderState& s)
        : m_state(s), m_start{s.writeBits, s.x, s.y},
          m_writer(s.output, s.capacityBits, s.writeBits) {}

    bool Bit(int bit) { return m_ok = m_ok && m_writer.WriteBit(bit); }
    bool Kind(int kind) { return m_ok = m_ok && WriteInkPieceKind(m_writer, kind); }
    bool Number(int table, int value) {
        return m_ok = m_ok && WriteInkNumber(m_writer, *m_state.tables[table], value);
    }

    // Ends the record on a byte boundary with the provisional end of data after it; or, when
    // anything failed to fit, puts the output back as it was and marks it full.
    bool Close() {
        if (m_ok) {
            m_writer.AlignToByte();
            const std::int32_t end = m_writer.Position();
            if (m_writer.WriteBit(1) && WriteInkPieceKind(m_writer, kInkEndOfData)) {
                // The two marks part here: committedBits lies behind the provisional end,
                // writeBits in front of it, where the next record starts.
                m_state.committedBits = m_writer.Position();
                m_state.writeBits = end;
                return true;
            }
        }
        Undo();
        return false;
    }

private:
    void Undo() {
        // The position has to go back together with the bits, or it would include steps that the
        // stream does not hold.
        m_state.writeBits = m_start.writeBits;
        m_state.x = m_start.x;
        m_state.y = m_start.y;
        // Before the first record both marks are 0 and there is no provisional end to put back.
        if (m_state.committedBits > m_start.writeBits) {
            // The failed record overwrote the provisional end; it fitted before, so it fits.
            InkBitWriter writer(m_state.output, m_state.capacityBits, m_start.writeBits);
            VERIFY(writer.WriteBit(1) && WriteInkPieceKind(writer, kInkEndOfData));
        }
        m_state.errorCode = kInkOutputFull;
        if (!m_state.overflowTraced)
            TRACE("Ink encoder output full at %d bytes: stroke cut short\n", m_start.writeBits / 8);
        m_state.overflowTraced = true;
    }

    InkEncoderState& m_state;
    RecordStart m_start;
    InkBitWriter m_writer;
    bool m_ok = true;
};

// Quantises the start of a stroke's first piece and moves the current position there.
void QuantiseStart(InkEncoderState& s) {
    const InkEncoderState::Sample& first = s.samples[0];
    // Measured from the position that the written numbers add up to. With step 2048, a start 2560
    // away is coded as 1 and moves the position by 2048; the remaining 512 goes into the next
    // delta, which is taken from there.
    s.quantStartX = Nearest(first.x - s.x, s.startStep);
    s.quantStartY = Nearest(first.y - s.y, s.startStep);
    // The first stroke of a stream starts at the origin; its record has no start delta.
    ASSERT(!s.firstStroke || (s.quantStartX == 0 && s.quantStartY == 0));
    s.x += std::int64_t{s.quantStartX} * s.startStep;
    s.y += std::int64_t{s.quantStartY} * s.startStep;
}

bool WriteStart(InkEncoderState& s, RecordWriter& record, int kind) {
    // A leading 1 followed by a kind opens a stroke or marks the end of data, while a leading 0
    // continues the stroke with another curve piece.
    record.Bit(1);
    record.Kind(kind);
    if (s.firstStroke)
        return true;
    record.Number(kInkStartDx, s.quantStartX);
    return record.Number(kInkStartDy, s.quantStartY);
}

bool WriteCurveRecord(InkEncoderState& s) {
    RecordWriter record(s);
    // The start must be quantised first, because the end delta below is measured from the position
    // it leaves.
    if (s.firstPiece) {
        QuantiseStart(s);
        WriteStart(s, record, kInkCurvePieces);
    } else {
        record.Bit(0);
    }
    const InkEncoderState::Sample& last = s.samples[s.sampleCount - 1];
    s.quantEndX = Nearest(last.x - s.x, s.endStep);
    s.quantEndY = Nearest(last.y - s.y, s.endStep);
    s.x += std::int64_t{s.quantEndX} * s.endStep;
    s.y += std::int64_t{s.quantEndY} * s.endStep;
    // Of the cosine coefficients just c2 and c3 are stored; the start and end positions determine
    // the other two.
    s.quantAX = Nearest(s.cx[2], s.aStep);
    s.quantAY = Nearest(s.cy[2], s.aStep);
    s.quantBX = Nearest(s.cx[3], s.bStep);
    s.quantBY = Nearest(s.cy[3], s.bStep);
    record.Number(kInkEndDx, s.quantEndX);
    record.Number(kInkEndDy, s.quantEndY);
    record.Number(kInkAx, s.quantAX);
    record.Number(kInkAy, s.quantAY);
    record.Number(kInkBx, s.quantBX);
    record.Number(kInkBy, s.quantBY);
    return record.Close();
}

bool WritePolylineRecord(InkEncoderState& s) {
    RecordWriter record(s);
    QuantiseStart(s);
    WriteStart(s, record, kInkPolyline);
    // Here a 0 announces a further point and a 1 closes the list. A stroke of a single sample
    // skips the loop and leaves a start with no further points.
    for (int i = 1; i < s.sampleCount; ++i) {
        const std::int16_t dx = Nearest(s.samples[i].x - s.x, s.endStep);
        const std::int16_t dy = Nearest(s.samples[i].y - s.y, s.endStep);
        s.x += std::int64_t{dx} * s.endStep;
        s.y += std::int64_t{dy} * s.endStep;
        record.Bit(0);
        record.Number(kInkEndDx, dx);
        record.Number(kInkEndDy, dy);
    }
    record.Bit(1);
    return record.Close();
}

// ---- Commands -------------------------------------------------------------------------

bool AddPoint(InkEncoderState& s, POINT point) {
    ASSERT(!s.firstStroke || !s.firstPiece || s.sampleCount > 0 || (point.x == 0 && point.y == 0));
    const std::int64_t x = std::int64_t{point.x} * 256;
    const std::int64_t y = std::int64_t{point.y} * 256;
    if (s.sampleCount == 0) {
        s.samples[0] = {x, y, 0, 0, 0, 0};
        s.sampleCount = 1;
        return true;
    }
    const InkEncoderState::Sample& previous = s.samples[s.sampleCount - 1];
    const std::int64_t dx = x - previous.x;
    const std::int64_t dy = y - previous.y;
    const std::int64_t length = SegmentLength(dx, dy);
    // The distance is taken from the last sample kept, so slow movement adds up until it counts. A
    // point 4 units away is dropped and one 5 units away (1280) is kept. A dropped point is not an
    // error, even when it is the last of the stroke.
    if (length <= kShortestSegment)
        return true;
    // There is room for this entry because a piece that reaches kInkPieceSamples is cut below and
    // leaves two samples.
    s.samples[s.sampleCount] = {x, y, dx, dy, length, previous.cumulative + length};
    ++s.sampleCount;

    if (s.setUpNodes) {
        SpreadNodesEvenly(s);
        SaveNodes(s);
        s.setUpNodes = 0;
    }
    // The fit starts from the nodes of the previous one. They stay usable for a longer piece
    // because PlaceNodes looks at the proportions t_k / t_8 alone.
    if (InkEncoderFit(&s, s.growIterations, true)) {
        SaveNodes(s);
        if (s.sampleCount < kInkPieceSamples)
            return true;
    }
    // The piece ends before the newest sample, which starts the next piece.
    RestoreNodes(s);
    // Copied by value, since samples[0] and samples[1] are overwritten below. The piece without it
    // is fitted again from the last good nodes, and the result of that fit is ignored: its
    // coefficients are written either way.
    InkEncoderState::Sample newest = s.samples[s.sampleCount - 1];
    --s.sampleCount;
    InkEncoderFit(&s, s.finalIterations, false);
    if (!WriteCurveRecord(s))
        return false;
    s.firstPiece = 0;
    s.setUpNodes = 1;
    const InkEncoderState::Sample& end = s.samples[s.sampleCount - 1];
    // The end of the written piece doubles as the start of the next. The newest sample was
    // measured from that point, so its dx, dy and length still hold and just the running length
    // restarts.
    s.samples[0] = {end.x, end.y, 0, 0, 0, 0};
    newest.cumulative = newest.length;
    s.samples[1] = newest;
    s.sampleCount = 2;
    return true;
}

bool EndStroke(InkEncoderState& s) {
    if (s.sampleCount > 0) {
        bool written = false;
        // A piece that continues a stroke must be a curve even with two samples, because a
        // polyline record always writes a stroke start.
        if (s.sampleCount > 2 || !s.firstPiece) {
            RestoreNodes(s);
            InkEncoderFit(&s, s.finalIterations, false);
            written = WriteCurveRecord(s);
        } else {
            written = WritePolylineRecord(s);
        }
        if (!written)
            return false;
    }
    // No end mark is written for the stroke itself; the leading 1 of whatever follows ends it.
    // Clearing firstStroke makes later strokes store their start deltas.
    s.firstStroke = 0;
    s.firstPiece = 1;
    s.setUpNodes = 1;
    s.sampleCount = 0;
    return true;
}

bool WriteCubics(InkEncoderState& s, std::int16_t count, const POINT* points) {
    // Neighbouring curves share a point: 7 points give two curves, from points 0 to 3 and 3 to 6.
    for (int at = 0; at + 3 < count; at += 3) {
        std::int64_t px[4];
        std::int64_t py[4];
        for (int i = 0; i < 4; ++i) {
            px[i] = std::int64_t{points[at + i].x} * 256;
            py[i] = std::int64_t{points[at + i].y} * 256;
        }
        ASSERT(!s.firstStroke || !s.firstPiece || (px[0] == 0 && py[0] == 0));
        // The arrays decay to pointers in the pairs, so writing through c fills s.cx and s.cy.
        // Control values 0, 0, 2048, 2048 give c = 1024, -1152, 0, 128, which sum to 0 at the
        // start; with c1 and c3 negated they sum to 2048 at the end.
        for (auto [p, c] : {std::pair{px, s.cx}, std::pair{py, s.cy}}) {
            c[0] = (3 * (p[1] + p[2]) + 5 * (p[0] + p[3])) >> 4;
            c[1] = (15 * (p[0] - p[3]) + 3 * (p[1] - p[2])) >> 5;
            c[2] = (3 * (p[0] + p[3] - p[1] - p[2])) >> 4;
            c[3] = ((p[0] - p[3]) - 3 * (p[1] - p[2])) >> 5;
        }
        // WriteCurveRecord reads the ends of the piece from the samples, so they are filled in
        // without lengths and no fit is run. The count is cleared afterwards so that EndStroke
        // does not write them again.
        s.samples[0] = {px[0], py[0], 0, 0, 0, 0};
        s.samples[1] = {px[3], py[3], 0, 0, 0, 0};
        s.sampleCount = 2;
        const bool written = WriteCurveRecord(s);
        s.sampleCount = 0;
        if (!written)
            return false;
        s.firstPiece = 0;
    }
    return true;
}

// Counts up to writeBits, so the provisional end of data is left out until kInkEndData moves that
// mark behind it.
std::int16_t Pending(const InkEncoderState& s) {
    return static_cast<std::int16_t>((s.writeBits - s.takeBits + 7) / 8);
}

} // namespace

// Each step places the nodes on the samples, computes the coefficients and moves the nodes to the
// arc lengths of the new curve. With limits, true means that the curve is close enough to the
// samples; without them the steps just refine the coefficients, and false is the usual outcome.
bool InkEncoderFit(InkEncoderState* state, int iterations, bool withLimits) {
    InkEncoderState& s = *state;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        const std::int64_t c2x = s.cx[2], c3x = s.cx[3], c2y = s.cy[2], c3y = s.cy[3];
        s.previousC2x = c2x;
        s.previousC3x = c3x;
        s.previousC2y = c2y;
        s.previousC3y = c3y;
        if (!PlaceNodes(s))
            return false;
        FitCoefficients(s);
        if (withLimits && s.lengthRatio < s.ratioLimit) {
            s.error = FitError(s);
            if (s.error < s.errorLimit)
                return true;
        }
        if (s.lengthRatio > kRatioFailure)
            return false;
        s.change =
            Abs(s.cx[2] - c2x) + Abs(s.cy[2] - c2y) + Abs(s.cx[3] - c3x) + Abs(s.cy[3] - c3y);
        // The coefficients have settled, so further steps would gain little; with limits that
        // means failure, as the tests above were not met. Without limits the first step is exempt,
        // because it compares with coefficients left by an earlier fit, perhaps over other
        // samples.
        if (s.change < s.changeLimit && (withLimits || iteration > 0))
            return false;
        if (MoveNodes(s))
            return true;
    }
    return false;
}

InkEncoderState* InkEncoder() {
    const InkCodeTables* tables = GetInkCodeTables();
    if (!tables)
        return nullptr;
    auto* state = new (std::nothrow) InkEncoderState{};
    if (!state)
        return nullptr;
    InkEncoderState& s = *state;
    s.quantiserSet = 1;
    // Makes a kInkEndStroke before any points a no-op.
    s.lastCommand = kInkEndStroke;
    // Zeros here would make InkEncode drop the required first point (0, 0) as a repeat.
    s.lastX = -1024;
    s.lastY = -1024;
    // The steps are in 1/256 unit: 2048 is 8 document units, so a rounded position is at most 4
    // units off on each axis unless it saturates. A decoder must use the same steps.
    s.endStep = 2048;
    s.startStep = 2048;
    s.aStep = 2252;
    s.bStep = 2560;
    s.errorLimit = 15776784;
    // This is 1.08 in units of 2^-24. A fresh even spread has the ratio 9/8 = 1.125, so the first
    // step after it cannot pass the limits.
    s.ratioLimit = 18119393;
    s.changeLimit = 80;
    s.growIterations = 30;
    s.finalIterations = 30;
    s.firstStroke = 1;
    s.firstPiece = 1;
    s.setUpNodes = 1;
    // The tables are borrowed: InkEncoderFree does not release them.
    for (int i = 0; i < kInkSubTableCount; ++i)
        s.tables[i] = &tables->Sub(i);
    s.capacityBits = kInkEncoderOutputBytes * 8;
    return state;
}

void InkEncoderFree(InkEncoderState* state) {
    delete state;
}

std::int16_t InkEncode(InkEncoderState* state, std::int16_t command, std::int16_t count,
                       const POINT* points) {
    if (!state)
        return -1;
    InkEncoderState& s = *state;
    if (s.ended)
        return command == kInkEndData ? Pending(s) : -1;
    switch (command) {
    case kInkAddPoints:
        if (!points || count <= 0 || s.errorCode)
            return -1;
        for (std::int16_t i = 0; i < count; ++i) {
            if (points[i].x == s.lastX && points[i].y == s.lastY)
                continue;
            s.lastX = points[i].x;
            s.lastY = points[i].y;
            // When this fails, the points before this one have already been taken.
            if (!AddPoint(s, points[i]))
                return -1;
        }
        break;
    case kInkEndStroke:
        if (s.errorCode)
            return -1;
        // Nothing happens when the previous command already ended the stroke.
        if (s.lastCommand != kInkEndStroke && !EndStroke(s))
            return -1;
        break;
    case kInkEndData:
        if (s.errorCode)
            return -1;
        // Makes the provisional end final: 43 committed bits become 48, and writeBits follows so
        // that the end can be taken too. Samples still held are not written here, so kInkEndStroke
        // has to come first.
        s.committedBits = (s.committedBits + 7) & ~7;
        s.writeBits = s.committedBits;
        s.ended = true;
        break;
    case kInkWriteCubics:
        // The first curve takes four points and each further one three more, so valid counts are
        // 4, 7, 10 and so on.
        if (!points || count < 4 || (count - 1) % 3 != 0 || s.errorCode)
            return -1;
        if (!WriteCubics(s, count, points))
            return -1;
        break;
    default:
        // Returns before lastCommand is set, so an unknown command between points and
        // kInkEndStroke does not affect the stroke.
        return Pending(s);
    }
    s.lastCommand = command;
    return Pending(s);
}

std::int16_t InkEncodedLength(const InkEncoderState* state) {
    return state ? static_cast<std::int16_t>((state->committedBits + 7) / 8) : 0;
}

std::int16_t InkCopyEncoded(const InkEncoderState* state, BYTE* destination) {
    if (!state || !destination)
        return 0;
    const std::int16_t length = InkEncodedLength(state);
    // The destination must have room for InkEncodedLength bytes, at most 4096. No mark moves, so
    // the copy can be repeated.
    std::memcpy(destination, state->output, static_cast<std::size_t>(length));
    return length;
}

std::int16_t InkPendingLength(const InkEncoderState* state) {
    return state ? static_cast<std::int16_t>((state->writeBits - state->takeBits) / 8) : 0;
}

std::int16_t InkTakePending(InkEncoderState* state, BYTE* destination) {
    if (!state || !destination)
        return 0;
    const std::int16_t length = InkPendingLength(state);
    // Successive takes join up into the stream without gaps, as both marks lie on byte boundaries.
    // The end of data comes with the first take after kInkEndData.
    std::memcpy(destination, state->output + state->takeBits / 8, static_cast<std::size_t>(length));
    state->takeBits = state->writeBits;
    return length;
}
