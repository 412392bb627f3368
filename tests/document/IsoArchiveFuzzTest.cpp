// Mutation fuzzing of the archive reader: a few thousand repeatable mutants of a small corpus,
// each of which must load or fail with a clean archive or file error, leaving nothing behind.
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/HexText.h"
#include "tests/support/SampleBytes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// An allocation the input cannot justify fails the test instead of passing unseen.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=64";
}
#endif

namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kSpecialBytes[] = {0x00, 0xFF, 0x7F, 0x80, 0xC9, 0xCA};
constexpr std::uint32_t kExtremeLongs[] = {0x00000000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                           0x80000001, 0x0000FFFF, 0x00007FFF, 0x00010000};
constexpr WORD kExtremeWords[] = {0x0000, 0xFFFF, 0x7FFF, 0x8000, 0x8001, 0x8002, 0x00FF};

// Position 0 is the selector; mutations touch the archive after it.
std::size_t Position(SampleRandom& random, const Bytes& bytes) {
    return 1 + random.Below(static_cast<std::uint32_t>(bytes.size() - 1));
}

Bytes Mutate(const Bytes& seed, SampleRandom& random) {
    Bytes bytes = seed;
    const std::uint32_t kind = random.Below(6);
    const std::uint32_t count = 1 + random.Below(3);
    for (std::uint32_t n = 0; n < count && bytes.size() > 1; ++n) {
        const std::size_t at = Position(random, bytes);
        switch (kind) {
        case 0: // bit flip
            bytes[at] = static_cast<BYTE>(bytes[at] ^ (1u << random.Below(8)));
            break;
        case 1:
            bytes[at] = kSpecialBytes[random.Below(std::size(kSpecialBytes))];
            break;
        case 2: { // a 16-bit length field at an extreme
            const WORD w = kExtremeWords[random.Below(std::size(kExtremeWords))];
            bytes[at] = static_cast<BYTE>(w);
            if (at + 1 < bytes.size())
                bytes[at + 1] = static_cast<BYTE>(w >> 8);
            break;
        }
        case 3: { // a packed long announcing a 4-byte extreme
            const std::uint32_t v = kExtremeLongs[random.Below(std::size(kExtremeLongs))];
            const BYTE packed[] = {0x02, 0x80, BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
            for (std::size_t i = 0; i < std::size(packed) && at + i < bytes.size(); ++i)
                bytes[at + i] = packed[i];
            break;
        }
        case 4: { // a span doubled
            const std::size_t length =
                std::min<std::size_t>(1 + random.Below(16), bytes.size() - at);
            const Bytes span(bytes.begin() + long(at), bytes.begin() + long(at + length));
            bytes.insert(bytes.begin() + long(at), span.begin(), span.end());
            break;
        }
        case 5: { // a span removed
            const std::size_t length =
                std::min<std::size_t>(1 + random.Below(16), bytes.size() - at);
            bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at + length));
            break;
        }
        }
    }
    return bytes;
}

// Answers an empty string when the mutant behaved, else what went wrong with its bytes.
std::string Check(const Bytes& mutant) {
    std::string problem;
    try {
        const ArchiveFuzzResult result = LoadArchiveFuzzInput(mutant);
        if (!result.consistent)
            problem = result.detail;
    } catch (const std::exception& error) {
        problem = std::string("escaped: ") + error.what();
    }
    if (problem.empty())
        return {};
    return problem + "\nmutant: " + HexText(mutant);
}

} // namespace

TEST(CIsoArchiveFuzzTest, SeedsLoad) {
    for (const Bytes& seed : ArchiveFuzzSeeds()) {
        const ArchiveFuzzResult result = LoadArchiveFuzzInput(seed);
        EXPECT_EQ(result.outcome, ArchiveFuzzResult::loaded) << result.detail;
        EXPECT_TRUE(result.consistent) << result.detail;
    }
}

TEST(CIsoArchiveFuzzTest, SmallestSeedCutAtEveryLength) {
    std::vector<Bytes> seeds = ArchiveFuzzSeeds();
    const Bytes& smallest = *std::ranges::min_element(
        seeds, [](const Bytes& a, const Bytes& b) { return a.size() < b.size(); });
    int refused = 0;
    for (std::size_t length = 0; length < smallest.size(); ++length) {
        const Bytes cut(smallest.begin(), smallest.begin() + long(length));
        const std::string problem = Check(cut);
        EXPECT_TRUE(problem.empty()) << problem;
        if (LoadArchiveFuzzInput(cut).outcome != ArchiveFuzzResult::loaded)
            ++refused;
    }
    // Every cut lacks at least the end mark.
    EXPECT_EQ(refused, static_cast<int>(smallest.size()));
}

TEST(CIsoArchiveFuzzTest, MutantsLoadOrFailCleanly) {
    SampleRandom random(0x1995);
    const std::vector<Bytes> seeds = ArchiveFuzzSeeds();
    int loaded = 0;
    int failed = 0;
    for (int i = 0; i < 4000; ++i) {
        const Bytes mutant = Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], random);
        const std::string problem = Check(mutant);
        ASSERT_TRUE(problem.empty()) << "mutant " << i << ": " << problem;
        (LoadArchiveFuzzInput(mutant).outcome == ArchiveFuzzResult::loaded ? loaded : failed)++;
    }
    // The mutator reaches both ways out.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}
