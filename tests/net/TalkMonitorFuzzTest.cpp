/*
 * Runs the talk monitor's fuzz runner over its seed inputs, first unchanged and then mutated, and
 * finally compares the corpus directory with the seeds built in code.
 */
#include "tests/support/FuzzSeeds.h"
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
        // With no packet fed, the equality below would hold as 0 == 0, so a seed has to get at
        // least three packets as far as the monitor.
        EXPECT_GE(result.packetsFed, 3u);
        EXPECT_EQ(result.packetsAccepted, result.packetsFed);
    }
}

TEST(TalkMonitorFuzzTest, MutatedStreamsKeepOrDropTheTalkAndRecordNothingRefused) {
    // The fixed generator seed gives the same random sequence on each run, which makes the round
    // number in a failure message useful.
    std::mt19937 random(20261226);
    const std::vector<Bytes> seeds = TalkMonitorFuzzSeeds();
    for (int round = 0; round < 1000; ++round)
        for (const Bytes& seed : seeds) {
            const Bytes input = MutateFuzzInput(seed, random, 32);
            const TalkMonitorFuzzResult result = RunTalkMonitorFuzzInput(input);
            ASSERT_TRUE(result.consistent) << result.detail << " (round " << round << ")";
        }
}

// TANDREL_WRITE_FUZZ_CORPUS=1 writes the seeds out; otherwise the committed corpus must be them.
TEST(TalkMonitorFuzzTest, TheCommittedCorpusIsTheSeeds) {
    ExpectCorpusIsSeeds(kCorpus, TalkMonitorFuzzSeeds());
}

} // namespace
