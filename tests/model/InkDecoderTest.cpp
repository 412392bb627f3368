/*
 * Decodes ink streams and compares the answers, in order, with expected ones. InkRecordWriter or a
 * literal supplies the bytes; Decode feeds them to a decoder, calls InkDecode until the stream is
 * over and turns each answer into text, so whole runs compare as lists of strings. That makes it
 * cheap to demand the same result from split feeds, small output arrays and the bit-by-bit
 * reading. Tests on argument checks and on single answers call the decoder directly instead. A
 * decoder needs the global code tables loaded before it is created.
 */
#include "model/InkDecoder.h"

#include "tests/support/InkRecordWriter.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using Pair = InkRecordWriter::Pair;
using Events = std::vector<std::string>;

// Settings for one Decode call; the defaults feed the whole stream at once, in points mode, with
// the fast reader.
struct DecodeOptions {
    std::int16_t mode = kInkDecodePoints;
    std::vector<std::size_t> parts; // sizes of the first feeds; the rest is fed last
    std::int16_t maxCount = 128;
    bool bitByBit = false;
    // Handed to InkDecoder as a 16-bit signed size, so it must not exceed 32767.
    std::size_t bufferBytes = 4096;

    // The comma operator assigns first and then answers the object itself, so calls chain on a
    // temporary, which lives until the full expression with the Decode call ends.
    DecodeOptions& Mode(std::int16_t value) { return mode = value, *this; }
    DecodeOptions& Parts(std::vector<std::size_t> value) { return parts = value, *this; }
    DecodeOptions& MaxCount(std::int16_t value) { return maxCount = value, *this; }
    DecodeOptions& BitByBit() { return bitByBit = true, *this; }
    DecodeOptions& BufferBytes(std::size_t value) { return bufferBytes = value, *this; }
};

// Decodes a stream and answers every answer of InkDecode as text: each point "(x,y)", with a
// "c" before control points, "end" for the end of a stroke, "eod" for the end of data,
// "corrupt", and "0" when the bytes ran out. Stops at the second "eod" or "corrupt".
Events Decode(const std::vector<BYTE>& bytes, const DecodeOptions& options = DecodeOptions()) {
    // Declared before the decoder is made, so the storage outlives it; the state is freed before
    // the function returns.
    std::vector<BYTE> buffer(options.bufferBytes);
    InkDecoderState* state =
        InkDecoder(buffer.data(), static_cast<std::int16_t>(buffer.size()), options.mode);
    EXPECT_NE(state, nullptr);
    if (!state)
        return {};
    if (options.bitByBit)
        InkDecoderUseBitByBitReading(state);
    std::vector<std::size_t> parts = options.parts;
    std::size_t fed = 0;
    // Feeds the next listed part, clipped to what is left, or everything left once the list is
    // used up. A size of 0 is skipped because InkDecoderFeed answers 0 for it, which would fail
    // the check.
    auto feedNext = [&]() {
        std::size_t size = bytes.size() - fed;
        if (!parts.empty()) {
            size = std::min(parts.front(), size);
            parts.erase(parts.begin());
        }
        if (size > 0) {
            EXPECT_EQ(InkDecoderFeed(state, bytes.data() + fed, static_cast<std::int16_t>(size)),
                      1);
        }
        fed += size;
    };
    feedNext();

    Events events;
    int finals = 0;
    // Holds at least one point, so the output pointer is usable even for a maximum count of 0.
    std::vector<POINT> out(static_cast<std::size_t>(std::max<int>(options.maxCount, 1)));
    // Asking on after the first final answer shows that the decoder repeats it. The limit on calls
    // stops a decoder that would never finish.
    for (int calls = 0; calls < 100000 && finals < 2; ++calls) {
        std::int16_t kind = 0;
        const std::int16_t answer = InkDecode(state, out.data(), options.maxCount, &kind);
        if (answer > 0) {
            for (std::int16_t i = 0; i < answer; ++i)
                events.push_back((kind == kInkKindControlPoints ? "c(" : "(") +
                                 std::to_string(out[i].x) + "," + std::to_string(out[i].y) + ")");
        } else if (answer == 0) {
            // Running dry between two parts is not recorded, so a split feed gives the same events
            // as a whole one. Only a 0 with every byte fed ends the list.
            if (fed < bytes.size()) {
                feedNext();
                continue;
            }
            events.push_back("0");
            break;
        } else {
            events.push_back(answer == kInkEndOfStroke   ? "end"
                             : answer == kInkEndOfStream ? "eod"
                             : answer == kInkCorrupt     ? "corrupt"
                                                         : std::to_string(answer));
            finals += answer == kInkEndOfStream || answer == kInkCorrupt;
        }
    }
    InkDecoderFree(state);
    return events;
}

std::size_t PointCount(const Events& events) {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [](const auto& e) { return e[0] == '(' || e[0] == 'c'; }));
}

class InkDecoderTest : public ::testing::Test {};

// The stream is a function because kStreamCases is initialised before the test environment loads
// the code tables; the bytes are made when the test runs.
struct StreamCase {
    const char* name;
    std::function<std::vector<BYTE>()> stream;
    Events expected; // in both modes
};

// One stroke that starts at the origin, with each further pair taken as a step from the point
// before, followed by the end of data.
std::vector<BYTE> Polyline(const std::vector<Pair>& further) {
    return InkRecordWriter().Polyline(std::nullopt, further).EndOfData().Bytes();
}

// One step is 8 units, so {2, 0} lands on (16,0), and the next stroke starts one step from there
// at (24,8). In the escape case 124 steps reach 992, -327 more reach -1624 and 248 more reach 360.
// A stream cut inside a piece is corrupt and does not even give the points of the whole piece
// before it, while one that stops between pieces only answers 0, since more bytes may follow.
const StreamCase kStreamCases[] = {
    {"OnePointStroke",
     [] {
         return std::vector<BYTE>{0x31, 0x05};
     },
     {"(0,0)", "end", "eod", "eod"}},
    {"EndOfDataAlone", [] { return std::vector<BYTE>{0x05}; }, {"eod", "eod"}},
    {"TwoStrokesCarryThePosition",
     [] {
         return InkRecordWriter()
             .Polyline(std::nullopt, {{2, 0}})
             .Polyline(Pair{1, 1}, {})
             .EndOfData()
             .Bytes();
     },
     {"(0,0)", "(16,0)", "end", "(24,8)", "end", "eod", "eod"}},
    {"EscapesAtMaxMinAndTwiceMax",
     [] {
         return Polyline({{124, 0}, {-327, 0}, {248, 0}});
     },
     {"(0,0)", "(992,0)", "(-1624,0)", "(360,0)", "end", "eod", "eod"}},
    {"RunOfZeroBytes", [] { return std::vector<BYTE>(64, 0); }, {"corrupt", "corrupt"}},
    {"CutInsideARecord",
     [] {
         auto bytes = InkRecordWriter()
                          .FirstCurve(std::nullopt, {10, 3}, {1, 1}, {0, 1})
                          .NextCurve({10, 3}, {1, 1}, {1, 0})
                          .Bytes();
         bytes.pop_back();
         return bytes;
     },
     {"corrupt", "corrupt"}},
    {"StreamWithoutEndOfData",
     [] { return InkRecordWriter().Polyline(std::nullopt, {}).Bytes(); },
     {"(0,0)", "0"}},
};

void PrintTo(const StreamCase& streamCase, std::ostream* out) {
    *out << streamCase.name;
}

class InkDecoderStreamTest : public InkDecoderTest,
                             public ::testing::WithParamInterface<StreamCase> {};

TEST_P(InkDecoderStreamTest, DecodesAsExpectedInBothModes) {
    const std::vector<BYTE> bytes = GetParam().stream();
    EXPECT_EQ(Decode(bytes), GetParam().expected);
    // Polyline points keep their kind in control-point mode, so one expected list serves both
    // modes.
    EXPECT_EQ(Decode(bytes, DecodeOptions().Mode(kInkDecodeControlPoints)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, InkDecoderStreamTest, ::testing::ValuesIn(kStreamCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(InkDecoderTest, MaximumCountZeroAnswersZeroAndChangesNothing) {
    BYTE buffer[16];
    InkDecoderState* state = InkDecoder(buffer, sizeof buffer, kInkDecodePoints);
    const BYTE bytes[] = {0x31, 0x05};
    ASSERT_EQ(InkDecoderFeed(state, bytes, 2), 1);
    POINT out[4];
    // An arbitrary mark: it has to survive a call with count 0, which must not write the kind.
    std::int16_t kind = 77;
    EXPECT_EQ(InkDecode(state, out, 0, &kind), 0);
    EXPECT_EQ(kind, 77);
    EXPECT_EQ(InkDecode(state, out, 4, &kind), 1);
    EXPECT_EQ(out[0], (POINT{0, 0}));
    EXPECT_EQ(kind, kInkKindPoints);
    // The end of the stroke is due at this moment, yet count 0 must not use it up; the next call
    // still answers it.
    EXPECT_EQ(InkDecode(state, out, 0, &kind), 0);
    EXPECT_EQ(InkDecode(state, out, 4, &kind), kInkEndOfStroke);
    InkDecoderFree(state);
}

TEST_F(InkDecoderTest, StreamCutAtARecordBoundaryDecodesAsOneFeed) {
    InkRecordWriter writer;
    writer.FirstCurve(std::nullopt, {12, -4}, {2, -1}, {0, 1});
    // The length after the first piece is where the split feed below breaks the stream, so each
    // part holds whole pieces.
    const std::size_t first = writer.Bytes().size();
    writer.NextCurve({-6, 9}, {-1, 2}, {1, 0}).NextCurve({3, 3}, {0, 0}, {0, 0}).EndOfData();
    const std::vector<BYTE> bytes = writer.Bytes();
    for (std::int16_t mode : {kInkDecodePoints, kInkDecodeControlPoints}) {
        const Events whole = Decode(bytes, DecodeOptions().Mode(mode));
        EXPECT_EQ(Decode(bytes, DecodeOptions().Mode(mode).Parts({first})), whole);
        // Three points a call is fewer than these pieces give, so the decoder has to resume in the
        // middle of its pending points.
        EXPECT_EQ(Decode(bytes, DecodeOptions().Mode(mode).MaxCount(3)), whole);
        EXPECT_EQ(whole.back(), "eod");
    }
}

TEST_F(InkDecoderTest, PolylineHoldsAtMost32FurtherPoints) {
    Events expected{"(0,0)"};
    for (int i = 1; i <= 32; ++i)
        expected.push_back("(" + std::to_string(8 * i) + ",0)");
    expected.insert(expected.end(), {"end", "eod", "eod"});
    EXPECT_EQ(Decode(Polyline(std::vector<Pair>(32, Pair{1, 0}))), expected);
    // One point over the limit spoils the whole record: not even the start point is answered.
    EXPECT_EQ(Decode(Polyline(std::vector<Pair>(33, Pair{1, 0}))), (Events{"corrupt", "corrupt"}));
}

TEST_F(InkDecoderTest, PointsModeDropsPointsWithinOneUnitOfTheLast) {
    // A piece that stays at the origin, then a straight one 80 units long.
    const std::vector<BYTE> bytes = InkRecordWriter()
                                        .FirstCurve(std::nullopt, {0, 0}, {0, 0}, {0, 0})
                                        .NextCurve({10, 0}, {0, 0}, {0, 0})
                                        .EndOfData()
                                        .Bytes();
    const Events points = Decode(bytes);
    // All points of the first piece fall on the start, so it leaves one. The straight piece of 10
    // steps, 80 units, adds 16, which puts its end at index 16.
    EXPECT_EQ(PointCount(points), 1u + 16u);
    EXPECT_EQ(points[0], "(0,0)");
    EXPECT_EQ(points[16], "(80,0)");
    const Events controls = Decode(bytes, DecodeOptions().Mode(kInkDecodeControlPoints));
    // Control points are not thinned out: two pieces give 2 * 3 + 1 = 7, although those of the
    // first piece coincide.
    EXPECT_EQ(PointCount(controls), 7u);
    EXPECT_EQ(controls[6], "c(80,0)");
}

TEST_F(InkDecoderTest, ControlPointsOfKPiecesAre3kPlus1OfKindTwo) {
    InkRecordWriter writer;
    writer.FirstCurve(std::nullopt, {5, 5}, {1, 0}, {0, 0});
    writer.NextCurve({5, -5}, {0, 1}, {1, 1}).NextCurve({-3, 4}, {-1, -1}, {0, -1}).EndOfData();
    const Events events = Decode(writer.Bytes(), DecodeOptions().Mode(kInkDecodeControlPoints));
    // Three pieces give 3 * 3 + 1 = 10 control points, and then come the end of the stroke and the
    // end of data twice.
    ASSERT_EQ(events.size(), 10u + 3u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(events[i][0], 'c') << events[i];
    // Piece ends are the quantised end positions.
    EXPECT_EQ(events[3], "c(40,40)");
    // Ends add up in steps of 8 units: (5,5) and (5,-5) make (10,0), so (80,0), and (-3,4) more
    // makes (7,4), so (56,32). Each piece adds three points, which puts its end at index 3, 6 and
    // 9.
    EXPECT_EQ(events[6], "c(80,0)");
    EXPECT_EQ(events[9], "c(56,32)");
}

TEST_F(InkDecoderTest, PositionsBeyondThirtyTwoBitsAreCorruptAndPointsSaturate) {
    // Each stroke starts 32767 steps further right; the 33rd passes 2^31 / 256 units.
    InkRecordWriter writer(16384);
    // A stroke at the origin comes first and takes events 0 and 1, a point and an end.
    writer.Polyline(std::nullopt, {});
    for (int i = 0; i < 40; ++i)
        writer.Polyline(Pair{32767, 0}, {});
    // Steps of 32767 are long chains of escapes, so the decoder gets 16384 bytes instead of the
    // default 4096.
    const Events events = Decode(writer.EndOfData().Bytes(), DecodeOptions().BufferBytes(16384));
    // The true position is 32767 * 8 = 262136 units, which a point clamps to 32767. The decoder
    // goes on from the true one: 32 such steps make 8388352, still below 2^31 / 256 = 8388608, and
    // the 33rd goes past it.
    EXPECT_EQ(events[2], "(32767,0)");
    EXPECT_EQ(events.back(), "corrupt");
}

TEST_F(InkDecoderTest, FeedRefusesOverflowAndFeedsInPlace) {
    BYTE buffer[4];
    InkDecoderState* state = InkDecoder(buffer, sizeof buffer, kInkDecodePoints);
    const BYTE bytes[] = {0x31, 0x05, 0, 0, 0};
    // Five bytes do not fit into four. The refused feeds must leave the write position at the
    // start of the buffer, because the feeds in place below begin there.
    EXPECT_EQ(InkDecoderFeed(state, bytes, 5), 0);
    EXPECT_EQ(InkDecoderFeed(state, bytes, 0), 0);
    EXPECT_EQ(InkDecoderFeed(state, nullptr, 1), 0);
    EXPECT_EQ(InkDecoderFeed(nullptr, bytes, 1), 0);
    // The caller may put bytes straight into the decoder's buffer and then feed that same address;
    // the second byte goes right behind the first.
    buffer[0] = 0x31;
    EXPECT_EQ(InkDecoderFeed(state, buffer, 1), 1);
    buffer[1] = 0x05;
    EXPECT_EQ(InkDecoderFeed(state, buffer + 1, 1), 1);
    POINT out[4];
    std::int16_t kind = 0;
    EXPECT_EQ(InkDecode(state, out, 4, &kind), 1);
    EXPECT_EQ(InkDecode(state, out, 4, &kind), kInkEndOfStroke);
    EXPECT_EQ(InkDecode(state, out, 4, &kind), kInkEndOfStream);
    InkDecoderFree(state);
}

TEST_F(InkDecoderTest, RefusesBadArguments) {
    BYTE buffer[8];
    EXPECT_EQ(InkDecoder(buffer, sizeof buffer, 3), nullptr);
    EXPECT_EQ(InkDecoder(buffer, 0, kInkDecodePoints), nullptr);
    EXPECT_EQ(InkDecoder(nullptr, 8, kInkDecodePoints), nullptr);
    // Freeing null is allowed, so callers need no check after a refused creation.
    InkDecoderFree(nullptr);
    POINT out[1];
    EXPECT_EQ(InkDecode(nullptr, out, 1, nullptr), kInkCorrupt);
}

// Whole decodes with the fast reader equal those with the bit-by-bit reading, on valid
// streams and on the same streams damaged.
TEST_F(InkDecoderTest, FastReadingDecodesAsTheBitByBitReading) {
    std::mt19937 random(1109);
    // Answers a number from -range to range, both included: for 20 the remainder by 41 is 0 to 40,
    // less 20.
    auto small = [&](int range) { return static_cast<int>(random() % (2 * range + 1)) - range; };
    for (int round = 0; round < 300; ++round) {
        InkRecordWriter writer;
        const int strokes = 1 + static_cast<int>(random() % 3);
        for (int s = 0; s < strokes; ++s) {
            // The first stroke has no start of its own; later ones begin at an offset from where
            // the stroke before ended.
            std::optional<Pair> start;
            if (s > 0)
                start = Pair{small(400), small(300)};
            // About a third of the strokes are polylines with up to two further points, all the
            // same pair, because the vector is filled from one value.
            if (random() % 3 == 0) {
                writer.Polyline(start,
                                std::vector<Pair>(random() % 3, Pair{small(200), small(90)}));
                continue;
            }
            writer.FirstCurve(start, {small(150), small(100)}, {small(40), small(40)},
                              {small(20), small(20)});
            for (int p = static_cast<int>(random() % 4); p > 0; --p)
                writer.NextCurve({small(150), small(100)}, {small(40), small(40)},
                                 {small(20), small(20)});
        }
        std::vector<BYTE> bytes = writer.EndOfData().Bytes();
        // Odd rounds flip a single bit anywhere in the stream, which may hit a piece kind, a
        // number or the end mark.
        if (round % 2)
            bytes[random() % bytes.size()] ^= static_cast<BYTE>(1u << (random() % 8));
        for (std::int16_t mode : {kInkDecodePoints, kInkDecodeControlPoints}) {
            const Events fast = Decode(bytes, DecodeOptions().Mode(mode));
            ASSERT_EQ(Decode(bytes, DecodeOptions().Mode(mode).BitByBit()), fast)
                << "round " << round;
            // Only undamaged streams have a known ending. For damaged ones it is enough that both
            // readings give the same events.
            if (round % 2 == 0) {
                ASSERT_EQ(fast.back(), "eod") << "round " << round;
            }
        }
    }
}

} // namespace
