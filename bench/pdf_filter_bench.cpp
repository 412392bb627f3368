// How fast the PDF stream filters turn bytes into text: through Write into a memory file, and
// through WriteFile of a file into a file, the path of the PDF export. Figures in bytes of
// input per second.
#include "document/Ascii85Filter.h"
#include "document/AsciiHexFilter.h"
#include "platform/MemFile.h"
#include "platform/PosixFile.h"
#include "tests/support/SampleBytes.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// The input is built before the timed loop, so a pass covers only constructing the filter,
// encoding and finishing.
template <class Filter>
void WriteIntoMemory(benchmark::State& state, const std::vector<std::uint8_t>& input) {
    // 4 MB exceeds what either encoding makes of 1 MB: hex needs two characters a byte, about 2
    // MB, and Ascii85 five for four bytes, about 1.25 MB.
    CMemFile output(4 * kMegabyte);
    for (auto _ : state) {
        // Each pass overwrites the text of the last, so the output does not grow with the
        // iteration count.
        output.SeekToBegin();
        Filter filter(output);
        filter.Write(input.data(), static_cast<std::uint32_t>(input.size()));
        filter.Finish();
        benchmark::DoNotOptimize(output.Data().data());
    }
    // Counts input bytes, not the longer text, so the rates of the two encodings compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_AsciiHexWriteRandom(benchmark::State& state) {
    WriteIntoMemory<CAsciiHexFilter>(state, RandomBytes(kMegabyte, 1));
}
BENCHMARK(BM_AsciiHexWriteRandom);

void BM_Ascii85WriteRandom(benchmark::State& state) {
    WriteIntoMemory<CAscii85Filter>(state, RandomBytes(kMegabyte, 1));
}
BENCHMARK(BM_Ascii85WriteRandom);

void BM_Ascii85WriteZeros(benchmark::State& state) {
    // Ascii85 has a short form for four zero bytes, the single character z, so this input
    // exercises a different case from random bytes.
    WriteIntoMemory<CAscii85Filter>(state, std::vector<std::uint8_t>(kMegabyte, 0));
}
BENCHMARK(BM_Ascii85WriteZeros);

template <class Filter>
void WriteFileIntoFile(benchmark::State& state) {
    TempDir dir;
    const std::string inputPath = dir.File("picture.jpg");
    {
        // The inner block destroys the buffer and the writing file object before the loop hands
        // the path to WriteFile.
        const std::vector<std::uint8_t> input = RandomBytes(kMegabyte, 2);
        CPosixFile file(inputPath, CPosixFile::modeCreate);
        file.Write(input.data(), input.size());
    }
    CPosixFile output(dir.File("export.pdf"), CPosixFile::modeCreate);
    for (auto _ : state) {
        output.SeekToBegin();
        Filter filter(output);
        if (!filter.WriteFile(inputPath))
            state.SkipWithError("WriteFile failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMegabyte));
}

void BM_AsciiHexWriteFile(benchmark::State& state) {
    WriteFileIntoFile<CAsciiHexFilter>(state);
}
BENCHMARK(BM_AsciiHexWriteFile);

void BM_Ascii85WriteFile(benchmark::State& state) {
    WriteFileIntoFile<CAscii85Filter>(state);
}
BENCHMARK(BM_Ascii85WriteFile);

} // namespace
