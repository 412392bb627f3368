/*
 * Runs one input through three decoding paths and aborts the process on the first answer that
 * breaks an expected relation. The first byte sets piece sizes and the point limit; the remaining
 * bytes are the same stream for each path, and each path starts with its own decoder state. Check
 * does not return on failure, so later lines may rely on its condition.
 */
#include "tests/support/StrokeDecoderFuzzInput.h"

#include "model/StrokeDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "stroke decoder fuzz: %s\n", what);
    std::abort();
}

// Feed sizes of 1 to 64 bytes from a small generator seeded by the input's first byte.
class FeedSizes {
public:
    explicit FeedSizes(std::uint8_t seed) : m_state(seed * 2654435761u + 1) {}
    std::size_t Next() {
        m_state = m_state * 1103515245u + 12345u;
        // Takes the high bits because the low bits of such a generator repeat quickly. The added 1
        // rules out an empty piece, which would stall DecodeInPieces. Seed 0 gives state 1, then
        // 1103527590, then 16838 % 64 = 6, so 7 bytes.
        return 1 + ((m_state >> 16) % 64);
    }

private:
    std::uint32_t m_state;
};

void DecodeInPieces(std::string_view stream, std::uint8_t seed) {
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    Check(decoder.IsOpen(), "open failed");
    FeedSizes sizes(seed);
    std::vector<POINT> points;
    for (std::size_t at = 0; at < stream.size() && !decoder.HasFailed();) {
        const std::size_t count = std::min(sizes.Next(), stream.size() - at);
        const int answer = decoder.DecodePoints(points, CString(stream.substr(at, count)));
        // The vector is reused, so a decoder that appended instead of replacing would fail here on
        // its second positive answer.
        Check(answer >= 0 && (answer == 0 || static_cast<std::size_t>(answer) == points.size()),
              "DecodePoints answer does not match its points");
        at += count;
    }
}

void DecodeRaw(std::string_view stream, std::int16_t mode, std::int16_t maxCount) {
    static BYTE buffer[CStrokeDecoder::kBufferBytes];
    // This path feeds only once and insists on acceptance, so a longer stream loses its tail.
    if (stream.size() > sizeof buffer)
        stream = stream.substr(0, sizeof buffer);
    InkDecoderState* state = InkDecoder(buffer, sizeof buffer, mode);
    Check(state != nullptr, "InkDecoder failed");
    if (!stream.empty())
        Check(InkDecoderFeed(state, reinterpret_cast<const BYTE*>(stream.data()),
                             static_cast<std::int16_t>(stream.size())) == 1,
              "feed refused");
    // Four entries match the largest maxCount passed below, 1 + 3.
    POINT out[4];
    // Every call consumes bits or answers without consuming them; both ends are bounded.
    for (int calls = 0; calls < 1 << 20; ++calls) {
        std::int16_t kind = 0;
        const std::int16_t answer = InkDecode(state, out, maxCount, &kind);
        Check(answer <= maxCount && answer >= kInkCorrupt && answer != -2, "bad answer");
        if (answer > 0)
            Check(kind == kInkKindPoints || (mode == 2 && kind == kInkKindControlPoints),
                  "bad kind");
        if (answer == 0 || answer == kInkEndOfStream || answer == kInkCorrupt) {
            // A final answer must be sticky: asking again has to give the same value.
            Check(InkDecode(state, out, maxCount, &kind) == (answer == 0 ? 0 : answer),
                  "final answer not repeated");
            InkDecoderFree(state);
            return;
        }
    }
    Check(false, "decoder did not finish");
}

} // namespace

void RunStrokeDecoderFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (!GetInkCodeTables())
        Check(LoadInkCodecTables() == TRUE, "tables not loaded");
    // Without this return, data[0] and size - 1 would reach outside the input.
    if (size == 0)
        return;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    DecodeInPieces(stream, data[0]);

    CStrokeDecoder curves;
    std::vector<POINT> points;
    const int answer = curves.DecodeCurves(CString(stream), points);
    Check(answer >= 0 && (answer == 0 || static_cast<std::size_t>(answer) == points.size()),
          "DecodeCurves answer does not match its points");

    const auto maxCount = static_cast<std::int16_t>(1 + data[0] % 4);
    DecodeRaw(stream, kInkDecodePoints, maxCount);
    DecodeRaw(stream, kInkDecodeControlPoints, maxCount);
}
