#include "platform/ManualTimerClock.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using EventKind = CManualTimerClock::EventKind;

struct Delivery {
    DWORD time;
    const CMessageWindow* window;
    UINT id;
    friend bool operator==(const Delivery&, const Delivery&) = default;
};

class Window final : public CMessageWindow {
public:
    Window(const CManualTimerClock& clock, std::vector<Delivery>& log)
        : m_clock(clock), m_log(log) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        EXPECT_EQ(message, WM_TIMER);
        m_log.push_back({m_clock.GetTickCount(), this, wParam});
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
    CManualTimerClock clock;
    std::vector<Delivery> log;
    Window a{clock, log}, b{clock, log};
};

TEST_F(ManualTimerClockTest, DeliversEachDueTimerInOrderOfTimeThenOfStart) {
    EXPECT_EQ(&WindowTimers(), &clock);
    EXPECT_TRUE(clock.SetTimer(&a, 100, 200));
    EXPECT_TRUE(clock.SetTimer(&b, 7, 100));
    clock.Advance(199);
    EXPECT_EQ(log, (std::vector<Delivery>{{100, &b, 7}}));
    clock.Advance(201);
    EXPECT_EQ(log, (std::vector<Delivery>{{100, &b, 7},
                                          {200, &a, 100},
                                          {200, &b, 7},
                                          {300, &b, 7},
                                          {400, &a, 100},
                                          {400, &b, 7}}));
    EXPECT_EQ(clock.GetTickCount(), 400u);
}

TEST_F(ManualTimerClockTest, StartingARunningTimerRestartsItsInterval) {
    clock.SetTimer(&a, 1, 200);
    clock.Advance(150);
    clock.SetTimer(&a, 1, 300);
    clock.Advance(500);
    EXPECT_EQ(log, (std::vector<Delivery>{{450, &a, 1}}));
    EXPECT_EQ(clock.RunningCount(), 1);
}

TEST_F(ManualTimerClockTest, RecordsStartsAndKillsAndRefusesOnDemand) {
    clock.RefuseStarts();
    EXPECT_FALSE(clock.SetTimer(&a, 1, 200));
    EXPECT_FALSE(clock.SetTimer(nullptr, 1, 200));
    EXPECT_FALSE(clock.SetTimer(&a, 1, 0));
    EXPECT_TRUE(clock.SetTimer(&a, 1, 200));
    clock.RefuseKills();
    EXPECT_FALSE(clock.KillTimer(&a, 1));
    EXPECT_TRUE(clock.IsRunning(&a, 1));
    EXPECT_TRUE(clock.KillTimer(&a, 1));
    EXPECT_FALSE(clock.KillTimer(&a, 1)); // gone
    clock.Advance(1000);
    EXPECT_TRUE(log.empty());

    const auto starts = clock.EventsOf(EventKind::Start);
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
    clock.SetTimer(&a, 1, 200);
    clock.SetTimer(&b, 2, 200);
    a.onTimer = [&](UINT id) {
        if (clock.GetTickCount() != 200)
            return;
        clock.KillTimer(&a, id); // as the wheel stops its timer during a tick
        clock.Advance(1000);     // a modal loop
        clock.SetTimer(&a, id, 200);
    };
    clock.Advance(400);
    // b runs on in the modal loop; a comes back 200 ms after its restart at 1200.
    EXPECT_EQ(log, (std::vector<Delivery>{{200, &a, 1},
                                          {200, &b, 2},
                                          {400, &b, 2},
                                          {600, &b, 2},
                                          {800, &b, 2},
                                          {1000, &b, 2},
                                          {1200, &b, 2}}));
    clock.Advance(200);
    EXPECT_EQ(log.back(), (Delivery{1400, &a, 1}));
}

TEST(WindowTimersTest, WithoutAMessageLoopNoTimerStarts) {
    struct Quiet final : CMessageWindow {
        LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
    } window;
    EXPECT_FALSE(WindowTimers().SetTimer(&window, 1, 200));
    EXPECT_FALSE(WindowTimers().KillTimer(&window, 1));
}

} // namespace
