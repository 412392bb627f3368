/*
 * Feeds hand-built packets to NetPacketReader and checks its verdict and what it then exposes.
 * Small helpers build bodies whose declared counts or lengths can disagree with the bytes present.
 * The malformed table runs as a parameterised test and separates broken framing, where the size or
 * length field is wrong, from a refused body inside good framing. The well-formed list runs in one
 * loop and compares the text and the data size.
 */
#include "net/NetPacket.h"
#include "tests/support/NetStationHarness.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Verdict = NetPacketReader::Verdict;
using Bytes = std::vector<std::uint8_t>;

// The packet is taken by value, so the caller's bytes stay as they were. The length is stored low
// byte first, 32768 becoming 00 80, and the packet needs at least four bytes.
Bytes WithLengthField(Bytes packet, WORD length) {
    packet[2] = static_cast<std::uint8_t>(length);
    packet[3] = static_cast<std::uint8_t>(length >> 8);
    return packet;
}

// Builds a zero word, the declared count and then the bytes really carried. Keeping the two
// numbers apart lets a case lie: declared 10 and carried 5 gives a count that runs past the end.
Bytes Chunk(WORD type, std::size_t declared, std::size_t carried) {
    Bytes body{0, 0, static_cast<std::uint8_t>(declared), static_cast<std::uint8_t>(declared >> 8)};
    body.resize(body.size() + carried, 0x5A);
    return MakePacket(type, 1, body);
}

// The count is written as given and not taken from the names, so a case can claim more or fewer
// names than follow the eight fixed bytes.
Bytes AnsConnect(WORD count, std::initializer_list<const char*> names) {
    Bytes body{
        1, 2, 3, 4, 1, 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    for (const char* name : names) {
        const Bytes text = TextBody(name);
        body.insert(body.end(), text.begin(), text.end());
    }
    return MakePacket(NET_ANS_CONNECT, 0, body);
}

struct MalformedCase {
    const char* name;
    Bytes bytes;
    Verdict verdict;
};

class NetPacketReaderMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(NetPacketReaderMalformedTest, IsRefused) {
    const MalformedCase& c = GetParam();
    const NetPacketReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(reader.GetVerdict(), c.verdict);
    // A refused packet must give a reason and expose no content, not even the parts that were
    // sound: NameCountPastTheEnd holds two complete names, yet Names stays empty.
    EXPECT_NE(reader.GetRefusal(), nullptr);
    EXPECT_TRUE(reader.Text().empty());
    EXPECT_TRUE(reader.Data().empty());
    EXPECT_TRUE(reader.Names().empty());
}

Bytes Big(std::size_t size, WORD lengthField) {
    Bytes packet(size, 0);
    // Setting the low byte is enough because the type is below 256; the high byte stays 0 from the
    // fill.
    packet[0] = NET_FILE_BEGIN;
    return WithLengthField(packet, lengthField);
}

// Length32768 is refused although its field agrees with the bytes received, so size alone can
// break the framing. FileData513 likewise has a true count and fails for being one over the 512
// that the well-formed list accepts.
const MalformedCase kMalformed[] = {
    {"ShortHeader", Bytes{1, 0, 5, 0, 1}, Verdict::brokenFraming},
    {"LengthLongerThanReceived", WithLengthField(MakePacket(NET_REQ_PEN, 1), 10),
     Verdict::brokenFraming},
    {"LengthShorterThanReceived", WithLengthField(MakePacket(NET_REQ_PEN, 1, Bytes{0, 0}), 8),
     Verdict::brokenFraming},
    {"LengthZero", WithLengthField(MakePacket(NET_REQ_PEN, 1), 0), Verdict::brokenFraming},
    {"LengthSeven", WithLengthField(MakePacket(NET_REQ_PEN, 1), 7), Verdict::brokenFraming},
    {"Length32768", Big(32768, 32768), Verdict::brokenFraming},
    {"TextWithoutNul", MakePacket(NET_USER_NAME, 2, Bytes{'A', 'n', 'n'}), Verdict::refusedBody},
    {"ConnectNameWithoutNul", MakePacket(NET_CONNECT, 0, Bytes{1, 2, 3, 4, 'x'}),
     Verdict::refusedBody},
    {"FixedPartCut", MakePacket(NET_ANS_CREATE_DOC, 1, Bytes{1}), Verdict::refusedBody},
    {"NameCountPastTheEnd", AnsConnect(3, {"a", "b"}), Verdict::refusedBody},
    {"BytesAfterTheNames",
     WithLengthField(
         [] {
             // Two names are present but one is declared. The length 20 is the true size, 8 header
             // + 8 fixed + 2 + 2, so the framing holds and the refusal comes from the leftover
             // name.
             Bytes packet = AnsConnect(1, {"a", "b"});
             return packet;
         }(),
         20),
     Verdict::refusedBody},
    {"FileDataEmpty", Chunk(NET_FILE_DATA, 0, 0), Verdict::refusedBody},
    {"FileData513", Chunk(NET_FILE_DATA, 513, 513), Verdict::refusedBody},
    {"FileDataPastTheEnd", Chunk(NET_FILE_DATA, 10, 5), Verdict::refusedBody},
    {"ExchangeItemCutShort", Chunk(NET_EXCH_ITEM, 100, 50), Verdict::refusedBody},
    {"ExchangeBeginCutShort", Chunk(NET_EXCH_BEGIN, 2, 1), Verdict::refusedBody},
    {"DocumentPacketWrongSize", MakePacket(28, 1, Bytes{1, 2, 3}), Verdict::refusedBody},
};

std::string MalformedName(const ::testing::TestParamInfo<MalformedCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, NetPacketReaderMalformedTest, ::testing::ValuesIn(kMalformed),
                         MalformedName);

struct WellFormedCase {
    Bytes bytes;
    std::string text;
    // Holds the number of data bytes expected; their content is not compared.
    std::size_t data;
};

TEST(NetPacketReaderTest, AcceptsEachWellFormedTypeOfTheTable) {
    const std::vector<WellFormedCase> cases = {
        {MakePacket(NET_DEBUG, 1, Bytes{0, 0, 'D', 'B', 'G', 0}), "DBG", 0},
        {MakePacket(NET_CONNECT, 0, Bytes{1, 2, 3, 4, 'h', 0}), "h", 0},
        {AnsConnect(2, {"One", "Two"}), "", 0},
        {AnsConnect(0, {}), "", 0},
        {MakePacket(NET_CREATE_DOC, 1, ByteAndText(2, "\\Doc")), "\\Doc", 0},
        {MakePacket(NET_ANS_CREATE_DOC, 1, Bytes{1, 0}), "", 0},
        {MakePacket(NET_OPEN_DOC, 0, ByteAndText(0, "Doc")), "Doc", 0},
        {MakePacket(NET_ANS_OPEN_DOC, 0, Bytes{0, 0}), "", 0},
        {MakePacket(NET_REQ_NODE, 2,
                    ByteAndText(0, "a\x0c"
                                   "b")),
         "a\x0c"
         "b",
         0},
        {MakePacket(NET_DEL_CNID, 2, ByteAndText(0, "Ann")), "Ann", 0},
        {MakePacket(NET_ANS_NODE, 2, ByteAndText(3, "o\x0cn")), "o\x0cn", 0},
        {MakePacket(NET_USER_NAME, 2, TextBody("Ann")), "Ann", 0},
        {MakePacket(NET_REQ_PEN, 2), "", 0},
        {MakePacket(NET_GIVE_PEN, 2, TextBody("u\x0cs")), "u\x0cs", 0},
        {MakePacket(NET_FREE_PEN, 2), "", 0},
        {MakePacket(NET_NOTIFY, 2), "", 0},
        {MakePacket(NET_FILE_BEGIN, 1), "", 0},
        {Chunk(NET_FILE_DATA, 1, 1), "", 1},
        {Chunk(NET_FILE_DATA, 512, 512), "", 512},
        {MakePacket(NET_FILE_END, 1), "", 0},
        {MakePacket(NET_FILE_READY, 1), "", 0},
        {MakePacket(NET_FILE_ACK, 1), "", 0},
        {MakePacket(NET_FILE_LOADED, 1), "", 0},
        {MakePacket(NET_FILE_FAIL, 1), "", 0},
        {Chunk(NET_EXCH_ITEM, 300, 300), "", 300},
        {MakePacket(NET_EXCH_ACK, 1), "", 0},
        {Chunk(NET_EXCH_BEGIN, 12, 12), "", 12},
        {MakePacket(28, 1, Bytes{0x4d, 0x80}), "", 0},
        {MakePacket(16, 1), "", 0}, // undefined: the monitor decides
    };
    for (const WellFormedCase& c : cases) {
        const NetPacketReader reader(c.bytes.data(), c.bytes.size());
        // All rows share one test, so the packet type is what tells a failing row apart in the
        // output.
        SCOPED_TRACE(reader.Type());
        EXPECT_TRUE(reader.IsAccepted()) << reader.GetRefusal();
        EXPECT_EQ(reader.Text(), c.text);
        EXPECT_EQ(reader.Data().size(), c.data);
    }
    const Bytes answer = AnsConnect(2, {"One", "Two"});
    // The reader is a temporary that ends with this statement. Plain auto takes the names by
    // value, so no reference into the destroyed reader is kept.
    const auto names = NetPacketReader(answer.data(), answer.size()).Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "One");
    EXPECT_EQ(names[1], "Two");
}

} // namespace
