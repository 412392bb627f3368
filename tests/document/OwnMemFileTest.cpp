/*
 * Checks an in-memory file in three situations: writing to a block it allocates and grows itself,
 * working on a block borrowed through Attach, and failing to allocate. GetLength counts the bytes
 * written, while GetBlock exposes the allocation, which may be larger until TakeBlock moves it
 * out. A write that can't get room throws std::bad_alloc, whether the block is borrowed or memory
 * is short.
 */
#include "document/OwnMemFile.h"

#include "platform/Diagnostics.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

TEST(OwnMemFileTest, GrowsInStepsOf1024AndHandsItsBlockOver) {
    OwnMemFile file;
    const std::vector<BYTE> bytes(1500, 0x5A);
    file.Write(bytes.data(), 1);
    EXPECT_EQ(file.GetBlock().size(), 1024u);
    file.Write(bytes.data(), 1023);
    EXPECT_EQ(file.GetBlock().size(), 1024u);
    // 1024 + 1500 = 2524 bytes no longer fit two steps, so the block becomes 3 * 1024 = 3072.
    file.Write(bytes.data(), 1500);
    EXPECT_EQ(file.GetBlock().size(), 3072u);
    EXPECT_EQ(file.GetLength(), 2524u);

    const BYTE* address = file.GetBlock().data();
    std::vector<BYTE> block = file.TakeBlock();
    EXPECT_EQ(block.data(), address); // moved, not copied
    EXPECT_EQ(block.size(), 2524u);   // cut to the image
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_TRUE(file.GetBlock().empty());
}

TEST(OwnMemFileTest, AnAttachedBlockIsReadInPlaceAndNeverFreedOrWritten) {
    const std::vector<BYTE> clipboard = {1, 2, 3, 4, 5};
    {
        OwnMemFile file;
        file.Attach(clipboard);
        EXPECT_EQ(file.GetLength(), 5u);
        EXPECT_EQ(file.Data().data(), clipboard.data());
        BYTE read[8] = {};
        EXPECT_EQ(file.Read(read, sizeof read), 5u);
        EXPECT_EQ(read[4], 5);
        const BYTE more = 9;
        // A write from here needs a sixth byte, which the borrowed five-byte block doesn't have.
        file.Seek(0, CFile::end);
        EXPECT_THROW(file.Write(&more, 1), std::bad_alloc); // no growth past another's block
        file.Detach();
        EXPECT_EQ(file.GetLength(), 0u);
        file.Attach(clipboard); // attached again, and the file ends holding it
    }
    // Compared after the destructor has run on a file that was still attached.
    EXPECT_EQ(clipboard, (std::vector<BYTE>{1, 2, 3, 4, 5}));
}

TEST(OwnMemFileTest, FreeOfNullAssertsAndAShortageFailsTheWrite) {
    OwnMemFile file;
    {
        CDiagnosticCapture capture;
        file.Free(nullptr);
        EXPECT_EQ(capture.AssertionCount(), 1u);
    }
    ScopedAllocationFailure shortage;
    const BYTE byte = 1;
    EXPECT_THROW(file.Write(&byte, 1), std::bad_alloc);
    EXPECT_EQ(file.GetLength(), 0u);
}

} // namespace
