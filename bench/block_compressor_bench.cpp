// How fast the block compressor compresses and decompresses 1 MB of text-like bytes, of random
// bytes (which end as a copy block) and of one repeated byte, and text in 4 KB blocks, where
// clearing the hash table weighs most. Figures in bytes of source per second.
#include "document/BlockCompressor.h"
#include "tests/support/SampleBytes.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMegabyte = 1 << 20;

// Kinds 0, 1 and 2 are the arguments that DenseRange(0, 2) passes; any other value also gives the
// repeated byte. SampleName must keep the same mapping, or the labels in the results name the
// wrong data.
Bytes Sample(int kind) {
    switch (kind) {
    case 0:
        return TextLikeBytes(kMegabyte, 1);
    case 1:
        return RandomBytes(kMegabyte, 1);
    default:
        return Bytes(kMegabyte, 'a');
    }
}

const char* SampleName(int kind) {
    return kind == 0 ? "text" : kind == 1 ? "random" : "repeated";
}

// Keeps each block in its own vector, so its compressed length travels with it and Decompress
// needs no separate table of sizes.
struct Compressed {
    std::vector<Bytes> blocks;
};

// Compresses source in blocks of blockSize bytes.
Compressed CompressAll(const Bytes& source, std::size_t blockSize, Bytes& working) {
    Compressed result;
    for (std::size_t at = 0; at < source.size(); at += blockSize) {
        // The last block takes what is left: 10,000 bytes in blocks of 4,096 give 4,096, 4,096 and
        // 1,808.
        const auto length = static_cast<std::uint32_t>(std::min(blockSize, source.size() - at));
        Bytes block(length + BlockCompressSlack);
        // Goes in as the room in the block and comes back as the bytes used, to which the block is
        // then cut.
        std::uint32_t written = static_cast<std::uint32_t>(block.size());
        CompressBlock(working.data(), source.data() + at, length, block.data(), written);
        block.resize(written);
        result.blocks.push_back(std::move(block));
    }
    return result;
}

void Compress(benchmark::State& state, const Bytes& source, std::size_t blockSize) {
    Bytes working(BlockWorkingMemorySize);
    // One output buffer, sized for the largest block and made before the loop, serves every call,
    // so its allocation is not timed.
    Bytes block(blockSize + BlockCompressSlack);
    std::size_t compressed = 0;
    for (auto _ : state) {
        // Starts again with each pass, so that the ratio below compares one pass with one source,
        // however many iterations run.
        compressed = 0;
        for (std::size_t at = 0; at < source.size(); at += blockSize) {
            const auto length = static_cast<std::uint32_t>(std::min(blockSize, source.size() - at));
            // Set anew for each block, because the call before has overwritten it with its output
            // size.
            std::uint32_t written = static_cast<std::uint32_t>(block.size());
            CompressBlock(working.data(), source.data() + at, length, block.data(), written);
            compressed += written;
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    // Compressed size over source size: a value below 1 means that the data shrank.
    state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(source.size());
}

void Decompress(benchmark::State& state, const Bytes& source, std::size_t blockSize) {
    Bytes working(BlockWorkingMemorySize);
    // Done ahead of the loop, so only decompression is timed.
    const Compressed compressed = CompressAll(source, blockSize, working);
    Bytes output(blockSize);
    for (auto _ : state) {
        for (const Bytes& block : compressed.blocks) {
            std::uint32_t length = static_cast<std::uint32_t>(output.size());
            if (DecompressBlock(block.data(), static_cast<std::uint32_t>(block.size()),
                                output.data(), length) != BlockResult::Success)
                state.SkipWithError("a block did not decompress");
        }
        benchmark::DoNotOptimize(output.data());
    }
    // Counts source bytes, not compressed ones, so the speed can be set beside that of Compress.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_CompressMegabyte(benchmark::State& state) {
    state.SetLabel(SampleName(static_cast<int>(state.range(0))));
    Compress(state, Sample(static_cast<int>(state.range(0))), kMegabyte);
}
BENCHMARK(BM_CompressMegabyte)->DenseRange(0, 2);

void BM_DecompressMegabyte(benchmark::State& state) {
    state.SetLabel(SampleName(static_cast<int>(state.range(0))));
    Decompress(state, Sample(static_cast<int>(state.range(0))), kMegabyte);
}
BENCHMARK(BM_DecompressMegabyte)->DenseRange(0, 2);

void BM_CompressTextIn4KBlocks(benchmark::State& state) {
    // 1 MB in blocks of 4,096 bytes makes 256 calls of the compressor per iteration, against one
    // in BM_CompressMegabyte.
    Compress(state, Sample(0), 4096);
}
BENCHMARK(BM_CompressTextIn4KBlocks);

void BM_DecompressTextIn4KBlocks(benchmark::State& state) {
    Decompress(state, Sample(0), 4096);
}
BENCHMARK(BM_DecompressTextIn4KBlocks);

} // namespace
