/*
 * Checks how talks accept packet sequences, finish outgoing connects, are looked up by handle,
 * relay packets, time out and are tracked by guards, and how the transports start without a
 * library. Each test builds talks through the station harness, calls the function concerned
 * directly, and then reads the outcome from recorded handler calls, sent packets, time-outs and
 * message boxes. GoogleTest constructs a new fixture for each test, so logs, timers and boxes add
 * up only within one test.
 */
#include "net/Talk.h"

#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "platform/MessageBox.h"
#include "tests/support/NetStationHarness.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class CTalkTest : public ::testing::Test {
protected:
    NetPacketHeader Header(WORD sequence, WORD type = NET_REQ_PEN) {
        return NetPacketHeader{type, 8, sequence, 0};
    }
    // A name that is absent gives log.size(), so in an "earlier than" comparison a missing first
    // call fails the check instead of passing it.
    std::size_t IndexOf(const std::vector<std::string>& log, const std::string& name) {
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), name) - log.begin());
    }

    // Members are destroyed in reverse order, so the station goes before the boxes and the world
    // declared above it.
    NetTestWorld world;
    CRecordingMessageBox boxes;
    TestStation station;
};

TEST_F(CTalkTest, TheSequenceCountsUpFromOneAndWrapsAtSixteenBits) {
    CTestTalk* talk = station.AddTalk(nullptr, 0);
    EXPECT_TRUE(talk->CheckInputSequence(Header(1)));
    // The WORD counter ends the loop by wrapping to 0, so 65535 is the last number tried here.
    // ASSERT stops at the first refusal, since every later number would be out of step too.
    for (WORD next = 2; next != 0; ++next)
        ASSERT_TRUE(talk->CheckInputSequence(Header(next)));
    EXPECT_EQ(talk->GetInputSequence(), 65535);
    EXPECT_TRUE(talk->CheckInputSequence(Header(0))); // 65535 goes on to 0
    EXPECT_TRUE(talk->CheckInputSequence(Header(1)));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(station.Has(talk));
}

TEST_F(CTalkTest, ARepeatedOrSkippedNumberClosesTheTalkOnceAndThenShowsTheBox) {
    // After 1 is accepted the talk expects 2, so 1 stands for a repeat and 3 for a gap.
    for (WORD wrong : {WORD{1}, WORD{3}}) {
        SCOPED_TRACE(wrong);
        CTestTalk* talk = station.AddTalk(station.MakeDocument(), 2);
        ASSERT_TRUE(talk->CheckInputSequence(Header(1)));
        // 99 is a count no box list reaches here, so the order check below fails if the close
        // handler never runs.
        std::size_t boxesAtClose = 99;
        // The handler notes how many boxes exist at the moment of closing; an unchanged count
        // proves that the close comes before the box. It captures this pass's local, so each pass
        // installs its own.
        station.handlers.during["CloseTalk"] = [&](CTalk*) { boxesAtClose = boxes.Boxes().size(); };
        // Boxes and handler calls pile up over both passes, so the checks compare with the counts
        // taken here.
        const std::size_t boxesBefore = boxes.Boxes().size();
        const int closesBefore = station.handlers.Count("CloseTalk");
        EXPECT_FALSE(talk->CheckInputSequence(Header(wrong)));
        EXPECT_EQ(station.handlers.Count("CloseTalk"), closesBefore + 1);
        EXPECT_EQ(boxesAtClose, boxesBefore);
        ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
        EXPECT_EQ(boxes.Boxes().back().text, "Connection closed : Wrong Input Packet Sequence");
        // The pointer serves only as an address to look up; it must not be dereferenced after the
        // refused packet.
        EXPECT_FALSE(station.Has(talk)); // deleted by the close path
    }
}

TEST_F(CTalkTest, IsReadyForTakesTypesBelowElevenAlways) {
    // The last argument leaves the talk not ready, which is the state where the two packet types
    // are treated differently.
    CTestTalk* talk = station.AddTalk(nullptr, 0, false, false);
    EXPECT_TRUE(talk->IsReadyFor(Header(0, NET_ANS_NODE)));
    EXPECT_FALSE(talk->IsReadyFor(Header(0, NET_USER_NAME)));
    talk->SetReady(TRUE);
    EXPECT_TRUE(talk->IsReadyFor(Header(0, NET_ANS_NODE)));
    EXPECT_TRUE(talk->IsReadyFor(Header(0, NET_USER_NAME)));
}

TEST_F(CTalkTest, ANewTalkHasItsStartingFields) {
    CTestTalk* talk = station.AddTalk(nullptr, 0, false, false);
    EXPECT_EQ(talk->GetRemoteName(), CString(DefaultPeerName));
    EXPECT_EQ(talk->m_exchangeState, 2);
    EXPECT_EQ(talk->GetConnectState(), TalkNotConnecting);
    // The counter is raised before use: starting from 0, the first packet sent carries 1, as the
    // relay test sees in forwarded[4].
    EXPECT_EQ(talk->GetOutputSequence(), 0);
    EXPECT_FALSE(talk->HasDocument());
}

struct CompleteCase {
    std::int16_t state;
    bool success;
    bool withDocument;
};

class OnTalkConnectCompleteTest : public CTalkTest,
                                  public ::testing::WithParamInterface<CompleteCase> {};

// Only TalkConnecting acts on the result: success goes to the document or sends NET_CONNECT,
// failure goes to the document or the application as a time-out. The other two states merely fall
// back to TalkNotConnecting; for example, TalkClosing with success and no document sends nothing
// and leaves the link timer armed.
TEST_P(OnTalkConnectCompleteTest, FollowsTheConnectState) {
    const CompleteCase c = GetParam();
    CVornDoc* document = c.withDocument ? station.MakeDocument() : nullptr;
    CTestTalk* talk = station.AddTalk(document, 2);
    talk->outgoingHandle = 77;
    ASSERT_TRUE(talk->Connect("host")); // connecting, timer 512 armed
    // Set after Connect, so that the link timer is armed in every case and its removal can be tied
    // to the state alone.
    talk->SetConnectState(c.state);
    OnTalkConnectComplete(station.station, TalkKindTcp, 77, c.success ? TRUE : FALSE);

    EXPECT_EQ(talk->GetConnectState(), TalkNotConnecting);
    const bool goesOn = c.state == TalkConnecting;
    EXPECT_EQ(world.wheel.FindEntry(talk, TalkLinkTimer, nullptr) == nullptr, goesOn);
    // Without a document the log is empty, which makes both document outcomes count as not having
    // happened.
    const auto log = document ? TestStation::Net(document).Calls() : std::vector<std::string>{};
    const bool connected = std::count(log.begin(), log.end(), "OnTalkConnected") == 1;
    const bool docTimeout = std::count(log.begin(), log.end(), "OnTalkTimeout") == 1;
    EXPECT_EQ(connected, goesOn && c.success && c.withDocument);
    EXPECT_EQ(docTimeout, goesOn && !c.success && c.withDocument);
    // The size test comes first because sent[0] does not exist when nothing was sent.
    const bool sentConnect = talk->sent.size() == 1 && talk->sent[0][0] == NET_CONNECT;
    EXPECT_EQ(sentConnect, goesOn && c.success && !c.withDocument);
    EXPECT_EQ(world.wheel.FindEntry(talk, TalkAnswerTimer, nullptr) != nullptr, sentConnect);
    // A failed connect is reported under the link timer's id, although no tick has passed in this
    // test.
    const bool appTimeout = station.app.timeouts.size() == 1 &&
                            station.app.timeouts[0].id == TalkLinkTimer &&
                            station.app.timeouts[0].talk == talk;
    EXPECT_EQ(appTimeout, goesOn && !c.success && !c.withDocument);
}

// Three states by two results by two owners give 12 cases, with the document flag changing
// fastest. Case 4 is therefore TalkConnecting, success, with a document.
std::vector<CompleteCase> AllCompleteCases() {
    std::vector<CompleteCase> cases;
    for (std::int16_t state : {TalkNotConnecting, TalkConnecting, TalkClosing})
        for (bool success : {true, false})
            for (bool withDocument : {true, false})
                cases.push_back({state, success, withDocument});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OnTalkConnectCompleteTest, ::testing::ValuesIn(AllCompleteCases()));

TEST_F(CTalkTest, ACompletionForAHandleNobodyOwnsIsIgnored) {
    CTestTalk* talk = station.AddTalk(nullptr, 0);
    talk->outgoingHandle = 5;
    // This call has the right kind but the wrong handle; the next has the right handle but the
    // wrong kind. Both must match.
    OnTalkConnectComplete(station.station, TalkKindTcp, 6, TRUE);
    OnTalkConnectComplete(station.station, TalkKindNetDde, 5, TRUE);
    EXPECT_TRUE(talk->sent.empty());
}

TEST_F(CTalkTest, TheSearchesTakeTheFirstTalkInDocumentAndListOrder) {
    CVornDoc* first = station.MakeDocument();
    CVornDoc* second = station.MakeDocument();
    CTestTalk* a = station.AddTalk(first, 2);
    CTestTalk* b = station.AddTalk(second, 2);
    CTestTalk* c = station.AddTalk(second, 3);
    CTestTalk* pending = station.AddTalk(nullptr, 0);
    // Handle 2 is shared by b, c and pending, and outgoing handle 9 by b and pending, so each
    // result shows both the search order and which group of talks was searched.
    a->handle = 1;
    b->handle = 2;
    c->handle = 2; // b comes first in its list
    b->outgoingHandle = 9;
    pending->handle = 2;
    pending->outgoingHandle = 9;

    TalkRef ref;
    ref.handle = 2;
    FindDocTalkByIncomingHandle(station.station, TalkKindTcp, ref);
    EXPECT_EQ(ref.talk, b);
    EXPECT_EQ(ref.document, second);
    EXPECT_EQ(ref.position, second->GetNetDoc().GetTalkList().Find(b));
    FindPendingTalkByIncomingHandle(station.station, TalkKindTcp, ref);
    EXPECT_EQ(ref.talk, pending);
    EXPECT_EQ(ref.document, nullptr);
    ref.handle = 9;
    FindDocTalkByOutgoingHandle(station.station, TalkKindTcp, ref);
    EXPECT_EQ(ref.talk, b);
    FindPendingTalkByOutgoingHandle(station.station, TalkKindTcp, ref);
    EXPECT_EQ(ref.talk, pending);
    // The reference still holds the pending talk from the search before, so the nulls below show
    // that a miss clears old results.
    FindDocTalkByOutgoingHandle(station.station, TalkKindNetDde, ref);
    EXPECT_EQ(ref.talk, nullptr);
    EXPECT_EQ(ref.document, nullptr);
    EXPECT_EQ(ref.position, nullptr);
}

TEST_F(CTalkTest, RelayToParentAnswersOneAtTheOwnerAndForwardsTheBytesAtACopy) {
    const auto request = MakePacket(NET_USER_NAME, 3, TextBody("Ann"));
    const NetPacketReader reader(request.data(), request.size());

    CVornDoc* owned = station.MakeDocument(1);
    CTestTalk* child = station.AddTalk(owned, 3);
    EXPECT_EQ(RelayToParent(child, reader), 1);
    EXPECT_TRUE(child->sent.empty());

    CVornDoc* copy = station.MakeDocument(2);
    CTestTalk* parent = station.AddTalk(copy, 2, true);
    CTestTalk* below = station.AddTalk(copy, 3);
    EXPECT_EQ(RelayToParent(below, reader), 0);
    ASSERT_EQ(parent->sent.size(), 1u);
    auto forwarded = parent->sent[0];
    EXPECT_EQ(forwarded[4], 1); // the parent talk's own sequence
    // The sequence byte is the one expected difference; with the request's value put back, the
    // rest must match byte for byte.
    forwarded[4] = request[4];
    EXPECT_EQ(forwarded, request);
    EXPECT_TRUE(below->sent.empty());
}

TEST_F(CTalkTest, RelayFromParentRecordsThePenHolderFirstAndActsWhereTheCnidMatches) {
    // The packet is built with 3, so 3 is the match and 4 the mismatch. Recording and broadcasting
    // happen for both; only the return value differs.
    for (BYTE own : {BYTE{3}, BYTE{4}}) {
        SCOPED_TRACE(own);
        CVornDoc* copy = station.MakeDocument(own);
        CTestTalk* parent = station.AddTalk(copy, own, true);
        CTestTalk* child = station.AddTalk(copy, 5);
        // The literal is split because a hex escape takes in every hex digit that follows: written
        // as one piece, the "be" of "beta" would become part of \x0c.
        const auto grant = MakePacket(NET_GIVE_PEN, 3,
                                      TextBody("Ann\x0c"
                                               "beta"));
        const NetPacketReader reader(grant.data(), grant.size());
        EXPECT_EQ(RelayFromParent(parent, reader), own == 3 ? TRUE : FALSE);
        const auto log = TestStation::Net(copy).Calls();
        EXPECT_LT(IndexOf(log, "SetPenHolder"), IndexOf(log, "BroadcastPacket"));
        EXPECT_EQ(TestStation::Net(copy).penHolders, std::vector<std::string>{"Ann\x0c"
                                                                              "beta"});
        // The broadcast goes down to the child once and is not echoed to the parent it came from.
        ASSERT_EQ(child->sent.size(), 1u);
        EXPECT_TRUE(parent->sent.empty());
    }
}

TEST_F(CTalkTest, TimeOutsGoToTheDocumentOrTheApplication) {
    CTestTalk* pending = station.AddTalk(nullptr, 0);
    CVornDoc* document = station.MakeDocument();
    CTestTalk* ofDocument = station.AddTalk(document, 2);
    world.wheel.SetTimer(pending, TalkAnswerTimer, TalkAnswerTimeoutMs, nullptr);
    world.wheel.SetTimer(ofDocument, TalkAnswerTimer, TalkAnswerTimeoutMs, nullptr);
    // The answer time-out lasts 20 ticks: after 19 nothing has fired, and one more sets off both
    // timers.
    world.Ticks(19);
    EXPECT_TRUE(station.app.timeouts.empty());
    world.Ticks(1);
    ASSERT_EQ(station.app.timeouts.size(), 1u);
    EXPECT_EQ(station.app.timeouts[0].id, TalkAnswerTimer);
    EXPECT_EQ(station.app.timeouts[0].talk, pending);
    const auto log = TestStation::Net(document).Calls();
    EXPECT_EQ(std::count(log.begin(), log.end(), "OnTalkTimeout"), 1);
    EXPECT_EQ(world.wheel.GetEntryCount(), 0); // each killed its timer
}

TEST_F(CTalkTest, AGuardOutlivesItsTalk) {
    // Created directly, not through AddTalk, so the test owns the talk and can delete it under the
    // guard.
    auto* talk = new CTestTalk(station.station);
    TalkGuard guard(talk);
    EXPECT_EQ(guard.Get(), talk);
    delete talk;
    EXPECT_FALSE(guard.IsAlive());
    EXPECT_EQ(guard.Get(), nullptr);
    const TalkGuard none(nullptr);
    EXPECT_FALSE(none.IsAlive());
}

TEST_F(CTalkTest, WithoutLibrariesOnlyNetworkDdeCountsAsAvailable) {
    // Its set-up fails without the library, and still counts: its connects fail at once.
    InitTalkTransports(station.station, nullptr);
    EXPECT_FALSE(station.station.IsTcpUp());
    EXPECT_TRUE(station.station.IsNetDdeUp());
    // The zero instance shows that the set-up did fail, even though the transport reports itself
    // as up.
    EXPECT_EQ(station.station.Ndde().GetInstance(), 0u);
    ExitTalkTransports(station.station);
}

} // namespace
