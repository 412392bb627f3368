#include "tests/support/StationHarness.h"

#include "document/ScopedCurrentDocument.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A hex digest that tells two byte strings apart in a failure message.
std::string Digest(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return std::to_string(bytes.size()) + "/" + std::to_string(hash);
}

// Every station of set agrees with the first of it; on a disagreement the seed and the input
// log go into the failure, so that the case can become a fixture.
void ExpectAgree(StationHarness& harness, const std::vector<std::size_t>& set, std::uint32_t seed,
                 bool transferForm = true) {
    const std::vector<std::uint8_t> first = harness.DocumentBytes(set.front(), transferForm);
    for (std::size_t i : set)
        EXPECT_EQ(Digest(harness.DocumentBytes(i, transferForm)), Digest(first))
            << "station " << i << " differs from station " << set.front() << "; seed " << seed
            << ", input:\n"
            << harness.Log();
}

std::string DescribeAssertions(const CDiagnosticCapture& capture) {
    std::string text;
    for (const AssertionReport& report : capture.Assertions())
        text += report.file + ":" + std::to_string(report.line) + "\n";
    return text;
}

// The owner 0, its children 1 and 2, 1's child 3 and 3's child 4.
const std::vector<int> kTree{-1, 0, 0, 1, 3};

TEST(StationHarnessTest, RandomWritersLeaveEveryStationWithTheOwnersDocument) {
    for (std::uint32_t seed : {1u, 7u, 42u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        CDiagnosticCapture capture;
        CRecordingMessageBox boxes;
        StationHarness harness(kTree, seed);
        ExpectAgree(harness, {0, 1, 2, 3, 4}, seed);
        std::mt19937 pick(seed);
        for (int burst = 0; burst < 12; ++burst) {
            const std::size_t writer =
                std::uniform_int_distribution<std::size_t>(0, harness.Count() - 1)(pick);
            harness.PlayBurst(writer, 1 + static_cast<int>(pick() % 6));
            EXPECT_GT(harness.RunUntilQuiet(), 0);
        }
        ExpectAgree(harness, {0, 1, 2, 3, 4}, seed);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
        // The input reached the stations: the owner's document is no longer a fresh one.
        StationHarness fresh(kTree, seed);
        EXPECT_NE(Digest(harness.DocumentBytes(0)), Digest(fresh.DocumentBytes(0)))
            << harness.Log();
    }
}

// Copies start from a document with content; pictures and sounds go round among the writing.
TEST(StationHarnessTest, CopiesOfAFilledDocumentStayEqualThroughWritingAndSounds) {
    for (std::uint32_t seed : {2u, 31u, 4096u}) {
        SCOPED_TRACE(seed);
        CDiagnosticCapture capture;
        StationHarness harness(kTree, seed, {}, true);
        ExpectAgree(harness, {0, 1, 2, 3, 4}, seed, false);
        std::mt19937 pick(seed);
        for (int burst = 0; burst < 8; ++burst) {
            const std::size_t writer =
                std::uniform_int_distribution<std::size_t>(0, harness.Count() - 1)(pick);
            if (burst % 3 == 1) {
                CVornDoc& document = *harness.At(writer).document;
                ScopedCurrentDocument current(&document);
                CImage& object = document.GetBackground();
                const std::size_t length = 100 + pick() % 70000;
                std::vector<BYTE> sound(length);
                for (std::size_t b = 0; b < length; ++b)
                    sound[b] = static_cast<BYTE>(pick());
                object.GetSound()->SetData(sound, length);
                object.SetImageFlags(
                    static_cast<BYTE>(object.GetImageFlags() | CImage::FlagSoundOnly));
                EXPECT_TRUE(document.BeginMediaSend(&object));
            } else {
                harness.PlayBurst(writer, 1 + static_cast<int>(pick() % 6));
            }
            EXPECT_GT(harness.RunUntilQuiet(), 0);
        }
        ExpectAgree(harness, {0, 1, 2, 3, 4}, seed, false);
        EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
        EXPECT_TRUE(std::filesystem::is_empty(harness.TransferDirectory()));
    }
}

TEST(StationHarnessTest, AChildWhoseLinkDropsBecomesALoneCopyWithItsSubtree) {
    for (std::uint32_t seed : {3u, 58u, 777u}) {
        SCOPED_TRACE(seed);
        CDiagnosticCapture capture;
        CRecordingMessageBox boxes;
        StationHarness harness(kTree, seed);
        std::mt19937 pick(seed);
        auto play = [&](const std::vector<std::size_t>& writers, int bursts) {
            for (int burst = 0; burst < bursts; ++burst) {
                harness.PlayBurst(writers[pick() % writers.size()],
                                  1 + static_cast<int>(pick() % 5));
                harness.RunUntilQuiet();
            }
        };
        play({0, 1, 2, 3, 4}, 4);
        // Station 1 loses its parent with packets still on the way.
        harness.PlayBurst(0, 3);
        harness.DropLinkToParent(1);
        harness.RunUntilQuiet();
        CNetDocPart& lone = harness.At(1).Net();
        EXPECT_FALSE(lone.HasParent());
        EXPECT_TRUE(lone.HasPen());
        EXPECT_FALSE(lone.IsActive());
        EXPECT_EQ(lone.GetTalkList().GetCount(), 1);            // its child 3 stays
        EXPECT_EQ(harness.At(0).Net().GetConnectionCount(), 1); // 2 stays at the owner
        play({0, 2}, 4);
        play({1, 3, 4}, 4);
        ExpectAgree(harness, {0, 2}, seed);
        ExpectAgree(harness, {1, 3, 4}, seed);
        EXPECT_EQ(capture.AssertionCount(), 0u);
    }
}

// The same join and the same writing over the test links and over network DDE (CTalkNDDE
// talks through the stations' DDE agents): every station ends with the owner's document, and
// both carriers end with the same bytes.
TEST(StationHarnessTest, OverNetworkDdeAJoinAndWritingEndAsOverTheOtherLinks) {
    const std::vector<int> tree{-1, 0, 0, 1};
    std::vector<std::vector<std::uint8_t>> ends;
    for (const bool overNetDde : {false, true}) {
        SCOPED_TRACE(overNetDde ? "network DDE" : "test links");
        CDiagnosticCapture capture;
        CRecordingMessageBox boxes;
        auto harness =
            overNetDde
                ? std::make_unique<StationHarness>(StationHarness::OverNetDde{}, tree, 8u, true)
                : std::make_unique<StationHarness>(tree, 8u, std::vector<StationHarness::JoinWay>{},
                                                   true);
        for (std::size_t i = 1; i < harness->Count(); ++i) {
            CVornDoc* copy = harness->At(i).document;
            ASSERT_NE(copy, nullptr) << i;
            ASSERT_TRUE(copy->HasParentTalk()) << i;
            EXPECT_EQ(copy->GetNetDoc().GetParentTalk()->GetKind(),
                      overNetDde ? TalkKindNetDde : TalkKindTcp);
        }
        ExpectAgree(*harness, {0, 1, 2, 3}, 8, false);
        // Document packets from a leaf and from the owner, relayed through the tree.
        for (const auto& [at, colour, width] :
             {std::tuple{3u, 0x204080u, 7}, std::tuple{0u, 0x00FF00u, 3}}) {
            CVornDoc& document = *harness->At(at).document;
            ScopedCurrentDocument current(&document);
            document.SendPenPacket(colour, static_cast<std::int16_t>(width));
            document.ApplyPenSetting(colour, static_cast<std::int16_t>(width));
            document.SendWordGuidesPacket(1200 + width, 90, 30);
            document.ApplyWordGuides(1200 + width, 90, 30);
            EXPECT_GT(harness->RunUntilQuiet(), 0);
        }
        // File forms: a filled copy sets its working state up anew when it loads.
        ExpectAgree(*harness, {0, 1, 2, 3}, 8, false);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
        EXPECT_TRUE(std::filesystem::is_empty(harness->TransferDirectory()));
        ends.push_back(harness->DocumentBytes(3, false));
    }
    EXPECT_EQ(Digest(ends[1]), Digest(ends[0]));
}

// Two stations on real loopback TCP: the copy receives the filled document through the
// transfer's chunks and follows the owner's writing.
TEST(StationHarnessTest, OverLoopbackTcpACopyGetsTheFilledDocumentAndItsWriting) {
    CDiagnosticCapture capture;
    CRecordingMessageBox boxes;
    StationHarness harness(StationHarness::OverLoopbackTcp{}, 4);
    harness.FillDocument(0);
    harness.Invite(0, 1);
    harness.RunUntilQuiet();
    CVornDoc* copy = harness.At(1).document;
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->HasParentTalk());
    EXPECT_EQ(copy->GetNetDoc().GetParentTalk()->GetKind(), TalkKindTcp);
    CVornDoc& owner = *harness.At(0).document;
    {
        ScopedCurrentDocument current(&owner);
        owner.SendPenPacket(0x123456, 9);
        owner.ApplyPenSetting(0x123456, 9);
    }
    harness.RunUntilQuiet();
    ExpectAgree(harness, {0, 1}, 4, false);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(std::filesystem::is_empty(harness.TransferDirectory()));
}

// With a delay on every delivery, the virtual clock counts what the links take at once.
TEST(StationHarnessTest, ADeliveryDelayRunsTheLinksSideBySideOnAVirtualClock) {
    StationHarness harness({-1, 0, 0}, 6);
    harness.SetDeliveryDelay(1000);
    const std::uint64_t start = harness.VirtualTime();
    // One pen packet from the owner reaches both copies one delay later, not two.
    CVornDoc& owner = *harness.At(0).document;
    {
        ScopedCurrentDocument current(&owner);
        owner.SendPenPacket(0x654321, 4);
        owner.ApplyPenSetting(0x654321, 4);
    }
    EXPECT_EQ(harness.RunUntilQuiet(), 2);
    EXPECT_EQ(harness.VirtualTime() - start, 1000u);
    ExpectAgree(harness, {0, 1, 2}, 6);
}

} // namespace
