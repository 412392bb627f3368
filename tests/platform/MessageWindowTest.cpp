/*
 * Checks how messages reach window methods through message maps. SendMessage runs the handler
 * before it returns, while PostMessage leaves the message in the queue until the test calls
 * DeliverNext or DeliverAll. The handlers add lines to one global list, which the fixture clears
 * before each test, so a single comparison covers order and arguments. Further tests cover handles
 * of destroyed windows, text carried in an LPARAM, and messages that arrive while a message box is
 * up.
 */
#include "platform/MessageWindow.h"

#include "platform/Document.h"
#include "platform/MessageBox.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/RecordingView.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

class BaseWindow : public CMessageWindow {
public:
    void OnTimer(UINT id) {
        g_calls.push_back("base timer " + std::to_string(id));
        // Empty unless a test sets it, and calling an empty std::function throws.
        if (onTimer)
            onTimer();
    }
    std::function<void()> onTimer;
    void OnClose() { g_calls.push_back("base close"); }
    LRESULT OnUser(WPARAM wParam, LPARAM lParam) {
        g_calls.push_back("user " + std::to_string(wParam) + " " + std::to_string(lParam));
        // Differs from the default result 0, so a test can tell that the handler's own value came
        // back through SendMessage.
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

// The second name is the table to search next when no entry here fits.
BEGIN_MESSAGE_MAP(BaseWindow, CMessageWindow)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_MESSAGE(WM_USER + 1, OnUser)
END_MESSAGE_MAP()

class DerivedWindow final : public BaseWindow {
public:
    // Hides the base method without overriding it, as OnClose is not virtual. Which of the two
    // runs is decided by the order in which the tables are searched.
    void OnClose() { g_calls.push_back("derived close"); }
    void OnTool(UINT id) { g_calls.push_back("tool " + std::to_string(id)); }
    void OnNameChosen() { g_calls.push_back("name chosen"); }
    DECLARE_MESSAGE_MAP()
};

// WM_CLOSE stands here and in the base table; this table is searched first and its entry ends the
// search. WM_TIMER and WM_USER + 1 have no entry here and are found in BaseWindow's.
BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
ON_WM_CLOSE()
ON_COMMAND_RANGE(100, 109, OnTool)
ON_CBN_SELCHANGE(150, OnNameChosen)
END_MESSAGE_MAP()

class CMessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    CRecordingMessageQueue queue;
};

TEST_F(CMessageWindowTest, TablesChainToTheirBaseAndTheFirstEntryWins) {
    DerivedWindow window;
    const HWND handle = window.GetSafeHwnd();
    SendMessage(handle, WM_CLOSE);
    SendMessage(handle, WM_TIMER, 7);
    EXPECT_EQ(SendMessage(handle, WM_USER + 1, 3, -4), 42);
    // The low word is the command id, the high word the notification code. 104 lies in the range
    // 100 to 109, so OnTool gets it.
    SendMessage(handle, WM_COMMAND, MAKELONG(104, 0));
    SendMessage(handle, WM_COMMAND, MAKELONG(110, 0));             // outside the range
    SendMessage(handle, WM_COMMAND, MAKELONG(150, CBN_KILLFOCUS)); // no entry for this code
    SendMessage(handle, WM_COMMAND, MAKELONG(150, CBN_SELCHANGE));
    EXPECT_EQ(SendMessage(handle, WM_USER + 2), 0); // default handling
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived close", "base timer 7", "user 3 -4",
                                                 "tool 104", "name chosen"}));
}

TEST_F(CMessageWindowTest, PostedMessagesArriveInOrderFromTheLoopOnly) {
    DerivedWindow window;
    const HWND handle = window.GetSafeHwnd();
    EXPECT_TRUE(PostMessage(handle, WM_TIMER, 1));
    EXPECT_TRUE(PostMessage(handle, WM_USER + 1, 2, 0));
    EXPECT_TRUE(PostMessage(handle, WM_TIMER, 3));
    // Posting alone runs no handler.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(queue.PendingCount(), 3u);
    EXPECT_TRUE(queue.DeliverNext());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base timer 1"}));
    queue.DeliverAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base timer 1", "user 2 0", "base timer 3"}));
    // An empty queue is reported by false.
    EXPECT_FALSE(queue.DeliverNext());
}

TEST_F(CMessageWindowTest, ADeadHandleStaysDeadAndItsMessagesAreDropped) {
    auto* doomed = new DerivedWindow;
    const HWND dead = doomed->GetSafeHwnd();
    DerivedWindow survivor;
    EXPECT_TRUE(PostMessage(dead, WM_TIMER, 1));
    EXPECT_TRUE(PostMessage(survivor.GetSafeHwnd(), WM_TIMER, 2));
    delete doomed;
    DerivedWindow later; // made after the death: a handle of its own
    // The new window may get the memory of the deleted one, but never its handle; otherwise the
    // message still queued for the dead window would reach this one.
    EXPECT_NE(later.GetSafeHwnd(), dead);
    EXPECT_FALSE(IsWindow(dead));
    EXPECT_EQ(CMessageWindow::FromHandle(dead), nullptr);
    EXPECT_FALSE(PostMessage(dead, WM_TIMER, 3));
    EXPECT_EQ(SendMessage(dead, WM_USER + 1), 0);
    // Two messages are waiting. The dead window's is dropped without stopping the delivery, and
    // the survivor's arrives.
    queue.DeliverAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base timer 2"}));
    EXPECT_FALSE(PostMessage(nullptr, WM_TIMER));
}

TEST_F(CMessageWindowTest, SendRunsAtOnceAndEverySendAndPostIsRecorded) {
    DerivedWindow window;
    const HWND handle = window.GetSafeHwnd();
    PostMessage(handle, WM_TIMER, 1);
    SendMessage(handle, WM_TIMER, 2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base timer 2"}));
    using Kind = CRecordingMessageQueue::Kind;
    // The posted message is recorded at the post, although it has not been delivered yet.
    EXPECT_EQ(queue.MessagesOf(Kind::Post), (std::vector<Message>{{handle, WM_TIMER, 1, 0}}));
    EXPECT_EQ(queue.MessagesOf(Kind::Send), (std::vector<Message>{{handle, WM_TIMER, 2, 0}}));
    queue.RefusePosts();
    EXPECT_FALSE(PostMessage(handle, WM_TIMER, 3));
}

TEST(PostMessageTest, WithoutAMessageLoopNothingIsPosted) {
    DerivedWindow window;
    // This test has no fixture and so no queue to take the message.
    EXPECT_FALSE(PostMessage(window.GetSafeHwnd(), WM_TIMER, 1));
}

class IniWindow final : public CMessageWindow {
public:
    // A change that names no section arrives as a null pointer, from which a std::string must not
    // be built.
    void OnWinIniChange(const char* section) { seen.push_back(section ? section : "(none)"); }
    std::vector<std::string> seen;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IniWindow, CMessageWindow)
ON_WM_WININICHANGE()
END_MESSAGE_MAP()

TEST(ScopedMessageTextTest, TheSectionOfASentChangeIsHeldWhileTheSendRuns) {
    IniWindow window;
    // Outlives the block, to show what the parameter is worth once its ScopedMessageText is gone.
    LPARAM stale = 0;
    {
        ScopedMessageText text("windows");
        stale = text.Param();
        SendMessage(window.GetSafeHwnd(), WM_WININICHANGE, 0, text.Param());
    }
    SendMessage(window.GetSafeHwnd(), WM_WININICHANGE, 0, 0);
    // The text was given up at the end of the block, so the old parameter yields null and not a
    // dangling pointer.
    EXPECT_EQ(MessageText(stale), nullptr);
    EXPECT_EQ(window.seen, (std::vector<std::string>{"windows", "(none)"}));
}

} // namespace

namespace {

TEST_F(CMessageWindowTest, APostedMessageArrivesWhileAScriptedMessageBoxIsUp) {
    DerivedWindow window;
    CRecordingMessageBox boxes;
    bool boxUp = false;
    std::vector<bool> upAtDelivery;
    // Notes the flag at the moment of delivery: true only if the timer comes while the box is up.
    window.onTimer = [&] { upAtDelivery.push_back(boxUp); };
    // Posted before the box opens, so it is still waiting when the scripted answer runs.
    PostMessage(window.GetSafeHwnd(), WM_TIMER, 5);
    // The callback runs inside ShowMessageBox, before that returns IDNO.
    boxes.QueueAnswer(IDNO, [&] {
        boxUp = true;
        queue.DeliverAll(); // the box's modal loop
        boxUp = false;
    });
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // A single true: delivered once, and during the box.
    EXPECT_EQ(upAtDelivery, (std::vector<bool>{true}));
}

} // namespace
