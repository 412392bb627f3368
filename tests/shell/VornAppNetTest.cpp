#include "document/RecordingNetDialogs.h"
#include "document/VornDoc.h"
#include "net/NetAppServices.h"
#include "net/Talk.h"
#include "platform/BrowseForComputer.h"
#include "shell/TalkNetworkServices.h"
#include "tests/shell/VornAppFixture.h"

namespace {

using CVornAppNetTest = VornAppFixture;

TEST_F(CVornAppNetTest, OpenInternetWithAnEmptyHostNeitherConnectsNorTouchesTheHistory) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    ASSERT_TRUE(Start(""));
    dialogs.internetAnswer = IDOK;
    dialogs.host = "";
    Frame().OnCmdMsg(ID_OPEN_INTERNET, 0, nullptr, false);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"RunInternetDialog"}));
    EXPECT_TRUE(dialogs.hosts.empty());
    EXPECT_TRUE(app->m_pendingTalks.IsEmpty());

    // A host goes first in the history, and its talk waits on the pending list until exit.
    dialogs.host = "127.0.0.1";
    Frame().OnCmdMsg(ID_OPEN_INTERNET_DOC, 0, nullptr, false);
    EXPECT_EQ(dialogs.hosts, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(app->m_pendingTalks.GetCount(), 1);
    Finish();
}

TEST_F(CVornAppNetTest, WorkgroupsIsOnAndAsksForAComputer) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    CScriptedComputerBrowser browser;
    browser.Answer(""); // cancelled
    ASSERT_TRUE(Start(""));
    CCmdUI internet(ID_OPEN_INTERNET);
    internet.DoUpdate(Frame());
    EXPECT_TRUE(internet.IsEnabled());
    CCmdUI workgroups(ID_OPEN_WORKGROUPS);
    workgroups.DoUpdate(Frame());
    EXPECT_TRUE(workgroups.IsEnabled());
    // The browser is asked once, and its empty answer ends the command: no internet dialog runs
    // and no talk is queued.
    Frame().OnCmdMsg(ID_OPEN_WORKGROUPS, 0, nullptr, false);
    EXPECT_EQ(browser.Calls(), 1);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_TRUE(app->m_pendingTalks.IsEmpty());
    Finish();
}

TEST_F(CVornAppNetTest, TheUserNameIsRegisteredOnceWhenAskedFor) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    ASSERT_TRUE(Start("-e"));
    // Clears the name so that the next GetUserName has to ask. The second call is answered from
    // the stored name, hence one dialog and one registration.
    app->SetUserName("");
    dialogs.userAnswer = IDOK;
    dialogs.userName = "Ann";
    EXPECT_EQ(app->GetUserName(), CString("Ann"));
    EXPECT_EQ(app->GetUserName(), CString("Ann"));
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"RunUserDialog"}));
    EXPECT_EQ(dialogs.users, (std::vector<std::string>{"Ann"}));
    Finish();
}

TEST_F(CVornAppNetTest, APeersDocumentOpensInANewWindowWithoutItsRemotePane) {
    ASSERT_TRUE(Start("-e"));
    const int before = app->GetDocumentList().GetCount();
    CVornDoc* document = app->CreateDocumentForPeer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(app->GetDocumentList().GetCount(), before + 1);
    // The flag covers the creation alone; left set, it would also mark documents made afterwards.
    EXPECT_FALSE(app->IsCreatingForPeer());
    Finish();
}

} // namespace
