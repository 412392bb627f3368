/*
 * Checks how points turn into encoded bytes and when those bytes become available. The smaller
 * tests pin the capping of offsets, the dropping of repeats and the answers of an encoder that is
 * not open. PlayLive then runs a whole stroke as a writing view would: the encoder is opened and
 * fed in small moves, its new bytes are taken after each move and passed to one peer decoder, and
 * stroke and data are ended before the last take. The corpus test compares that result with
 * encoding and decoding the same stroke in one go.
 */
#include "model/StrokeEncoder.h"

#include "model/StrokeDecoder.h"
#include "tests/support/InkCodecEnvironment.h"
#include "tests/support/InkStrokeCorpus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

class CStrokeEncoderTest : public ::testing::Test {};

TEST(CStrokeEncoderOffsetTest, ClampsTheWholeDifferenceIntoTheOffsetRange) {
    // The extreme case subtracts kMin from kMax, which does not fit in 32 bits, so the difference
    // has to be formed in a wider type before it is capped. The lower cap is -32766 because -32767
    // is the value of the gap mark.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        LPoint point;
        LPoint origin;
        POINT offset;
    } cases[] = {
        {{9, 5}, {5, 5}, {4, 0}},
        {{40005, 5}, {5, 5}, {32511, 0}},
        {{-39995, 5}, {5, 5}, {-32766, 0}},
        {{5, 32516}, {5, 5}, {0, 32511}},
        {{5, -32761}, {5, 5}, {0, -32766}},
        {{kMax, kMin}, {kMin, kMax}, {32511, -32766}},
        {{-32766, 32511}, {0, 0}, {-32766, 32511}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStrokeEncoder::OffsetOf(c.point, c.origin), c.offset)
            << c.point.x << "," << c.point.y;
}

TEST_F(CStrokeEncoderTest, PutPointsSkipsRepeatsAndFeedsOffsets) {
    // (5, 5), (5, 5), (105, 5) from (5, 5): the offsets (0, 0) and (100, 0), a dash of 104.
    CStrokeEncoder encoder;
    encoder.Open();
    const LPoint points[] = {{5, 5}, {5, 5}, {105, 5}};
    // Ending a stroke that has no points is accepted and writes nothing, which PlayLive relies on
    // for its first call.
    EXPECT_EQ(encoder.PutPoints(kInkEndStroke, 0, nullptr, {}), 0);
    EXPECT_EQ(encoder.PutPoints(kInkAddPoints, 3, points, points[0]), 0);
    EXPECT_GT(encoder.PutPoints(kInkEndStroke, 0, nullptr, {}), 0);
    EXPECT_GT(encoder.PutPoints(kInkEndData, 0, nullptr, {}), 0);
    CStrokeDecoder decoder;
    std::vector<POINT> controls;
    // A straight dash decodes to two control points, its start and its end.
    EXPECT_EQ(decoder.DecodeCurves(encoder.GetAllBytes(), controls), 2);
    EXPECT_EQ(controls[1], (POINT{104, 0}));
    EXPECT_EQ(encoder.PutPoints(kInkAddPoints, 0, points, points[0]), 0) << "no call made";
}

TEST_F(CStrokeEncoderTest, FreshClosedAndFailedHoldersAnswerEmpty) {
    CStrokeEncoder encoder;
    const LPoint point(0, 0);
    EXPECT_EQ(encoder.PutPoints(kInkAddPoints, 1, &point, point), -1);
    EXPECT_EQ(encoder.PutPoints(kInkEndStroke, 0, nullptr, point), -1);
    EXPECT_TRUE(encoder.GetAllBytes().IsEmpty());
    EXPECT_TRUE(encoder.TakeNewBytes().IsEmpty());
    encoder.Open();
    encoder.Open(); // the sanitizer build reports the first state if it leaked
    EXPECT_TRUE(encoder.GetAllBytes().IsEmpty());
    EXPECT_TRUE(encoder.TakeNewBytes().IsEmpty());
    encoder.PutPoints(kInkAddPoints, 1, &point, point);
    EXPECT_TRUE(encoder.TakeNewBytes().IsEmpty()) << "a lone point writes nothing yet";
    encoder.PutPoints(kInkEndStroke, 0, nullptr, point);
    // The take gives out one byte, while GetAllBytes answers two: the byte already taken and a
    // closing one that no take has delivered.
    EXPECT_EQ(encoder.TakeNewBytes(), CString("\x31"));
    EXPECT_TRUE(encoder.TakeNewBytes().IsEmpty());
    EXPECT_EQ(encoder.GetAllBytes(), CString("\x31\x05")) << "the take mark does not count";
    EXPECT_EQ(encoder.GetRuntimeClass(), RUNTIME_CLASS(CObject));

    // Lives to the end of the test, so Open and the calls after it run without the tables. Open
    // reports the failure through IsOpen.
    const ScopedInkTablesUnloaded unloaded;
    CStrokeEncoder failed;
    failed.Open();
    EXPECT_FALSE(failed.IsOpen());
    EXPECT_EQ(failed.PutPoints(kInkAddPoints, 1, &point, point), -1);
    EXPECT_TRUE(failed.GetAllBytes().IsEmpty());
}

// The live-ink protocol of a writing view, with every take sent on to one peer decoder.
struct LiveStroke {
    CString takes;
    CString all;
    std::vector<POINT> peerPoints;
    std::size_t largestTake = 0;
};

LiveStroke PlayLive(const std::vector<LPoint>& points, std::size_t burstAt) {
    LiveStroke live;
    CStrokeEncoder encoder;
    CStrokeDecoder peer;
    encoder.Open();
    peer.Open(kInkDecodePoints);
    // The peer is opened once and keeps its state from take to take, so later bytes continue the
    // earlier ones.
    auto send = [&](const CString& take) {
        if (take.IsEmpty())
            return;
        live.takes += take;
        live.largestTake = std::max(live.largestTake, static_cast<std::size_t>(take.GetLength()));
        std::vector<POINT> decoded;
        peer.DecodePoints(decoded, take);
        live.peerPoints.insert(live.peerPoints.end(), decoded.begin(), decoded.end());
    };
    const LPoint origin = points[0];
    encoder.PutPoints(kInkEndStroke, 0, nullptr, origin);
    encoder.PutPoints(kInkAddPoints, 1, &points[0], origin);
    std::size_t at = 1;
    for (std::size_t move = 0; at + 1 < points.size(); ++move) {
        // Moves bring one to four points; one move brings a burst of the rest but the last.
        std::size_t count = at >= burstAt ? points.size() - 1 - at : 1 + move % 4;
        // Keeps the last point back for the closing call. With 10 points and burstAt 5, the moves
        // bring 1, 2 and 3 points, then a burst of 2, and point 9 is left.
        count = std::min(count, points.size() - 1 - at);
        encoder.PutPoints(kInkAddPoints, static_cast<int>(count), &points[at], origin);
        send(encoder.TakeNewBytes());
        at += count;
    }
    encoder.PutPoints(kInkAddPoints, static_cast<int>(points.size() - at), &points[at], origin);
    encoder.PutPoints(kInkEndStroke, 0, nullptr, origin);
    encoder.PutPoints(kInkEndData, 0, nullptr, origin);
    send(encoder.TakeNewBytes());
    live.all = encoder.GetAllBytes();
    encoder.Close();
    return live;
}

TEST_F(CStrokeEncoderTest, LiveTakesAddUpAndDecodePieceByPieceAsAWhole) {
    std::size_t largest = 0;
    for (const CorpusStroke& stroke : MakeInkStrokeCorpus()) {
        SCOPED_TRACE(stroke.name);
        const LiveStroke live = PlayLive(stroke.points, stroke.points.size() / 2);
        // Holds only because the data was ended before the last take, which flushes the closing
        // bytes too.
        EXPECT_EQ(live.takes, live.all);
        EXPECT_EQ(live.all, EncodeWholeStroke(stroke.points));
        CStrokeDecoder whole;
        whole.Open(kInkDecodePoints);
        std::vector<POINT> expected;
        whole.DecodePoints(expected, live.all);
        EXPECT_EQ(live.peerPoints, expected);
        largest = std::max(largest, live.largestTake);
    }
    EXPECT_GT(largest, 127u) << "the corpus should hold a burst past 127 bytes";
}

} // namespace
