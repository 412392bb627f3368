// Compress-then-decompress over arbitrary bytes must give the input back. The destinations
// are heap blocks of exactly the sizes passed, so that AddressSanitizer sees a byte over.
#include "document/BlockCompressor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24))
        return 0;
    const auto length = static_cast<std::uint32_t>(size);
    std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[size]);
    if (size > 0)
        std::memcpy(source.get(), data, size);
    std::unique_ptr<std::uint8_t[]> working(new std::uint8_t[BlockWorkingMemorySize]);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[length + BlockCompressSlack]);
    std::uint32_t blockLength = length + BlockCompressSlack;
    if (CompressBlock(working.get(), source.get(), length, block.get(), blockLength) !=
            BlockResult::Success ||
        blockLength > length + BlockHeaderSize)
        __builtin_trap();
    std::unique_ptr<std::uint8_t[]> output(new std::uint8_t[size]);
    std::uint32_t outputLength = length;
    if (DecompressBlock(block.get(), blockLength, output.get(), outputLength) !=
            BlockResult::Success ||
        outputLength != length || (size > 0 && std::memcmp(output.get(), data, size) != 0))
        __builtin_trap();
    return 0;
}
