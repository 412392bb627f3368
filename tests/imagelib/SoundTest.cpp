// The sound: loading under the wait cursor, the out-of-memory box, transfer pieces, and
// playing and stopping through the recording player.
#include "imagelib/Sound.h"

#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/SoundPlayer.h"
#include "platform/WaitCursor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), BYTE{3});
    return bytes;
}

Bytes DataOf(const CSound& sound) {
    return Bytes(sound.DataBytes().begin(), sound.DataBytes().end());
}

class CSoundTest : public ::testing::Test {
protected:
    // No test hands these three to a sound; it reaches them on its own while the fixture lives,
    // and they record what it did.
    CRecordingSoundPlayer player;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    TempDir dir;
};

TEST_F(CSoundTest, LoadReadsTheWholeFileUnderTheWaitCursor) {
    CSound sound;
    const auto path = dir.Write("a.wav", Pattern(1000));
    ASSERT_TRUE(sound.Load(path));
    EXPECT_EQ(DataOf(sound), Pattern(1000));
    EXPECT_EQ(sound.GetLength(), 1000u);
    EXPECT_EQ(sound.GetFileName(), path);
    EXPECT_EQ(cursor.ShownCount(), 1);
    // Depth 0 shows that the wait cursor was taken away again, not merely shown.
    EXPECT_EQ(cursor.Depth(), 0);
}

TEST_F(CSoundTest, FailedLoadsLeaveTheSoundAsItWas) {
    CSound sound;
    const auto kept = dir.Write("kept.wav", Pattern(10));
    ASSERT_TRUE(sound.Load(kept));
    // An empty file counts as a failed load, like a missing one, and neither brings up a box; only
    // lack of memory does.
    EXPECT_FALSE(sound.Load(dir.Write("empty.wav", Bytes{})));
    EXPECT_FALSE(sound.Load(dir / "missing.wav"));
    EXPECT_TRUE(boxes.Boxes().empty());
    {
        // The block limits the failure to this one load, so the checks after it can allocate
        // again.
        ScopedAllocationFailure noMemory;
        EXPECT_FALSE(sound.Load(dir.Write("big.wav", Pattern(500))));
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "No memory to load sound");
    EXPECT_EQ(DataOf(sound), Pattern(10));
    EXPECT_EQ(sound.GetFileName(), kept);
    EXPECT_EQ(player.StopCount(), 1); // only the first, successful load cleared
}

TEST_F(CSoundTest, PiecesAreNumberedFromOne) {
    // The lengths lie around the piece size of 32,512: one byte more opens a second piece of 1
    // byte, and 70,000 leaves 70,000 - 65,024 = 4,976 for the third.
    const struct {
        std::size_t length;
        unsigned count;
        DWORD lastSize;
    } cases[] = {{1, 1, 1}, {32512, 1, 32512}, {32513, 2, 1}, {70000, 3, 70000 - 65024}};
    for (const auto& c : cases) {
        CSound sound;
        sound.SetData(Pattern(c.length), c.length);
        ASSERT_EQ(sound.GetChunkCount(), c.count) << c.length;
        EXPECT_EQ(sound.GetChunkSize(c.count), c.lastSize) << c.length;
        EXPECT_EQ(sound.GetChunkPtr(1), sound.DataBytes().data());
        // 0 would wrap if 1 were subtracted unchecked, and 0x100 would turn into 0 if cut to a
        // byte. Such numbers must be refused before any offset is computed.
        for (unsigned n : {0u, c.count + 1, 0x100u, 0xffffffffu}) {
            EXPECT_EQ(sound.GetChunkPtr(n), nullptr) << n;
            EXPECT_EQ(sound.GetChunkSize(n), 0u) << n;
            EXPECT_EQ(sound.PutChunk(n, Bytes(100, 0xee)), 0u) << n;
        }
        EXPECT_EQ(DataOf(sound), Pattern(c.length)) << c.length;
        // More bytes are offered than the last piece holds; only its own size is taken, so nothing
        // is written past the end of the data.
        EXPECT_EQ(sound.PutChunk(c.count, Bytes(40000, 0xee)), c.lastSize) << c.length;
        EXPECT_EQ(DataOf(sound).back(), 0xee);
    }
    CSound empty;
    EXPECT_EQ(empty.GetChunkCount(), 0u);
    // Without data there is no piece 1 to write into.
    EXPECT_EQ(empty.PutChunk(1, Bytes(4, 1)), 0u);
}

TEST_F(CSoundTest, PlaysOnlyWhenCompleteWithData) {
    CSound sound;
    EXPECT_FALSE(sound.Play());
    sound.SetData(Bytes{}, 0);
    EXPECT_FALSE(sound.Play());
    sound.SetData(Pattern(20), 20);
    sound.SetComplete(FALSE);
    EXPECT_FALSE(sound.Play());
    // None of the three refusals, for no data, zero length and an incomplete sound, may reach the
    // player.
    EXPECT_EQ(player.PlayCount(), 0);
    sound.SetComplete(TRUE);
    EXPECT_TRUE(sound.Play());
    ASSERT_EQ(player.PlayCount(), 1);
    EXPECT_EQ(player.Events().back().wave, Pattern(20));
}

TEST_F(CSoundTest, PlayLoadsTheNamedFileOnDemand) {
    CSound sound;
    // Naming the file alone loads nothing; Play reads it because no data is held yet.
    sound.SetFileName(dir.Write("late.wav", Pattern(30)));
    EXPECT_TRUE(sound.Play());
    EXPECT_EQ(player.Events().back().wave, Pattern(30));
}

TEST_F(CSoundTest, SetDataAndClearStopFirst) {
    CSound sound;
    // The buffer is longer than the length given with it, and only the first 30 bytes count as
    // sound.
    sound.SetData(Pattern(30 + 10240), 30);
    EXPECT_EQ(sound.GetLength(), 30u);
    sound.Play();
    sound.SetData(Pattern(8), 8);
    sound.Play();
    // Both values are moved off their defaults, so that the checks at the end prove Clear resets
    // them.
    sound.m_reserved1 = 5;
    sound.SetComplete(FALSE);
    sound.Clear();
    ASSERT_EQ(player.Events().size(), 5u);
    // Each SetData stops before it replaces the data, even the first, and Clear stops too: stop,
    // play, stop, play, stop. Otherwise the player could still be reading a block that is being
    // replaced.
    const bool plays[] = {false, true, false, true, false};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(player.Events()[i].play, plays[i]) << i;
    EXPECT_FALSE(sound.HasData());
    EXPECT_TRUE(sound.GetFileName().empty());
    EXPECT_EQ(sound.m_reserved1, 0u);
    EXPECT_TRUE(sound.IsComplete());
}

} // namespace
