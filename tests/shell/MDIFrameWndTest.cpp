/*
 * Drives a small test application through its main frame and checks where commands, menu updates
 * and window messages end up. Handlers write their names to a shared log, which tests clear before
 * the step they measure and then compare whole, so an extra or misplaced call fails too. Opening a
 * document puts the document frame's menu in place of the main frame's, and closing the last one
 * brings the old menu back. Menus and actions are therefore looked up again after such a change
 * instead of being kept.
 */
#include "ShellTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

using CMDIFrameWndTest = ShellFixture;

// Compares the title with its ampersand, as in "&File", and returns null if no menu has it. The
// pointer is good only until the menu bar is next replaced.
QMenu* MenuTitled(CMDIFrameWnd& frame, const char* title) {
    for (QAction* action : frame.GetMainWindow()->menuBar()->actions())
        if (action->menu() && action->text() == QString::fromLatin1(title))
            return action->menu();
    return nullptr;
}

TEST_F(CMDIFrameWndTest, CommandsTakeTheRouteOfViewDocumentFrameMainFrameApplication) {
    struct Case {
        UINT id;
        const char* handledBy; // null: nobody, and the command does not run
    };
    // Each row names the first handler expected along the route; kCmdEverywhere is expected to
    // stop at the view.
    const Case cases[] = {
        {kCmdEverywhere, "view"},         {kCmdFromDocOn, "document"},
        {kCmdFromChildOn, "child frame"}, {kCmdFromMainOn, "main frame"},
        {kCmdAppOnly, "application"},     {kCmdNobody, nullptr},
    };
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    const HWND main = app->m_pMainWnd->GetSafeHwnd();
    for (const Case& c : cases) {
        // Removes what opening the document or the previous case logged.
        TestLog().clear();
        SendMessage(main, WM_COMMAND, c.id);
        // SendMessage returns after the command has been handled, so the log is complete here.
        // Comparing all of it shows that one handler ran and the command went no further.
        EXPECT_EQ(TestLog(),
                  c.handledBy ? std::vector<std::string>{c.handledBy} : std::vector<std::string>{})
            << c.id;
    }
    app->CloseAllDocuments();
    TestLog().clear();
    // The same command that the view took above now falls to the main frame, because view,
    // document and child frame are gone.
    SendMessage(main, WM_COMMAND, kCmdEverywhere); // without a document frame
    EXPECT_EQ(TestLog(), std::vector<std::string>{"main frame"});
}

TEST_F(CMDIFrameWndTest, TheMenuUpdatePassDisablesChecksAndListsTheRecentFiles) {
    TestMainFrame& frame = *app->MainFrame();
    QMenu* file = MenuTitled(frame, "&File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(frame.FindMenuAction(ID_FILE_NEW)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(frame.FindMenuAction(ID_FILE_NEW)->text(), QStringLiteral("&New"));
    frame.UpdateMenu(*file);
    EXPECT_FALSE(frame.FindMenuAction(ID_FILE_MRU_FILE1)->isVisible());
    EXPECT_FALSE(frame.FindMenuAction(ID_FILE_SAVE)->isEnabled()); // no document to save

    // The ampersand in the path is there for the recent-file entry checked at the end.
    CDocument* document = app->OpenDocumentFile("/d/a&b.qvx");
    ASSERT_NE(document, nullptr);
    QMenu* test = MenuTitled(frame, "&Test"); // the document frame's menu
    ASSERT_NE(test, nullptr);
    frame.UpdateMenu(*test);
    EXPECT_TRUE(frame.FindMenuAction(kCmdEverywhere)->isEnabled());
    EXPECT_FALSE(frame.FindMenuAction(kCmdNobody)->isEnabled());
    EXPECT_TRUE(frame.FindMenuAction(kCmdChecked)->isChecked());
    frame.UpdateMenu(*MenuTitled(frame, "&File"));
    EXPECT_TRUE(frame.FindMenuAction(ID_FILE_SAVE)->isEnabled());

    document->OnCloseDocument();
    frame.UpdateMenu(*MenuTitled(frame, "&File"));
    QAction* recent = frame.FindMenuAction(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(recent->isVisible());
    // "&1" makes the digit the access key, while the path's own ampersand is doubled so that Qt
    // shows it instead of taking it as another key.
    EXPECT_EQ(recent->text(), QStringLiteral("&1 /d/a&&b.qvx"));
    EXPECT_FALSE(frame.FindMenuAction(ID_FILE_MRU_FILE1 + 1)->isVisible());
}

TEST_F(CMDIFrameWndTest, ADocumentFrameBringsItsMenuAlsoFromInsideAMenuCommand) {
    TestMainFrame& frame = *app->MainFrame();
    // ID_FILE_CLOSE is only in the document frame's menu, so its presence tells which menu is
    // shown.
    EXPECT_EQ(frame.FindMenuAction(ID_FILE_CLOSE), nullptr);
    frame.FindMenuAction(ID_FILE_NEW)->trigger(); // the old menu goes while its command runs
    ProcessEvents();
    ASSERT_EQ(app->GetOpenDocumentCount(), 1);
    ASSERT_NE(frame.FindMenuAction(ID_FILE_CLOSE), nullptr);
    // File and Test only: the document frame's menus replaced the old ones and were not added to
    // them.
    EXPECT_EQ(frame.GetMainWindow()->menuBar()->actions().size(), 2);
    frame.FindMenuAction(ID_FILE_CLOSE)->trigger();
    ProcessEvents();
    EXPECT_EQ(app->GetOpenDocumentCount(), 0);
    EXPECT_EQ(frame.FindMenuAction(ID_FILE_CLOSE), nullptr);
    EXPECT_NE(frame.FindMenuAction(ID_FILE_MRU_FILE1), nullptr);
    // Only the shortcuts of the menu shown are the window's.
    int newShortcuts = 0;
    // Qt runs neither of two actions that share a shortcut in one window, so a New action left
    // from an earlier menu would silence Ctrl+N.
    for (QAction* action : frame.GetMainWindow()->actions())
        newShortcuts += action->data().toUInt() == ID_FILE_NEW ? 1 : 0;
    EXPECT_EQ(newShortcuts, 1);
}

TEST_F(CMDIFrameWndTest, ActivatingAFrameMakesItsViewAndDocumentTheActiveOnes) {
    CDocument* first = app->OpenDocumentFile(nullptr);
    // Taken before the second document opens, because that one then becomes the active frame.
    CMDIChildWnd* firstFrame = app->MainFrame()->MDIGetActive();
    CDocument* second = app->OpenDocumentFile(nullptr);
    EXPECT_EQ(app->MainFrame()->GetActiveDocument(), second);
    TestLog().clear();
    firstFrame->MDIActivate();
    EXPECT_EQ(app->MainFrame()->GetActiveDocument(), first);
    // The old view is told before the new one.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"deactivate view", "activate view"}));
    firstFrame->MDIActivate(); // already active: nothing
    EXPECT_EQ(TestLog().size(), 2u);
}

TEST_F(CMDIFrameWndTest, CancelWhenClosingTheMainWindowKeepsEverything) {
    CDocument* document = app->OpenDocumentFile(nullptr);
    document->SetModifiedFlag();
    // The answer has to be queued first: the modified document raises the question inside the
    // SendMessage call.
    boxes->QueueAnswer(IDCANCEL);
    SendMessage(app->m_pMainWnd->GetSafeHwnd(), WM_CLOSE);
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->GetOpenDocumentCount(), 1);
    EXPECT_FALSE(Logged("OnCloseDocument"));
    // Lets the document be closed later without the question to save.
    document->SetModifiedFlag(FALSE);
}

TEST_F(CMDIFrameWndTest, ShowingAndHidingTheWindowSendsShowWindow) {
    app->m_pMainWnd->ShowWindow(true);
    app->m_pMainWnd->ShowWindow(false);
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(CMDIFrameWndTest, DestroyingTheMainWindowClosesTheDocumentsLeftWithoutIt) {
    app->OpenDocumentFile(nullptr);
    std::vector<bool> mainWindowWhileClosing;
    // Notes, for each document closed, whether the application still had its main window. The hook
    // refers to a local vector, so it must be reset before the test returns.
    TestDocument::s_onClose = [&] { mainWindowWhileClosing.push_back(app->m_pMainWnd != nullptr); };
    app->m_pMainWnd->DestroyWindow();
    // Exactly one document closed, and the main window pointer was already null by then.
    EXPECT_EQ(mainWindowWhileClosing, std::vector<bool>{false});
    EXPECT_TRUE(Logged("document destroyed"));
    EXPECT_EQ(app->GetOpenDocumentCount(), 0);
    TestDocument::s_onClose = nullptr;
}

TEST_F(CMDIFrameWndTest, AFailedCreationDestroysTheWindow) {
    auto* frame = new TestMainFrame;
    // A result of -1 from creation refuses the window, as with WM_CREATE.
    frame->onCreate = [] { return -1; };
    EXPECT_FALSE(frame->LoadFrame({}));
    // The failed load takes away the window but not the frame object, which is still used here and
    // below.
    EXPECT_EQ(frame->GetMainWindow(), nullptr);
    frame->DestroyWindow();
}

} // namespace
