#include "tests/support/FuzzSeeds.h"
#include "tests/support/TcpReceiveFuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The libFuzzer target's seed corpus, beside the other targets' (the tests run in tests/net).
const std::filesystem::path kCorpus = "../fuzz/corpus/tcp_receive_fuzz";

TEST(TcpReceiveFuzzTest, SeedsKeepTheirLink) {
    for (const Bytes& seed : TcpReceiveFuzzSeeds()) {
        const TcpReceiveFuzzResult result = RunTcpReceiveFuzzInput(seed);
        EXPECT_TRUE(result.consistent) << result.detail;
        EXPECT_FALSE(result.linkDropped);
    }
}

TEST(TcpReceiveFuzzTest, MutatedStreamsKeepOrDropTheLinkAndLeaveTheOthers) {
    std::mt19937 random(20261227);
    const std::vector<Bytes> seeds = TcpReceiveFuzzSeeds();
    int dropped = 0;
    for (int round = 0; round < 300; ++round)
        for (const Bytes& seed : seeds) {
            const TcpReceiveFuzzResult result =
                RunTcpReceiveFuzzInput(MutateFuzzInput(seed, random, 256));
            ASSERT_TRUE(result.consistent) << result.detail << " (round " << round << ")";
            dropped += result.linkDropped ? 1 : 0;
        }
    EXPECT_GT(dropped, 0); // the mutations do reach the drops
}

// TANDREL_WRITE_FUZZ_CORPUS=1 writes the seeds out; otherwise the committed corpus must be them.
TEST(TcpReceiveFuzzTest, TheCommittedCorpusIsTheSeeds) {
    ExpectCorpusIsSeeds(kCorpus, TcpReceiveFuzzSeeds());
}

} // namespace
