/*
 * Checks posted messages and window timers as they run through a real Qt event loop. A fixture
 * creates the application and then the layer; each test posts messages or starts timers for a
 * window that records what reaches its window procedure. Nothing arrives until the test runs the
 * loop, which it does until a condition holds or a time limit passes. The cases cover the order of
 * delivery, loops nested inside a handler, and windows or timers that end while work is still due.
 */
#include "platform/qt/QtMessageLayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// QCoreApplication keeps references to argc and argv, so they are static and outlast this call. An
// application that already exists is used as it is.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "tandrel_platform_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives to the end of the process
}

// Runs the event loop until done answers true or five seconds have passed.
bool RunUntil(const std::function<bool()>& done) {
    // The condition is tested before any events are processed, so one that already holds returns
    // at once.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the loop for a fixed time, for tests that must show that nothing more arrives.
void RunFor(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct Seen {
    UINT message;
    WPARAM wParam;
    friend bool operator==(const Seen&, const Seen&) = default;
};

class Window final : public CMessageWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        // The message is recorded before the callback runs, so a callback that looks at
        // seen.size() counts the message it is handling.
        seen.push_back({message, wParam});
        if (onMessage)
            onMessage(message, wParam);
        return 0;
    }
    std::vector<Seen> seen;
    std::function<void(UINT, WPARAM)> onMessage;
};

class CQtMessageLayerTest : public ::testing::Test {
protected:
    struct Application {
        Application() { EnsureApplication(); }
    } application; // first: the layer needs it
    CQtMessageLayer layer;
};

TEST_F(CQtMessageLayerTest, TheLoopDeliversPostsInOrderAndDropsThoseOfDeadWindows) {
    Window window;
    auto* doomed = new Window;
    EXPECT_EQ(GetMessageLayer(), &layer);
    PostMessage(window.GetSafeHwnd(), WM_USER, 1);
    PostMessage(doomed->GetSafeHwnd(), WM_USER, 2);
    PostMessage(window.GetSafeHwnd(), WM_USER, 3);
    // Posting only queues; the window procedure has not been called yet.
    EXPECT_TRUE(window.seen.empty());
    // The window goes while its message is still queued. That message must leave the queue
    // undelivered, or the count would not reach 0.
    delete doomed;
    ASSERT_TRUE(RunUntil([&] { return layer.PendingCount() == 0; }));
    EXPECT_EQ(window.seen, (std::vector<Seen>{{WM_USER, 1}, {WM_USER, 3}}));
}

TEST_F(CQtMessageLayerTest, ANestedLoopKeepsDeliveringPostedMessages) {
    Window window;
    const HWND handle = window.GetSafeHwnd();
    // Message 1 posts 3 and then runs a loop of its own, in which 2 and 3 are delivered while 1 is
    // still being handled. Only then is 99 added, so its place at the end shows that the nesting
    // worked.
    window.onMessage = [&](UINT, WPARAM wParam) {
        if (wParam != 1)
            return;
        PostMessage(handle, WM_USER, 3);
        // A modal loop: runs until the message posted from inside it has come.
        ASSERT_TRUE(RunUntil([&] { return window.seen.size() == 3; }));
        window.seen.push_back({WM_USER, 99}); // the modal loop ends
    };
    PostMessage(handle, WM_USER, 1);
    PostMessage(handle, WM_USER, 2);
    ASSERT_TRUE(RunUntil([&] { return window.seen.size() == 4; }));
    EXPECT_EQ(window.seen,
              (std::vector<Seen>{{WM_USER, 1}, {WM_USER, 2}, {WM_USER, 3}, {WM_USER, 99}}));
}

TEST_F(CQtMessageLayerTest, NoTimerMessageArrivesAfterKillTimer) {
    Window window;
    const HWND handle = window.GetSafeHwnd();
    window.onMessage = [&](UINT message, WPARAM id) {
        // The third tick is already recorded here, so the timer is stopped from inside its own
        // message.
        if (message == WM_TIMER && window.seen.size() == 3) {
            EXPECT_TRUE(WindowTimers().KillTimer(handle, id));
        }
    };
    ASSERT_TRUE(WindowTimers().SetTimer(handle, 7, 5));
    ASSERT_TRUE(RunUntil([&] { return window.seen.size() >= 3; }));
    // At 5 ms a tick, 60 ms would be enough for several more messages if the timer were still
    // running.
    RunFor(60);
    EXPECT_EQ(window.seen, (std::vector<Seen>{{WM_TIMER, 7}, {WM_TIMER, 7}, {WM_TIMER, 7}}));
    EXPECT_FALSE(WindowTimers().KillTimer(handle, 7));
    EXPECT_EQ(layer.TimerCount(), 0u);
}

TEST_F(CQtMessageLayerTest, ATimerOfADestroyedWindowStopsAndBadStartsAreRefused) {
    auto* doomed = new Window;
    const HWND dead = doomed->GetSafeHwnd();
    ASSERT_TRUE(WindowTimers().SetTimer(dead, 1, 5));
    // An interval of 0 is refused even though the window is still alive.
    EXPECT_FALSE(WindowTimers().SetTimer(dead, 2, 0));
    delete doomed;
    // The handle now names a destroyed window, so no timer can start for it.
    EXPECT_FALSE(WindowTimers().SetTimer(dead, 3, 5));
    // The first timer was never stopped by hand; the loop is run until the layer has dropped it.
    ASSERT_TRUE(RunUntil([&] { return layer.TimerCount() == 0; }));
}

} // namespace
