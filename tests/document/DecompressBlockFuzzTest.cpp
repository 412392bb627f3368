// Decompression of a few thousand repeatable blocks that no compressor made: each must end in
// success or a clean failure, and stay inside its block and its destination.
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

struct Outcome {
    BlockResult result;
    Bytes output;
};

// The block is copied to a heap block of its own size and the destination is exactly as
// large as the capacity, so that AddressSanitizer sees a single byte read or written over.
Outcome DecompressExactly(const Bytes& block, std::uint32_t capacity) {
    std::unique_ptr<BYTE[]> input(new BYTE[block.size()]);
    if (!block.empty())
        std::memcpy(input.get(), block.data(), block.size());
    std::unique_ptr<BYTE[]> destination(new BYTE[capacity]);
    std::uint32_t length = capacity;
    const BlockResult result = DecompressBlock(
        input.get(), static_cast<std::uint32_t>(block.size()), destination.get(), length);
    return {result, Bytes(destination.get(), destination.get() + length)};
}

// Runs one block at the capacities 0, large, its true length and one less, and checks that
// the answers agree with each other. Answers whether all was well.
bool CheckBlock(const Bytes& block, const Bytes* expected) {
    // A copy item makes at most 16 bytes of 2, a literal 1 of 1.
    const auto large = static_cast<std::uint32_t>(block.size() * 8 + 16);
    const Outcome full = DecompressExactly(block, large);
    bool ok = full.result == BlockResult::Success || full.output.empty();
    if (full.result == BlockResult::DestinationTooSmall)
        ok = false; // the large capacity always suffices
    if (expected)
        ok = ok && full.result == BlockResult::Success && full.output == *expected;
    const Outcome none = DecompressExactly(block, 0);
    ok = ok && none.output.empty();
    if (full.result == BlockResult::Success) {
        const auto length = static_cast<std::uint32_t>(full.output.size());
        const Outcome exact = DecompressExactly(block, length);
        ok = ok && exact.result == BlockResult::Success && exact.output == full.output;
        if (length > 0) {
            const Outcome shorter = DecompressExactly(block, length - 1);
            ok = ok && shorter.result == BlockResult::DestinationTooSmall && shorter.output.empty();
        }
    } else {
        ok = ok && none.result != BlockResult::Success;
    }
    if (!ok)
        ADD_FAILURE() << "block " << HexText(block);
    return ok;
}

Bytes Compress(const Bytes& source) {
    std::vector<BYTE> working(BlockWorkingMemorySize);
    Bytes block(source.size() + BlockCompressSlack);
    std::uint32_t length = static_cast<std::uint32_t>(block.size());
    EXPECT_EQ(CompressBlock(working.data(), source.data(),
                            static_cast<std::uint32_t>(source.size()), block.data(), length),
              BlockResult::Success);
    block.resize(length);
    return block;
}

TEST(DecompressBlockFuzzTest, RandomBytesUnderBothFlags) {
    SampleRandom random(20);
    for (int i = 0; i < 1500; ++i) {
        Bytes block = RandomBytes(random.Below(300), random.Next());
        if (!block.empty())
            block[0] = static_cast<BYTE>(i & 1);
        if (!CheckBlock(block, nullptr))
            return;
    }
}

TEST(DecompressBlockFuzzTest, OwnBlocksWithBitsFlippedAndCutAtEveryLength) {
    SampleRandom random(21);
    for (int i = 0; i < 40; ++i) {
        const Bytes source = TextLikeBytes(20 + random.Below(600), random.Next());
        const Bytes block = Compress(source);
        if (!CheckBlock(block, &source))
            return;
        for (int flip = 0; flip < 25; ++flip) {
            Bytes damaged = block;
            for (int bits = 1 + static_cast<int>(random.Below(3)); bits > 0; --bits) {
                const std::uint32_t bit =
                    random.Below(static_cast<std::uint32_t>(block.size()) * 8);
                damaged[bit / 8] ^= static_cast<BYTE>(1u << (bit % 8));
            }
            if (!CheckBlock(damaged, nullptr))
                return;
        }
        if (i % 8 != 0)
            continue;
        for (std::size_t cut = 0; cut < block.size(); ++cut)
            if (!CheckBlock(Bytes(block.begin(), block.begin() + static_cast<long>(cut)), nullptr))
                return;
    }
}

// A block of a few literals and then one copy item of the given offset from the end.
Bytes LiteralsThenCopy(std::size_t literals, std::uint32_t offset, std::uint32_t length,
                       SampleRandom& random) {
    Bytes block = {0, 0, 0, 0};
    std::uint32_t control = 1u << literals;
    block.push_back(static_cast<BYTE>(control & 0xFF));
    block.push_back(static_cast<BYTE>(control >> 8));
    for (std::size_t i = 0; i < literals; ++i)
        block.push_back(static_cast<BYTE>(random.Next()));
    block.push_back(static_cast<BYTE>(((offset & 0xF00) >> 4) | (length - 1)));
    block.push_back(static_cast<BYTE>(offset & 0xFF));
    return block;
}

TEST(DecompressBlockFuzzTest, CopyItemsAtTheEdgesOfTheOutput) {
    SampleRandom random(22);
    for (int i = 0; i < 300; ++i) {
        const std::size_t literals = random.Below(16);
        const std::uint32_t length = 1 + random.Below(16);
        const auto produced = static_cast<std::uint32_t>(literals);
        for (std::uint32_t offset : {0u, produced, produced + 1, 4095u})
            if (!CheckBlock(LiteralsThenCopy(literals, offset, length, random), nullptr))
                return;
    }
    // Offset 4095 that does reach back over produced output.
    Bytes source = RandomBytes(4095, 23);
    source.insert(source.end(), source.begin(), source.begin() + 16);
    CheckBlock(Compress(source), &source);
}

} // namespace
