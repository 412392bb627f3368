#include "tests/support/StationHarness.h"

#include "document/ScopedCurrentDocument.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"

#include <algorithm>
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
            ASSERT_TRUE(harness.PassPenTo(writer)) << harness.Log();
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
                ASSERT_TRUE(harness.PassPenTo(writer)) << harness.Log();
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
                const std::size_t writer = writers[pick() % writers.size()];
                ASSERT_TRUE(harness.PassPenTo(writer)) << harness.Log();
                harness.PlayBurst(writer, 1 + static_cast<int>(pick() % 5));
                harness.RunUntilQuiet();
            }
        };
        play({0, 1, 2, 3, 4}, 4);
        // Station 1 loses its parent with packets still on the way.
        ASSERT_TRUE(harness.PassPenTo(0));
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
        // The lone copy writes; its subtree has no owner to hand it the pen.
        play({1}, 4);
        EXPECT_FALSE(harness.PassPenTo(3));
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

// The owner 0, its children 1 and 2, and 1's child 3.
const std::vector<int> kFour{-1, 0, 0, 1};

// Who holds the pen among the stations that are still in the owner's document.
std::vector<std::size_t> Writers(StationHarness& harness) {
    std::vector<std::size_t> writers;
    for (std::size_t i = 0; i < harness.Count(); ++i)
        if (!harness.At(i).left && harness.RootOf(i) == 0 && harness.At(i).Net().IsActive() &&
            harness.HoldsPen(i))
            writers.push_back(i);
    return writers;
}

TEST(StationHarnessTest, ThePenGoesRoundFourStationsInSlotOrder) {
    CDiagnosticCapture capture;
    CRecordingMessageBox boxes;
    StationHarness harness(kFour, 5);
    std::vector<std::vector<std::size_t>> seen;
    harness.onDelivered = [&] {
        const std::vector<std::size_t> now = Writers(harness);
        EXPECT_LE(now.size(), 1u) << harness.Log();
        if (seen.empty() || seen.back() != now)
            seen.push_back(now);
    };
    EXPECT_EQ(Writers(harness), std::vector<std::size_t>{0});
    // Asked in reverse order, granted by connection id (1 has 2, 2 has 3, 3 has 4).
    for (std::size_t i : {3u, 2u, 1u})
        harness.AskForPen(i);
    harness.RunUntilQuiet();
    seen.clear();
    for (std::size_t holder : {0u, 1u, 2u}) {
        harness.GiveBackPen(holder);
        harness.RunUntilQuiet();
    }
    EXPECT_EQ(seen, (std::vector<std::vector<std::size_t>>{{}, {1}, {}, {2}, {}, {3}}))
        << harness.Log();
    // A grandchild that holds the pen leaves: it passes on to the waiting station.
    harness.AskForPen(2);
    harness.RunUntilQuiet();
    harness.Leave(3);
    harness.RunUntilQuiet();
    EXPECT_EQ(Writers(harness), std::vector<std::size_t>{2});
    EXPECT_FALSE(harness.At(0).Net().Nodes().IsValid(4));
    // A child holding the pen leaves while the other waits.
    harness.AskForPen(1);
    harness.RunUntilQuiet();
    harness.Leave(2);
    harness.RunUntilQuiet();
    EXPECT_EQ(Writers(harness), std::vector<std::size_t>{1});
    EXPECT_EQ(harness.At(0).Net().Nodes().Count(), 1);
    harness.PlayBurst(1, 5);
    harness.RunUntilQuiet();
    ExpectAgree(harness, {0, 1}, 5, false);
    EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
}

TEST(StationHarnessTest, AnIntermediateCopyLostWhileItsChildWaitsLeavesNoGhost) {
    CDiagnosticCapture capture;
    CRecordingMessageBox boxes;
    StationHarness harness(kFour, 11);
    ASSERT_TRUE(harness.PassPenTo(2));
    harness.AskForPen(3); // waits behind station 1
    harness.RunUntilQuiet();
    harness.DropLinkToParent(1);
    harness.RunUntilQuiet();
    CNetDocPart& owner = harness.At(0).Net();
    EXPECT_EQ(owner.Nodes().Count(), 1);
    harness.GiveBackPen(2);
    harness.RunUntilQuiet();
    EXPECT_NE(owner.GetPenState(), PenStateOther) << harness.Log();
    EXPECT_TRUE(harness.PassPenTo(0));
    EXPECT_TRUE(harness.PassPenTo(2));
    EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
}

// Station 3 sits between station 1 and station 4, which holds the pen. When 3 leaves, or the
// link between 1 and 3 is lost, the owner hears of 3 and of 4 behind it: the pen is free for
// the others again.
TEST(StationHarnessTest, AStationCutOffDeepInTheTreeDoesNotKeepThePen) {
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "3 leaves" : "the link from 1 to 3 is lost");
        CDiagnosticCapture capture;
        CRecordingMessageBox boxes;
        StationHarness harness(kTree, 23);
        ASSERT_TRUE(harness.PassPenTo(4));
        if (leave)
            harness.Leave(3);
        else
            harness.DropLinkToParent(3);
        harness.RunUntilQuiet();
        CNetDocPart& owner = harness.At(0).Net();
        EXPECT_EQ(owner.Nodes().Count(), 2) << harness.Log();
        EXPECT_NE(owner.GetPenState(), PenStateOther);
        EXPECT_TRUE(harness.PassPenTo(2)) << harness.Log();
        EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
    }
}

TEST(StationHarnessTest, RandomPenActionsKeepOneWriterAndServeEveryAsker) {
    for (std::uint32_t seed : {4u, 19u, 256u, 4711u, 65521u}) {
        SCOPED_TRACE(seed);
        CDiagnosticCapture capture;
        CRecordingMessageBox boxes;
        StationHarness harness(kTree, seed);
        harness.onDelivered = [&] {
            EXPECT_LE(Writers(harness).size(), 1u) << "seed " << seed << ":\n" << harness.Log();
        };
        std::mt19937 pick(seed);
        int cuts = 0;
        for (int action = 0; action < 40; ++action) {
            const std::size_t i =
                std::uniform_int_distribution<std::size_t>(0, harness.Count() - 1)(pick);
            switch (pick() % 12) {
            case 0:
            case 1:
            case 2:
                harness.AskForPen(i);
                break;
            case 3:
            case 4:
                harness.GiveBackPen(i);
                break;
            case 5:
            case 6:
            case 7:
            case 8:
                harness.PlayBurst(i, 1 + static_cast<int>(pick() % 4));
                break;
            case 9:
                harness.RunOutCountdown();
                break;
            default:
                if (i != 0 && action >= 20 && cuts++ < 2) {
                    if (pick() % 2)
                        harness.Leave(i);
                    else
                        harness.DropLinkToParent(i);
                }
                break;
            }
            harness.RunUntilQuiet();
        }
        // Everyone still in the owner's document asks; each gets the pen as the holders'
        // countdowns run out, in slot order.
        for (std::size_t i = harness.Count(); i-- > 0;)
            if (!harness.At(i).left && harness.RootOf(i) == 0)
                harness.AskForPen(i);
        harness.RunUntilQuiet();
        CNetDocPart& owner = harness.At(0).Net();
        std::vector<std::pair<BYTE, std::size_t>> waiting;
        for (std::size_t i = 1; i < harness.Count(); ++i)
            if (!harness.At(i).left && harness.RootOf(i) == 0 &&
                harness.At(i).Net().GetPenState() == PenStateRequested &&
                owner.Nodes().IsValid(harness.At(i).Net().GetCnid()))
                waiting.emplace_back(harness.At(i).Net().GetCnid(), i);
        std::sort(waiting.begin(), waiting.end());
        std::vector<std::size_t> expected;
        for (const auto& entry : waiting)
            expected.push_back(entry.second);
        const bool ownerWaits = owner.Nodes().IsOwnerWaiting();
        ASSERT_FALSE(expected.empty() && !ownerWaits) << harness.Log();
        std::vector<std::size_t> served;
        harness.onDelivered = [&] {
            for (std::size_t writer : Writers(harness))
                if (std::find(expected.begin(), expected.end(), writer) != expected.end() &&
                    std::find(served.begin(), served.end(), writer) == served.end())
                    served.push_back(writer);
        };
        for (std::size_t round = 0; round <= waiting.size() + 1; ++round)
            harness.RunOutCountdown();
        EXPECT_EQ(served, expected) << harness.Log();
        if (ownerWaits) {
            EXPECT_FALSE(owner.Nodes().IsOwnerWaiting()) << harness.Log();
        }
        // Every group of stations ends with one document.
        for (std::size_t root = 0; root < harness.Count(); ++root) {
            std::vector<std::size_t> group;
            for (std::size_t i = 0; i < harness.Count(); ++i)
                if (!harness.At(i).left && harness.RootOf(i) == root)
                    group.push_back(i);
            if (group.size() > 1 && !harness.At(root).left)
                ExpectAgree(harness, group, seed, false);
        }
        EXPECT_EQ(capture.AssertionCount(), 0u) << DescribeAssertions(capture);
    }
}

} // namespace
