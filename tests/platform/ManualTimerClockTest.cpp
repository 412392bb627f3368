/*
 * Drives window timers by hand: a test starts timers, calls Advance and compares the deliveries
 * with an exact list. Two windows share one clock and one log, and each WM_TIMER they get adds the
 * clock's time, the window and the timer id, so the log shows order and timing together. A
 * window's callback runs inside the delivery, which lets a test stop timers or advance the clock
 * from there. The last test has no such clock and expects timer calls to fail.
 */
#include "platform/ManualTimerClock.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using EventKind = CManualTimerClock::EventKind;

struct Delivery {
    DWORD time;
    HWND window;
    UINT id;
    friend bool operator==(const Delivery&, const Delivery&) = default;
};

class Window final : public CMessageWindow {
public:
    Window(const CManualTimerClock& clock, std::vector<Delivery>& log)
        : m_clock(clock), m_log(log) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        EXPECT_EQ(message, WM_TIMER);
        // The time is read during the delivery, so it is the moment the timer fell due and not the
        // end of the Advance: within Advance(199) a 100 ms timer logs 100.
        m_log.push_back({m_clock.GetTickCount(), GetSafeHwnd(), wParam});
        // Called after the entry is logged, so deliveries from a nested Advance stand behind the
        // one that caused them.
        if (onTimer)
            onTimer(wParam);
        return 0;
    }
    std::function<void(UINT)> onTimer;

private:
    const CManualTimerClock& m_clock;
    std::vector<Delivery>& m_log;
};

class ManualTimerClockTest : public ::testing::Test {
protected:
    // The windows keep references to the clock and the log, so both are declared before them and
    // destroyed after them.
    CManualTimerClock clock;
    std::vector<Delivery> log;
    Window a{clock, log}, b{clock, log};
    const HWND ha = a.GetSafeHwnd(), hb = b.GetSafeHwnd();
};

TEST_F(ManualTimerClockTest, DeliversEachDueTimerInOrderOfTimeThenOfStart) {
    // A clock takes the place of the process-wide timers just by being constructed.
    EXPECT_EQ(&WindowTimers(), &clock);
    EXPECT_TRUE(clock.SetTimer(ha, 100, 200));
    EXPECT_TRUE(clock.SetTimer(hb, 7, 100));
    clock.Advance(199);
    EXPECT_EQ(log, (std::vector<Delivery>{{100, hb, 7}}));
    // 199 + 201 = 400, and timers due exactly at the new time are still delivered.
    clock.Advance(201);
    // At 200 and 400 both timers are due; a was started first and so comes first.
    EXPECT_EQ(log, (std::vector<Delivery>{{100, hb, 7},
                                          {200, ha, 100},
                                          {200, hb, 7},
                                          {300, hb, 7},
                                          {400, ha, 100},
                                          {400, hb, 7}}));
    EXPECT_EQ(clock.GetTickCount(), 400u);
}

TEST_F(ManualTimerClockTest, StartingARunningTimerRestartsItsInterval) {
    clock.SetTimer(ha, 1, 200);
    clock.Advance(150);
    // Set again at 150 with 300 ms, the timer is due at 450 and no longer at 200. Its next tick,
    // 750, lies past the end at 650.
    clock.SetTimer(ha, 1, 300);
    clock.Advance(500);
    EXPECT_EQ(log, (std::vector<Delivery>{{450, ha, 1}}));
    EXPECT_EQ(clock.RunningCount(), 1);
}

TEST_F(ManualTimerClockTest, RecordsStartsAndKillsAndRefusesOnDemand) {
    clock.RefuseStarts();
    EXPECT_FALSE(clock.SetTimer(ha, 1, 200));
    EXPECT_FALSE(clock.SetTimer(nullptr, 1, 200));
    EXPECT_FALSE(clock.SetTimer(ha, 1, 0));
    // The null window and the zero period above are refused as well; by this call the refusal
    // asked for has run out.
    EXPECT_TRUE(clock.SetTimer(ha, 1, 200));
    clock.RefuseKills();
    EXPECT_FALSE(clock.KillTimer(ha, 1));
    // A refused kill leaves the timer running, so the next kill still finds it.
    EXPECT_TRUE(clock.IsRunning(ha, 1));
    EXPECT_TRUE(clock.KillTimer(ha, 1));
    EXPECT_FALSE(clock.KillTimer(ha, 1)); // gone
    clock.Advance(1000);
    EXPECT_TRUE(log.empty());

    const auto starts = clock.EventsOf(EventKind::Start);
    // Refused starts are recorded too: four calls, four events.
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_FALSE(starts[0].succeeded);
    EXPECT_TRUE(starts[3].succeeded);
    EXPECT_EQ(starts[3].periodMs, 200u);
    const auto kills = clock.EventsOf(EventKind::Kill);
    ASSERT_EQ(kills.size(), 3u);
    EXPECT_FALSE(kills[0].succeeded);
    EXPECT_TRUE(kills[1].succeeded);
    EXPECT_FALSE(kills[2].succeeded);
}

TEST_F(ManualTimerClockTest, AdvancingFromInsideADeliveryDeliversOnlyRunningTimers) {
    clock.SetTimer(ha, 1, 200);
    clock.SetTimer(hb, 2, 200);
    a.onTimer = [&](UINT id) {
        // Acts on the tick at 200 alone, so that later ticks of a do not nest again.
        if (clock.GetTickCount() != 200)
            return;
        clock.KillTimer(ha, id); // as the wheel stops its timer during a tick
        // Takes the clock from 200 to 1200 inside a's delivery. b's tick at 200 is still due and
        // comes first, followed by five more.
        clock.Advance(1000);     // a modal loop
        clock.SetTimer(ha, id, 200);
    };
    // This call aimed at 400, but the nested one has already reached 1200, so nothing more is
    // delivered.
    clock.Advance(400);
    // b runs on in the modal loop; a comes back 200 ms after its restart at 1200.
    EXPECT_EQ(log, (std::vector<Delivery>{{200, ha, 1},
                                          {200, hb, 2},
                                          {400, hb, 2},
                                          {600, hb, 2},
                                          {800, hb, 2},
                                          {1000, hb, 2},
                                          {1200, hb, 2}}));
    clock.Advance(200);
    // b is due at 1400 too; the restart made a the later start, so a comes last.
    EXPECT_EQ(log.back(), (Delivery{1400, ha, 1}));
}

TEST_F(ManualTimerClockTest, ATimerOfADestroyedWindowNeverFires) {
    // On the heap, so that it can be destroyed while its timer runs.
    auto* doomed = new Window(clock, log);
    const HWND dead = doomed->GetSafeHwnd();
    clock.SetTimer(dead, 1, 100);
    clock.SetTimer(ha, 2, 100);
    delete doomed;
    clock.Advance(100);
    EXPECT_EQ(log, (std::vector<Delivery>{{100, ha, 2}}));
    EXPECT_FALSE(clock.IsRunning(dead, 1));
}

TEST(WindowTimersTest, WithoutAMessageLoopNoTimerStarts) {
    struct Quiet final : CMessageWindow {
        LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
    } window;
    // No manual clock is alive here, so both the start and the kill report failure.
    EXPECT_FALSE(WindowTimers().SetTimer(window.GetSafeHwnd(), 1, 200));
    EXPECT_FALSE(WindowTimers().KillTimer(window.GetSafeHwnd(), 1));
}

} // namespace
