/*
 * Checks the eight-byte packet header and the exact bytes that the send functions put on a talk.
 * The header tests work on plain buffers. The sender table runs each row through one parameterised
 * test: a talk gets known field values, the row's function sends on it, and the recorded packet is
 * compared as hex text. A last group covers the rules around sending, such as the answer timer,
 * refused arguments and the longest packet.
 */
#include "document/DocumentPacket.h"
#include "net/NetPacket.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"
#include "tests/support/HexText.h"
#include "tests/support/NetStationHarness.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// The buffer starts as AA so that untouched bytes show. Type 0x0304 lands at offset 0 as 04 03,
// length 0x0102 at offset 2 as 02 01 and the cnid at offset 6. Offsets 4, 5 and 7 keep AA, so the
// sequence word reads back as 0xAAAA.
TEST(NetPacketHeaderTest, InitWritesTypeLengthAndCnidLeavingSequenceAndByteSeven) {
    std::vector<std::uint8_t> packet(10, 0xAA);
    InitPacketHeader(packet, 0x0102, 0x0304, 0x05);
    EXPECT_EQ(HexText(packet), "04030201AAAA05AAAAAA");
    NetPacketHeader header;
    ASSERT_TRUE(ReadPacketHeader(packet, header));
    EXPECT_EQ(header, (NetPacketHeader{0x0304, 0x0102, 0xAAAA, 0x05}));
}

TEST(NetPacketHeaderTest, ShortBuffersAreNeitherReadNorWritten) {
    CDiagnosticCapture capture;
    std::vector<std::uint8_t> seven(7, 0);
    NetPacketHeader header;
    EXPECT_FALSE(ReadPacketHeader(seven, header));
    InitPacketHeader(seven, 8, 1, 1);
    EXPECT_EQ(HexText(seven), "00000000000000");
    EXPECT_EQ(capture.AssertionCount(), 1u);
    // Has takes an offset and a count. With seven bytes, 6 + 2 = 8 is past the end and 5 + 2 = 7
    // just fits, while SIZE_MAX + 2 would wrap round to 1 and seem to fit if it were simply added.
    const LittleEndianReader reader(seven);
    EXPECT_FALSE(reader.Has(6, 2));
    EXPECT_FALSE(reader.Has(SIZE_MAX, 2)); // no overflow in the bounds test
    EXPECT_TRUE(reader.Has(5, 2));
}

// The senders, each on a talk of a document whose own cnid is 7 (or a pending talk), as the
// peer receives the bytes: the talk stamps the sequence word, 1 for its first packet.
struct SenderCase {
    const char* name;
    // False leaves the talk without a document, which gives ConnectPending the cnid byte 0 where
    // ConnectOfDocument has 7.
    bool withDocument;
    std::function<BOOL(CTestTalk*)> send;
    const char* hex;
};

class NetSendersTest : public ::testing::TestWithParam<SenderCase> {
protected:
    NetTestWorld world;
    TestStation station;
};

TEST_P(NetSendersTest, LaysOutItsPacket) {
    const SenderCase& c = GetParam();
    CVornDoc* document = c.withDocument ? station.MakeDocument(7) : nullptr;
    CTestTalk* talk = station.AddTalk(document, 3);
    // These values reappear in the table: linkId goes out low byte first as 11 22 33 44, "ab" as
    // 61 62 00, "Doc" as 44 6F 63 00, and the 3 given to AddTalk as 03 00 in CreateDoc and
    // OpenDoc.
    talk->linkId = 0x44332211;
    talk->localName = "ab";
    talk->SetDocName("Doc");
    // The result is dropped because SendNetConnect answers 0 even when its packet went out; the
    // recorded packet is the proof of sending.
    c.send(talk);
    ASSERT_EQ(talk->sent.size(), 1u);
    EXPECT_EQ(HexText(talk->sent[0]), c.hex);
    EXPECT_EQ(talk->GetOutputSequence(), 1);
}

const std::uint8_t kData[3] = {0xD1, 0xD2, 0xD3};

// The length field counts the header too: FileData has 8 + 2 + 2 + 3 = 15, written 0F 00.
// HeaderPacket carries the cnid 9 it is passed instead of the document's 7, and OpenDoc carries 0.
// CreateDoc does not use its text argument but sends the talk's document name.
const SenderCase kSenders[] = {
    //         type len  seq  cn ?  payload
    SenderCase{"Debug", true, [](CTestTalk* t) { return SendNetDebug(t, 4); },
               "01000F0001000700"
               "0000"
               "4442472E00"},
    SenderCase{"ConnectPending", false, [](CTestTalk* t) { return SendNetConnect(t); },
               "02000F0001000000"
               "11223344"
               "616200"},
    SenderCase{"ConnectOfDocument", true, [](CTestTalk* t) { return SendNetConnect(t); },
               "02000F0001000700"
               "11223344"
               "616200"},
    SenderCase{"CreateDoc", true,
               [](CTestTalk* t) { return SendDocRequest(t, "ignored", NET_CREATE_DOC); },
               "04000E0001000700"
               "0300"
               "446F6300"},
    SenderCase{"OpenDoc", true, [](CTestTalk* t) { return SendDocRequest(t, "Pl", NET_OPEN_DOC); },
               "06000D0001000000"
               "0300"
               "506C00"},
    SenderCase{"FileBegin", true, [](CTestTalk* t) { return SendFileBegin(t); },
               "1100080001000700"},
    SenderCase{"HeaderPacket", true,
               [](CTestTalk* t) { return SendHeaderPacket(NET_EXCH_ACK, 9, t); },
               "1900080001000900"},
    SenderCase{"FileData", true,
               [](CTestTalk* t) { return SendChunkPacket(NET_FILE_DATA, 3, kData, 0, t); },
               "12000F0001000700"
               "0000"
               "0300"
               "D1D2D3"},
    SenderCase{"ExchBegin", true,
               [](CTestTalk* t) { return SendChunkPacket(NET_EXCH_BEGIN, 3, kData, 4, t); },
               "1A000F0001000700"
               "0400"
               "0300"
               "D1D2D3"},
    SenderCase{"PenRequest", true, [](CTestTalk* t) { return SendPenRequest(t); },
               "0C00080001000700"},
    SenderCase{"PenRelease", true, [](CTestTalk* t) { return SendPenRelease(t); },
               "0E00080001000700"},
    SenderCase{"Notify", true, [](CTestTalk* t) { return SendNotify(5, t); }, "0F00080001000500"},
    SenderCase{"UserName", true, [](CTestTalk* t) { return SendUserName(6, "Jo", t); },
               "0B000B0001000600"
               "4A6F00"},
    SenderCase{"NodeRequest", true,
               [](CTestTalk* t) {
                   // The literal is split because a hex escape swallows all hex digits after it:
                   // unsplit, the b would become part of the escape instead of a letter of its
                   // own.
                   return SendNodeRequest("a\x0c"
                                          "b",
                                          t);
               },
               "08000E0001000700"
               "0000"
               "610C6200"},
    SenderCase{"NodeAnswer", true,
               [](CTestTalk* t) {
                   return SendNodeAnswer(4, 9,
                                         "a\x0c"
                                         "b",
                                         t);
               },
               "0A000E0001000400"
               "0900"
               "610C6200"},
    SenderCase{"DelCnid", true, [](CTestTalk* t) { return SendDelCnid("Jo", t); },
               "09000D0001000700"
               "0000"
               "4A6F00"},
};

std::string SenderName(const ::testing::TestParamInfo<SenderCase>& param) {
    // Googletest wants these names unique and made of letters, digits and underscores, which binds
    // the name of a new row.
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, NetSendersTest, ::testing::ValuesIn(kSenders), SenderName);

class NetSendersRulesTest : public ::testing::Test {
protected:
    NetTestWorld world;
    TestStation station;
};

TEST_F(NetSendersRulesTest, ConnectArmsTheAnswerTimerAndAnswersZero) {
    CTestTalk* talk = station.AddTalk(nullptr, 0);
    EXPECT_EQ(SendNetConnect(talk), 0);
    EXPECT_NE(world.wheel.FindEntry(talk, TalkAnswerTimer, nullptr), nullptr);
}

TEST_F(NetSendersRulesTest, NullTextsAndOtherRequestTypesSendNothing) {
    CDiagnosticCapture capture;
    CTestTalk* talk = station.AddTalk(station.MakeDocument(), 2);
    EXPECT_EQ(SendNodeRequest(nullptr, talk), 0);
    EXPECT_EQ(SendNodeAnswer(2, 3, nullptr, talk), 0);
    // Null texts are refused silently. Checking for 0 here ties the single assertion counted below
    // to the wrong request type.
    EXPECT_EQ(capture.AssertionCount(), 0u);
    EXPECT_EQ(SendDocRequest(talk, "x", NET_ANS_OPEN_DOC), FALSE);
    EXPECT_EQ(capture.AssertionCount(), 1u);
    EXPECT_TRUE(talk->sent.empty());
}

TEST_F(NetSendersRulesTest, APacketLongerThanATransportCarriesIsNotSent) {
    CDiagnosticCapture capture;
    CTestTalk* talk = station.AddTalk(station.MakeDocument(), 2);
    // The 9 is the eight header bytes plus the closing NUL. A text of 32758 characters gives 8 +
    // 32758 + 1 = 32767 bytes, the longest that is sent; one more character makes 32768 and is
    // refused.
    EXPECT_FALSE(SendUserName(2, CString(std::string(32767 - 9 + 1, 'x')), talk));
    EXPECT_TRUE(talk->sent.empty());
    EXPECT_TRUE(SendUserName(2, CString(std::string(32767 - 9, 'x')), talk));
    ASSERT_EQ(talk->sent.size(), 1u);
    EXPECT_EQ(talk->sent[0].size(), 32767u);
}

TEST_F(NetSendersRulesTest, SendTalkPacketJoinsHeaderAndData) {
    CTestTalk* talk = station.AddTalk(nullptr, 0);
    std::vector<std::uint8_t> header(8, 0);
    // The caller must count the data in the length: 8 + 3 = 11, or 0B 00. The sequence word is
    // still 0 here and is 1 in the recorded packet.
    InitPacketHeader(header, 11, NET_FILE_DATA, 1);
    EXPECT_TRUE(SendTalkPacket(talk, header.data(), header.size(), kData, 3));
    ASSERT_EQ(talk->sent.size(), 1u);
    EXPECT_EQ(HexText(talk->sent[0]), "12000B0001000100D1D2D3");
}

} // namespace
