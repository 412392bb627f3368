// DecompressBlock over arbitrary bytes: the first 4 bytes (little-endian) choose the
// capacity, the rest is the block. The block and the destination are heap blocks of exactly
// their sizes, so that AddressSanitizer sees a single byte over.
#include "document/BlockCompressor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::uint32_t chosen = data[0] | std::uint32_t{data[1]} << 8 |
                                 std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
    const std::size_t blockSize = size - 4;
    // Up to a little more than the most a block of this size can make.
    const auto capacity = static_cast<std::uint32_t>(chosen % (blockSize * 8 + 64));
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[blockSize]);
    if (blockSize > 0)
        std::memcpy(block.get(), data + 4, blockSize);
    std::unique_ptr<std::uint8_t[]> destination(new std::uint8_t[capacity]);
    std::uint32_t length = capacity;
    const BlockResult result = DecompressBlock(
        block.get(), static_cast<std::uint32_t>(blockSize), destination.get(), length);
    if (result != BlockResult::Success ? length != 0 : length > capacity)
        __builtin_trap();
    return 0;
}
