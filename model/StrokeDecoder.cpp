/*
 * Turns ink stream bytes into stroke points or Bezier control points through one decoder state
 * over the object's own buffer. Points are decoded in steps: Open in points mode, then
 * DecodePoints for each piece of the stream, the state carrying over between calls. Curves are
 * decoded from the complete bytes at once, on a state that is opened and closed within the call.
 * Both collect into a local array and hand it over only when the stream is not corrupt.
 */
#include "model/StrokeDecoder.h"

#include "model/Stroke.h"
#include "platform/Diagnostics.h"

namespace {

constexpr std::int16_t kPointsPerCall = 128;
// Whole curves per call: the first call 1 + 3 * 40 control points, later ones 3 * 40.
constexpr std::int16_t kFirstControlPoints = 121;
constexpr std::int16_t kLaterControlPoints = 120;

} // namespace

CStrokeDecoder::~CStrokeDecoder() {
    Close();
}

void CStrokeDecoder::Open(int mode) {
    Close();
    m_state = InkDecoder(m_buffer, kBufferBytes, static_cast<std::int16_t>(mode));
}

void CStrokeDecoder::Close() {
    InkDecoderFree(m_state);
    m_state = nullptr;
    m_failed = false;
    m_strokeEnded = false;
}

BOOL CStrokeDecoder::FeedBytes(const CString& bytes, int count) {
    // The limit of kBufferBytes (4096) also keeps count within 16 bits, so the cast below loses
    // nothing.
    if (!m_state || m_failed || count <= 0 || count > bytes.GetLength() || count > kBufferBytes)
        return FALSE;
    const auto* data = reinterpret_cast<const BYTE*>(bytes.View().data());
    return InkDecoderFeed(m_state, data, static_cast<std::int16_t>(count)) ? TRUE : FALSE;
}

int CStrokeDecoder::DecodeInto(std::vector<POINT>& points, std::int16_t first, std::int16_t later) {
    // The chunk bounds both arguments: neither first nor later may exceed 128. For curves the
    // calls of 121 and then 120 keep each full chunk at 40 whole pieces.
    POINT chunk[kPointsPerCall];
    std::int16_t kind = 0;
    std::int16_t answer = InkDecode(m_state, chunk, first, &kind);
    while (answer > 0) {
        points.insert(points.end(), chunk, chunk + answer);
        answer = InkDecode(m_state, chunk, later, &kind);
    }
    return answer;
}

int CStrokeDecoder::DecodePoints(std::vector<POINT>& points, const CString& bytes) {
    m_strokeEnded = false;
    if (bytes.IsEmpty() || !m_state)
        return 0;
    ASSERT(m_state->mode == kInkDecodePoints);
    if (m_state->mode != kInkDecodePoints || !FeedBytes(bytes, bytes.GetLength()))
        return 0;
    std::vector<POINT> decoded;
    const int last = DecodeInto(decoded, kPointsPerCall, kPointsPerCall);
    m_strokeEnded = last == kInkEndOfStroke || last == kInkEndOfStream;
    if (last == kInkCorrupt) {
        TRACE("Ink stream corrupt: %d bytes decoded to no stroke\n", bytes.GetLength());
        m_failed = true;
        return 0;
    }
    // Reached with no completed points too: the caller's array is then emptied and the answer is
    // 0.
    points = std::move(decoded);
    return static_cast<int>(points.size());
}

int CStrokeDecoder::DecodeCurves(const CString& bytes, std::vector<POINT>& points) {
    if (bytes.IsEmpty())
        return 0;
    // Reopening discards a point stream that was being decoded on this holder, together with its
    // failed and stroke-end flags.
    Open(kInkDecodeControlPoints);
    if (!FeedBytes(bytes, bytes.GetLength())) {
        Close();
        return 0;
    }
    std::vector<POINT> decoded;
    const bool corrupt =
        DecodeInto(decoded, kFirstControlPoints, kLaterControlPoints) == kInkCorrupt;
    Close();
    if (corrupt) {
        TRACE("Ink stream corrupt: %d bytes decoded to no curve\n", bytes.GetLength());
        return 0;
    }
    points = std::move(decoded);
    return static_cast<int>(points.size());
}

int CStrokeDecoder::DecodeCurves(const CStroke& stroke, std::vector<POINT>& points) {
    return DecodeCurves(stroke.GetCodecBytes(), points);
}
