/*
 * Sends a sound through a tree of stations as a run of numbered items and checks what the copies
 * end up with. Item 1 is the header, carried by NET_EXCH_BEGIN along with the item count; the
 * sound's chunks follow as NET_EXCH_ITEM from item 2 on. The first test lets the harness carry the
 * packets and watches the sends, while the fixture's tests hand items straight to station 1, where
 * 1 means accepted and 0 refused. A run must arrive in order without gaps, and its end clears both
 * the active exchange and the current media.
 */
#include "document/ScopedCurrentDocument.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "net/NetPacket.h"
#include "platform/Diagnostics.h"
#include "tests/support/StationHarness.h"

#include <gtest/gtest.h>
#include <map>

namespace {

WORD TypeOf(const std::vector<std::uint8_t>& packet) {
    return NetPacketReader(packet.data(), packet.size()).Type();
}

// The owner 0, its child 1, 1's children 2 and 3: three levels.
const std::vector<int> kTree{-1, 0, 1, 1};

// The owner's paper sound made a sound-only object of items items (the header and
// items - 1 chunks), sent.
std::vector<BYTE> SendSound(StationHarness& harness, unsigned items) {
    CVornDoc& owner = *harness.At(0).document;
    ScopedCurrentDocument current(&owner);
    CImage& object = owner.GetBackground();
    std::vector<BYTE> sound;
    // Sizes the sound so that the last chunk is short: 3 items give one full chunk plus 100 bytes,
    // 2 items give 100 bytes alone. One item leaves it empty, and the guard keeps items - 2 from
    // wrapping round in unsigned arithmetic.
    if (items > 1)
        sound.resize(std::size_t{CSound::kChunkSize} * (items - 2) + 100);
    // i * 13 alone repeats every 256 bytes; i / 4096 shifts the pattern from one stretch to the
    // next, so a misplaced block shows up in the comparison.
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<BYTE>(i * 13 + i / 4096);
    if (!sound.empty())
        object.GetSound()->SetData(sound, sound.size());
    object.SetImageFlags(static_cast<BYTE>(object.GetImageFlags() | CImage::FlagSoundOnly));
    EXPECT_TRUE(owner.BeginMediaSend(&object));
    return sound;
}

TEST(ChunkExchangeTest, RunsStreamDownTheTreeInOrderAndEndOnceEverywhere) {
    // 2 is the header and one chunk; 255 is the largest item number that fits the single byte read
    // at packet[8] below.
    for (unsigned items : {2u, 3u, 255u}) {
        for (std::uint32_t seed : {1u, 17u}) {
            SCOPED_TRACE(std::to_string(items) + " items, seed " + std::to_string(seed));
            CDiagnosticCapture capture;
            StationHarness harness(kTree, seed);
            // Items as each station received them, and a relay's sends checked against them.
            std::map<std::size_t, std::vector<int>> arrived;
            std::map<std::size_t, std::size_t> parentOf{{1, 0}, {2, 1}, {3, 1}};
            int early = 0;
            harness.onSent = [&](std::size_t from, std::size_t to,
                                 const std::vector<std::uint8_t>& packet) {
                const WORD type = TypeOf(packet);
                if (type != NET_EXCH_ITEM && type != NET_EXCH_BEGIN)
                    return;
                // A begin packet carries item 1 and its value is the count, so its item number is
                // not read from the packet.
                const int item = type == NET_EXCH_BEGIN ? 1 : packet[8];
                // A relay may pass on item n only once n items are recorded for it: with two
                // recorded, sending item 3 counts as early. Station 0 is where the run starts, so
                // it is left out.
                if (from != 0 && static_cast<int>(arrived[from].size()) < item)
                    ++early;
                EXPECT_EQ(parentOf[to], from);
                arrived[to].push_back(item);
            };
            const std::vector<BYTE> sound = SendSound(harness, items);
            harness.RunUntilQuiet();
            EXPECT_EQ(early, 0);
            for (std::size_t s = 1; s < harness.Count(); ++s) {
                SCOPED_TRACE(s);
                std::vector<int> expected(items);
                for (unsigned i = 0; i < items; ++i)
                    expected[i] = static_cast<int>(i + 1);
                // Comparing whole sequences catches a gap, a repeat and a swap alike.
                EXPECT_EQ(arrived[s], expected);
                CVornDoc& copy = *harness.At(s).document;
                EXPECT_FALSE(harness.At(s).Net().IsExchangeActive());
                EXPECT_EQ(copy.GetCurrentMedia(), nullptr);
                const std::span<const BYTE> got = copy.GetBackground().GetSound()->DataBytes();
                EXPECT_EQ(std::vector<BYTE>(got.begin(), got.end()), sound);
            }
            EXPECT_FALSE(harness.At(0).Net().IsExchangeActive());
            EXPECT_EQ(harness.At(0).document->GetCurrentMedia(), nullptr);
            EXPECT_EQ(capture.AssertionCount(), 0u);
        }
    }
}

// The copy of the tree 0 - 1 handed items directly, as its parent talk would bring them: the
// header is a real one of a sound-only object of three items.
class ChunkExchangeBadInputTest : public ::testing::Test {
protected:
    ChunkExchangeBadInputTest() {
        CVornDoc& owner = *harness.At(0).document;
        ScopedCurrentDocument current(&owner);
        CImage& object = owner.GetBackground();
        // One full chunk and 10 bytes make, with the header, the three items.
        object.GetSound()->SetData(std::vector<BYTE>(CSound::kChunkSize + 10, 7),
                                   CSound::kChunkSize + 10);
        object.SetImageFlags(static_cast<BYTE>(object.GetImageFlags() | CImage::FlagSoundOnly));
        const std::optional<CImage::TransferChunk> chunk = object.GetTransferChunk(1);
        header.assign(chunk->bytes.begin(), chunk->bytes.end());
    }
    CNetDocPart& Copy() { return harness.At(1).Net(); }
    // For a begin, value is the item count and the data is the real header. For an item, value is
    // its number; item 2 gets a full chunk and the others 10 bytes, which matches the sizes of the
    // sound set above.
    int Item(WORD type, DWORD value, CTalk* talk = nullptr) {
        ScopedCurrentDocument current(harness.At(1).document);
        const std::vector<BYTE> chunk(value == 2 ? CSound::kChunkSize : 10, 3);
        const std::vector<BYTE>& data = type == NET_EXCH_BEGIN ? header : chunk;
        return Copy().OnExchangeItem(talk ? talk : Copy().GetParentTalk(), 1, data.data(),
                                     data.size(), type, value);
    }
    // Declared before harness, so it is built first and destroyed last.
    CDiagnosticCapture capture;
    StationHarness harness{{-1, 0}, 8};
    std::vector<BYTE> header;
};

TEST_F(ChunkExchangeBadInputTest, ASecondRunIsRefusedAndTheRunUnderWayStays) {
    ASSERT_EQ(Item(NET_EXCH_BEGIN, 3), 1);
    EXPECT_TRUE(Copy().IsExchangeActive());
    EXPECT_EQ(Item(NET_EXCH_BEGIN, 3), 0);
    EXPECT_TRUE(Copy().IsExchangeActive());
    // Item 2 is taken, so the refused begin has neither ended the run nor moved its position.
    EXPECT_EQ(Item(NET_EXCH_ITEM, 2), 1);
}

TEST_F(ChunkExchangeBadInputTest, ACountOfNoneAndItemsOutOfOrderDropTheRun) {
    EXPECT_EQ(Item(NET_EXCH_BEGIN, 0), 0);
    EXPECT_FALSE(Copy().IsExchangeActive());
    EXPECT_EQ(Item(NET_EXCH_ITEM, 2), 0); // no run under way
    ASSERT_EQ(Item(NET_EXCH_BEGIN, 3), 1);
    EXPECT_EQ(Item(NET_EXCH_ITEM, 3), 0); // item 2 skipped
    EXPECT_FALSE(Copy().IsExchangeActive());
    EXPECT_EQ(harness.At(1).document->GetCurrentMedia(), nullptr);
    ASSERT_EQ(Item(NET_EXCH_BEGIN, 3), 1); // a new run is taken again
    EXPECT_EQ(Item(NET_EXCH_ITEM, 2), 1);
    EXPECT_EQ(Item(NET_EXCH_ITEM, 4), 0); // past the count
}

TEST_F(ChunkExchangeBadInputTest, AOneItemRunEndsAtALeafWithItsItem) {
    // The header is the whole run and a leaf has no child to pass it to, so the run ends inside
    // this call.
    ASSERT_EQ(Item(NET_EXCH_BEGIN, 1), 1);
    EXPECT_FALSE(Copy().IsExchangeActive());
    EXPECT_EQ(harness.At(1).document->GetCurrentMedia(), nullptr);
    EXPECT_EQ(Item(NET_EXCH_ITEM, 2), 0); // nothing more is taken
}

TEST_F(ChunkExchangeBadInputTest, AcknowledgementsAreCheckedAgainstTheRun) {
    ScopedCurrentDocument current(harness.At(1).document);
    CTalk* parent = Copy().GetParentTalk();
    // Another station's cnid, or a talk not in the list: ignored.
    EXPECT_EQ(Copy().OnExchangeAck(parent, 77), 1);
    auto* ownerTalk = static_cast<CTalk*>(harness.At(0).Net().GetTalkList().GetHead());
    EXPECT_EQ(Copy().OnExchangeAck(ownerTalk, Copy().GetCnid()), 1);
    // Its own cnid on its own talk, for nothing sent: the talk goes.
    EXPECT_EQ(Copy().OnExchangeAck(parent, Copy().GetCnid()), 0);
}

} // namespace
