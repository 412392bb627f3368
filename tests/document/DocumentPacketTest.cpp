/*
 * Checks both ends of the document packets: the exact bytes that the Send methods of a CVornDoc
 * hand to its network part, and which bytes ValidateDocumentPacket accepts. The fixture's document
 * broadcasts into a recording network part, and the tests read the packets back from its list as
 * hex text or raw bytes. The checking tests need no document: they take valid packets or build
 * their own, alter a field, a count or the length, and ask for the verdict. The two halves share
 * their limits: a command id, pen width or media tool that the check refuses is not broadcast
 * either.
 */
#include "document/DocumentPacket.h"

#include "document/RecordingDocView.h"
#include "tests/document/VornDocFixture.h"
#include "tests/support/DocumentPacketFuzzInput.h"
#include "tests/support/HexText.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string text = HexText(bytes, ' ');
    // HexText leaves a separator after the last byte, which the expected texts do not have. The
    // guard matters because pop_back on an empty string is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

// --- The builders ---------------------------------------------------------------------------

class DocumentPacketTest : public VornDocFixture {
protected:
    DocumentPacketTest() {
        m_document = MakeDocument();
        m_document->SetConnectionId(0x107); // the low byte, 7
        // Has to come after MakeDocument, which adds the document's network part to m_parts.nets;
        // the newest entry is the one this document broadcasts to.
        m_net = m_parts.nets.back();
    }
    CVornDoc& Doc() { return *m_document; }
    // The packets sent, as hex text.
    std::vector<std::string> Sent() const {
        std::vector<std::string> sent;
        for (const CRecordingNetDoc::Broadcast& broadcast : m_net->broadcasts) {
            // Packets that start at this station name no source connection. The expectation is not
            // fatal, so the bytes are still collected and compared.
            EXPECT_EQ(broadcast.source, nullptr);
            sent.push_back(Hex(broadcast.bytes));
        }
        return sent;
    }

    std::unique_ptr<CVornDoc> m_document;
    // Not owned. It points at the recording part that belongs to m_document, so it must not be
    // used after that document is gone.
    CRecordingNetDoc* m_net = nullptr;
};

// One row per type: the builder's call and the bytes that go out. Unset bytes are 0.
TEST_F(DocumentPacketTest, BuildersWriteTheirPacketsByteForByte) {
    // Distinct bytes and a negative number show both byte order and sign: x goes out as 04 03 02
    // 01 and y as FE FF FF FF.
    const LPoint one[] = {{0x01020304, -2}};
    // The count passed decides how many points go out, not the array's size: type 31 passes 1 and
    // sends just {1, 2}, 16 + 8 = 24 (0x18) bytes, while type 33 passes 2 and sends both, 16 + 16
    // = 32 (0x20).
    const LPoint two[] = {{1, 2}, {3, 4}};
    // For a compressed piece this one point precedes the compressed bytes, and the word at offset
    // 14 counts those bytes instead of points: 16 + 8 + 2 and a closing NUL make 27 (0x1B).
    const LPoint latest[] = {{10, 20}};
    struct Row {
        const char* name;
        std::function<void(CVornDoc&)> send;
        std::string bytes;
    };
    // To read a row, take the command: 1C is type 28, 0A 00 the length 10, 07 the connection id at
    // offset 6, and 3E 80 the id 32830 (0x803E). In ink, key and timer packets the word at offset
    // 8 is 2 for the remote view and 1 otherwise. In find packets the word at offset 12 is the
    // last flag, but type 42 writes 1 there even when given FALSE, and type 40 sends an empty
    // replace string whatever it is given.
    const std::vector<Row> rows = {
        {"28 command", [](CVornDoc& d) { d.SendCommandPacket(32830); },
         "1C 00 0A 00 00 00 07 00 3E 80"},
        {"29 pen down", [&](CVornDoc& d) { d.SendInkPacket(29, 1, 1, one, CString(), 18, FALSE); },
         "1D 00 18 00 00 00 07 00 01 00 01 00 12 00 01 00 04 03 02 01 FE FF FF FF"},
        {"31 pen up", [&](CVornDoc& d) { d.SendInkPacket(31, 0, 1, two, CString(), 6, FALSE); },
         "1F 00 18 00 00 00 07 00 01 00 00 00 06 00 01 00 01 00 00 00 02 00 00 00"},
        {"33 points, remote view",
         [&](CVornDoc& d) { d.SendInkPacket(33, 0, 2, two, CString(), 5, TRUE); },
         "21 00 20 00 00 00 07 00 02 00 00 00 05 00 02 00 01 00 00 00 02 00 00 00 03 00 00 00 "
         "04 00 00 00"},
        {"32 compressed piece",
         [&](CVornDoc& d) { d.SendInkPacket(32, 1, 1, latest, CString("\x31\x05"), 5, FALSE); },
         "20 00 1B 00 00 00 07 00 01 00 01 00 05 00 02 00 0A 00 00 00 14 00 00 00 31 05 00"},
        {"35 char", [](CVornDoc& d) { d.SendKeyPacket(35, 'a', 1, 0x1E, FALSE); },
         "23 00 10 00 00 00 07 00 01 00 61 00 01 00 1E 00"},
        {"36 key down, remote view", [](CVornDoc& d) { d.SendKeyPacket(36, 0x2E, 2, 0x153, TRUE); },
         "24 00 10 00 00 00 07 00 02 00 2E 00 02 00 53 01"},
        {"37 key up", [](CVornDoc& d) { d.SendKeyPacket(37, 0x10, 1, 0xC02A, FALSE); },
         "25 00 10 00 00 00 07 00 01 00 10 00 01 00 2A C0"},
        {"40 find, replace ignored",
         [](CVornDoc& d) { d.SendFindPacket(40, "ab", TRUE, FALSE, TRUE, "zz"); },
         "28 00 12 00 00 00 07 00 00 00 01 00 01 00 61 62 00 00"},
        {"41 replace", [](CVornDoc& d) { d.SendFindPacket(41, "ab", FALSE, TRUE, FALSE, "c"); },
         "29 00 13 00 00 00 07 00 01 00 00 00 00 00 61 62 00 63 00"},
        {"42 replace all, always down",
         [](CVornDoc& d) { d.SendFindPacket(42, "a", FALSE, FALSE, FALSE, ""); },
         "2A 00 11 00 00 00 07 00 00 00 00 00 01 00 61 00 00"},
        {"43 timer step",
         [](CVornDoc& d) {
             // Nearly every field gets its own number, so that two swapped fields show in the
             // bytes. The two longs after the rect are not set here and go out as 01 00 00 80, the
             // step's own starting values.
             ViewTimerStep step;
             step.tap = 1;
             step.gesture = 6;
             step.hotSpot = {1, 2};
             step.rect = {3, 4, 5, 6};
             step.firstEnd = {7, 8};
             step.lastPoint = {9, 10};
             // This flag belongs to the document and not to the step; it fills the last word of
             // the packet, which brings the size to 66 (0x42).
             d.m_strokeEndsOnSelection = 1;
             d.SendRectsPacket(8, step, FALSE);
         },
         "2B 00 42 00 00 00 07 00 01 00 08 00 01 00 06 00 01 00 00 00 02 00 00 00 03 00 00 00 "
         "04 00 00 00 05 00 00 00 06 00 00 00 01 00 00 80 01 00 00 80 07 00 00 00 08 00 00 00 "
         "09 00 00 00 0A 00 00 00 01 00"},
        {"44 stroke points",
         [](CVornDoc& d) {
             // Points travel as 16-bit offsets, not positions: the first, (100, 100), goes out as
             // 0, 0 and the second as 3, -2 (03 00 FE FF). The position 100 appears nowhere in the
             // packet.
             CStroke stroke;
             const LPoint points[] = {{100, 100}, {103, 98}};
             stroke.AddPoints(points);
             d.SendPointsPacket(44, stroke);
         },
         "2C 00 1E 00 00 00 07 00 02 00 00 00 00 00 03 00 FE FF 00 00 00 00 00 00 00 00 00 00 "
         "00 00"},
        {"45 text", [](CVornDoc& d) { d.SendStringPacket(45, std::string_view("ab\0c", 4)); },
         "2D 00 0F 00 00 00 07 00 04 00 61 62 00 63 00"},
        {"45 empty text", [](CVornDoc& d) { d.SendStringPacket(45, ""); },
         "2D 00 0B 00 00 00 07 00 00 00 00"},
        {"46 word starts",
         [](CVornDoc& d) {
             // The count goes first as a word, then the starts as words: 8 + 2 + 2 * 2 = 14 (0x0E)
             // bytes.
             const WORD starts[] = {0, 3};
             d.SendWordArrayPacket(46, starts);
         },
         "2E 00 0E 00 00 00 07 00 02 00 00 00 03 00"},
        {"47 ruler drag",
         [](CVornDoc& d) {
             d.SendRulerPacket(47, 2, 0, {5, 6});
         },
         "2F 00 14 00 00 00 07 00 02 00 00 00 05 00 00 00 06 00 00 00"},
        {"48 ruler release",
         [](CVornDoc& d) {
             d.SendRulerPacket(48, 1, 3, {0, 0});
         },
         "30 00 14 00 00 00 07 00 01 00 03 00 00 00 00 00 00 00 00 00"},
        {"49 ruler press",
         [](CVornDoc& d) {
             // The coordinates are signed 32-bit numbers, unlike the two words before them: -1
             // becomes FF FF FF FF and 300 (0x12C) becomes 2C 01 00 00.
             d.SendRulerPacket(49, 1, 2, {-1, 300});
         },
         "31 00 14 00 00 00 07 00 01 00 02 00 FF FF FF FF 2C 01 00 00"},
        {"50 scroll", [](CVornDoc& d) { d.SendScrollPacket(2, 3, 0x1234); },
         "32 00 0E 00 00 00 07 00 02 00 03 00 34 12"},
        {"51 word guides", [](CVornDoc& d) { d.SendWordGuidesPacket(0x7fffffff, 250, -5); },
         "33 00 14 00 00 00 07 00 FF FF FF 7F FA 00 00 00 FB FF FF FF"},
        {"52 colour only", [](CVornDoc& d) { d.SendPenPacket(0x00FF8000, -1); },
         "34 00 0E 00 00 00 07 00 00 80 FF 00 FF FF"},
        {"52 width 20", [](CVornDoc& d) { d.SendPenPacket(0x000000FF, 20); },
         "34 00 0E 00 00 00 07 00 FF 00 00 00 14 00"},
        {"53 media tool", [](CVornDoc& d) { d.SendMediaToolPacket(0x81, 640, 480, 11); },
         "35 00 10 00 00 00 07 00 81 00 80 02 E0 01 0B 00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One document serves the whole table, so the packets of the row before must go first.
        m_net->broadcasts.clear();
        row.send(Doc());
        // Comparing the whole list also proves that the call sent exactly one packet.
        EXPECT_EQ(Sent(), std::vector<std::string>{row.bytes});
    }
}

// The packet is 8 bytes of header, 50 of font description, 4 of colour and 512 of widths, a word
// for each of 256 characters: 574 bytes, or 3E 02 in the header. The widths lie at offset 62.
TEST_F(DocumentPacketTest, FontPacketCarriesTheTablesWidthsAndReleasesTheFont) {
    LOGFONT font;
    font.lfHeight = -400;
    font.lfWeight = 700;
    font.SetFaceName("Arial");
    const int fontsBefore = m_fonts.GetCount();
    Doc().SendFontPacket(39, font, 0x00112233);
    // Measuring the font takes an entry in the font table. The same count afterwards shows that
    // the entry was given back; otherwise each font change would leave one behind.
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
    ASSERT_EQ(m_net->broadcasts.size(), 1u);
    const Bytes& packet = m_net->broadcasts[0].bytes;
    ASSERT_EQ(packet.size(), 574u);
    EXPECT_EQ(Hex({packet.data(), 8}), "27 00 3E 02 00 00 07 00");
    const LogFontBytes logFont = WriteLogFont(font);
    EXPECT_TRUE(std::equal(logFont.begin(), logFont.end(), packet.begin() + 8));
    EXPECT_EQ(Hex({packet.data() + 58, 4}), "33 22 11 00");
    // The widths as this station measures the font (resolved for the packet).
    const int number = m_fonts.AddLogFont(font);
    ASSERT_TRUE(m_fonts.ResolveFont(number));
    const WidthTableBytes widths = WriteWidthTable(*m_fonts.GetWidthTable(number));
    // Balances AddLogFont above. The widths were already written out, so they can still be
    // compared after the release.
    m_fonts.Release(number);
    EXPECT_TRUE(std::equal(widths.begin(), widths.end(), packet.begin() + 62));
    // An all-zero table would pass the comparison above without proving anything. Widths are
    // words, so that of 'a' (97) starts at byte 194.
    EXPECT_NE(widths['a' * 2], 0);
}

TEST_F(DocumentPacketTest, FontWithoutWidthsSendsZeros) {
    // With no font to measure there are no widths, yet the packet still goes out at its usual
    // layout, with zeros from offset 62 to the end.
    m_backEnd.FailCreations(true);
    LOGFONT font;
    font.lfHeight = -400;
    font.SetFaceName("Verdana");
    Doc().SendFontPacket(38, font, 0);
    ASSERT_EQ(m_net->broadcasts.size(), 1u);
    const Bytes& packet = m_net->broadcasts[0].bytes;
    EXPECT_EQ(packet[0], 38);
    EXPECT_TRUE(std::all_of(packet.begin() + 62, packet.end(), [](auto b) { return b == 0; }));
}

// The builders drop a packet silently when a field is out of range or the size passes 32767 bytes.
TEST_F(DocumentPacketTest, NothingIsSentThatThePeersWouldRefuse) {
    // A find packet has 14 bytes before its strings and a NUL after each, so this text with an
    // empty replace string makes 14 + 32751 + 1 + 1 = 32767, the largest size. The "y" below makes
    // it 32768.
    const std::string longFind(32767 - 16, 'x');
    Doc().SendFindPacket(41, longFind.c_str(), TRUE, FALSE, FALSE, "y"); // one byte too long
    Doc().SendCommandPacket(57603);                                      // not replayed
    Doc().SendPenPacket(0, 21);
    Doc().SendPenPacket(0, 0);
    Doc().SendMediaToolPacket(0, 1, 1, 7);
    Doc().SendScrollPacket(3, 0, 0);
    Doc().SendKeyPacket(40, 'a', 1, 0, FALSE); // no key type
    // A text packet adds 11 bytes, header, count and NUL, to its text: 32757 + 11 = 32768, one too
    // many.
    Doc().SendStringPacket(45, std::string(32767 - 10, 'a'));
    EXPECT_TRUE(m_net->broadcasts.empty());
    // The longest find that fits goes out.
    Doc().SendFindPacket(41, longFind.c_str(), TRUE, FALSE, FALSE, "");
    ASSERT_EQ(m_net->broadcasts.size(), 1u);
    EXPECT_EQ(m_net->broadcasts[0].bytes.size(), 32767u);
}

TEST_F(DocumentPacketTest, CommandIsNotSentWhileAPeersCommandIsReplayed) {
    // A nonzero m_replaying marks a command that came from a peer. Sending it again would return
    // it to the stations that already have it.
    Doc().m_replaying = 1;
    Doc().SendCommandPacket(32830);
    EXPECT_TRUE(m_net->broadcasts.empty());
    Doc().m_replaying = 0;
    Doc().SendCommandPacket(32830);
    EXPECT_EQ(m_net->broadcasts.size(), 1u);
}

// Pen input still waiting in a view belongs before the command, so it has to be finished before
// the packet leaves, or the peers would get the two in the wrong order.
TEST_F(DocumentPacketTest, CommandRunsThePendingPenInputFirst) {
    CRecordingDocFrame frame;
    CRecordingDocView local(&Doc(), &frame);
    // Looks at the view from inside the broadcast, since a check made afterwards could not tell
    // which came first.
    m_net->onCall = [&](const char* call) {
        if (std::string(call) == "BroadcastPacket") {
            EXPECT_EQ(local.pendingActionsRun, 1);
        }
    };
    Doc().SendCommandPacket(32830);
    // Still 1 after the send: the pending input ran once and was not run again.
    EXPECT_EQ(local.pendingActionsRun, 1);
    // The callback refers to the local view, which is destroyed before the network part, so it
    // must be unhooked here.
    m_net->onCall = nullptr;
}

TEST_F(DocumentPacketTest, ForwardsReachTheNetworkPart) {
    // Drops what was logged while the document was made, so that the calls below can be compared
    // as a complete list.
    log.clear();
    Doc().RequestPen(nullptr, 1);
    Doc().OnPenGranted();
    Doc().ReleasePen(0);
    Doc().SetPenFree();
    Doc().SetSessionNames("anna\fhost");
    Doc().OnPenTimer(15);
    // Timer 14 is not the pen request's timer: eight calls leave seven entries in the log, with a
    // single OnPenRequestTick from timer 15.
    Doc().OnPenTimer(14);
    Doc().CancelPenRequest();
    const std::vector<std::string> expected = {"RequestPen",     "TakePen",      "ReleasePen",
                                               "SetPenFree",     "SetPenHolder", "OnPenRequestTick",
                                               "ClearPenRequest"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(m_net->penHolders, std::vector<std::string>{"anna\fhost"});
    EXPECT_EQ(Doc().GetConnectionId(), 7);
    const Bytes packet = DocumentPacketSeeds()[0];
    EXPECT_TRUE(CVornDoc::IsDocumentPacket(packet.data(), static_cast<DWORD>(packet.size())));
    // Seven bytes cannot hold the 8-byte header, so the packet is not recognised even though its
    // type byte is right.
    EXPECT_FALSE(CVornDoc::IsDocumentPacket(packet.data(), 7));
}

// --- The check ------------------------------------------------------------------------------

Bytes WithLength(Bytes packet) {
    // Makes the header agree with the new size. Without this a changed packet would be refused for
    // its framing, and the check of its body would not be tested.
    LittleEndianWriter(packet).PutU16At(PacketLengthOffset, static_cast<WORD>(packet.size()));
    return packet;
}

TEST(ValidateDocumentPacketTest, EveryTypeHasExactlyItsSize) {
    for (const Bytes& seed : DocumentPacketSeeds()) {
        SCOPED_TRACE(seed[0]);
        EXPECT_TRUE(ValidateDocumentPacket(seed).Ok());
        Bytes shorter(seed.begin(), seed.end() - 1);
        EXPECT_FALSE(ValidateDocumentPacket(WithLength(shorter)).Ok());
        // Two kinds of extra byte, because a 0 could pass for one more string end and an 'x' for
        // one more letter.
        for (BYTE extra : {BYTE{0}, BYTE{'x'}}) {
            Bytes longer = seed;
            longer.push_back(extra);
            EXPECT_FALSE(ValidateDocumentPacket(WithLength(longer)).Ok());
        }
        // The header's length must be the bytes received.
        Bytes lying = seed;
        // Here the header keeps the old length on purpose, so it is one less than the bytes
        // received.
        lying.push_back(0);
        EXPECT_FALSE(ValidateDocumentPacket(lying).Ok());
    }
}

TEST(ValidateDocumentPacketTest, FieldsAndCountsOutOfRangeAreRefused) {
    const std::vector<Bytes> seeds = DocumentPacketSeeds();
    // Relies on the seeds being one per type in ascending order from 28: type 33, for example, is
    // seeds[5].
    const auto seed = [&](WORD type) { return seeds[type - 28]; };
    // Overwrites bytes in place, so the size and the header's length stay right and the altered
    // field alone decides the verdict.
    const auto with = [&](WORD type, std::size_t offset, std::vector<BYTE> bytes) {
        Bytes packet = seed(type);
        std::copy(bytes.begin(), bytes.end(), packet.begin() + static_cast<long>(offset));
        return packet;
    };
    // Cuts the packet but leaves the old length in the header; callers wrap it in WithLength to
    // get past the framing check.
    const auto prefix = [&](WORD type, std::size_t length) {
        Bytes packet = seed(type);
        packet.resize(length);
        return packet;
    };
    // Leaves the three flag words zero and puts the raw string bytes at offset 14, so that a case
    // can place its NULs freely.
    const auto find = [](WORD type, std::vector<BYTE> strings) {
        Bytes packet(14 + strings.size(), 0);
        std::copy(strings.begin(), strings.end(), packet.begin() + 14);
        InitPacketHeader(packet, static_cast<WORD>(packet.size()), type, 2);
        return packet;
    };
    // The face name fills the last 32 of the font's 50 bytes, packet offsets 26 to 57. A full name
    // without a NUL is valid, so whoever reads it must stop at 32.
    const Bytes font = [&] {
        Bytes packet = seed(38);
        for (std::size_t i = 0; i < 32; ++i)
            packet[8 + 18 + i] = 'F'; // the face name's 32 bytes, no NUL
        return packet;
    }();
    struct Case {
        const char* name;
        Bytes packet;
        bool ok;
    };
    // Sizes must follow from the counts exactly. Find packets need two NULs, the last one at the
    // very end, and type 40 needs its second string empty; {0, 'a', 'b', 0} passes for type 41 as
    // an empty find with "ab" to replace it.
    const std::vector<Case> cases = {
        {"28 of an id outside the table", with(28, 8, {0x03, 0xE1}), false}, // 57603
        {"28 of id 0", with(28, 8, {0, 0}), false},
        {"29 with two points promised", with(29, 14, {2, 0}), false},
        {"32 whose m promises more", with(32, 14, {3, 0}), false},
        {"33 whose n promises more", with(33, 14, {4, 0}), false},
        {"33 with no points", WithLength(prefix(33, 16)), false},
        {"33 with n = 0", WithLength([&] {
             // The same 16 bytes as in the case before, but with the count at 0 they are the right
             // size: 16 + 0 * 8.
             Bytes packet = prefix(33, 16);
             packet[14] = 0;
             return packet;
         }()),
         true},
        {"44 whose n promises more", with(44, 8, {3, 0}), false},
        {"45 whose n promises more", with(45, 8, {5, 0}), false},
        {"46 whose n promises more", with(46, 8, {3, 0}), false},
        {"45 with n = 0", WithLength(Bytes{45, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}), true},
        {"40 without a NUL", find(40, {'a', 'b'}), false},
        {"40 with a replace string", find(40, {'a', 0, 'b', 0}), false},
        {"41 with the NUL too early", find(41, {0, 'a', 'b', 0}), true},
        {"41 without the replace NUL", find(41, {'a', 0, 'b'}), false},
        {"41 with an extra NUL", find(41, {'a', 0, 'b', 0, 0}), false},
        {"42 with a third string", find(42, {'a', 0, 'b', 0, 'c', 0}), false},
        {"42 with only a NUL", find(42, {0}), false},
        {"38 with a face name of 32 letters", font, true},
        {"43 with timer kind 16", with(43, 10, {16, 0}), false},
        {"43 with timer kind 3", with(43, 10, {3, 0}), false},
        {"47 on ruler 0", with(47, 8, {0, 0}), false},
        {"49 on ruler 3", with(49, 8, {3, 0}), false},
        {"50 on bar 0", with(50, 8, {0, 0}), false},
        {"52 with width 0", with(52, 12, {0, 0}), false},
        {"52 with width 21", with(52, 12, {21, 0}), false},
        {"52 with width 32767", with(52, 12, {0xFF, 0x7F}), false},
        {"52 with width -2", with(52, 12, {0xFE, 0xFF}), false},
        {"52 with width -1", with(52, 12, {0xFF, 0xFF}), true},
        {"52 with width 1", with(52, 12, {1, 0}), true},
        {"53 with tool 7", with(53, 14, {7, 0}), false},
        {"53 with tool 11", with(53, 14, {11, 0}), true},
        {"type 27", WithLength(Bytes{27, 0, 0, 0, 0, 0, 2, 0, 0, 0}), false},
        {"type 54", WithLength([&] {
             // The body is a valid one of type 53, so it is the type alone that gets this refused.
             Bytes packet = seed(53);
             packet[0] = 54;
             return packet;
         }()),
         false},
        {"a header only", WithLength(Bytes(8, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValidateDocumentPacket(c.packet).Ok(), c.ok);
    }
}

TEST(ValidateDocumentPacketTest, FramingIsCheckedFirst) {
    Bytes packet = DocumentPacketSeeds()[0];
    packet[2] = 11; // says 11, 10 received
    // The seed is a 10-byte command that is otherwise valid, so the length is the sole reason to
    // refuse it.
    EXPECT_FALSE(ValidateDocumentPacket(packet).Ok());
    // Parentheses, not braces: five bytes of value 28, too few for a header.
    EXPECT_FALSE(ValidateDocumentPacket(Bytes(5, 28)).Ok());
    EXPECT_TRUE(IsDocumentPacket(DocumentPacketSeeds().back()));
    EXPECT_FALSE(IsDocumentPacket(Bytes{28, 0, 8}));
}

// One table serves both directions: 57603, which is not in it, is neither sent nor accepted in the
// tests above.
TEST(ValidateDocumentPacketTest, ReplayTableHoldsTheSentCommandsOnly) {
    for (WORD id :
         {32830, 32790, 32874, 32794, 57643, 57635, 57637, 32800, 32828, 32829, 32856, 32855,
          32869, 32879, 32845, 32850, 32875, 32844, 32784, 32785, 32808, 32809, 32842, 32849})
        EXPECT_TRUE(IsReplayedCommand(id)) << id;
    // File, network, dialog and exit commands never arrive: New, Open, Save, Exit, Find...,
    // Pen width..., Load background, Copy.
    for (WORD id : {57600, 57601, 57603, 57665, 57636, 32779, 32857, 57634, 0})
        EXPECT_FALSE(IsReplayedCommand(id)) << id;
}

} // namespace
