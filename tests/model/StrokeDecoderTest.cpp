/*
 * Checks the decoding of compressed ink strings into points, mostly on strokes built with
 * InkRecordWriter. There are two ways in: DecodePoints needs a successful Open first and can take
 * one stroke over several calls, while DecodeCurves opens and closes the holder by itself. Both
 * return the number of points, or 0 on refusal, and then leave the caller's array as it was.
 * Corrupt data also puts an opened holder into a failed state that lasts until the next Open. The
 * last test feeds seed files, whole and cut short, to the fuzz entry point.
 */
#include "model/StrokeDecoder.h"

#include "platform/Diagnostics.h"
#include "tests/support/InkCodecEnvironment.h"
#include "tests/support/InkRecordWriter.h"
#include "tests/support/StrokeDecoderFuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using Pair = InkRecordWriter::Pair;

// Narrows to 16 bits before filling the POINT, so expected values have to stay within -32768 to
// 32767.
POINT Packed(int x, int y) {
    return POINT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

class CStrokeDecoderTest : public ::testing::Test {
protected:
    // A curve stroke of `pieces` pieces, the end of data after it.
    static CString CurveStroke(int pieces, int* firstRecordBytes = nullptr) {
        InkRecordWriter writer;
        writer.FirstCurve(std::nullopt, {6, 2}, {1, 0}, {0, 1});
        // Measured before further records follow, so a caller can cut the string exactly between
        // two records.
        if (firstRecordBytes)
            *firstRecordBytes = static_cast<int>(writer.Bytes().size());
        for (int i = 1; i < pieces; ++i)
            writer.NextCurve({i % 2 ? -3 : 5, 4}, {0, 1}, {1, 0});
        return writer.EndOfData().String();
    }
};

TEST_F(CStrokeDecoderTest, DecodesTheFirstStrokeAsPackedPoints) {
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    // The leftover point shows that a successful call replaces the array and does not append to
    // it.
    std::vector<POINT> points{Packed(1, 2)};
    EXPECT_EQ(decoder.DecodePoints(points, CString(std::string_view("\x31\x05", 2))), 1);
    EXPECT_EQ(points, (std::vector<POINT>{Packed(0, 0)}));

    // Decoding ends with the first stroke, so the second adds no point. Written steps come out
    // eight times as large: (-2, 3) gives (-16, 24).
    const CString twoStrokes = InkRecordWriter()
                                   .Polyline(std::nullopt, {{-2, 3}})
                                   .Polyline(Pair{1, 1}, {})
                                   .EndOfData()
                                   .String();
    decoder.Open(kInkDecodePoints);
    EXPECT_EQ(decoder.DecodePoints(points, twoStrokes), 2);
    EXPECT_EQ(points, (std::vector<POINT>{Packed(0, 0), Packed(-16, 24)}));
}

TEST_F(CStrokeDecoderTest, DecodesAStreamArrivingInPieces) {
    int first = 0;
    const CString stroke = CurveStroke(4, &first);
    CStrokeDecoder whole;
    whole.Open(kInkDecodePoints);
    std::vector<POINT> expected;
    ASSERT_GT(whole.DecodePoints(expected, stroke), 17);

    CStrokeDecoder live;
    live.Open(kInkDecodePoints);
    std::vector<POINT> points;
    std::vector<POINT> joined;
    const int firstPiece = live.DecodePoints(points, stroke.Left(first));
    EXPECT_GT(firstPiece, 1);
    joined = points;
    // The second call returns just the new points, because the holder remembers where the stroke
    // stood. The array is replaced by each call, so the test joins the parts itself.
    EXPECT_EQ(live.DecodePoints(points, stroke.Mid(first)),
              static_cast<int>(expected.size()) - firstPiece);
    joined.insert(joined.end(), points.begin(), points.end());
    EXPECT_EQ(joined, expected);
}

TEST_F(CStrokeDecoderTest, DecodesEverythingAnEncoderCanWrite) {
    // Past the 2048 bytes of older holders, up to the 4096 an encoder writes.
    InkRecordWriter writer;
    writer.FirstCurve(std::nullopt, {6, 2}, {30, -30}, {15, -15});
    // Stopping at 4080 leaves room for the last record and the end of data; the assertions below
    // check that the total stays within the buffer.
    while (writer.Bytes().size() < 4080)
        writer.NextCurve({1, 1}, {30, -30}, {15, -15});
    const CString stroke = writer.EndOfData().String();
    ASSERT_GT(stroke.GetLength(), 2048);
    ASSERT_LE(stroke.GetLength(), CStrokeDecoder::kBufferBytes);
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    std::vector<POINT> points;
    EXPECT_GT(decoder.DecodePoints(points, stroke), 1000);
}

TEST_F(CStrokeDecoderTest, RefusesWhatItCannotFeedAndLeavesTheArray) {
    const std::vector<POINT> before{Packed(1, 2), Packed(3, 4)};
    CStrokeDecoder decoder;
    std::vector<POINT> points = before;
    EXPECT_EQ(decoder.DecodePoints(points, CurveStroke(2)), 0) << "closed";
    decoder.Open(kInkDecodePoints);
    EXPECT_EQ(decoder.DecodePoints(points, CString()), 0);
    EXPECT_EQ(decoder.DecodePoints(points, CString('\x05', CStrokeDecoder::kBufferBytes + 1)), 0);
    EXPECT_EQ(points, before);
    // The string has 2 bytes, so a count of 3 would read past its end and is refused.
    EXPECT_FALSE(decoder.FeedBytes(CString("ab"), 3));
    // The holder has no run-time class of its own and answers with that of its base.
    EXPECT_EQ(decoder.GetRuntimeClass(), RUNTIME_CLASS(CObject));
}

TEST_F(CStrokeDecoderTest, CorruptStreamIsTracedAndFailsTheHolderUntilReopened) {
    const std::vector<POINT> before{Packed(7, 7)};
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    std::vector<POINT> points = before;
    CDiagnosticCapture capture;
    EXPECT_EQ(decoder.DecodePoints(points, CString('\0', 40)), 0);
    EXPECT_NE(capture.TraceText().find("corrupt"), std::string::npos);
    EXPECT_EQ(points, before);
    EXPECT_TRUE(decoder.HasFailed());
    // The stroke is valid, yet the failed state still refuses it. The same stroke decodes after
    // the next Open.
    EXPECT_EQ(decoder.DecodePoints(points, CurveStroke(1)), 0);
    decoder.Open(kInkDecodePoints);
    EXPECT_FALSE(decoder.HasFailed());
    EXPECT_GT(decoder.DecodePoints(points, CurveStroke(1)), 1);
}

TEST_F(CStrokeDecoderTest, OpenOnAnOpenHolderReplacesItsState) {
    // The sanitizer build reports the state of the first Open if it leaked.
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    decoder.Open(kInkDecodePoints);
    EXPECT_TRUE(decoder.IsOpen());
}

TEST_F(CStrokeDecoderTest, OpenFailsWithoutTables) {
    const ScopedInkTablesUnloaded unloaded;
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    EXPECT_FALSE(decoder.IsOpen());
    std::vector<POINT> points;
    EXPECT_EQ(decoder.DecodePoints(points, CString("\x31\x05")), 0);
    // DecodeCurves opens the holder itself, so it fails here for the same reason.
    EXPECT_EQ(decoder.DecodeCurves(CString("\x31\x05"), points), 0);
}

TEST_F(CStrokeDecoderTest, DecodeCurvesGivesControlPointsOrThePolylinePoints) {
    CStrokeDecoder decoder;
    std::vector<POINT> points;
    EXPECT_EQ(decoder.DecodeCurves(CString(), points), 0);
    EXPECT_FALSE(decoder.IsOpen());
    const CString dash = InkRecordWriter().Polyline(std::nullopt, {{13, 0}}).EndOfData().String();
    EXPECT_EQ(decoder.DecodeCurves(dash, points), 2);
    EXPECT_EQ(points, (std::vector<POINT>{Packed(0, 0), Packed(104, 0)}));
    EXPECT_FALSE(decoder.IsOpen());
    // 41 pieces: 121 control points in the first call, the last 3 in the next.
    EXPECT_EQ(decoder.DecodeCurves(CurveStroke(41), points), 3 * 41 + 1);
    // One start point and three per piece make 301, more than two calls of 121 could hold, so the
    // loop has to go round repeatedly.
    EXPECT_EQ(decoder.DecodeCurves(CurveStroke(100), points), 3 * 100 + 1);
    const std::vector<POINT> before = points;
    EXPECT_EQ(decoder.DecodeCurves(CString('\0', 40), points), 0);
    EXPECT_EQ(points, before);
}

// The fuzz target's entry point over the seed corpus, and over the seeds cut at every length.
TEST(StrokeDecoderFuzzTest, SeedCorpusRunsClean) {
    const char* data = std::getenv("TANDREL_TEST_DATA");
    // Has to stop the test here, since a path must not be built from a null pointer.
    ASSERT_NE(data, nullptr);
    const std::filesystem::path seeds = std::filesystem::path(data) / "inkcodec-seeds";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // Runs from 0 up to and including the full size, so the empty input and the whole seed are
        // covered too.
        for (std::size_t size = 0; size <= bytes.size(); ++size)
            RunStrokeDecoderFuzzInput(bytes.data(), size);
        ++files;
    }
    // Keeps an empty or nearly empty seed directory from passing unnoticed.
    EXPECT_GE(files, 5);
}

} // namespace
