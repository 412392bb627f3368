/*
 * Exercises the application-level network services with test talks in place of real links:
 * connects that time out or fail, a choice of remote document that comes to nothing, and a change
 * of user name. A talk waits on the application's pending list until its connect is settled, and a
 * failure takes it off again. The tests read the outcome from that list, from the recorded status
 * texts and message boxes, and from the packets the talks were given to send.
 */
#include "net/NetAppServices.h"

#include "net/NetPacket.h"
#include "platform/MessageBox.h"
#include "tests/support/NetStationHarness.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared, so the world and the message box recorder
// exist before the station. The reference to the application must follow the station it refers
// into.
struct AppFixture {
    NetTestWorld world;
    CRecordingMessageBox boxes;
    TestStation station;
    CRecordingNetAppServices& app = station.app;
};

TEST(NetAppServicesTest, ConnectTimeOutsCloseThePendingTalkAndSaySo) {
    struct Case {
        UINT id;
        const char* remote;
        bool closes;
        const char* status;
    };
    // The first two ids close the talk, while 600 matches neither and leaves it pending. The
    // leading backslashes of a remote name are dropped for display, so "\\BOX" is reported as
    // "BOX".
    for (const Case c : {Case{TalkLinkTimer, "host", true, "Connect : Can't connect to host"},
                         Case{TalkAnswerTimer, "\\\\BOX", true, "Connect : Can't connect to BOX"},
                         Case{600, "host", false, nullptr}}) {
        AppFixture f;
        CTestTalk* talk = f.station.AddTalk(nullptr, 0);
        talk->SetRemoteName(c.remote);
        // The qualified name runs the base class's handler even where the recording class
        // overrides it.
        f.app.CNetAppServices::OnConnectTimeout(c.id, talk);
        EXPECT_EQ(f.app.GetPendingTalks().IsEmpty(), c.closes);
        if (!c.closes)
            continue;
        ASSERT_EQ(f.app.statusTexts.size(), 1u);
        EXPECT_EQ(f.app.statusTexts[0], c.status);
        ASSERT_EQ(f.boxes.Boxes().size(), 1u);
        EXPECT_EQ(f.boxes.Boxes()[0].text, "Connection failed");
    }
}

TEST(NetAppServicesTest, ConnectThatCannotBeMadeOrFails) {
    AppFixture f;
    f.app.Connect(TalkKindTcp, "host"); // no talk can be made: nothing
    EXPECT_TRUE(f.app.statusTexts.empty());
    f.app.SetTalkMaker([&](WORD) {
        auto* talk = new CTestTalk(f.station.station);
        talk->connectAnswer = FALSE;
        return talk;
    });
    f.app.Connect(TalkKindTcp, "host");
    EXPECT_EQ(f.app.statusTexts, (std::vector<std::string>{"Connect : Connecting to host...",
                                                           "Connect : Can't connect to host"}));
    ASSERT_EQ(f.boxes.Boxes().size(), 1u);
    EXPECT_EQ(f.boxes.Boxes()[0].text, "Connection failed");
    EXPECT_TRUE(f.app.GetPendingTalks().IsEmpty());
}

TEST(NetAppServicesTest, NothingToOpenAndACancelledChoiceCloseTheTalk) {
    AppFixture f;
    CTestTalk* talk = f.station.AddTalk(nullptr, 0);
    f.app.ChooseRemoteDocument(talk, {}, "\\\\BOX");
    EXPECT_EQ(f.app.statusTexts, (std::vector<std::string>{"Nothing to open on BOX"}));
    ASSERT_EQ(f.boxes.Boxes().size(), 1u);
    EXPECT_EQ(f.boxes.Boxes()[0].text, "Nothing to open on BOX");
    EXPECT_TRUE(f.app.GetPendingTalks().IsEmpty());

    CTestTalk* second = f.station.AddTalk(nullptr, 0);
    f.app.ChooseRemoteDocument(second, {"Notes"}, "host"); // the default dialogs cancel
    EXPECT_EQ(f.app.statusTexts.back(), "See you soon !");
    EXPECT_TRUE(f.app.GetPendingTalks().IsEmpty());
}

TEST(NetAppServicesTest, ChangeUserNameTellsTheParentsOfTheCopiesOnly) {
    AppFixture f;
    CVornDoc* owned = f.station.MakeDocument();
    CVornDoc* copyA = f.station.MakeDocument(4);
    CVornDoc* copyB = f.station.MakeDocument(5);
    CTestTalk* child = f.station.AddTalk(owned, 2);
    CTestTalk* parentA = f.station.AddTalk(copyA, 4, true);
    CTestTalk* parentB = f.station.AddTalk(copyB, 5, true);
    owned->SetTitle("Mine");
    copyA->SetTitle("Theirs");
    f.app.ChangeUserName("Ann");
    EXPECT_EQ(f.app.userName, CString("Ann"));
    EXPECT_TRUE(child->sent.empty());
    for (CTestTalk* parent : {parentA, parentB}) {
        ASSERT_EQ(parent->sent.size(), 1u);
        NetPacketHeader header;
        ASSERT_TRUE(ReadPacketHeader(parent->sent[0], header));
        EXPECT_EQ(header.type, NET_USER_NAME);
        // The packet carries the id under which that copy is known to its owner, so the two
        // packets differ: 4 for copyA and 5 for copyB.
        EXPECT_EQ(header.cnid, parent == parentA ? 4 : 5);
    }
    std::vector<CString> titles;
    // A document with a parent talk is not counted as owned, so "Theirs" is missing here, although
    // the search by title below still finds it.
    EXPECT_EQ(f.app.ListOwnedDocuments(titles), 1);
    EXPECT_EQ(titles, (std::vector<CString>{"Mine"}));
    EXPECT_EQ(f.app.FindDocumentByTitle("Theirs"), copyA);
    EXPECT_EQ(f.app.FindDocumentByTitle("theirs"), nullptr);
}

} // namespace
