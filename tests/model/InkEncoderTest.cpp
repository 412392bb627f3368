/*
 * Runs strokes through the ink encoder, either by way of CStrokeEncoder or directly through
 * InkEncode and its companion functions, and checks the answers, the bytes and what the decoder
 * makes of them. DecodeStream is the shared way back: it turns a finished stream into points,
 * kinds and a stroke count, in plain-point or control-point mode. The usual order of commands is
 * points or cubics, then end of stroke, then end of data, and a state from InkEncoder is given
 * back with InkEncoderFree.
 */
#include "model/InkEncoder.h"

#include "model/InkDecoder.h"
#include "model/StrokeDecoder.h"
#include "model/StrokeEncoder.h"
#include "platform/Diagnostics.h"
#include "tests/support/InkCodecEnvironment.h"
#include "tests/support/InkStrokeCorpus.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// points and kinds run in parallel: kinds[i] tells what points[i] is.
struct Decoded {
    std::vector<POINT> points;
    std::vector<std::int16_t> kinds;
    int strokes = 0;
    bool clean = false; // reached the end of data without -4
};

// The decoder works inside the caller's buffer, so the buffer has to outlive the state. Sizes are
// passed as 16-bit numbers, which limits a stream to 32767 bytes.
Decoded DecodeStream(const CString& bytes, std::int16_t mode) {
    Decoded decoded;
    std::vector<BYTE> buffer(CStrokeDecoder::kBufferBytes);
    InkDecoderState* state =
        InkDecoder(buffer.data(), static_cast<std::int16_t>(buffer.size()), mode);
    // An empty stream is not fed at all; the loop below then asks a decoder that has no input.
    if (!bytes.IsEmpty()) {
        EXPECT_EQ(InkDecoderFeed(state, reinterpret_cast<const BYTE*>(bytes.View().data()),
                                 static_cast<std::int16_t>(bytes.GetLength())),
                  1);
    }
    POINT out[128];
    // The bound keeps a decoder that never reaches an end from hanging the test; running out of
    // calls leaves clean false.
    for (int calls = 0; calls < 100000; ++calls) {
        std::int16_t kind = 0;
        const std::int16_t answer = InkDecode(state, out, 128, &kind);
        if (answer > 0) {
            decoded.points.insert(decoded.points.end(), out, out + answer);
            // One call reports a single kind for its whole batch, so it is repeated once for each
            // point.
            decoded.kinds.insert(decoded.kinds.end(), static_cast<std::size_t>(answer), kind);
            continue;
        }
        if (answer == kInkEndOfStroke) {
            ++decoded.strokes;
            continue;
        }
        // Any answer other than points or end of stroke stops the loop, 0 included, and only the
        // end-of-stream answer counts as clean.
        decoded.clean = answer == kInkEndOfStream;
        break;
    }
    InkDecoderFree(state);
    return decoded;
}

// Taking unsigned char lets values from 0x80 up stand in the braces, where a signed char would be
// a narrowing error.
CString Bytes(std::initializer_list<unsigned char> bytes) {
    std::string text;
    for (unsigned char byte : bytes)
        text += static_cast<char>(byte);
    return CString(text);
}

class InkEncoderTest : public ::testing::Test {};

struct StrokeFixture {
    const char* name;
    std::vector<LPoint> points;
    CString expected;
};

// The third fixture gives the same two bytes as a single point: its farthest point, (0, 4), is
// exactly 4 units from the start, so the limit includes 4.
TEST_F(InkEncoderTest, WholeStrokesGiveTheirBytes) {
    const StrokeFixture fixtures[] = {
        {"no points", {}, CString()},
        {"one point", {{0, 0}}, Bytes({0x31, 0x05})},
        {"points within 4 units", {{0, 0}, {3, 0}, {2, 2}, {-3, 1}, {0, 4}}, Bytes({0x31, 0x05})},
    };
    for (const StrokeFixture& fixture : fixtures) {
        CStrokeEncoder encoder;
        encoder.Open();
        // Ending a stroke before any point has arrived must write nothing, or the "no points" case
        // could not come out empty.
        encoder.PutPoints(kInkEndStroke, 0, nullptr, {});
        encoder.PutPoints(kInkAddPoints, static_cast<int>(fixture.points.size()),
                          fixture.points.data(), LPoint(0, 0));
        encoder.PutPoints(kInkEndStroke, 0, nullptr, {});
        encoder.PutPoints(kInkEndData, 0, nullptr, {});
        EXPECT_EQ(encoder.GetAllBytes(), fixture.expected) << fixture.name;
    }
}

// The delta travels in steps of 8 units: 100 / 8 = 12.5 is rounded to 13, and 13 * 8 = 104 comes
// back. The end is therefore 4 units off, the tolerance used in the tests below.
TEST_F(InkEncoderTest, TwoPointsGiveAPolylineOfOneDelta) {
    const CString bytes = EncodeWholeStroke({{0, 0}, {100, 0}});
    const Decoded decoded = DecodeStream(bytes, kInkDecodeControlPoints);
    ASSERT_TRUE(decoded.clean);
    ASSERT_EQ(decoded.points.size(), 2u);
    EXPECT_EQ(decoded.points[1], (POINT{104, 0}));
    EXPECT_EQ(decoded.kinds[1], kInkKindPoints);
    // S, polyline, bit 0, then dx 13 with the end-dx sub-table.
    InkBitReader reader(reinterpret_cast<const BYTE*>(bytes.View().data()), 8 * bytes.GetLength());
    // The codes ahead of the number take six bits together; the reader has to stand exactly behind
    // them for the sub-table to apply.
    reader.Skip(6);
    int dx = 0;
    ASSERT_TRUE(ReadInkNumber(reader, GetInkCodeTables()->Sub(kInkEndDx), dx));
    EXPECT_EQ(dx, 13);
}

// End of data closes the state. Repeating it gives the same answer, 2, and leaves the length as it
// was, so nothing is written a second time, while points, cubics and end of stroke are refused.
TEST_F(InkEncoderTest, CommandsAfterEndOfDataOtherThanItAnswerMinusOne) {
    InkEncoderState* state = InkEncoder();
    const POINT origin{0, 0};
    EXPECT_EQ(InkEncode(state, kInkAddPoints, 1, &origin), 0);
    EXPECT_EQ(InkEncode(state, kInkEndStroke, 0, nullptr), 1);
    EXPECT_EQ(InkEncode(state, kInkEndData, 0, nullptr), 2);
    const std::int16_t length = InkEncodedLength(state);
    const POINT next{50, 50};
    EXPECT_EQ(InkEncode(state, kInkAddPoints, 1, &next), -1);
    EXPECT_EQ(InkEncode(state, kInkEndStroke, 0, nullptr), -1);
    EXPECT_EQ(InkEncode(state, kInkWriteCubics, 1, &next), -1);
    EXPECT_EQ(InkEncode(state, kInkEndData, 0, nullptr), 2);
    EXPECT_EQ(InkEncodedLength(state), length);
    InkEncoderFree(state);
}

TEST_F(InkEncoderTest, NullStateAndBadArgumentsAnswerAsDocumented) {
    EXPECT_EQ(InkEncode(nullptr, kInkEndStroke, 0, nullptr), -1);
    EXPECT_EQ(InkEncodedLength(nullptr), 0);
    EXPECT_EQ(InkPendingLength(nullptr), 0);
    BYTE out[4];
    EXPECT_EQ(InkCopyEncoded(nullptr, out), 0);
    EXPECT_EQ(InkTakePending(nullptr, out), 0);
    InkEncoderFree(nullptr);
    InkEncoderState* state = InkEncoder();
    // Points without a count and cubics without data are errors, whereas an unknown command is
    // ignored and answers 0.
    EXPECT_EQ(InkEncode(state, kInkAddPoints, 0, nullptr), -1);
    EXPECT_EQ(InkEncode(state, kInkWriteCubics, 3, nullptr), -1);
    EXPECT_EQ(InkEncode(state, 7, 0, nullptr), 0) << "unknown commands do nothing";
    InkEncoderFree(state);
    // The guard comes after the last encoder has been freed and lasts to the end of the test;
    // without the tables no new state can be made.
    const ScopedInkTablesUnloaded unloaded;
    EXPECT_EQ(InkEncoder(), nullptr);
}

// Only the first point of a whole stream is held to the origin. The capture spans both encoders,
// so a count that is still 1 at the end shows that the second one, whose second stroke starts at
// (5, 5), raised nothing.
TEST_F(InkEncoderTest, FirstPointOfAStreamAwayFromTheOriginFailsAnAssertion) {
    InkEncoderState* state = InkEncoder();
    const POINT points[] = {{5, 5}, {0, 0}};
    CDiagnosticCapture capture;
    InkEncode(state, kInkAddPoints, 1, &points[0]);
    EXPECT_EQ(capture.AssertionCount(), 1u);
    InkEncoderFree(state);
    state = InkEncoder();
    InkEncode(state, kInkAddPoints, 1, &points[1]);
    InkEncode(state, kInkEndStroke, 0, nullptr);
    InkEncode(state, kInkAddPoints, 1, &points[0]); // a later stroke starts anywhere
    InkEncode(state, kInkEndStroke, 0, nullptr);
    EXPECT_EQ(capture.AssertionCount(), 1u);
    InkEncoderFree(state);
}

// Ten control points are one start and three per piece, so there are three pieces, and indices 0,
// 3, 6 and 9 are where pieces begin or end. Only those are compared; the inner control points may
// come back elsewhere.
TEST_F(InkEncoderTest, CubicsGiveCurvePiecesEndingNearTheirControlPoints) {
    const std::vector<POINT> controls{{0, 0},    {40, -90},  {160, -80},  {200, 10},   {240, 90},
                                      {330, 60}, {350, -20}, {365, -100}, {300, -160}, {250, -120}};
    InkEncoderState* state = InkEncoder();
    ASSERT_GT(InkEncode(state, kInkWriteCubics, static_cast<std::int16_t>(controls.size()),
                        controls.data()),
              0);
    InkEncode(state, kInkEndStroke, 0, nullptr);
    InkEncode(state, kInkEndData, 0, nullptr);
    // The copy needs room for the full encoded length, and both calls have to happen before the
    // state is freed.
    std::vector<BYTE> bytes(static_cast<std::size_t>(InkEncodedLength(state)));
    InkCopyEncoded(state, bytes.data());
    InkEncoderFree(state);
    const Decoded decoded = DecodeStream(
        CString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
        kInkDecodeControlPoints);
    ASSERT_TRUE(decoded.clean);
    ASSERT_EQ(decoded.points.size(), controls.size());
    for (std::size_t i = 0; i < controls.size(); i += 3) {
        EXPECT_LE(std::abs(decoded.points[i].x - controls[i].x), 4) << i;
        EXPECT_LE(std::abs(decoded.points[i].y - controls[i].y), 4) << i;
        EXPECT_EQ(decoded.kinds[i], kInkKindControlPoints);
    }
}

TEST_F(InkEncoderTest, FullOutputKeepsACompleteStreamAndFailsFromThenOn) {
    // A tight zigzag needs a piece every few points; 3000 corners pass 4096 bytes.
    CStrokeEncoder encoder;
    encoder.Open();
    encoder.PutPoints(kInkEndStroke, 0, nullptr, {});
    CDiagnosticCapture capture;
    int failedAt = -1;
    for (int i = 0; i < 6000 && failedAt < 0; ++i) {
        // x stays below 30000 and starts again for a second row 400 lower: i = 1 gives (10, 300),
        // i = 2 gives (20, 0) and i = 3001 gives (10, 700).
        const LPoint point(i * 10 % 30000, (i % 2) * 300 + (i / 3000) * 400);
        if (encoder.PutPoints(kInkAddPoints, 1, &point, LPoint(0, 0)) < 0)
            failedAt = i;
    }
    ASSERT_GT(failedAt, 0);
    const LPoint more(1, 1);
    EXPECT_EQ(encoder.PutPoints(kInkAddPoints, 1, &more, LPoint(0, 0)), -1);
    EXPECT_EQ(encoder.PutPoints(kInkEndStroke, 0, nullptr, {}), -1);
    EXPECT_EQ(encoder.PutPoints(kInkEndData, 0, nullptr, {}), -1);
    std::size_t traces = 0;
    // Counts each "full" in the trace. One is expected although three more commands were refused
    // after the first failure, so the message is given once.
    for (std::size_t at = capture.TraceText().find("full"); at != std::string::npos;
         at = capture.TraceText().find("full", at + 1))
        ++traces;
    EXPECT_EQ(traces, 1u);
    const CString all = encoder.GetAllBytes();
    EXPECT_LE(all.GetLength(), kInkEncoderOutputBytes);
    // The encoder may stop early only by a little: fewer than 64 bytes may be left unused.
    EXPECT_GT(all.GetLength(), kInkEncoderOutputBytes - 64);
    // End of data was refused above, yet the stream decodes to its end, so the encoder must have
    // closed it when it ran full.
    EXPECT_TRUE(DecodeStream(all, kInkDecodePoints).clean);
    EXPECT_TRUE(DecodeStream(all, kInkDecodeControlPoints).clean);
}

// The samples are filled in by hand, past InkEncode, so that the fit sees a shape with a known,
// very large error.
TEST_F(InkEncoderTest, FitWhoseErrorPassesThirtyOneBitsIsRefused) {
    // A piece whose nodes lie some 20000 units off any cosine curve: the zigzag's corners.
    InkEncoderState* state = InkEncoder();
    state->sampleCount = 33;
    std::int64_t cumulative = 0;
    for (int i = 0; i < 33; ++i) {
        InkEncoderState::Sample& sample = state->samples[i];
        // Coordinates carry 8 fraction bits: 100 units are stored as 25600, and 20000 as 5120000.
        // The y values run 0, 20000, 0, -20000 and repeat.
        sample.x = std::int64_t{i} * 100 * 256;
        sample.y = (i % 4 == 1 ? 20000 : i % 4 == 3 ? -20000 : 0) * std::int64_t{256};
        if (i > 0) {
            sample.dx = sample.x - state->samples[i - 1].x;
            sample.dy = sample.y - state->samples[i - 1].y;
            sample.length = static_cast<std::int64_t>(
                std::sqrt(static_cast<double>(sample.dx * sample.dx + sample.dy * sample.dy)));
            // cumulative is the path length up to and including this sample, 0 at the first one.
            cumulative += sample.length;
        }
        sample.cumulative = cumulative;
    }
    // The nodes are spread evenly along the path, one ninth of its length apart.
    for (int k = 0; k < kInkFitNodes; ++k)
        state->fitted[k].t = k * cumulative / 9;
    state->ratioLimit = std::int64_t{1} << 40; // let the error decide
    EXPECT_FALSE(InkEncoderFit(state, 1, true));
    // The error has to be kept in 64 bits; cut to 32 it could look small and the piece would be
    // accepted.
    EXPECT_GT(state->error, std::int64_t{1} << 31);
    InkEncoderFree(state);
}

// The fixed seed makes every run use the same strokes. Every third round jumps anywhere within
// 45000 units of the origin, so neighbours can be 90000 apart, beyond 16 bits; the others walk at
// most 30 units per axis.
TEST_F(InkEncoderTest, AnyOffsetsEncodeIntoStreamsThatDecode) {
    std::mt19937 random(1110);
    for (int round = 0; round < 60; ++round) {
        std::vector<LPoint> points;
        const int count = 1 + static_cast<int>(random() % 400);
        const bool wide = round % 3 == 0;
        LPoint at(0, 0);
        for (int i = 0; i < count; ++i) {
            if (wide)
                at = LPoint(static_cast<std::int32_t>(random() % 90001) - 45000,
                            static_cast<std::int32_t>(random() % 90001) - 45000);
            else
                at = LPoint(at.x + static_cast<int>(random() % 61) - 30,
                            at.y + static_cast<int>(random() % 61) - 30);
            points.push_back(at);
        }
        const CString bytes = EncodeWholeStroke(points);
        // Encoding twice must give equal bytes, so no state may leak from one stroke into the
        // next.
        EXPECT_EQ(EncodeWholeStroke(points), bytes);
        ASSERT_TRUE(DecodeStream(bytes, kInkDecodePoints).clean) << "round " << round;
        ASSERT_TRUE(DecodeStream(bytes, kInkDecodeControlPoints).clean) << "round " << round;
    }
}

class InkEncoderCorpusTest : public InkEncoderTest {};

TEST_F(InkEncoderCorpusTest, EveryStrokeDecodesAndEndsNearItsPoints) {
    for (const CorpusStroke& stroke : MakeInkStrokeCorpus()) {
        SCOPED_TRACE(stroke.name);
        const CString bytes = EncodeWholeStroke(stroke.points);
        EXPECT_EQ(EncodeWholeStroke(stroke.points), bytes) << "not deterministic";
        const Decoded points = DecodeStream(bytes, kInkDecodePoints);
        const Decoded controls = DecodeStream(bytes, kInkDecodeControlPoints);
        ASSERT_TRUE(points.clean);
        ASSERT_TRUE(controls.clean);
        EXPECT_EQ(controls.strokes, 1);
        ASSERT_FALSE(controls.points.empty());

        // The stream holds positions relative to the stroke's first point, so the originals are
        // shifted the same way before comparing.
        std::vector<POINT> offsets;
        for (const LPoint& point : stroke.points)
            offsets.push_back(CStrokeEncoder::OffsetOf(point, stroke.points[0]));
        // The first kind decides for the whole stroke: curves come as one start and three points
        // per piece, polylines as plain points that are all ends.
        const bool curves = controls.kinds[0] == kInkKindControlPoints;
        if (curves) {
            EXPECT_EQ(controls.points.size() % 3, 1u);
        }
        for (std::size_t i = 0; i < controls.points.size(); i += curves ? 3 : 1) {
            const POINT end = controls.points[i];
            // Distance is the larger of the x and y differences, and the smallest over all input
            // points counts.
            int nearest = 1 << 30;
            for (const POINT& offset : offsets)
                nearest = std::min(
                    nearest, std::max(std::abs(end.x - offset.x), std::abs(end.y - offset.y)));
            EXPECT_LE(nearest, 4) << "piece end " << i / 3;
        }
    }
}

} // namespace
