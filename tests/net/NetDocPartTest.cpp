/*
 * Drives the network part of a document through its packet and close handlers, with test talks
 * that record what they are asked to send. The fixture puts one document on a station; a test then
 * adds child talks, which make the document an owner, or a parent talk, which makes it a copy. At
 * the owner a node table settles who holds the pen, and NET_GIVE_PEN packets tell the stations, so
 * the pen tests compare the table, the packets, the button states and the status texts. Closing a
 * talk can delete it, so talk pointers must not be used after a disconnect.
 */
#include "net/NetDocPart.h"

#include "document/RecordingAppServices.h"
#include "document/RecordingDocView.h"
#include "document/RecordingNetDialogs.h"
#include "net/Joining.h"
#include "net/NetPacket.h"
#include "net/TalkMonitor.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "tests/support/NetStationHarness.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Documents whose network parts are the real ones, on one station of test talks.
class NetDocWorld final : public NetTestWorld {
public:
    explicit NetDocWorld(CNetStation& station) : m_station(station) {}
    // Gives each document created in this world a real network part, which is what makes the
    // downcast in the fixture's Net() valid.
    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override {
        return std::make_unique<CNetDocPart>(document, m_station);
    }

private:
    // Held by reference, so the station has to outlive this world and the documents made in it;
    // the fixture declares it first for that reason.
    CNetStation& m_station;
};

class CNetDocTest : public ::testing::Test {
protected:
    CNetDocTest() {
        // The fixture's unique_ptr owns the document. With automatic deletion left on, closing the
        // document could delete it a second time.
        document->m_bAutoDelete = FALSE;
        document->SetTitle("C:\\notes\\plan");
        app.Documents().AddTail(document.get());
    }
    // The list holds a plain pointer to the document. This body runs before the members are
    // destroyed, so the list is emptied while the document still exists.
    ~CNetDocTest() override { app.Documents().RemoveAll(); }

    CNetDocPart& Net() { return static_cast<CNetDocPart&>(document->GetNetDoc()); }
    // A talk of the document to the peer with cnid; parent: it leads to the owner.
    CTestTalk* AddTalk(BYTE cnid, bool parent = false, bool ready = true) {
        auto* talk = new CTestTalk(station);
        talk->SetCnid(cnid);
        talk->SetReady(ready);
        talk->SetDocument(document.get());
        // Handle and cnid share one number, so a test can close a talk through DisconnectHandler
        // by passing its id, even from a callback that has no pointer to it.
        talk->handle = cnid;
        Net().GetTalkList().AddTail(talk);
        // For a parent talk the cnid is also the document's own id at the owner: with a parent
        // added under 3, a grant naming 3 gives this document the pen.
        if (parent) {
            talk->SetParent(TRUE);
            Net().SetParentTalk(cnid, talk);
        }
        return talk;
    }
    // --- Pen token ------------------------------------------------------------------------------
    // At the owner: a child talk to a station admitted with its names, the document shared.
    CTestTalk* Admit(const char* stationName, const char* user) {
        // The owner itself is 1 and the table hands out the lowest free id, so the first stations
        // admitted get 2, 3 and 4. The id comes first because the participant, the talk and the
        // route are all filed under it.
        const BYTE id = Net().AddNode(stationName);
        Net().AddParticipant(id, user);
        CTestTalk* talk = AddTalk(id);
        Net().SetParticipantRoute(id, talk);
        // Counting the connection is what makes the document shared. Until then the pen command
        // does nothing and the document simply keeps its pen.
        Net().AddConnection();
        return talk;
    }
    // Ann (2) holds the pen that the owner gave back, Bo (3) waits for it.
    std::pair<CTestTalk*, CTestTalk*> AnnHoldsBoWaits() {
        CTestTalk* a = Admit("alpha", "Ann");
        CTestTalk* b = Admit("beta", "Bo");
        // The owner holds the pen at first, so it has to give it back before Ann's request can be
        // granted at once. Bo's request then finds the pen taken and waits.
        Net().OnGetPen();
        handlers.OnPenRequest(a, 2);
        handlers.OnPenRequest(b, 3);
        return {a, b};
    }
    // The pen-token button states shown since the last call, in order.
    std::vector<int> TakeButtons() {
        std::vector<int> states;
        const auto& calls = docApp.Calls();
        // The position is kept in the fixture, so a second call reports only states shown after
        // the first. The prefix is 18 characters long, so "SetPenButtonState 2" yields 2.
        for (; m_callsSeen < calls.size(); ++m_callsSeen)
            if (calls[m_callsSeen].rfind("SetPenButtonState ", 0) == 0)
                states.push_back(std::stoi(calls[m_callsSeen].substr(18)));
        return states;
    }
    // Index of the first recorded call that TakeButtons has not looked at yet. Calling TakeButtons
    // and dropping the result skips whatever the set-up caused.
    std::size_t m_callsSeen = 0;
    bool Logged(const std::string& call) const {
        const auto& calls = docApp.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // The order matters: the station refers to the application and the handlers, and the world to
    // the station. The document is last, so it is created after the others and destroyed before
    // them.
    CRecordingNetAppServices app;
    CTalkHandlers handlers;
    CNetStation station{app, handlers};
    NetDocWorld world{station};
    CRecordingAppServices docApp;
    ScopedAppServices docAppScope{docApp};
    CDiagnosticCapture capture;
    CRecordingMessageBox boxes;
    std::unique_ptr<CVornDoc> document = std::make_unique<CVornDoc>();
};

TEST_F(CNetDocTest, ALoneDocumentHoldsThePenAndIsNotShared) {
    EXPECT_EQ(Net().GetCnid(), 1);
    EXPECT_FALSE(Net().HasParent());
    EXPECT_FALSE(Net().IsActive());
    EXPECT_TRUE(document->NetHasPen());
    EXPECT_EQ(Net().GetConnectionCount(), 0);
    EXPECT_EQ(&Net().GetDocument(), document.get());
}

TEST_F(CNetDocTest, RemovingATalkCountsDownAtTheOwnerOnly) {
    CTestTalk* first = AddTalk(2);
    CTestTalk* second = AddTalk(3);
    Net().AddConnection();
    EXPECT_EQ(Net().AddConnection(), 2);
    EXPECT_TRUE(Net().IsActive());
    // The answer is 1 when the talk was on the list and 0 when it was not, and only a real removal
    // lowers the count: 2 becomes 1, and the repeated call leaves it at 1. The talk itself is not
    // deleted, so the test does that.
    EXPECT_EQ(Net().RemTalkFromDocList(first), 1);
    EXPECT_EQ(Net().GetConnectionCount(), 1);
    EXPECT_EQ(Net().RemTalkFromDocList(first), 0); // no longer on the list
    EXPECT_EQ(Net().GetConnectionCount(), 1);
    delete first;

    // At a copy the count never changes.
    CTestTalk* parent = AddTalk(7, true);
    EXPECT_EQ(Net().RemTalkFromDocList(second), 1);
    EXPECT_EQ(Net().GetConnectionCount(), 1);
    EXPECT_NE(capture.TraceText().find("RemTalkFromDocList : no connections"), std::string::npos);
    delete second;
    Net().RemTalkFromDocList(parent);
    // Taking the parent off the list does not stand in for letting go of the parent pointer. It is
    // cleared here so that the document does not point at a deleted talk.
    Net().SetParentTalkOnly(nullptr);
    delete parent;
}

TEST_F(CNetDocTest, LosingTheParentLeavesALoneWritableCopy) {
    CTestTalk* parent = AddTalk(2, true);
    Net().SetActive(TRUE, 0);
    // The guard reports whether the talk still exists without touching it. The handler below
    // deletes the talk, so parent must not be dereferenced afterwards.
    const TalkGuard guard(parent);
    handlers.DisconnectHandler(station, TalkKindTcp, parent->handle);
    EXPECT_FALSE(guard.IsAlive());
    EXPECT_FALSE(Net().HasParent());
    EXPECT_FALSE(Net().IsActive());
    EXPECT_TRUE(Net().HasPen());
    EXPECT_TRUE(Net().GetTalkList().IsEmpty());
    EXPECT_TRUE(Logged("ShowPenButton 0"));
    EXPECT_EQ(app.statusTexts.back(), "");
}

TEST_F(CNetDocTest, LosingTheLastChildEndsTheSharedStateAtTheOwner) {
    CTestTalk* child = AddTalk(2);
    Net().AddConnection();
    ASSERT_TRUE(Net().IsActive());
    handlers.CloseTalk(child, child->handle, "test");
    EXPECT_EQ(Net().GetConnectionCount(), 0);
    EXPECT_FALSE(Net().IsActive());
    EXPECT_TRUE(Net().HasPen());
    EXPECT_TRUE(Logged("ShowPenButton 0"));
}

TEST_F(CNetDocTest, ATalkOfAClosingDocumentGoesOnce) {
    CTestTalk* child = AddTalk(2);
    CTestTalk* parent = AddTalk(3, true);
    // A zero here puts the document in the state of one that is closing. The child must still be
    // deleted exactly once, with a trace and without an assertion.
    document->m_acceptsPackets = 0;
    const TalkGuard childGuard(child);
    handlers.DisconnectHandler(station, TalkKindTcp, child->handle);
    EXPECT_FALSE(childGuard.IsAlive());
    EXPECT_NE(capture.TraceText().find("CVornDoc - Not Valid !"), std::string::npos);
    // The parent is let go whatever the flag says.
    handlers.CloseTalk(parent, parent->handle, "test");
    EXPECT_EQ(Net().GetParentTalk(), nullptr);
    EXPECT_TRUE(Net().GetTalkList().IsEmpty());
    EXPECT_EQ(capture.AssertionCount(), 0u);
}

TEST_F(CNetDocTest, TheParentLostWhileLeavingLeavesNoDanglingPointer) {
    CTestTalk* parent = AddTalk(2, true);
    app.userName = "Ann";
    // The close of the document has begun: it accepts no packets any more.
    document->m_acceptsPackets = 0;
    // Overwritten by each packet sent, so it ends up true only if the last packet on the talk was
    // NET_DEL_CNID.
    bool sentLeave = false;
    parent->onSend = [&](const void* packet, UINT length) {
        NetPacketHeader header;
        ReadPacketHeader({static_cast<const BYTE*>(packet), length}, header);
        sentLeave = header.type == NET_DEL_CNID;
    };
    app.onPump = [&] {
        // The owner drops the link while the loop waits.
        handlers.DisconnectHandler(station, TalkKindTcp, 2);
        return TRUE;
    };
    // The parent talk is deleted inside the first pump, so the wait has to notice the loss before
    // it looks at the talk again. One pump and a null parent show that it did.
    Net().LeaveSession();
    EXPECT_TRUE(sentLeave);
    EXPECT_EQ(app.pumps, 1);
    EXPECT_EQ(Net().GetParentTalk(), nullptr);
}

TEST_F(CNetDocTest, LeavingWaitsUntilTheParentIsBack) {
    CTestTalk* parent = AddTalk(2, true);
    // LeaveSession pumps messages until the parent's connect state is TalkNotConnecting. The third
    // pass sets that state, so the loop must stop after exactly three.
    int passes = 0;
    app.onPump = [&] {
        if (++passes == 3)
            parent->SetConnectState(TalkNotConnecting);
        return TRUE;
    };
    Net().LeaveSession();
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(parent->GetConnectState(), TalkNotConnecting);
}

TEST_F(CNetDocTest, ConnectOpensATalkOrSaysWhyNot) {
    struct Case {
        const char* name;
        bool make;
        BOOL connects;
    };
    // The maker either answers a talk that connects, a talk whose connect fails, or null. Null
    // ends the attempt before any status text or message box.
    for (const Case& c : {Case{"connects", true, TRUE}, Case{"fails", true, FALSE},
                          Case{"no talk", false, FALSE}}) {
        SCOPED_TRACE(c.name);
        app.statusTexts.clear();
        CTestTalk* made = nullptr;
        Net().SetTalkMaker([&](CNetStation& on, int transport) -> CTalk* {
            EXPECT_EQ(transport, TransportTcp);
            if (!c.make)
                return nullptr;
            made = new CTestTalk(on);
            made->connectAnswer = c.connects;
            return made;
        });
        // The boxes pile up over the cases, so each case compares with the count it started from.
        const std::size_t boxesBefore = boxes.Boxes().size();
        Net().Connect(TransportTcp, 5, "peer.example");
        if (!c.make) {
            EXPECT_TRUE(app.statusTexts.empty());
            EXPECT_EQ(boxes.Boxes().size(), boxesBefore);
            continue;
        }
        ASSERT_FALSE(app.statusTexts.empty());
        EXPECT_EQ(app.statusTexts.front(), "Connect : Connecting to peer.example...");
        if (c.connects) {
            ASSERT_EQ(app.GetPendingTalks().GetCount(), 1);
            EXPECT_EQ(app.GetPendingTalks().GetHead(), made);
            EXPECT_EQ(made->GetCnid(), 5);
            // The name sent to the peer is the title without its drive: "C:\notes\plan" becomes
            // "notes\plan".
            EXPECT_EQ(made->GetDocName(), CString("notes\\plan"));
            EXPECT_EQ(made->GetDocument(), document.get());
            // The fixture lives through the whole loop, so the talk is taken off and deleted here;
            // the failing case that follows expects an empty pending list.
            delete static_cast<CTalk*>(app.GetPendingTalks().RemoveHead());
        } else {
            EXPECT_EQ(app.statusTexts.back(), "Connect : Can't connect to peer.example");
            ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
            EXPECT_EQ(boxes.Boxes().back().text, "Net Error : Connection failed");
            EXPECT_TRUE(app.GetPendingTalks().IsEmpty());
        }
    }
}

TEST_F(CNetDocTest, TheBroadcastSkipsTheSourceTalksNotReadyAndTalksGone) {
    CTestTalk* source = AddTalk(2);
    CTestTalk* ready = AddTalk(3);
    CTestTalk* waiting = AddTalk(4, false, false);
    const std::vector<std::uint8_t> document33 = PenMovePacket();
    // The answer is the number of talks the packet went to. Of the three, the source is left out
    // and one is not ready, which leaves 1.
    EXPECT_EQ(
        Net().BroadcastPacket(source, document33.data(), static_cast<DWORD>(document33.size())), 1);
    EXPECT_TRUE(source->sent.empty());
    EXPECT_EQ(ready->sent.size(), 1u);
    EXPECT_TRUE(waiting->sent.empty());
    // Types up to 10 go to every talk.
    const std::vector<std::uint8_t> request = MakePacket(NET_REQ_NODE, 2, TextBody("Bo"));
    EXPECT_EQ(Net().BroadcastPacket(nullptr, request.data(), static_cast<DWORD>(request.size())),
              3);

    // A send that closes a later talk: that talk is skipped.
    source->onSend = [&](const void*, UINT) {
        // The pointer is cleared before the close, so a later send on this talk cannot close the
        // same talk twice.
        if (waiting)
            handlers.CloseTalk(std::exchange(waiting, nullptr), 4, "test");
    };
    // The third talk disappears while the broadcast is under way, so the count is 2, for source
    // and ready. A broadcast that kept using its earlier view of the list would reach a deleted
    // talk.
    EXPECT_EQ(Net().BroadcastPacket(nullptr, request.data(), static_cast<DWORD>(request.size())),
              2);
    EXPECT_EQ(Net().GetTalkList().GetCount(), 2);
}

TEST_F(CNetDocTest, ManyTalksAllTakeTheBroadcast) {
    std::vector<CTestTalk*> talks;
    // Ids 2 to 41 are used, and leaving out the source gives 39 of the 40 talks.
    for (int i = 0; i < 40; ++i)
        talks.push_back(AddTalk(static_cast<BYTE>(i + 2)));
    const std::vector<std::uint8_t> packet = PenMovePacket();
    EXPECT_EQ(Net().BroadcastPacket(talks[0], packet.data(), static_cast<DWORD>(packet.size())),
              39);
}

TEST_F(CNetDocTest, AWheelTimerReachesItsViewWithTheDocumentCurrent) {
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    CVornDoc other;
    other.m_bAutoDelete = FALSE;
    // Another document is made current first, so the test can tell whether the expiry switches to
    // the timer's own document and back again.
    other.MakeCurrent();
    ASSERT_EQ(document->SetWheelTimer(7, 100, &view), 7u);
    world.Ticks(2);
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.back().worker, "OnWheelTimer");
    // The arguments are the timer id and the document that was current during the call. The cast
    // to CModelDocument comes before the cast to an integer because a base class part may lie at
    // another address than the whole object.
    EXPECT_EQ(view.calls.back().args,
              (std::vector<std::int64_t>{7, reinterpret_cast<std::int64_t>(
                                                static_cast<CModelDocument*>(document.get()))}));
    // What was current before is again.
    EXPECT_EQ(CurrentDocument, static_cast<CModelDocument*>(&other));
    EXPECT_TRUE(document->KillWheelTimer(7, &view));
    EXPECT_FALSE(document->KillWheelTimer(7, &view));
}

TEST_F(CNetDocTest, AWheelTimerKilledFromItsOwnExpiryCountsAsKilled) {
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    std::vector<BOOL> answers;
    // The timer is killed while its own expiry is being handled, so its entry cannot simply vanish
    // under the code that is walking the timers.
    view.onWheelTimer = [&](UINT id) { answers.push_back(document->KillWheelTimer(id, &view)); };
    ASSERT_EQ(document->SetWheelTimer(1, 200, &view), 1u);
    world.Ticks(3);
    // Marked during the tick, gone after it: called once, and the kill answered TRUE.
    EXPECT_EQ(answers, std::vector<BOOL>{TRUE});
    EXPECT_FALSE(document->KillWheelTimer(1, &view));
}

TEST_F(CNetDocTest, TheHolderNameFollowsTheUserOnlyWhileHoldingThePen) {
    // A form feed separates the user from the station in the holder text, and the title shows it
    // as " at ". A lone document holds its pen, so the new user name replaces the part before the
    // form feed and "host-a" stays.
    Net().SetPenHolder("Ann\fhost-a");
    CString text;
    document->GetSessionTitle(text);
    EXPECT_EQ(text, CString("Ann at host-a"));
    Net().SetUserName("Bo");
    document->GetSessionTitle(text);
    EXPECT_EQ(text, CString("Bo at host-a"));
}

TEST_F(CNetDocTest, DisconnectAllClosesEveryTalkAndTakesTheDocumentOff) {
    CTestTalk* a = AddTalk(2);
    CTestTalk* parent = AddTalk(3, true);
    const TalkGuard guardA(a);
    const TalkGuard guardParent(parent);
    docApp.AddDocument(document.get());
    // Children and parent are closed alike and their talks deleted, so from here on only the
    // guards may be asked about them.
    Net().DisconnectAll();
    EXPECT_FALSE(guardA.IsAlive());
    EXPECT_FALSE(guardParent.IsAlive());
    EXPECT_FALSE(Net().HasParent());
    EXPECT_TRUE(docApp.documents.empty());
}

TEST_F(CNetDocTest, FindTalkByRemoteNameIsExact) {
    CTestTalk* a = AddTalk(2);
    a->SetRemoteName("Host");
    EXPECT_EQ(Net().FindTalkByRemoteName("Host"), a);
    EXPECT_EQ(Net().FindTalkByRemoteName("host"), nullptr);
}

TEST_F(CNetDocTest, TheNewestUserIsTakenUnlessPeersCouldNotBeShownIt) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    // A form feed inside a name would split the holder text in the wrong place, so "Ann\fpad" is
    // turned down just like an empty name, and "Unknown" is used.
    for (const auto& [newest, taken] :
         {std::pair{"Ann", "Ann"}, std::pair{"Ann\fpad", "Unknown"}, std::pair{"", "Unknown"}}) {
        SCOPED_TRACE(taken);
        dialogs.users = {newest};
        // Cleared for each case, so a name taken in the case before cannot pass for this one's
        // result.
        app.userName = "";
        InitNetUserName(app);
        EXPECT_EQ(app.userName.Std(), taken);
    }
}

TEST_F(CNetDocTest, ConnectionsRunsTheInstalledDialog) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    Net().ShowConnections();
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"RunConnections"}));
}

} // namespace

namespace {

// The types of the packets a talk was sent, and the cnids of its NET_GIVE_PEN, in order.
std::vector<WORD> SentTypes(const CTestTalk* talk) {
    std::vector<WORD> types;
    for (const auto& packet : talk->sent)
        types.push_back(NetPacketReader(packet.data(), packet.size()).Type());
    return types;
}

// The cnid in a grant names the new holder, not the station it is sent to. The list therefore
// reads as the sequence of holders that this station was told about.
std::vector<int> Grants(const CTestTalk* talk) {
    std::vector<int> ids;
    for (const auto& packet : talk->sent)
        if (const NetPacketReader reader(packet.data(), packet.size());
            reader.Type() == NET_GIVE_PEN)
            ids.push_back(reader.Cnid());
    return ids;
}

CString HolderText(CNetDoc& net) {
    CString text;
    net.GetPenHolderText(text);
    return text;
}

} // namespace

TEST_F(CNetDocTest, TwoRequestsWhileAThirdHoldsAreGrantedInSlotOrder) {
    CTestTalk* a = Admit("alpha", "Ann");
    CTestTalk* b = Admit("beta", "Bo");
    CTestTalk* c = Admit("gamma", "Cy");
    Net().OnGetPen(); // the owner gives its pen back: nobody waits, nobody gave it back before
    ASSERT_EQ(Net().GetPenState(), PenStateFree);
    handlers.OnPenRequest(c, 4); // granted at once
    // Bo asks before Ann, yet Ann is served first: on a release the lowest waiting slot wins, not
    // the oldest request. The holders are therefore 4, then 2, then 3.
    handlers.OnPenRequest(b, 3);
    handlers.OnPenRequest(a, 2);
    handlers.OnPenRelease(c, 4);
    handlers.OnPenRelease(a, 2);
    EXPECT_EQ(Grants(a), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(Grants(c), Grants(a)); // every station is told
    EXPECT_EQ(Net().GetPenState(), PenStateOther);
    EXPECT_EQ(Net().Nodes().GetHolder().id, 3);
    EXPECT_EQ(HolderText(Net()), CString("Bo at beta"));
    EXPECT_EQ(app.statusTexts.back(), "Bo at beta");
}

TEST_F(CNetDocTest, AReleaseWithNobodyWaitingGoesToTheEarlierReleaserWhileItIsAParticipant) {
    const auto [a, b] = AnnHoldsBoWaits();
    CTestTalk* c = Admit("gamma", "Cy");
    handlers.OnPenRelease(a, 2); // to the waiting B
    handlers.OnPenRelease(b, 3); // nobody waits: back to A, who gave it back before
    // Ann's first grant comes from the set-up. Her release passes the pen to the waiting 3, and
    // Bo's release, with nobody waiting, returns it to 2.
    EXPECT_EQ(Grants(a), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(Net().Nodes().GetHolder().id, 2);

    // Once the earlier releaser has gone, a release leaves the pen free; the next request is
    // granted at once.
    handlers.OnPenRequest(b, 3);
    handlers.OnPenRelease(a, 2);
    // Ann is the one who last gave the pen back, so her departure also removes the station that
    // Bo's release would have returned it to.
    handlers.CloseTalk(a, a->handle, "left");
    handlers.OnPenRelease(b, 3);
    EXPECT_EQ(Net().GetPenState(), PenStateFree);
    EXPECT_EQ(Net().Nodes().GetHolder().id, 0);
    handlers.OnPenRequest(c, 4);
    EXPECT_EQ(Grants(c).back(), 4);
    EXPECT_EQ(Net().GetPenState(), PenStateOther);
}

TEST_F(CNetDocTest, AHolderThatLeavesPassesThePenOnBeforeItsSlotIsCleared) {
    const auto [a, b] = AnnHoldsBoWaits();
    handlers.CloseTalk(a, a->handle, "left");
    // The close counts as a release: Bo hears of 2 from the set-up and then of himself as 3. Were
    // Ann's slot cleared first, the table would no longer show that a holder is leaving.
    EXPECT_EQ(Grants(b), (std::vector<int>{2, 3}));
    EXPECT_FALSE(Net().Nodes().IsValid(2));
    EXPECT_EQ(Net().Nodes().GetHolder().id, 3);
    EXPECT_EQ(Net().GetPenState(), PenStateOther);
    // The last one gone ends the sharing: a lone document holds its pen.
    handlers.CloseTalk(b, b->handle, "left");
    EXPECT_FALSE(Net().IsActive());
    EXPECT_TRUE(Net().HasPen());
    // With no holder left, both parts of the text are empty and only the separator is shown.
    EXPECT_EQ(HolderText(Net()), CString(" at "));
}

TEST_F(CNetDocTest, TheIdleCountdownRunsOnTheTimerClockAndGivesThePenBack) {
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    RunPenHoldTimer(view, *document);
    app.SetStationName("HOST");
    app.userName = "Olga";
    CTestTalk* a = Admit("alpha", "Ann");
    Net().TakePen(); // announced: "Olga at HOST"
    handlers.OnPenRequest(a, 2);
    app.statusTexts.clear();
    TakeButtons();
    // One step of the count takes five ticks, so 25 ticks show 19 down to 15.
    world.Ticks(5 * 5);
    document->CancelPenRequest(); // the holder's input: the count starts again
    // After the restart, 100 ticks make twenty steps: nineteen show 19 down to 1, and the last one
    // asks for the pen and hands it to Ann.
    world.Ticks(5 * 20);
    std::vector<std::string> expected;
    for (int left = 19; left >= 15; --left)
        expected.push_back("Olga at HOST : " + std::to_string(left));
    for (int left = 19; left >= 1; --left)
        expected.push_back("Olga at HOST : " + std::to_string(left));
    expected.push_back("Ask for Pen !!");
    expected.push_back("Ann at alpha"); // the waiting station has it now
    EXPECT_EQ(app.statusTexts, expected);
    // Giving up the pen is the only button change, so the ticks of the countdown themselves leave
    // the button alone.
    EXPECT_EQ(TakeButtons(), std::vector<int>{2});
    EXPECT_EQ(Grants(a).back(), 2);
    EXPECT_EQ(Net().GetPenState(), PenStateOther);
    // The views' timer stopped with the hold.
    world.Ticks(5 * 3);
    EXPECT_EQ(app.statusTexts.size(), expected.size());
    EXPECT_EQ(view.Hints().back(), HintCancelPenHold);
}

TEST_F(CNetDocTest, TheGetPenCommandInEachPenState) {
    struct Row {
        const char* what;
        bool copy;
        // Brings the network part into the state, with the talk (a child at the owner, the
        // parent at a copy).
        std::function<void(CNetDocPart&, CTestTalk*)> setUp;
        // Button states in the order shown. In the rows, 2 comes with giving the pen back and 1
        // with asking for it; 0 follows when the owner's own request is met at once.
        std::vector<int> buttons;
        int state;
        std::vector<WORD> sent; // on the talk, by the command
    };
    const std::vector<Row> rows = {
        {"owner, not shared", false, nullptr, {}, PenStateHolding, {}},
        {"owner, holding",
         false,
         [](CNetDocPart& net, CTestTalk*) { net.AddConnection(); },
         {2},
         PenStateFree,
         {}},
        {"owner, free",
         false,
         [](CNetDocPart& net, CTestTalk*) {
             net.AddConnection();
             // This first command frees the pen, so the command under test takes it again. The
             // child is then sent a grant, because it has to learn that the owner is writing.
             net.OnGetPen();
         },
         {1, 0},
         PenStateHolding,
         {NET_GIVE_PEN}},
        {"owner, another holds",
         false,
         [](CNetDocPart& net, CTestTalk* talk) {
             net.AddConnection();
             net.OnGetPen();
             // The child gets the free pen here. The owner's command can then only join the queue,
             // so nothing is sent and the wait shows in the node table.
             net.RequestPen(talk, talk->GetCnid());
         },
         {1},
         PenStateOther,
         {}},
        {"copy, not shared", true, nullptr, {}, PenStateHolding, {}},
        {"copy, holding",
         true,
         [](CNetDocPart& net, CTestTalk*) {
             net.SetActive(TRUE, 0);
             net.TakePen();
         },
         {2},
         PenStateFree,
         {NET_FREE_PEN}},
        {"copy, free",
         true,
         [](CNetDocPart& net, CTestTalk*) {
             net.SetPenFree();
             net.SetActive(TRUE, 0);
         },
         {1},
         PenStateRequested,
         {NET_REQ_PEN}},
        {"copy, asked already",
         true,
         [](CNetDocPart& net, CTestTalk*) {
             net.SetPenFree();
             net.SetActive(TRUE, 0);
             // Puts the copy's own request on record beforehand. The command then leaves the state
             // as it is and sends nothing, so the owner is not asked twice.
             net.RequestPen(nullptr, net.GetCnid());
         },
         {1},
         PenStateRequested,
         {}},
    };
    // Each row gets a document and a talk of its own, so no pen state carries over from the row
    // before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CVornDoc shared;
        shared.m_bAutoDelete = FALSE;
        app.Documents().AddTail(&shared);
        auto& net = static_cast<CNetDocPart&>(shared.GetNetDoc());
        auto* talk = new CTestTalk(station);
        talk->SetDocument(&shared);
        talk->SetReady(TRUE);
        net.GetTalkList().AddTail(talk);
        if (row.copy) {
            talk->SetParent(TRUE);
            net.SetParentTalk(3, talk);
        } else {
            // The connection is not counted here but by the row's set-up, so the row for an owner
            // that is not shared stays a lone document.
            const BYTE id = net.AddNode("alpha");
            talk->SetCnid(id);
            net.SetParticipantRoute(id, talk);
        }
        if (row.setUp)
            row.setUp(net, talk);
        // Drops the button states caused by the set-up, as the next statement drops its packets,
        // so the expectations cover the command alone.
        TakeButtons();
        talk->sent.clear();
        shared.OnGetPen();
        EXPECT_EQ(TakeButtons(), row.buttons);
        EXPECT_EQ(net.GetPenState(), row.state);
        EXPECT_EQ(SentTypes(talk), row.sent);
        if (std::string(row.what) == "owner, another holds") {
            EXPECT_TRUE(net.Nodes().IsOwnerWaiting());
        }
        // The document is a local of this pass. Its talks are closed before it goes out of scope,
        // so none is left pointing at it.
        net.DisconnectAll();
    }
}

TEST_F(CNetDocTest, AGrantWithoutAFormFeedLeavesTheHolderAndThePen) {
    CTestTalk* parent = AddTalk(3, true);
    // A document starts out holding its pen, so the copy has to be put in the free state first;
    // otherwise a refused grant could not be told from an accepted one.
    Net().SetPenFree();
    Net().SetActive(TRUE, 0);
    auto feed = [&](BYTE cnid, std::string_view text) {
        std::vector<std::uint8_t> packet = MakePacket(NET_GIVE_PEN, cnid, TextBody(text));
        // The monitor checks that packets come in sequence, so each one is stamped with the number
        // after the last received. That leaves the text as the only thing that can be refused.
        LittleEndianWriter(packet).PutU16At(PacketSequenceOffset,
                                            static_cast<WORD>(parent->GetInputSequence() + 1));
        TalkRef ref;
        ref.talk = parent;
        return TalkMonitor(ref, packet.data(), packet.size());
    };
    EXPECT_EQ(feed(5, "Ann\fhost-a"), 1); // another station's grant: shown only
    EXPECT_EQ(HolderText(Net()), CString("Ann at host-a"));
    EXPECT_FALSE(Net().HasPen());
    // One text has no form feed, one is empty, and one has a form feed but a control character in
    // the name. Each is refused with a trace, and the holder shown before must stay.
    for (const char* text : {"Bo", "", "B\x01o\fbeta"}) {
        SCOPED_TRACE(text);
        capture.Clear();
        EXPECT_EQ(feed(3, text), 1);
        EXPECT_EQ(HolderText(Net()), CString("Ann at host-a"));
        EXPECT_FALSE(Net().HasPen());
        EXPECT_NE(capture.TraceText().find("refused"), std::string::npos);
    }
    // A text without its NUL is refused by the packet reader.
    std::vector<std::uint8_t> unterminated = MakePacket(NET_GIVE_PEN, 3, TextBody("Cy\fgamma"));
    // The body loses its terminating NUL, and the length field is then rewritten to the shorter
    // size, so the missing terminator is the fault found and not a wrong length.
    unterminated.pop_back();
    LittleEndianWriter(unterminated)
        .PutU16At(PacketLengthOffset, static_cast<WORD>(unterminated.size()));
    LittleEndianWriter(unterminated)
        .PutU16At(PacketSequenceOffset, static_cast<WORD>(parent->GetInputSequence() + 1));
    TalkRef ref;
    ref.talk = parent;
    EXPECT_EQ(TalkMonitor(ref, unterminated.data(), unterminated.size()), 1);
    EXPECT_FALSE(Net().HasPen());
    EXPECT_EQ(HolderText(Net()), CString("Ann at host-a"));

    // The talk still takes packets after the refusals, and a well-formed grant naming this
    // document's id 3 brings both the holder text and the pen.
    EXPECT_EQ(feed(3, "Bo\fbeta"), 1);
    EXPECT_EQ(HolderText(Net()), CString("Bo at beta"));
    EXPECT_TRUE(Net().HasPen());
}

TEST_F(CNetDocTest, WithoutItsCountdownTheHolderKeepsThePenUntilItGivesItBack) {
    std::unique_ptr<CNetDocPart> part;
    {
        // Creation fails only inside this block, so the part is built without its countdown while
        // the frame and the view below are created normally.
        ScopedCreateFailure failure;
        part = std::make_unique<CNetDocPart>(*document, station);
    }
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    part->AddConnection();
    // A tick delivered by hand must not start a count either: the tick count stays 0 and the views
    // get no hint to start their timer. The pen can then be given back only by command.
    part->OnPenRequestTick();
    EXPECT_TRUE(part->HasPen());
    EXPECT_EQ(part->GetPenTickCount(), 0);
    const std::vector<LPARAM> hints = view.Hints();
    EXPECT_EQ(std::count(hints.begin(), hints.end(), HintStartPenHold), 0);
    part->OnGetPen();
    EXPECT_EQ(part->GetPenState(), PenStateFree);
}

TEST_F(CNetDocTest, TakingThePenAfterATransferKeepsOneWriter) {
    app.SetStationName("HOST");
    app.userName = "Olga";
    CTestTalk* a = Admit("alpha", "Ann");
    Net().OnGetPen(); // free
    // Free or its own: the owner takes the pen and says so.
    Net().TakePenAfterTransfer();
    EXPECT_TRUE(Net().HasPen());
    Net().TakePenAfterTransfer();
    // The first grant is for taking the free pen and the second for announcing it again while
    // already holding it. Both name the owner, 1.
    EXPECT_EQ(Grants(a), (std::vector<int>{1, 1}));
    EXPECT_EQ(HolderText(Net()), CString("Olga at HOST"));
    // Another holds: that holder is announced again, and keeps the pen.
    Net().OnGetPen();
    handlers.OnPenRequest(a, 2);
    Net().TakePenAfterTransfer();
    // The first 2 is Ann's own grant and the second repeats it after the transfer. The owner does
    // not take the pen from her, so there is never a second writer.
    EXPECT_EQ(Grants(a), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(Net().GetPenState(), PenStateOther);
    EXPECT_EQ(Net().Nodes().GetHolder().id, 2);
}

// --- Faults: each case fails without its fix ---------------------------------------------------

TEST_F(CNetDocTest, StationsBehindALostChildLeaveWithIt) {
    CTestTalk* x = Admit("x", "Xa");
    CTestTalk* y = Admit("y", "Ya");
    auto behind = [&](CTestTalk* child, const char* name) {
        const BYTE id = Net().AddNode(name);
        Net().AddParticipant(id, name);
        Net().SetParticipantRoute(id, child);
        // Files the far station under the child that leads to it, so that losing this child also
        // removes the far station, its wait and its hold on the pen.
        child->AddCnidBehind(id);
        return id;
    };
    const BYTE z = behind(x, "z"); // 4, reached through x
    Net().OnGetPen();
    handlers.OnPenRequest(y, 3); // y holds
    handlers.OnPenRequest(x, z); // z waits
    // x has id 2 and z has id 4. Both slots are cleared, and the wait of z goes with them.
    handlers.CloseTalk(x, x->handle, "lost");
    EXPECT_FALSE(Net().Nodes().IsValid(2));
    EXPECT_FALSE(Net().Nodes().IsValid(z));
    handlers.OnPenRelease(y, 3);
    // Not granted to the station gone: back to the owner, who gave it back before.
    EXPECT_EQ(Grants(y), (std::vector<int>{3, 1}));
    EXPECT_TRUE(Net().HasPen());

    // A holder behind a lost child: the pen is passed on, not left with it.
    CTestTalk* w = Admit("w", "Wa");
    // With 2 and 4 free again, w takes 2 and v takes 4, which is the 4 in the grants checked
    // below.
    const BYTE v = behind(w, "v");
    Net().OnGetPen();            // to y, who gave it back before
    handlers.OnPenRequest(w, v); // v waits
    handlers.OnPenRelease(y, 3); // to v
    ASSERT_EQ(Net().Nodes().GetHolder().id, v);
    // Nobody waits when v is lost, so the pen goes to y, who released it last. In the grants, 3
    // and 1 are from the first half, then come y, v and y again.
    handlers.CloseTalk(w, w->handle, "lost");
    EXPECT_EQ(Net().Nodes().GetHolder().id, 3); // y again, by the previous-releaser rule
    EXPECT_EQ(Grants(y), (std::vector<int>{3, 1, 3, 4, 3}));
    EXPECT_EQ(Net().Nodes().Count(), 1);
}

TEST_F(CNetDocTest, OnlyTheHolderGivesThePenBack) {
    CTestTalk* a = Admit("alpha", "Ann");
    CTestTalk* b = Admit("beta", "Bo");
    Net().OnGetPen();
    handlers.OnPenRequest(a, 2);
    // Clears the earlier trace, so the refusals searched for below must come from the four calls
    // that follow.
    capture.Clear();
    handlers.OnPenRelease(b, 3); // b does not hold it
    handlers.OnPenRelease(b, 9); // nobody has that id
    handlers.OnPenRequest(b, 9);
    // Id 1 is the owner's own, so a request for it arriving over a talk is refused and does not
    // mark the owner as waiting.
    handlers.OnPenRequest(b, 1);
    EXPECT_EQ(Grants(b), std::vector<int>{2});
    EXPECT_EQ(Net().Nodes().GetHolder().id, 2);
    EXPECT_EQ(Net().GetPenState(), PenStateOther);
    EXPECT_FALSE(Net().Nodes().IsOwnerWaiting());
    const std::string& trace = capture.TraceText();
    EXPECT_NE(trace.find("NET_FREE_PEN refused : connection id 3"), std::string::npos);
    EXPECT_NE(trace.find("NET_FREE_PEN refused : connection id 9"), std::string::npos);
    EXPECT_NE(trace.find("NET_REQ_PEN refused : connection id 9"), std::string::npos);
    EXPECT_NE(trace.find("NET_REQ_PEN refused : connection id 1"), std::string::npos);
}

TEST_F(CNetDocTest, TheTableNamesWhoReallyHoldsThePen) {
    CTestTalk* a = Admit("alpha", "Ann");
    CTestTalk* b = Admit("beta", "Bo");
    Net().OnGetPen();            // free
    handlers.OnPenRequest(a, 2); // a holds
    handlers.OnPenRelease(a, 2); // nobody waits: back to the owner, who gave it back before
    ASSERT_TRUE(Net().HasPen());
    EXPECT_EQ(Net().Nodes().GetHolder().id, 1);
    handlers.CloseTalk(a, a->handle, "left"); // a, the last releaser, leaves
    // The pen came back to the owner from Ann, so she would be next in line for it. Since her slot
    // is gone, the pen has to become free.
    Net().OnGetPen();                         // the owner gives it back: a is gone, so free
    EXPECT_EQ(Net().GetPenState(), PenStateFree);
    EXPECT_EQ(Net().Nodes().GetHolder().id, 0);
    // a's id goes to a new station; the owner writes; b waits; the new station leaves.
    CTestTalk* c = Admit("gamma", "Cy");
    // The new station gets the freed slot 2. It must not inherit what the table remembered about
    // Ann, neither as holder nor as the last to release.
    ASSERT_EQ(c->GetCnid(), 2);
    Net().OnGetPen();
    ASSERT_TRUE(Net().HasPen());
    EXPECT_EQ(Net().Nodes().GetHolder().id, 1);
    handlers.OnPenRequest(b, 3);
    handlers.CloseTalk(c, c->handle, "left");
    EXPECT_TRUE(Net().HasPen()); // the owner keeps the pen it writes with
    // Bo hears of three grants: to Ann, back to the owner on her release, and to the owner when it
    // takes the pen again. The departure of the new station adds none.
    EXPECT_EQ(Grants(b), (std::vector<int>{2, 1, 1}));
}

TEST_F(CNetDocTest, IdleStationsDoNotPassThePenBackAndForth) {
    const auto [a, b] = AnnHoldsBoWaits();
    handlers.OnPenRelease(a, 2); // to b, who asked
    handlers.OnPenRelease(b, 3); // nobody waits: to a, who gave it back before
    // a did not ask: its time-out leaves the pen free instead of handing it back to b.
    handlers.OnPenRelease(a, 2);
    EXPECT_EQ(Grants(b), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(Net().GetPenState(), PenStateFree);
    // The owner's own time-out with an earlier releaser about: free as well.
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    RunPenHoldTimer(view, *document);
    Net().OnGetPen(); // the owner takes it
    // Nobody waits here, yet the count still runs out after twenty steps of five ticks. The last
    // grant stays the owner's own 1, so no earlier releaser was given the pen.
    world.Ticks(5 * 20);
    EXPECT_EQ(Net().GetPenState(), PenStateFree);
    EXPECT_EQ(Grants(b), (std::vector<int>{2, 3, 2, 1}));
}
