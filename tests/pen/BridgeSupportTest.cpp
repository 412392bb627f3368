// The bridge build's additions to the support layer: tracked and guarded blocks, debug output,
// files by mode code, real numbers, strings and the 32-bit square root.
#include "pen/portlib/BridgePortLib.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace B = BridgePortLib;

// Builds the exact text that an error report leaves in the sink, so tests can compare the whole
// output and notice extra or missing reports.
std::string ErrorText(const std::string& message) {
    return "\n====ERR_MSG:+++++++ " + message + "\n";
}

// Records the debug output and counts the layer's blocks for the life of a test; every test
// starts from empty tables and must leave them so.
class BridgeMemoryTest : public ::testing::Test {
protected:
    // The block tables are shared by the whole process, so blocks left by an earlier test would
    // spoil the counts. They are checked before the hook starts counting.
    void SetUp() override {
        ASSERT_EQ(B::PlainBlocks().count, 0);
        ASSERT_EQ(B::GuardedBlocks().count, 0);
        m_previous = B::SetDebugSink(&sink);
        B::SetMemAllocHook(&hook);
    }
    // The sink and the hook are members of the fixture and die with it, so the layer must let go
    // of both first. The counts then show whether the test freed everything it allocated.
    void TearDown() override {
        B::SetMemAllocHook(nullptr);
        B::SetDebugSink(m_previous);
        EXPECT_EQ(hook.liveBlocks, 0);
        EXPECT_EQ(B::PlainBlocks().count, 0);
        EXPECT_EQ(B::GuardedBlocks().count, 0);
    }
    B::RecordingDebugSink sink;
    B::MemAllocHook hook;

private:
    B::DebugSink* m_previous = nullptr;
};

using MemFreeLockTest = BridgeMemoryTest;
using MemFreeTest = BridgeMemoryTest;
using QueryBlocksTest = BridgeMemoryTest;
using TrackBlockTest = BridgeMemoryTest;

TEST_F(MemFreeLockTest, GuardedBlockIsZeroFilledAlignedAndRecorded) {
    auto* bytes = static_cast<unsigned char*>(B::MemAllocLock(100));
    ASSERT_NE(bytes, nullptr);
    // The header in front of the caller's bytes must not spoil the alignment that any standard
    // type may need.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    ASSERT_EQ(B::GuardedBlocks().count, 1);
    // The table holds the caller's address, not the start of the larger block with the header.
    // That is the address MemFreeLock is given.
    EXPECT_EQ(B::GuardedBlocks().blocks[0], bytes);
    std::memset(bytes, 0xff, 100); // the caller's bytes are the caller's
    EXPECT_EQ(B::MemFreeLock(bytes), 1);
    EXPECT_EQ(sink.Text(), "");
}

// Damage on either side of the caller's bytes produces one report, but the block is still released
// and the result is still 1. Only the debug output tells the two outcomes apart. As the header's
// handle is one of the damaged spots, the release cannot depend on that copy being intact.
TEST_F(MemFreeLockTest, OverrunAndUnderrunAreReportedAndTheBlockIsStillFreed) {
    struct Case {
        const char* name;
        // With 37 bytes asked for, offsets 0 to 36 are the caller's and 37 to 40 are guard bytes.
        // Negative offsets reach into the header.
        int offset; // of the byte overwritten, from the caller's address
    };
    for (const Case& c : {Case{"one byte past the end", 37}, Case{"last guard byte", 40},
                          Case{"handle in the header", -1}, Case{"size in the header", -16}}) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        auto* bytes = static_cast<unsigned char*>(B::MemAllocLock(37));
        ASSERT_NE(bytes, nullptr);
        // The exclusive or changes the byte whatever it held; storing a fixed value might happen
        // to match it.
        bytes[c.offset] ^= 0x5a;
        EXPECT_EQ(B::MemFreeLock(bytes), 1);
        EXPECT_EQ(sink.Text(), ErrorText("!Allocated memory boundaries are incorrect!"));
        EXPECT_EQ(hook.liveBlocks, 0);
    }
}

TEST_F(MemFreeLockTest, AddressNeverHandedOutOrFreedTwiceIsReportedAndNotFreed) {
    alignas(std::max_align_t) unsigned char foreign[64] = {};
    // An address in the middle of the array keeps the bytes just before and after it inside the
    // test's own memory.
    EXPECT_EQ(B::MemFreeLock(foreign + 32), 1);
    EXPECT_EQ(sink.Text(), ErrorText("!No such block to free!"));

    void* block = B::MemAllocLock(8);
    void* plain = B::MemAlloc(8);
    sink.Clear();
    EXPECT_EQ(B::MemFreeLock(plain), 1); // a plain block is not a guarded one
    EXPECT_EQ(B::MemFreeLock(block), 1);
    EXPECT_EQ(B::MemFreeLock(block), 1);
    // One report is for the plain block and one for the second free of the guarded block. The
    // valid free between them is silent.
    EXPECT_EQ(sink.Text(),
              ErrorText("!No such block to free!") + ErrorText("!No such block to free!"));
    // The plain block survived the refused call, so it has to be released through MemFree, or
    // TearDown would count it.
    EXPECT_EQ(hook.liveBlocks, 1);
    B::MemFree(static_cast<B::MemHandle>(plain));
}

TEST_F(MemFreeTest, UnknownHandleIsReportedAndNothingIsFreed) {
    B::MemHandle handle = B::MemAlloc(8);
    ASSERT_EQ(B::PlainBlocks().count, 1);
    EXPECT_EQ(B::MemFree(handle), 1);
    EXPECT_EQ(B::MemFree(handle), 1);
    EXPECT_EQ(B::MemFree(nullptr), 1);
    // There is one report for three calls: the first free is valid, the second finds no such
    // block, and a null handle is passed over silently.
    EXPECT_EQ(sink.Text(), ErrorText("!No such block to free!"));
}

TEST_F(QueryBlocksTest, CountsPlainAndGuardedBlocks) {
    std::vector<void*> guarded;
    std::vector<B::MemHandle> plain;
    for (int i = 0; i < 3; ++i)
        guarded.push_back(B::MemAllocLock(10));
    for (int i = 0; i < 2; ++i)
        plain.push_back(B::MemAlloc(10));
    B::QueryBlocks();
    // The plain count comes first and the guarded count second. The uneven numbers 2 and 3 would
    // show a swap.
    EXPECT_EQ(sink.Text(), ErrorText("\nQueryBlocks: 2 + 3 blocks occupied.\n"));
    for (void* p : guarded)
        B::MemFreeLock(p);
    for (B::MemHandle h : plain)
        B::MemFree(h);
}

// The table limits only the bookkeeping, not the allocations. The report comes with the block that
// takes the last slot, and the two blocks after it exist without being recorded.
TEST_F(TrackBlockTest, FullTableIsReportedAndLaterBlocksAreStillFreedOnce) {
    std::vector<void*> blocks;
    for (int i = 0; i < B::kBlockTableSize + 2; ++i) {
        blocks.push_back(B::MemAllocLock(4));
        if (i == B::kBlockTableSize - 2) {
            EXPECT_EQ(sink.Text(), "");
        }
        if (i == B::kBlockTableSize - 1) {
            EXPECT_EQ(sink.Text(), ErrorText("!Out of memory debug blocks!"));
        }
    }
    EXPECT_EQ(B::GuardedBlocks().count, B::kBlockTableSize);
    EXPECT_EQ(hook.liveBlocks, B::kBlockTableSize + 2);
    sink.Clear();
    // Going backwards frees the two unrecorded blocks first, while the table is still full. They
    // must be released without a "no such block" report, as must the recorded ones after them.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        B::MemFreeLock(*it);
    EXPECT_EQ(sink.Text(), "");
    EXPECT_EQ(hook.liveBlocks, 0);
}

TEST_F(TrackBlockTest, TableOfItsOwnKeepsOrderAndReportsUnknownBlocks) {
    B::BlockTable table;
    int a = 0, b = 0, c = 0;
    EXPECT_TRUE(B::TrackBlock(table, &a, 1));
    EXPECT_TRUE(B::TrackBlock(table, &b, 2));
    EXPECT_TRUE(B::TrackBlock(table, &c, 3));
    EXPECT_TRUE(B::UntrackBlock(table, &b));
    ASSERT_EQ(table.count, 2);
    // Removing the middle entry closes the gap, and the size has to move together with its
    // address: &c and 3 both go from slot 2 to slot 1.
    EXPECT_EQ(table.blocks[1], &c);
    EXPECT_EQ(table.sizes[1], 3u);
    EXPECT_FALSE(B::UntrackBlock(table, &b));
    EXPECT_EQ(sink.Text(), ErrorText("!No such block to free!"));
}

TEST_F(MemFreeLockTest, LimitAndFailedAllocationsLeaveNothingRecorded) {
    EXPECT_EQ(B::MemAllocLock(B::kMemSizeLimit + 1), nullptr);
    // The hook fails the allocation with this running number, so one more than the count so far
    // means the next one.
    hook.failAllocation = hook.allocations + 1;
    EXPECT_EQ(B::MemAllocLock(8), nullptr);
    // Here the allocation succeeds and the lock after it fails. The block must be given back
    // before null is returned, or TearDown finds it alive.
    hook.failLock = hook.locks + 1;
    EXPECT_EQ(B::MemAllocLock(8), nullptr);
    // The limit applies to the size the caller asks for: exactly the limit still succeeds although
    // a header and guard bytes are added.
    void* largest = B::MemAllocLock(B::kMemSizeLimit);
    EXPECT_NE(largest, nullptr);
    B::MemFreeLock(largest);
    EXPECT_EQ(sink.Text(), "");
}

// The cut applies to the formatted text. The 24 characters before the path leave room for 231 of
// its letters, and the question marks and the newline are lost. NoTrace adds nothing.
TEST(DebugPrintTest, CutsLongTextsAt255Characters) {
    B::RecordingDebugSink sink;
    B::DebugSink* previous = B::SetDebugSink(&sink);
    const std::string path(1000, 'p');
    B::DebugPrint("Full path of ModuleName=%s ???\n", path.c_str());
    B::PrintErrorMessage("short");
    B::NoTrace("%d", 1);
    // The recording sink is local, so the previous one goes back before the test can end.
    B::SetDebugSink(previous);
    const std::string expected = ("Full path of ModuleName=" + path).substr(0, 255);
    EXPECT_EQ(sink.Text(), expected + ErrorText("short"));
}

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as stored.
std::string ReadFile(const std::string& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        // The int keeps EOF apart from a byte of 0xFF, which a char could not do.
        for (int c; (c = std::fgetc(in)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(in);
    }
    return text;
}

// Read-only access is refused for creating and for appending, and an unknown mode is refused
// altogether. A refused open must leave an existing file as it was and must not create a missing
// one.
TEST(FileOpenTextTest, ModeTableOnAnExistingAndAMissingFile) {
    struct Case {
        int mode;
        int access;
        bool opensExisting;       // an existing file holding "old"
        bool opensMissing;        // a file that does not exist
        const char* afterWriting; // its content after writing "new" at the start; null: no write
    };
    const Case cases[] = {
        {B::kFileOpenOrCreate, B::kFileReadWrite, true, true, "new"},
        {B::kFileOpenOrCreate, B::kFileReadOnly, true, false, nullptr},
        {B::kFileOpenOrCreate, B::kFileWriteOnly, true, true, "new"},
        {B::kFileCreate, B::kFileReadWrite, true, true, "new"},
        {B::kFileCreate, B::kFileReadOnly, false, false, nullptr},
        {B::kFileCreate, B::kFileWriteOnly, true, true, "new"},
        {B::kFileAppend, B::kFileReadWrite, true, true, "oldnew"},
        {B::kFileAppend, B::kFileReadOnly, false, false, nullptr},
        {B::kFileAppend, B::kFileWriteOnly, true, true, "oldnew"},
        {B::kFileOpenExisting, B::kFileReadWrite, true, false, "new"},
        {B::kFileOpenExisting, B::kFileReadOnly, true, false, nullptr},
        {B::kFileOpenExisting, B::kFileWriteOnly, true, false, "new"},
        {99, B::kFileReadWrite, false, false, nullptr},
    };
    TempDir dir;
    for (const Case& c : cases) {
        for (auto* open : {&B::FileOpenText, &B::FileOpenBinary}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " access " << c.access);
            const std::string existing = dir.File("existing");
            const std::string missing = dir.File("missing");
            // Each pass writes to these files, so both are reset first. The temporary stream
            // closes at the end of the statement, which puts "old" on disk before the open.
            std::ofstream(existing, std::ios::binary) << "old";
            std::remove(missing.c_str());

            std::FILE* stream = open(existing.c_str(), c.access, c.mode);
            EXPECT_EQ(stream != nullptr, c.opensExisting);
            if (stream != nullptr && c.afterWriting != nullptr) {
                // No newline is added by the call, since the file must hold exactly "new"
                // afterwards.
                EXPECT_EQ(B::FilePutLine("new", stream), 1);
            }
            if (stream != nullptr) {
                // Closing flushes the buffered bytes; the content is compared only after that.
                EXPECT_EQ(B::FileClose(stream), 1);
            }
            const bool truncates = c.mode == B::kFileCreate && c.opensExisting;
            EXPECT_EQ(ReadFile(existing),
                      c.afterWriting ? c.afterWriting : (truncates ? "" : "old"));

            stream = open(missing.c_str(), c.access, c.mode);
            EXPECT_EQ(stream != nullptr, c.opensMissing);
            if (stream != nullptr)
                B::FileClose(stream);
            EXPECT_EQ(std::filesystem::exists(missing), c.opensMissing);
        }
    }
}

// FileSetPos and FileGetPos count from 1, while FileTell and FileSeek count from 0: position 3 is
// offset 2, the letter c. The code -2 stands for the start and -3 for the end, and 0 is no
// position and is refused.
TEST(FileSetPosTest, PositionsAreOneBasedWithStartAndEndCodes) {
    TempDir dir;
    const std::string path = dir.File("text");
    std::FILE* stream = B::FileOpenText(path.c_str(), B::kFileReadWrite, B::kFileCreate);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(B::FileWrite(stream, "abcdef", 6), 6u);
    EXPECT_EQ(B::FileGetPos(stream), 7);
    EXPECT_EQ(B::FileSetPos(stream, 3), 1);
    EXPECT_EQ(B::FileTell(stream), 2);
    EXPECT_EQ(B::FileGetChar(stream), 'c');
    EXPECT_EQ(B::FileSetPos(stream, -2), 1);
    EXPECT_EQ(B::FileGetPos(stream), 1);
    EXPECT_EQ(B::FileSetPos(stream, -3), 1);
    EXPECT_EQ(B::FileGetPos(stream), 7);
    EXPECT_EQ(B::FileSetPos(stream, 0), 0);
    // The origin is the last argument, with 0 for the start and 2 for the end, so this lands on
    // the e. An origin of 3 is refused below.
    EXPECT_EQ(B::FileSeek(stream, -2, 2), 1);
    char line[8];
    EXPECT_STREQ(B::FileGetLine(line, sizeof line, stream), "ef");
    EXPECT_EQ(B::FileGetChar(stream), EOF);
    EXPECT_NE(B::FileAtEnd(stream), 0);
    EXPECT_EQ(B::FileSeek(stream, 0, 3), 0);
    EXPECT_EQ(B::FileSeek(stream, 1, 0), 1);
    char bytes[3] = {};
    EXPECT_EQ(B::FileRead(stream, bytes, 2), 2u);
    EXPECT_EQ(std::string(bytes), "bc");
    // Reading two bytes from offset 1 left the position at 3, so the X replaces the d.
    EXPECT_EQ(B::FilePutChar('X', stream), 'X');
    EXPECT_EQ(B::FileClose(stream), 1);
    EXPECT_EQ(ReadFile(path), "abcXef");
}

TEST(RealArithmeticTest, OperationsComparisonsAndConversions) {
    double r = 0;
    EXPECT_EQ(B::RealAdd(1.5, 2.25, &r), 1);
    EXPECT_EQ(r, 3.75);
    B::RealSub(1.5, 2.25, &r);
    EXPECT_EQ(r, -0.75);
    B::RealMul(1.5, -2, &r);
    EXPECT_EQ(r, -3);
    B::RealDiv(1, 4, &r);
    EXPECT_EQ(r, 0.25);
    // The low half of the double comes first and the high half second.
    B::RealMake(&r, 0x00000000u, 0x3ff80000u);
    EXPECT_EQ(r, 1.5);
    B::RealFromShort(-32768, &r);
    EXPECT_EQ(r, -32768);
    B::RealFromLong(INT32_MIN, &r);
    EXPECT_EQ(r, INT32_MIN);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        int gt, ge, lt, le, eq, ne;
    };
    // A NaN is unordered: each comparison with it is false except "not equal". Deriving "greater
    // or equal" by negating "less" would therefore go wrong in the last row.
    for (const Case& c : {Case{1, 2, 0, 0, 1, 1, 0, 1}, Case{2, 2, 0, 1, 0, 1, 1, 0},
                          Case{3, 2, 1, 1, 0, 0, 0, 1}, Case{nan, 2, 0, 0, 0, 0, 0, 1}}) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(B::RealGt(c.a, c.b), c.gt);
        EXPECT_EQ(B::RealGe(c.a, c.b), c.ge);
        EXPECT_EQ(B::RealLt(c.a, c.b), c.lt);
        EXPECT_EQ(B::RealLe(c.a, c.b), c.le);
        EXPECT_EQ(B::RealEq(c.a, c.b), c.eq);
        EXPECT_EQ(B::RealNe(c.a, c.b), c.ne);
    }

    struct ToLong {
        double value;
        std::int32_t expected;
    };
    // The fraction is cut towards zero, so -2.9 gives -2. Values out of range stop at the nearest
    // limit and a NaN gives 0; a plain cast of these would be undefined in C++.
    for (const ToLong& c : {ToLong{2.9, 2}, ToLong{-2.9, -2}, ToLong{2147483647.9, INT32_MAX},
                            ToLong{-2147483648.9, INT32_MIN}, ToLong{1e300, INT32_MAX},
                            ToLong{-1e300, INT32_MIN}, ToLong{nan, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(B::RealToLong(c.value), c.expected);
    }
}

TEST(LongSqrtTest, ScalesThroughIntSqrtAndSaturatesTheSixteenBitAnswer) {
    struct Case {
        std::int32_t v;
        std::int16_t expected;
    };
    // The root of 2000000000 is about 44721, too large for the 16-bit answer, so it is held at
    // 32767.
    for (const Case& c : {Case{1000000, 1000}, Case{-1, 0}, Case{2000000000, 32767}, Case{0, 0},
                          Case{32767, 181}, Case{INT32_MAX, 32767}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(B::LongSqrt(c.v), c.expected);
    }
}

// The count does not include the terminator: a count of 5 writes up to six bytes. A shorter source
// ends after its own NUL, and the rest is not filled with zeros as strncpy would do.
TEST(StrNCpyTest, WritesCountPlusOneBytesAndNotOneMore) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    B::StrNCpy(buffer, "abcdefgh", 5);
    EXPECT_EQ(std::string(buffer, 8), std::string("abcde\0##", 8));
    std::memset(buffer, '#', sizeof buffer);
    B::StrNCpy(buffer, "ab", 5);
    EXPECT_EQ(std::string(buffer, 8), std::string("ab\0#####", 8));
}

TEST(StrCmpTest, StringHelpersCompareUnsignedBytes) {
    // As a signed char 0xA3 would be negative and sort before the a; compared as unsigned bytes it
    // comes after.
    EXPECT_LT(B::StrCmp("a", "\xa3"), 0);
    EXPECT_EQ(B::StrCmp("abc", "abd"), 'c' - 'd');
    EXPECT_EQ(B::StrNCmp("abc", "abd", 2), 0);
    EXPECT_GT(B::StrNCmp("\xa3", "z", 1), 0);
    EXPECT_EQ(B::StrLen("hello"), 5);
    const char* text = "a.b.c";
    EXPECT_EQ(B::StrChr(text, '.'), text + 1);
    EXPECT_EQ(B::StrRChr(text, '.'), text + 3);
    EXPECT_EQ(B::StrChr(text, 'x'), nullptr);
    EXPECT_EQ(B::StrRChr(text, 'x'), nullptr);
    EXPECT_EQ(B::StrIsEmpty(nullptr), 1);
    EXPECT_EQ(B::StrIsEmpty(""), 1);
    EXPECT_EQ(B::StrIsEmpty("x"), 0);
    // A null pointer counts as an empty string here, so it equals "" but not "ab".
    EXPECT_EQ(B::StrEqual(nullptr, ""), 1);
    EXPECT_EQ(B::StrEqual("ab", "ab"), 1);
    EXPECT_EQ(B::StrEqual("ab", nullptr), 0);
    char buffer[16];
    B::StrCpy(buffer, "ab");
    B::StrCat(buffer, "cd");
    // The position counts from zero: the copy starts at index 3, over the d, and ends the string
    // anew.
    B::StrCpyAt(buffer, "XY", 3);
    EXPECT_STREQ(buffer, "abcXY");
    EXPECT_STREQ(B::StrRev(buffer), "YXcba");
}

} // namespace
