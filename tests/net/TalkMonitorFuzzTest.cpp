#include "tests/support/TalkMonitorFuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The libFuzzer target's seed corpus, beside the other targets' (the tests run in tests/net).
const std::filesystem::path kCorpus = "../fuzz/corpus/talk_monitor_fuzz";

TEST(TalkMonitorFuzzTest, EverySeedRunsConsistentlyAndEachOfItsPacketsIsAccepted) {
    for (const Bytes& seed : TalkMonitorFuzzSeeds()) {
        const TalkMonitorFuzzResult result = RunTalkMonitorFuzzInput(seed);
        EXPECT_TRUE(result.consistent) << result.detail;
        EXPECT_GE(result.packetsFed, 3u);
        EXPECT_EQ(result.packetsAccepted, result.packetsFed);
    }
}

// One mutation: bytes flipped, set to edge values, cut, doubled or inserted, the choice flags
// changed.
Bytes Mutate(Bytes input, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !input.empty(); ++i) {
        const std::size_t at = random() % input.size();
        switch (random() % 7) {
        case 0:
            input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            break;
        case 1: {
            static constexpr std::uint8_t kEdges[] = {0, 1, 7, 8, 0x7f, 0x80, 0xff, 0x0c};
            input[at] = kEdges[random() % std::size(kEdges)];
            break;
        }
        case 2:
            input.resize(at + 1);
            break;
        case 3: {
            const std::size_t length = std::min<std::size_t>(input.size() - at, 1 + random() % 40);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         input.begin() + static_cast<std::ptrdiff_t>(at),
                         input.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case 4:
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         static_cast<std::uint8_t>(random()));
            break;
        case 5:
            input[0] = static_cast<std::uint8_t>(random() % 32);
            break;
        default:
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
    }
    return input;
}

TEST(TalkMonitorFuzzTest, MutatedStreamsKeepOrDropTheTalkAndRecordNothingRefused) {
    std::mt19937 random(20261226);
    const std::vector<Bytes> seeds = TalkMonitorFuzzSeeds();
    for (int round = 0; round < 1000; ++round)
        for (const Bytes& seed : seeds) {
            const Bytes input = Mutate(seed, random);
            const TalkMonitorFuzzResult result = RunTalkMonitorFuzzInput(input);
            ASSERT_TRUE(result.consistent) << result.detail << " (round " << round << ")";
        }
}

// TANDREL_WRITE_FUZZ_CORPUS=1 writes the seeds out; otherwise the committed corpus must be them.
TEST(TalkMonitorFuzzTest, TheCommittedCorpusIsTheSeeds) {
    const std::vector<Bytes> seeds = TalkMonitorFuzzSeeds();
    const bool write = std::getenv("TANDREL_WRITE_FUZZ_CORPUS") != nullptr;
    if (write)
        std::filesystem::create_directories(kCorpus);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::filesystem::path path = kCorpus / ("seed-" + std::to_string(i));
        if (write) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()),
                      static_cast<std::streamsize>(seeds[i].size()));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const Bytes stored(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(stored, seeds[i]) << path;
    }
}

} // namespace
