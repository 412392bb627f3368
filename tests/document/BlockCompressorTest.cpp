/*
 * Pins down the block compressor's format and its failure answers. Sources go through the Compress
 * helper, whose blocks are compared with exact bytes or fed to Decompress and compared with the
 * source. The length argument runs through it all: it carries the destination's capacity in and
 * the number of bytes written out, so the helpers cut their results to it. Hand-written blocks
 * cover what the compressor would not produce, such as cut items and offsets outside the output.
 * Buffers are sized to the exact capacity, and pre-filled memory shows up stray writes or a
 * dependence on old contents.
 */
#include "document/BlockCompressor.h"

#include "tests/support/HexText.h"
#include "tests/support/SampleBytes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A heap destination of exactly the capacity, so that AddressSanitizer sees any byte past it.
struct HeapBuffer {
    // The fill makes untouched bytes recognisable: tests that expect no write pass 0x5A and
    // compare the whole buffer afterwards.
    explicit HeapBuffer(std::uint32_t size, BYTE fill = 0xCD)
        : data(new BYTE[size]), capacity(size) {
        std::memset(data.get(), fill, size);
    }
    std::unique_ptr<BYTE[]> data;
    std::uint32_t capacity;
};

// Starts out as 0xFF bytes, so a compressor that counted on zeroed working memory would fail here.
struct Working {
    Working() { std::memset(memory, 0xFF, sizeof memory); }
    // One byte in, so that the table is misaligned.
    void* Misaligned() { return memory + 1; }
    // The extra byte keeps the full BlockWorkingMemorySize available behind the pointer that
    // Misaligned returns.
    BYTE memory[BlockWorkingMemorySize + 1];
};

Bytes Compress(const Bytes& source, void* workingMemory) {
    HeapBuffer block(static_cast<std::uint32_t>(source.size()) + BlockCompressSlack);
    std::uint32_t length = block.capacity;
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    EXPECT_EQ(CompressBlockAction(BlockActionCompress, workingMemory, source.data(),
                                  static_cast<std::uint32_t>(source.size()), block.data.get(),
                                  length),
              BlockResult::Success);
    return Bytes(block.data.get(), block.data.get() + length);
}

Bytes Compress(const Bytes& source) {
    Working working;
    return Compress(source, working.Misaligned());
}

// Hands the result back unchecked, so that the same helper serves round trips and malformed
// blocks. Decompression gets no working memory. On failure the length comes back as 0, which
// leaves output empty.
BlockResult Decompress(const Bytes& block, std::uint32_t capacity, Bytes& output) {
    HeapBuffer destination(capacity);
    std::uint32_t length = capacity;
    const BlockResult result = CompressBlockAction(BlockActionDecompress, nullptr, block.data(),
                                                   static_cast<std::uint32_t>(block.size()),
                                                   destination.data.get(), length);
    output.assign(destination.data.get(), destination.data.get() + length);
    return result;
}

Bytes Repeated(std::size_t count, BYTE value) {
    return Bytes(count, value);
}

// Takes the first part by value, so the caller's bytes stay as they are and Concat(source, source)
// works: inserting a vector's own range into itself would be undefined.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CompressBlockActionTest, WorkingMemoryActionAnswersItsSizeWhateverCameIn) {
    for (std::uint32_t given : {0u, 5u, 0xFFFFFFFFu}) {
        std::uint32_t length = given;
        EXPECT_EQ(
            CompressBlockAction(BlockActionWorkingMemorySize, nullptr, nullptr, 0, nullptr, length),
            BlockResult::Success);
        EXPECT_EQ(length, 16400u);
    }
}

// Unlike a refusal for lack of capacity, which sets the length to 0, an unknown action leaves the
// length as it was given.
TEST(CompressBlockActionTest, UnknownActionChangesNothing) {
    Bytes source = {1, 2, 3};
    HeapBuffer destination(64, 0x5A);
    std::uint32_t length = 64;
    EXPECT_EQ(CompressBlockAction(3, nullptr, source.data(), 3, destination.data.get(), length),
              BlockResult::UnknownAction);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(Bytes(destination.data.get(), destination.data.get() + 64), Bytes(64, 0x5A));
}

TEST(CompressBlockActionTest, RefusesCapacityBelowSourcePlus34BeforeWriting) {
    const Bytes source = TextLikeBytes(1000, 1);
    Working working;
    // One byte short: 1000 source bytes need a capacity of 1034.
    HeapBuffer destination(1033, 0x5A);
    std::uint32_t length = destination.capacity;
    EXPECT_EQ(CompressBlockAction(BlockActionCompress, working.memory, source.data(), 1000,
                                  destination.data.get(), length),
              BlockResult::DestinationTooSmall);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Bytes(destination.data.get(), destination.data.get() + 1033), Bytes(1033, 0x5A));

    // A source whose capacity would not fit in 32 bits is refused before it is read.
    length = 0xFFFFFFFF;
    // The smallest size whose sum wraps: 0xFFFFFFDE + 34 is 0 in 32 bits, so a plain comparison
    // with the capacity would let it through. Only 1000 bytes really stand behind the pointer.
    EXPECT_EQ(CompressBlock(working.memory, source.data(), 0xFFFFFFFF - 33, destination.data.get(),
                            length),
              BlockResult::DestinationTooSmall);
    EXPECT_EQ(length, 0u);
}

// A copy block is the flag byte 1, three zero bytes and the source unchanged, so it costs 4 bytes
// over the source and an empty source gives the header alone.
TEST(CompressBlockActionTest, SmallAndIncompressibleSourcesBecomeCopyBlocks) {
    EXPECT_EQ(Compress({}), (Bytes{1, 0, 0, 0}));
    for (const Bytes& source : {Bytes{7}, Repeated(15, 0x41), RandomBytes(5000, 2)}) {
        const Bytes block = Compress(source);
        ASSERT_EQ(block.size(), source.size() + 4);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{1, 0, 0, 0}));
        EXPECT_EQ(Bytes(block.begin() + 4, block.end()), source);
    }
}

// After the 4 header bytes, control word 0x0002 has bit 1 set, so the second item is a copy and
// the others are literals. 0F 01 means length 15 + 1 and offset 1. That gives 1 + 16 + 3 = 20
// bytes.
TEST(CompressBlockActionTest, TwentyEqualBytesGiveLiteralCopyAndThreeLiterals) {
    EXPECT_EQ(HexText(Compress(Repeated(20, 0x41)), ' '), "00 00 00 00 02 00 41 0F 01 41 41 41 ");
}

TEST(CompressBlockActionTest, SameSourceGivesSameBlockWhateverMemoryHeld) {
    const Bytes source = TextLikeBytes(20000, 3);
    Working clean;
    const Bytes expected = Compress(source, clean.memory);

    Working stale;
    Compress(TextLikeBytes(20000, 4), stale.Misaligned()); // leaves positions of other data
    Compress(Concat(source, source), stale.Misaligned());  // and of this data, further on
    EXPECT_EQ(Compress(source, stale.Misaligned()), expected);

    Working zeroed;
    std::memset(zeroed.memory, 0, sizeof zeroed.memory);
    // A different fill from the one in Compress, so a byte counted in the length but never written
    // would make the blocks differ.
    HeapBuffer dirty(static_cast<std::uint32_t>(source.size()) + 34, 0xFF);
    std::uint32_t length = dirty.capacity;
    ASSERT_EQ(CompressBlock(zeroed.memory, source.data(), 20000, dirty.data.get(), length),
              BlockResult::Success);
    EXPECT_EQ(Bytes(dirty.data.get(), dirty.data.get() + length), expected);
}

TEST(CompressBlockActionTest, FindsRepeatsUpTo4095BytesBackAndNoFurther) {
    // A 16-byte pattern, a run of zeros, and the pattern again at the given distance.
    const Bytes pattern = {'p', 'a', 't', 't', 'e', 'r', 'n', '-',
                           'w', 'i', 't', 'h', '-', 'n', 'o', '!'};
    // The second pattern starts exactly distance bytes after the first, as the 16 pattern bytes
    // count towards the distance. 4095 is the largest offset that the 12 bits of a copy item can
    // hold.
    auto withRepeatAt = [&](std::size_t distance) {
        return Concat(Concat(Concat(pattern, Repeated(distance - 16, 0)), pattern),
                      Repeated(20, 0));
    };
    const Bytes near = Compress(withRepeatAt(4095));
    const Bytes far = Compress(withRepeatAt(4096));
    EXPECT_EQ(near[0], BlockFlagCompressed);
    EXPECT_EQ(far[0], BlockFlagCompressed);
    // The near repeat is one copy item; the far one is 16 literals and a little more.
    EXPECT_GE(far.size(), near.size() + 12);
}

enum class Kind { Copy, Compressed };

struct RoundTripCase {
    const char* name;
    Bytes source;
    Kind kind;
};

class CompressBlockActionTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CompressBlockActionTest, DecompressesToItsSourceAndHasItsKind) {
    const RoundTripCase& row = GetParam();
    const Bytes block = Compress(row.source);
    EXPECT_EQ(block[0], row.kind == Kind::Copy ? BlockFlagCopy : BlockFlagCompressed);
    // The copy form sets the ceiling: compression may never cost more than the 4 header bytes.
    EXPECT_LE(block.size(), row.source.size() + 4);
    Bytes output;
    // The capacity is exactly the source's size, so decompression must manage without spare room.
    ASSERT_EQ(Decompress(block, static_cast<std::uint32_t>(row.source.size()), output),
              BlockResult::Success);
    EXPECT_EQ(output, row.source);
}

Bytes Period(std::size_t count, std::string_view unit) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>(unit[i % unit.size()]);
    return bytes;
}

// The sizes 255 to 257 straddle the one-byte boundary. In PeriodShorterThanCopy a copy can be
// longer than its offset of 3, so it reads bytes it has just written. The two Repeat rows differ
// by one byte of distance: at 4096 the second half is out of reach, and random bytes offer nothing
// else to shorten.
const RoundTripCase kRoundTrips[] = {
    {"Empty", {}, Kind::Copy},
    {"FifteenBytes", Repeated(15, 0x41), Kind::Copy},
    {"Random", RandomBytes(3000, 5), Kind::Copy},
    {"TwentyEqual", Repeated(20, 0x41), Kind::Compressed},
    {"Text255", TextLikeBytes(255, 6), Kind::Compressed},
    {"Text256", TextLikeBytes(256, 6), Kind::Compressed},
    {"Text257", TextLikeBytes(257, 6), Kind::Compressed},
    {"Equal255", Repeated(255, 9), Kind::Compressed},
    {"Equal256", Repeated(256, 9), Kind::Compressed},
    {"Equal257", Repeated(257, 9), Kind::Compressed},
    {"Repeat4095Back", Concat(RandomBytes(4095, 7), RandomBytes(4095, 7)), Kind::Compressed},
    {"Repeat4096Back", Concat(RandomBytes(4096, 7), RandomBytes(4096, 7)), Kind::Copy},
    {"PeriodShorterThanCopy", Period(1000, "abc"), Kind::Compressed},
    {"TextOneMegabyte", TextLikeBytes(1 << 20, 8), Kind::Compressed},
};

// GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CompressBlockActionTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& row) { return std::string(row.param.name); });

struct MalformedCase {
    const char* name;
    Bytes block;
    std::uint32_t capacity;
    BlockResult expected;
};

class DecompressBlockTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(DecompressBlockTest, AnswersItsFailureAndWritesNothingPastTheCapacity) {
    const MalformedCase& row = GetParam();
    Bytes output;
    EXPECT_EQ(Decompress(row.block, row.capacity, output), row.expected);
    EXPECT_TRUE(output.empty()); // the length written is 0 on failure
}

// The block for twenty 0x41 bytes, so a capacity of 19 is one short. It must stay above
// kMalformed, which copies it while the file's globals are initialised in order of definition.
const Bytes kTwentyBlock = {0, 0, 0, 0, 2, 0, 0x41, 0x0F, 1, 0x41, 0x41, 0x41};

// Offsets are judged against the output so far: after one literal, 0 and 2 are both refused and
// only 1 would do. A control word with no item after it is malformed, although a body with no
// control word at all is valid.
const MalformedCase kMalformed[] = {
    {"NoBytes", {}, 100, BlockResult::MalformedBlock},
    {"OneByte", {0}, 100, BlockResult::MalformedBlock},
    {"TwoBytes", {1, 0}, 100, BlockResult::MalformedBlock},
    {"ThreeBytes", {1, 0, 0}, 100, BlockResult::MalformedBlock},
    {"CopyFlagIntoCapacityOneShort", {1, 0, 0, 0, 5, 6, 7}, 2, BlockResult::DestinationTooSmall},
    {"OffsetZero", {0, 0, 0, 0, 2, 0, 0x41, 0x02, 0x00}, 100, BlockResult::MalformedBlock},
    {"OffsetOnePastOutput", {0, 0, 0, 0, 2, 0, 0x41, 0x02, 0x02}, 100, BlockResult::MalformedBlock},
    {"CopyBeforeAnyOutput", {0, 0, 0, 0, 1, 0, 0x0F, 0x01}, 100, BlockResult::MalformedBlock},
    {"ControlWordCutToOneByte", {0, 0, 0, 0, 2}, 100, BlockResult::MalformedBlock},
    {"ControlWordWithoutItems", {0, 0, 0, 0, 2, 0}, 100, BlockResult::MalformedBlock},
    {"CopyItemCutToOneByte", {0, 0, 0, 0, 2, 0, 0x41, 0x0F}, 100, BlockResult::MalformedBlock},
    {"ValidBlockIntoCapacityOneShort", kTwentyBlock, 19, BlockResult::DestinationTooSmall},
    {"LiteralIntoNoCapacity", kTwentyBlock, 0, BlockResult::DestinationTooSmall},
};

INSTANTIATE_TEST_SUITE_P(Rows, DecompressBlockTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& row) { return std::string(row.param.name); });

// Control word 0x0004 marks the third item as the copy, and 0x06 stands for length 6 + 1, so the
// output is 2 + 7 = 9 bytes. The copy overlaps its own output and must run forwards byte by byte.
// The items end with the block, leaving the other control bits unused.
TEST(DecompressBlockTest, RepeatsAPatternAndIgnoresTheReservedHeaderBytes) {
    Bytes output;
    // "ab", then a copy of 7 bytes from 2 back; bytes 1 to 3 of the header are not looked at.
    const Bytes block = {0, 0xEE, 0xEE, 0xEE, 0x04, 0x00, 'a', 'b', 0x06, 0x02};
    ASSERT_EQ(Decompress(block, 9, output), BlockResult::Success);
    EXPECT_EQ(std::string(output.begin(), output.end()), "ababababa");
    // An empty compressed body is an empty output.
    ASSERT_EQ(Decompress({0, 0, 0, 0}, 0, output), BlockResult::Success);
    EXPECT_TRUE(output.empty());
}

} // namespace
