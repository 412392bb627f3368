// Mutation fuzzing of the document packets: repeatable mutants of one valid packet of each type,
// each of which the check refuses, changing nothing, or ApplyPacket replays whole on a fresh
// document with recording views, sending nothing back.
#include "document/DocumentPacket.h"
#include "tests/support/DocumentPacketFuzzInput.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/support/HexText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// The binary's ASan options (IsoArchiveFuzzTest.cpp) fail any allocation above 64 MB, which
// no packet can justify.

namespace {

using Bytes = std::vector<std::uint8_t>;

// The libFuzzer target's seed corpus, beside the other targets' (the tests run in
// tests/document).
const std::filesystem::path kCorpus = "../fuzz/corpus/document_packet_fuzz";

// A mutation as libFuzzer would make it; most mutants then get a header that agrees with
// their size, so that the body checks run.
Bytes Mutate(const Bytes& seed, std::mt19937& random) {
    Bytes input = MutateFuzzInput(seed, random, 8);
    if (input.size() >= 1 + NetPacketHeaderSize && random() % 4 != 0) {
        const std::span<BYTE> packet(input.data() + 1, input.size() - 1);
        LittleEndianWriter(packet).PutU16At(PacketLengthOffset, static_cast<WORD>(packet.size()));
    }
    if (input.size() >= 2 && random() % 8 == 0)
        input[1] = static_cast<BYTE>(27 + random() % 28); // another type
    return input;
}

TEST(ValidateDocumentPacketFuzzTest, MutantsAreRefusedOrAppliedWhole) {
    std::mt19937 random(29);
    int applied = 0;
    int refused = 0;
    for (int round = 0; round < 150; ++round)
        for (const Bytes& seed : DocumentPacketFuzzSeeds()) {
            const Bytes input = Mutate(seed, random);
            const DocumentPacketFuzzResult result = RunDocumentPacketFuzzInput(input);
            ASSERT_TRUE(result.consistent) << result.detail << ": " << HexText(input, ' ');
            (result.applied ? applied : refused) += 1;
        }
    // Both ways are taken often.
    EXPECT_GT(applied, 300);
    EXPECT_GT(refused, 300);
}

TEST(ValidateDocumentPacketFuzzTest, EverySeedApplies) {
    for (const Bytes& seed : DocumentPacketFuzzSeeds()) {
        const DocumentPacketFuzzResult result = RunDocumentPacketFuzzInput(seed);
        EXPECT_TRUE(result.consistent) << result.detail;
        EXPECT_TRUE(result.applied) << int(seed[1]);
    }
}

// TANDREL_WRITE_FUZZ_CORPUS=1 writes the seeds out; otherwise the committed corpus must be them.
TEST(ValidateDocumentPacketFuzzTest, TheCommittedCorpusIsTheSeeds) {
    ExpectCorpusIsSeeds(kCorpus, DocumentPacketFuzzSeeds());
}

} // namespace
