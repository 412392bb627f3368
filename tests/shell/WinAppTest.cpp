/*
 * Tests an application's run from WinMain to its return, reading the steps from a log that TestApp
 * and its documents fill. Each test sets an onStart callback, which works while the application
 * starts, then calls WinMain and checks the status, the log or values the callbacks stored. A
 * callback that returns TRUE must also see to it that the main window closes, or WinMain would
 * keep waiting.
 */
#include "ShellTestSupport.h"
#include "shell/ToolBar.h"

#include <QAction>
#include <QMainWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Log = std::vector<std::string>;

class CWinAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQApplication();
        // The log is shared by the tests, so entries from an earlier one would break the exact
        // comparisons below.
        TestLog().clear();
    }
    void TearDown() override { ProcessEvents(); }
};

TEST_F(CWinAppTest, ARunGoesThroughItsStepsInOrderAndEndsWithStatusZero) {
    int status = -1;
    {
        TestApp app;
        app.onStart = [&app] {
            // The loop ends when the main window has been closed through it.
            PostMessage(app.m_pMainWnd->GetSafeHwnd(), WM_CLOSE);
            return TRUE;
        };
        status = app.WinMain();
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
    // Status began at -1, so zero can come only from WinMain. The inner scope has ended by now,
    // which is why the log can hold "destructor".
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TestLog(),
              (Log{"InitApplication", "InitInstance", "Run", "ExitInstance", "destructor"}));
}

TEST_F(CWinAppTest, AFailedStartEndsAtOnceWithoutExitInstance) {
    int status = 0;
    {
        TestApp app;
        app.onStart = [] { return FALSE; };
        status = app.WinMain();
    }
    EXPECT_NE(status, 0);
    EXPECT_EQ(TestLog(), (Log{"InitApplication", "InitInstance", "destructor"}));
}

TEST_F(CWinAppTest, ClosingTheMainWindowClosesItsDocumentsFirst) {
    TestApp app;
    app.onStart = [&app] {
        app.OpenDocumentFile(nullptr);
        app.OpenDocumentFile(nullptr);
        // This runs inside onStart, so the close request comes before WinMain has returned from
        // starting up.
        app.m_pMainWnd->GetWidget()->close(); // the window's close button
        return TRUE;
    };
    EXPECT_EQ(app.WinMain(), 0);
    EXPECT_EQ(app.GetOpenDocumentCount(), 0);
    const auto count = [](const char* entry) {
        return std::count(TestLog().begin(), TestLog().end(), entry);
    };
    EXPECT_EQ(count("OnCloseDocument"), 2);
    EXPECT_EQ(count("document destroyed"), 2);
}

TEST_F(CWinAppTest, TheIdlePassUpdatesTheBarsWhenTheLoopWaits) {
    TestApp app;
    CToolBar* bar = nullptr;
    app.onStart = [&] {
        bar = new CToolBar;
        bar->Create(*app.MainFrame(), AFX_IDW_TOOLBAR);
        const ToolBarButton buttons[] = {ToolBarButton::Button(ID_FILE_NEW, 0),
                                         ToolBarButton::Button(kCmdNobody, 1)};
        bar->SetButtons(buttons);
        // Closes the window once the loop has waited at least once.
        PostMessage(app.m_pMainWnd->GetSafeHwnd(), WM_USER);
        return TRUE;
    };
    // Both start as the opposite of what is expected, so the test fails if onMessage never runs.
    bool newEnabled = false, nobodyEnabled = true;
    struct Closer final : CMessageWindow {
        std::function<void()> onMessage;
        LRESULT WindowProc(UINT, WPARAM, LPARAM) override {
            onMessage();
            return 0;
        }
    };
    Closer closer;
    closer.onMessage = [&] {
        newEnabled = bar->GetAction(0)->isEnabled();
        nobodyEnabled = bar->GetAction(1)->isEnabled();
        delete bar;
        app.m_pMainWnd->GetWidget()->close();
    };
    // The init-capture copies the first callback before app.onStart is replaced; calling
    // app.onStart from in here instead would recurse.
    app.onStart = [&, start = app.onStart] {
        start();
        // Twice through the loop: the first wait runs the idle pass.
        PostMessage(closer.GetSafeHwnd(), WM_USER);
        return TRUE;
    };
    EXPECT_EQ(app.WinMain(), 0);
    EXPECT_TRUE(newEnabled);
    EXPECT_FALSE(nobodyEnabled);
}

} // namespace
