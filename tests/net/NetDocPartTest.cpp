#include "net/NetDocPart.h"

#include "document/RecordingAppServices.h"
#include "document/RecordingDocView.h"
#include "document/RecordingNetDialogs.h"
#include "net/Joining.h"
#include "net/NetPacket.h"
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
    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override {
        return std::make_unique<CNetDocPart>(document, m_station);
    }

private:
    CNetStation& m_station;
};

class CNetDocTest : public ::testing::Test {
protected:
    CNetDocTest() {
        document->m_bAutoDelete = FALSE;
        document->SetTitle("C:\\notes\\plan");
        app.Documents().AddTail(document.get());
    }
    ~CNetDocTest() override { app.Documents().RemoveAll(); }

    CNetDocPart& Net() { return static_cast<CNetDocPart&>(document->GetNetDoc()); }
    // A talk of the document to the peer with cnid; parent: it leads to the owner.
    CTestTalk* AddTalk(BYTE cnid, bool parent = false, bool ready = true) {
        auto* talk = new CTestTalk(station);
        talk->SetCnid(cnid);
        talk->SetReady(ready);
        talk->SetDocument(document.get());
        talk->handle = cnid;
        Net().GetTalkList().AddTail(talk);
        if (parent) {
            talk->SetParent(TRUE);
            Net().SetParentTalk(cnid, talk);
        }
        return talk;
    }
    bool Logged(const std::string& call) const {
        const auto& calls = docApp.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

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
    Net().SetParentTalkOnly(nullptr);
    delete parent;
}

TEST_F(CNetDocTest, LosingTheParentLeavesALoneWritableCopy) {
    CTestTalk* parent = AddTalk(2, true);
    Net().SetActive(TRUE, 0);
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
    Net().LeaveSession();
    EXPECT_TRUE(sentLeave);
    EXPECT_EQ(app.pumps, 1);
    EXPECT_EQ(Net().GetParentTalk(), nullptr);
}

TEST_F(CNetDocTest, LeavingWaitsUntilTheParentIsBack) {
    CTestTalk* parent = AddTalk(2, true);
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
            EXPECT_EQ(made->GetDocName(), CString("notes\\plan"));
            EXPECT_EQ(made->GetDocument(), document.get());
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
        if (waiting)
            handlers.CloseTalk(std::exchange(waiting, nullptr), 4, "test");
    };
    EXPECT_EQ(Net().BroadcastPacket(nullptr, request.data(), static_cast<DWORD>(request.size())),
              2);
    EXPECT_EQ(Net().GetTalkList().GetCount(), 2);
}

TEST_F(CNetDocTest, ManyTalksAllTakeTheBroadcast) {
    std::vector<CTestTalk*> talks;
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
    other.MakeCurrent();
    ASSERT_EQ(document->SetWheelTimer(7, 100, &view), 7u);
    world.Ticks(2);
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.back().worker, "OnWheelTimer");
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
    view.onWheelTimer = [&](UINT id) { answers.push_back(document->KillWheelTimer(id, &view)); };
    ASSERT_EQ(document->SetWheelTimer(1, 200, &view), 1u);
    world.Ticks(3);
    // Marked during the tick, gone after it: called once, and the kill answered TRUE.
    EXPECT_EQ(answers, std::vector<BOOL>{TRUE});
    EXPECT_FALSE(document->KillWheelTimer(1, &view));
}

TEST_F(CNetDocTest, TheHolderNameFollowsTheUserOnlyWhileHoldingThePen) {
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
    for (const auto& [newest, taken] :
         {std::pair{"Ann", "Ann"}, std::pair{"Ann\fpad", "Unknown"}, std::pair{"", "Unknown"}}) {
        SCOPED_TRACE(taken);
        dialogs.users = {newest};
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
