/*
 * Feeds hand-made packets to the talks of three stations and checks what the monitor relays, hands
 * to a handler, refuses or closes. A packet found in one talk's sent list can be fed to the talk
 * at the other end, so a test can follow it from station to station. Feed gives 1 where the talk
 * is kept and 0 where it is gone; FeedRaw serves the tests that set the sequence number
 * themselves. The handlers record their calls, and their answers and during tables script a result
 * or an action in the middle of a call.
 */
#include "net/TalkMonitor.h"

#include "net/NetPacket.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "tests/support/NetStationHarness.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes as sent on, with the sequence word as the receiving end had it.
Bytes WithoutSequence(Bytes packet) {
    // Bytes 4 and 5 are the sequence word, numbered anew for each talk. Clearing them makes a
    // relayed packet comparable with the one from MakePacket, which has 0 there. The packet must
    // have at least six bytes.
    packet[4] = packet[5] = 0;
    return packet;
}

// A tree of three stations: the owner A (cnid 1) with its child B (cnid 2), B with its child
// C (cnid 3) and a child D (cnid 4) that is not ready yet.
class TalkMonitorTest : public ::testing::Test {
protected:
    // Both ends of a link carry the child's cnid: 2 between A and B, 3 between B and C. The third
    // argument of AddTalk marks the talk that leads to the parent; the fourth, false for bToD,
    // leaves the talk not ready.
    TalkMonitorTest() {
        docA = a.MakeDocument(1);
        aToB = a.AddTalk(docA, 2);
        docB = b.MakeDocument(2);
        bToA = b.AddTalk(docB, 2, true);
        bToC = b.AddTalk(docB, 3);
        bToD = b.AddTalk(docB, 4, false, false);
        docC = c.MakeDocument(3);
        cToB = c.AddTalk(docC, 3, true);
    }

    int Count(TestStation& station, const char* name) { return station.handlers.Count(name); }

    // Members are built in this order and destroyed in reverse, so the world, the capture and the
    // boxes are there before the stations and outlive them.
    NetTestWorld world;
    CDiagnosticCapture capture;
    CRecordingMessageBox boxes;
    TestStation a, b, c;
    CVornDoc *docA, *docB, *docC;
    CTestTalk *aToB, *bToA, *bToC, *bToD, *cToB;
};

TEST_F(TalkMonitorTest, RequestsGoUpByteForByteAndAreNotActedOnAtACopy) {
    const Bytes request = MakePacket(NET_REQ_PEN, 3);
    EXPECT_EQ(b.Feed(bToC, request), 1);
    ASSERT_EQ(bToA->sent.size(), 1u);
    EXPECT_EQ(WithoutSequence(bToA->sent[0]), request);
    EXPECT_EQ(b.handlers.calls.size(), 0u);

    // At the owner a request for a cnid behind the talk is taken only once admission says so.
    EXPECT_EQ(a.Feed(aToB, bToA->sent[0]), 1);
    EXPECT_EQ(Count(a, "OnPenRequest"), 0);
    // The talk's own cnid is 2. A request for 3 is ignored until the handlers list 3 as behind
    // this talk, but ignoring it does not cost the link.
    a.handlers.cnidsBehind[aToB] = {3};
    EXPECT_EQ(a.Feed(aToB, MakePacket(NET_REQ_PEN, 3)), 1);
    ASSERT_EQ(Count(a, "OnPenRequest"), 1);
    EXPECT_EQ(a.handlers.calls.back().cnid, 3);

    // Cnid 2 is the talk's own, so no entry in cnidsBehind is needed. The user name and the node
    // request both arrive as OnOwnerRequest, hence two of those and one release. The text literal
    // is split because a hex escape takes in every hex digit that follows, and the e would become
    // part of it.
    for (const Bytes& owned :
         {MakePacket(NET_FREE_PEN, 2), MakePacket(NET_USER_NAME, 2, TextBody("Bo")),
          MakePacket(NET_REQ_NODE, 2,
                     ByteAndText(0, "b\x0c"
                                    "e"))})
        EXPECT_EQ(a.Feed(aToB, owned), 1);
    EXPECT_EQ(Count(a, "OnPenRelease"), 1);
    EXPECT_EQ(Count(a, "OnOwnerRequest"), 2);
    EXPECT_TRUE(aToB->sent.empty());
}

TEST_F(TalkMonitorTest, AnswersFloodDownAndActWhereTheCnidMatches) {
    const Bytes grant = MakePacket(NET_GIVE_PEN, 3,
                                   TextBody("Cy\x0c"
                                            "gamma"));
    EXPECT_EQ(b.Feed(bToA, grant), 1);
    EXPECT_EQ(TestStation::Net(docB).penHolders, std::vector<std::string>{"Cy\x0c"
                                                                          "gamma"});
    // The grant names 3 and B is 2: B notes the holder's name and passes the packet down, but does
    // not take the pen. Nothing goes back up to where it came from.
    EXPECT_EQ(Count(b, "OnPenGranted"), 0);
    ASSERT_EQ(bToC->sent.size(), 1u);
    EXPECT_EQ(WithoutSequence(bToC->sent[0]), grant);
    EXPECT_TRUE(bToA->sent.empty());

    EXPECT_EQ(c.Feed(cToB, bToC->sent[0]), 1);
    EXPECT_EQ(Count(c, "OnPenGranted"), 1);
    EXPECT_EQ(TestStation::Net(docC).penHolders.size(), 1u);

    EXPECT_EQ(c.Feed(cToB, MakePacket(NET_ANS_NODE, 3, ByteAndText(6, "alpha\x0cnew"))), 1);
    EXPECT_EQ(Count(c, "OnAddressedAnswer"), 1);
}

TEST_F(TalkMonitorTest, ATalkThatIsNotReadyGetsTheNodeAnswerOnly) {
    b.Feed(bToA, MakePacket(NET_ANS_NODE, 4, ByteAndText(6, "alpha\x0cnew")));
    b.Feed(bToA, MakePacket(NET_GIVE_PEN, 3,
                            TextBody("Cy\x0c"
                                     "gamma")));
    b.Feed(bToA, MakePacket(28, 1, Bytes{0x4d, 0x80}));
    // Of the three packets fed, C gets all three, even the answer addressed to 4. D gets just the
    // node answer.
    ASSERT_EQ(bToD->sent.size(), 1u);
    EXPECT_EQ(bToD->sent[0][0], NET_ANS_NODE);
    EXPECT_EQ(bToC->sent.size(), 3u);
}

TEST_F(TalkMonitorTest, ADocumentPacketIsRelayedAndAppliedOnlyWhileTheDocumentAcceptsThem) {
    const Bytes command = MakePacket(28, 1, Bytes{0x4d, 0x80});
    // Refusing packets stops the applying at B but not the relaying, so the stations below still
    // get the command.
    docB->m_acceptsPackets = 0;
    EXPECT_EQ(b.Feed(bToA, command), 1);
    EXPECT_EQ(bToC->sent.size(), 1u);
    EXPECT_EQ(Count(b, "ApplyDocumentPacket"), 0);

    docB->m_acceptsPackets = 1;
    // A second document is made current so that the switch shows: docB has to be current while its
    // packet is applied, and the other one again afterwards.
    CVornDoc* other = b.MakeDocument();
    other->MakeCurrent();
    CModelDocument* currentWhileApplied = nullptr;
    b.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
        currentWhileApplied = CurrentDocument;
    };
    EXPECT_EQ(b.Feed(bToA, command), 1);
    EXPECT_EQ(bToC->sent.size(), 2u);
    EXPECT_EQ(Count(b, "ApplyDocumentPacket"), 1);
    EXPECT_EQ(currentWhileApplied, static_cast<CModelDocument*>(docB));
    EXPECT_EQ(CurrentDocument, static_cast<CModelDocument*>(other)); // restored
}

TEST_F(TalkMonitorTest, ABadDocumentPacketIsRefusedNotRelayedAndTheLinkStays) {
    // The packet 28 that is accepted in these tests has a two-byte body; this one has three bytes.
    EXPECT_EQ(b.Feed(bToA, MakePacket(28, 1, Bytes{1, 2, 3})), 1);
    // Well framed, but with a value no station may replay: a command outside the replay
    // table (File Save), a pen 25 wide, tool 7 for the picture tool.
    EXPECT_EQ(b.Feed(bToA, MakePacket(28, 1, Bytes{0x03, 0xE1})), 1);
    // Words in a body have the low byte first: 0x03, 0xE1 above is command 0xE103, and 25, 0 here
    // is the width 25.
    EXPECT_EQ(b.Feed(bToA, MakePacket(52, 1, Bytes{0, 0, 0, 0, 25, 0})), 1);
    EXPECT_EQ(b.Feed(bToA, MakePacket(53, 1, Bytes{0, 0, 1, 0, 1, 0, 7, 0})), 1);
    EXPECT_TRUE(bToC->sent.empty());
    EXPECT_EQ(b.handlers.calls.size(), 0u);
    EXPECT_EQ(b.Feed(bToA, MakePacket(28, 1, Bytes{0x4d, 0x80})), 1); // still in step
    EXPECT_EQ(bToC->sent.size(), 1u);
}

TEST_F(TalkMonitorTest, AnAnswerFromAChildAndARequestFromTheParentAreRefused) {
    // The cnids fit the talk or one of its two stations, so it is the direction that is wrong:
    // answers are taken from the parent, requests from a child. A packet going the wrong way is
    // neither relayed nor acted on, and the link stays.
    EXPECT_EQ(b.Feed(bToC, MakePacket(NET_GIVE_PEN, 3, TextBody("C\x0cgamma"))), 1);
    EXPECT_EQ(a.Feed(aToB, MakePacket(NET_GIVE_PEN, 1,
                                      TextBody("B\x0"
                                               "beta"))),
              1);
    EXPECT_EQ(b.Feed(bToA, MakePacket(NET_REQ_PEN, 2)), 1);
    EXPECT_EQ(b.Feed(bToA, MakePacket(NET_DEL_CNID, 1, ByteAndText(0, "A"))), 1);
    EXPECT_TRUE(bToA->sent.empty());
    EXPECT_TRUE(bToC->sent.empty());
    EXPECT_TRUE(aToB->sent.empty());
    EXPECT_TRUE(TestStation::Net(docB).penHolders.empty());
    EXPECT_TRUE(TestStation::Net(docA).penHolders.empty());
    EXPECT_EQ(a.handlers.calls.size() + b.handlers.calls.size(), 0u);
    EXPECT_TRUE(b.Has(bToA) && b.Has(bToC) && a.Has(aToB));
}

TEST_F(TalkMonitorTest, DelCnidDropsOnlyTheTalkOfTheStationThatLeaves) {
    // A station below C leaves: B passes it up and keeps its talk to C.
    const Bytes below = MakePacket(NET_DEL_CNID, 5, ByteAndText(0, "Eve"));
    // B relays this without 5 being listed in its own cnidsBehind; the tests need that list at the
    // owner.
    EXPECT_EQ(b.Feed(bToC, below), 1);
    EXPECT_TRUE(b.Has(bToC));
    ASSERT_EQ(bToA->sent.size(), 1u);
    EXPECT_EQ(WithoutSequence(bToA->sent[0]), below);

    // At the owner the participant named by the header goes; the child talk stays.
    a.handlers.cnidsBehind[aToB] = {3, 5};
    EXPECT_EQ(a.Feed(aToB, below), 1);
    EXPECT_EQ(TestStation::Net(docA).removedParticipants, std::vector<BYTE>{5});
    EXPECT_TRUE(a.Has(aToB));

    // C itself leaves: B drops its talk to C.
    EXPECT_EQ(b.Feed(bToC, MakePacket(NET_DEL_CNID, 3, ByteAndText(0, "Cy"))), 0);
    // The header's 3 is the talk's own cnid here, which is what tells C's leaving from that of a
    // station below it.
    EXPECT_FALSE(b.Has(bToC));
    // B leaves: the owner removes it and drops the talk.
    EXPECT_EQ(a.Feed(aToB, MakePacket(NET_DEL_CNID, 2, ByteAndText(0, "Bo"))), 0);
    // The list grows in the order of the packets: 5 from before, then 2. C's 3 is missing because
    // its packet was fed to B and not passed on to A by this test.
    EXPECT_EQ(TestStation::Net(docA).removedParticipants, (std::vector<BYTE>{5, 2}));
    EXPECT_FALSE(a.Has(aToB));
}

TEST_F(TalkMonitorTest, ATalkClosedDuringAHandlersBoxIsNotTouchedAfterwards) {
    // The queued answer runs inside ShowMessageBox, so the talk is closed while the handler called
    // for it is still running. After a handler returns, the monitor must find out whether the talk
    // still exists before using it; the single CloseTalk below shows that it does not close it
    // again.
    a.handlers.during["OnPenRequest"] = [&](CTalk* talk) {
        boxes.QueueAnswer(IDOK, [&, talk] { a.handlers.CloseTalk(talk, 0, "closed in the box"); });
        ShowMessageBox("Give the pen?", MB_OKCANCEL);
    };
    EXPECT_EQ(a.Feed(aToB, MakePacket(NET_REQ_PEN, 2)), 0);
    EXPECT_EQ(a.lastRef.talk, nullptr);
    EXPECT_EQ(Count(a, "CloseTalk"), 1);
    EXPECT_FALSE(a.Has(aToB));
}

TEST_F(TalkMonitorTest, ATalkClosedWhileItsPacketIsRelayedIsNotApplied) {
    // Relaying comes before applying. The hook closes the parent talk in the middle of the send to
    // C, so the packet's own talk is gone by the time it would be applied.
    bToC->onSend = [&](const void*, UINT) { b.handlers.CloseTalk(bToA, 0, "send failed"); };
    EXPECT_EQ(b.Feed(bToA, MakePacket(28, 1, Bytes{0x4d, 0x80})), 0);
    EXPECT_EQ(b.lastRef.talk, nullptr);
    EXPECT_EQ(Count(b, "ApplyDocumentPacket"), 0);
    EXPECT_EQ(Count(b, "CloseTalk"), 1);
}

TEST_F(TalkMonitorTest, TheNetworkDdeHandOverDeletesTheArrivingTalkOnce) {
    CTestTalk* asking = c.AddTalk(nullptr, 0, false, false, TalkKindNetDde);
    asking->outgoingHandle = 0x11223344;
    // The first four body bytes, low byte first, make 0x11223344, the outgoing handle by which the
    // pending talk is found.
    const Bytes answer =
        MakePacket(NET_ANS_CONNECT, 0, Bytes{0x44, 0x33, 0x22, 0x11, 1, 0, 1, 0, 'N', 0});
    // The order matters: with 1 the pending talk survives for the second round, and with 0 it is
    // dropped, which leaves none to match the stray talk at the end.
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        c.handlers.answers["OnNetAnsConnect"] = result;
        auto* arriving = new CTestTalk(c.station, TalkKindNetDde);
        // The monitor deletes the arriving talk in both rounds, so its pointer must not be used
        // after the feed; the guards tell whether each talk is still alive.
        const TalkGuard arrivingGuard(arriving);
        const TalkGuard askingGuard(asking);
        Bytes numbered = answer; // numbered in the pending talk's stream, which it joins
        numbered[4] = static_cast<std::uint8_t>(asking->GetInputSequence() + 1);
        // The result is the handler's and speaks for the pending talk: 1 comes back although the
        // arriving talk has been deleted.
        EXPECT_EQ(c.FeedRaw(arriving, numbered), result);
        EXPECT_FALSE(arrivingGuard.IsAlive());
        ASSERT_EQ(c.handlers.calls.back().name, "OnNetAnsConnect");
        EXPECT_EQ(c.handlers.calls.back().talk, asking);
        EXPECT_EQ(askingGuard.IsAlive(), result == 1); // on 0 the transport dropped it
    }
    // No pending talk answers for the link id: the arriving talk is the one dropped.
    auto* stray = new CTestTalk(c.station, TalkKindNetDde);
    EXPECT_EQ(c.Feed(stray, answer), 0);
}

TEST_F(TalkMonitorTest, AnAlienPacketIsCountedShownOnceAndTheTalkStays) {
    // Types 99 and 16 are both alien, yet one box is expected for the two, and the valid command
    // after them still has to reach C.
    EXPECT_EQ(b.Feed(bToA, MakePacket(99, 1)), 1);
    EXPECT_EQ(b.Feed(bToA, MakePacket(16, 1)), 1);
    EXPECT_EQ(b.Feed(bToA, MakePacket(28, 1, Bytes{0x4d, 0x80})), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Alien Packet !!!");
    EXPECT_EQ(bToC->sent.size(), 1u);
    EXPECT_TRUE(b.Has(bToA));
}

TEST_F(TalkMonitorTest, BrokenFramingAndStrayTypesDropTheLink) {
    Bytes lying = MakePacket(NET_REQ_PEN, 2);
    lying[2] = 0; // a length of 0 cannot be true
    EXPECT_EQ(a.Feed(aToB, lying), 0);
    EXPECT_FALSE(a.Has(aToB));
    EXPECT_EQ(Count(a, "CloseTalk"), 0); // the transport's close, not the monitor's

    // This packet is well framed and its type is known, but the talk has no document. Such a stray
    // type drops the link, whereas an alien type on a document's talk leaves it open.
    CTestTalk* pending = a.AddTalk(nullptr, 0);
    EXPECT_EQ(a.Feed(pending, MakePacket(NET_REQ_PEN, 0)), 0);
    EXPECT_FALSE(a.Has(pending));
}

TEST_F(TalkMonitorTest, AWrongSequenceClosesTheTalkAndTellsTheTransport) {
    Bytes packet = MakePacket(NET_REQ_PEN, 2);
    // FeedRaw is used so that the 2 reaches the monitor as written.
    packet[4] = 2; // the first packet must carry 1
    EXPECT_EQ(a.FeedRaw(aToB, packet), 0);
    EXPECT_EQ(a.lastRef.talk, nullptr);
    // Here the close goes through the CloseTalk handler, once, unlike broken framing, where that
    // handler is not called.
    EXPECT_EQ(Count(a, "CloseTalk"), 1);
}

TEST_F(TalkMonitorTest, TransferAndExchangePacketsGoToTheirHandlers) {
    for (WORD type : {NET_FILE_BEGIN, NET_FILE_END, NET_FILE_READY, NET_FILE_ACK, NET_FILE_LOADED,
                      NET_FILE_FAIL, NET_EXCH_ACK})
        EXPECT_EQ(c.Feed(cToB, MakePacket(type, 1)), 1);
    EXPECT_EQ(c.Feed(cToB, MakePacket(NET_FILE_DATA, 1, Bytes{0, 0, 2, 0, 7, 7})), 1);
    EXPECT_EQ(c.Feed(cToB, MakePacket(NET_EXCH_BEGIN, 1, Bytes{2, 0, 1, 0, 7})), 1);
    // Six file types from the loop and the data packet make 7; the exchange acknowledgement from
    // the loop and the exchange begin make 2.
    EXPECT_EQ(Count(c, "OnTransferPacket"), 7);
    EXPECT_EQ(Count(c, "OnExchangePacket"), 2);
}

TEST_F(TalkMonitorTest, ConnectionPacketsReachTheirHandlersOnAPendingTalk) {
    // The talk has no document and is not ready, the state in which a connection is set up. Each
    // of the five packets must give one call, in the order fed.
    CTestTalk* pending = a.AddTalk(nullptr, 0, false, false);
    a.Feed(pending, MakePacket(NET_CONNECT, 0, Bytes{1, 2, 3, 4, 'b', 0}));
    a.Feed(pending, MakePacket(NET_OPEN_DOC, 0, ByteAndText(0, "Doc")));
    a.Feed(pending, MakePacket(NET_ANS_OPEN_DOC, 0, Bytes{0, 0}));
    a.Feed(pending, MakePacket(NET_CREATE_DOC, 1, ByteAndText(2, "Doc")));
    a.Feed(pending, MakePacket(NET_ANS_CREATE_DOC, 1, Bytes{1, 0}));
    EXPECT_EQ(a.handlers.Names(),
              (std::vector<std::string>{"OnNetConnect", "OnNetOpenDoc", "OnNetAnsOpenDoc",
                                        "OnNetCreateDoc", "OnNetAnsCreateDoc"}));
}

} // namespace
