/*
 * Checks when a timer wheel calls its owners, using a clock that moves only when a test advances
 * it. SetTimer adds an entry and starts one window timer; advancing the clock delivers that
 * timer's ticks, and each tick walks the entries in creation order and calls OnTimer on those that
 * are due. The owners log their calls, which the tests compare with the clock's own log of starts
 * and deliveries. Many tests change the wheel from inside OnTimer, where a killed entry stays
 * listed until the tick ends and the window timer starts again only after the walk.
 */
#include "net/TimerWheel.h"

#include "net/TimerClient.h"
#include "net/TimerEntry.h"
#include "platform/Diagnostics.h"
#include "platform/ManualTimerClock.h"
#include "platform/WrapArith.h"
#include "tests/support/WheelWindow.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The tests mix this constant with literal times such as 200, 2200 and 2400, so another tick
// length means changing those as well.
constexpr DWORD kTick = CTimerWheel::kTickMs;

using MainWindow = CWheelWindow;

// A wheel of its own on a manual clock, driven by its own main window.
struct Rig {
    // Init runs in the body, when the window declared last already exists and has a handle. A
    // start tick near 2^32 lets a test cross the wrap.
    explicit Rig(DWORD startTick = 0) : clock(startTick) { wheel.Init(window.GetSafeHwnd()); }
    void Ticks(int count) { clock.Advance(static_cast<DWORD>(count) * kTick); }

    // The order of these members matters: the window is built from the wheel, so it comes after it
    // and is destroyed before it.
    CManualTimerClock clock;
    CTimerWheel wheel;
    ScopedCurrentTimerWheel current{wheel};
    MainWindow window{wheel};
};

struct Call {
    // The clock's reading when the call was made, which is later than the tick's own time if an
    // earlier owner in the walk let time pass.
    DWORD time;
    UINT id;
    void* param;
};

// Keeps a reference to the clock, so the clock must outlive it. Destroying an owner also takes its
// entries off the wheel.
class Owner final : public CTimerClient {
public:
    explicit Owner(const CManualTimerClock& clock) : m_clock(clock) {}
    void OnTimer(UINT id, void* param) override {
        // Logged before the hook runs, so a hook sees its own call counted: calls.size() is 1
        // during the first one.
        calls.push_back({m_clock.GetTickCount(), id, param});
        if (onTimer)
            onTimer(id, param);
    }
    // The tick numbers (time / 200 from a start at time 0) of every call.
    std::vector<int> CallTicks() const {
        std::vector<int> ticks;
        for (const Call& call : calls)
            ticks.push_back(static_cast<int>(call.time / kTick));
        return ticks;
    }

    std::vector<Call> calls;
    std::function<void(UINT, void*)> onTimer;

private:
    const CManualTimerClock& m_clock;
};

// Deletes itself from inside its first OnTimer, as a talk does when its time-out closes it.
class SelfDeletingOwner final : public CTimerClient {
public:
    // The log belongs to the test because this object is gone after its first call. It must be
    // created with new.
    explicit SelfDeletingOwner(std::vector<UINT>& calls) : m_calls(calls) {}
    void OnTimer(UINT id, void*) override {
        m_calls.push_back(id);
        // Has to stay the last statement, since no member may be touched after it.
        delete this;
    }

private:
    std::vector<UINT>& m_calls;
};

// The limit is included when it is a multiple: step 50 with limit 160 gives 50, 100, 150. A step
// of zero would never end the loop.
std::vector<int> Multiples(int step, int limit) {
    std::vector<int> values;
    for (int value = step; value <= limit; value += step)
        values.push_back(value);
    return values;
}

class CTimerWheelTest : public ::testing::Test {
protected:
    Rig rig;
    CTimerWheel& wheel = rig.wheel;
    CManualTimerClock& clock = rig.clock;
};

TEST_F(CTimerWheelTest, APeriodFiresEveryPeriodOver200Ticks) {
    struct Case {
        int periodMs;
        int everyTicks;
    };
    // A period is rounded down to whole ticks, but to no less than one: 150 and 399 ms both give
    // 1, 400 ms gives 2.
    const Case cases[] = {{150, 1}, {200, 1}, {399, 1}, {400, 2}, {4000, 20}, {10000, 50}};
    std::vector<std::unique_ptr<Owner>> owners;
    for (const Case& c : cases) {
        // Held by pointer so that an owner's address, which the wheel was given, stays the same
        // when the vector grows.
        owners.push_back(std::make_unique<Owner>(clock));
        EXPECT_TRUE(wheel.SetTimer(owners.back().get(), 7, c.periodMs, nullptr));
    }
    rig.Ticks(160);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        SCOPED_TRACE(cases[i].periodMs);
        EXPECT_EQ(owners[i]->CallTicks(), Multiples(cases[i].everyTicks, 160));
    }
}

TEST_F(CTimerWheelTest, SettingTheSameTimerAgainChangesThePeriodFromItsNextFiring) {
    Owner owner(clock);
    int view = 0;
    wheel.SetTimer(&owner, 1, 4000, &view);
    rig.Ticks(5);
    // The firing already due at tick 20 stays; the new period of five ticks counts from there. The
    // 5 + 40 ticks run here end exactly on the firing at 45.
    EXPECT_TRUE(wheel.SetTimer(&owner, 1, 1000, &view));
    EXPECT_EQ(wheel.GetEntryCount(), 1);
    rig.Ticks(40);
    EXPECT_EQ(owner.CallTicks(), (std::vector<int>{20, 25, 30, 35, 40, 45}));
}

TEST_F(CTimerWheelTest, TheParamTellsEntriesOfOneOwnerAndIdApart) {
    Owner owner(clock);
    int view = 0;
    wheel.SetTimer(&owner, 16, 200, nullptr);
    wheel.SetTimer(&owner, 16, 200, &view);
    EXPECT_EQ(wheel.GetEntryCount(), 2);
    rig.Ticks(1);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[0].param, nullptr); // creation order
    EXPECT_EQ(owner.calls[1].param, &view);

    // Outside a tick the entry leaves at once, so the count drops before the clock moves again.
    EXPECT_TRUE(wheel.KillTimer(&owner, 16, nullptr));
    EXPECT_EQ(wheel.GetEntryCount(), 1);
    EXPECT_NE(wheel.FindEntry(&owner, 16, &view), nullptr);
    rig.Ticks(2);
    ASSERT_EQ(owner.calls.size(), 4u);
    EXPECT_EQ(owner.calls[2].param, &view);
    EXPECT_EQ(owner.calls[3].param, &view);
}

TEST_F(CTimerWheelTest, AnOwnerThatKillsItsOwnTimerIsNotCalledAgain) {
    Owner owner(clock);
    owner.onTimer = [&](UINT id, void* param) {
        EXPECT_FALSE(wheel.KillTimer(&owner, id, param)); // marked; removed at the tick's end
    };
    wheel.SetTimer(&owner, 512, 150, nullptr);
    rig.Ticks(10);
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(wheel.GetEntryCount(), 0);
    // One delivery in ten ticks: with its last entry removed at the end of the first tick, the
    // wheel does not start the window timer again.
    EXPECT_EQ(clock.DeliveryTimes(), (std::vector<DWORD>{200}));
}

TEST_F(CTimerWheelTest, AnOwnerThatDeletesItselfLeavesTheRestOfTheWalk) {
    std::vector<UINT> doomedCalls;
    auto* doomed = new SelfDeletingOwner(doomedCalls);
    Owner after(clock);
    wheel.SetTimer(doomed, 512, 150, nullptr);
    wheel.SetTimer(doomed, 513, 150, nullptr); // killed by the destructor: never called
    // Placed behind both doomed entries, so it is reached only if the walk survives their owner's
    // deletion.
    wheel.SetTimer(&after, 1, 150, nullptr);
    rig.Ticks(1);
    EXPECT_EQ(doomedCalls, (std::vector<UINT>{512}));
    EXPECT_EQ(after.calls.size(), 1u);
    EXPECT_EQ(wheel.GetEntryCount(), 1);
    rig.Ticks(2);
    EXPECT_EQ(after.calls.size(), 3u);
}

TEST_F(CTimerWheelTest, AnEntryKilledByAnotherOwnerIsNotCalledAndLeavesAtTheTicksEnd) {
    Owner killer(clock), victim(clock);
    killer.onTimer = [&](UINT, void*) {
        // The kill is made in the first call only; by the second the victim's entry is gone and
        // the checks below would fail.
        if (killer.calls.size() > 1)
            return;
        EXPECT_FALSE(wheel.KillTimer(&victim, 8, nullptr));
        const TimerEntry* entry = wheel.FindEntry(&victim, 8, nullptr);
        ASSERT_NE(entry, nullptr); // still listed while the walk goes on
        EXPECT_EQ(entry->m_state, TimerState::Killed);
    };
    // Set first, so the walk reaches the killer before the victim that is due in the same tick.
    wheel.SetTimer(&killer, 1, 200, nullptr);
    wheel.SetTimer(&victim, 8, 200, nullptr);
    rig.Ticks(3);
    EXPECT_TRUE(victim.calls.empty());
    EXPECT_EQ(wheel.FindEntry(&victim, 8, nullptr), nullptr);
    EXPECT_EQ(killer.calls.size(), 3u);
}

TEST_F(CTimerWheelTest, ATimerSetDuringATickIsVisitedOnlyWhenTheWalkHasNotPassedTheEnd) {
    struct Case {
        bool fromLastEntry;
        int periodMs;
        bool calledInThatTick;
    };
    // An entry added by the last owner is not visited in that tick. One added earlier is, and the
    // visit counts: 399 ms is one tick and fires at once, while 400 ms is two and has one left.
    const Case cases[] = {
        {true, 150, false}, {false, 150, true}, {false, 399, true}, {false, 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "last " << c.fromLastEntry << ", " << c.periodMs);
        Rig fresh;
        Owner first(fresh.clock), last(fresh.clock), newcomer(fresh.clock);
        Owner& setter = c.fromLastEntry ? last : first;
        setter.onTimer = [&](UINT, void*) {
            if (setter.calls.size() == 1) {
                EXPECT_TRUE(fresh.wheel.SetTimer(&newcomer, 2, c.periodMs, nullptr));
            }
        };
        fresh.wheel.SetTimer(&first, 1, 200, nullptr);
        fresh.wheel.SetTimer(&last, 1, 200, nullptr);
        fresh.Ticks(1);
        EXPECT_EQ(newcomer.calls.size(), c.calledInThatTick ? 1u : 0u);
        fresh.Ticks(1);
        // In both cases that were not called in the first tick the newcomer fires here, once.
        EXPECT_EQ(newcomer.calls.size(), c.calledInThatTick ? 2u : 1u);
    }
}

TEST_F(CTimerWheelTest, AnOwnerRunningAModalLoopGetsNoNestedTick) {
    Owner modal(clock), other(clock);
    modal.onTimer = [&](UINT, void*) {
        if (modal.calls.size() > 1)
            return;
        // Moves the clock from 200 to 2200 in the middle of the walk, with the window timer not
        // running.
        clock.Advance(2000); // a message box open for two seconds
        EXPECT_EQ(clock.DeliveryTimes().size(), 1u);
        EXPECT_TRUE(other.calls.empty());
    };
    wheel.SetTimer(&modal, 1, 200, nullptr);
    wheel.SetTimer(&other, 1, 200, nullptr);
    rig.Ticks(1);
    ASSERT_EQ(other.calls.size(), 1u);
    EXPECT_EQ(other.calls[0].time, 2200u); // the rest of the walk runs after the loop
    clock.Advance(kTick);
    // The timer starts again when the walk ends at 2200, so the next delivery comes at 2400.
    EXPECT_EQ(clock.DeliveryTimes(), (std::vector<DWORD>{200, 2400}));
    EXPECT_EQ(other.calls.size(), 2u);
}

TEST_F(CTimerWheelTest, ANestedTickIsRefusedAndAsserted) {
    Owner owner(clock);
    CDiagnosticCapture capture;
    // Calls OnTick directly, because the clock delivers no tick while one is being handled.
    owner.onTimer = [&](UINT, void*) { wheel.OnTick(CTimerWheel::kWindowTimerId); };
    wheel.SetTimer(&owner, 1, 200, nullptr);
    rig.Ticks(1);
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(capture.AssertionCount(), 1u);
}

TEST_F(CTimerWheelTest, AnOwnerThatReArmsInItsOwnOnTimerFiresAtEveryTick) {
    Owner selectStep(clock);
    int view = 0;
    selectStep.onTimer = [&](UINT id, void* param) {
        // Passing on the received id and param finds the entry being called, so this changes that
        // entry and adds no second one.
        EXPECT_TRUE(wheel.SetTimer(&selectStep, id, 200, param));
    };
    wheel.SetTimer(&selectStep, 4, 200, &view);
    rig.Ticks(300);
    EXPECT_EQ(selectStep.CallTicks(), Multiples(1, 300));
}

TEST_F(CTimerWheelTest, ShutdownCallsNoOwnerAndStopsTheWindowTimer) {
    Owner a(clock), b(clock);
    wheel.SetTimer(&a, 1, 150, nullptr);
    wheel.SetTimer(&b, 2, 4000, nullptr);
    rig.Ticks(1);
    wheel.Shutdown();
    EXPECT_EQ(wheel.GetEntryCount(), 0);
    EXPECT_EQ(clock.RunningCount(), 0);
    // Long enough for the 4000 ms timer, which would have fired at tick 20.
    rig.Ticks(30);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_TRUE(b.calls.empty());
}

TEST_F(CTimerWheelTest, ShutdownInsideATickCallsNobodyElse) {
    Owner first(clock), second(clock);
    first.onTimer = [&](UINT, void*) { wheel.Shutdown(); };
    wheel.SetTimer(&first, 1, 200, nullptr);
    wheel.SetTimer(&second, 1, 200, nullptr);
    rig.Ticks(3);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(wheel.GetEntryCount(), 0);
    // Shows that the end of the tick does not restart the window timer after a shutdown.
    EXPECT_EQ(clock.RunningCount(), 0);
}

TEST_F(CTimerWheelTest, DestroyingAnOwnerRemovesItsTimers) {
    Owner stays(clock);
    {
        Owner goes(clock);
        wheel.SetTimer(&goes, 512, 10000, nullptr);
        wheel.SetTimer(&goes, 513, 4000, nullptr);
        // Created after the two entries that go, so removing them must leave a later one in place.
        wheel.SetTimer(&stays, 1, 1000, nullptr);
    }
    EXPECT_EQ(wheel.GetEntryCount(), 1);
    EXPECT_NE(wheel.FindEntry(&stays, 1, nullptr), nullptr);
}

TEST_F(CTimerWheelTest, WithoutMemoryNoEntryIsAdded) {
    Owner owner(clock);
    {
        ScopedCreateFailure noMemory;
        wheel.SetTimer(&owner, 1, 200, nullptr);
    }
    EXPECT_EQ(wheel.GetEntryCount(), 0);
    rig.Ticks(3);
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(CTimerWheelTest, ARefusedStartKeepsTheEntryAndTheNextStartBringsTimersBack) {
    Owner a(clock), b(clock);
    clock.RefuseStarts();
    // False reports that the window timer did not start, not that the entry was refused; the count
    // below is still 1.
    EXPECT_FALSE(wheel.SetTimer(&a, 1, 200, nullptr));
    EXPECT_EQ(wheel.GetEntryCount(), 1);
    rig.Ticks(5);
    EXPECT_TRUE(a.calls.empty());

    // This start serves the whole wheel, so the entry left waiting by the refused start fires
    // along with the new one.
    EXPECT_TRUE(wheel.SetTimer(&b, 1, 200, nullptr));
    rig.Ticks(1);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 1u);

    clock.RefuseStarts(); // at the end of the next tick
    rig.Ticks(5);
    // The first of the five ticks was still delivered; the refused start at its end silenced the
    // other four.
    EXPECT_EQ(a.calls.size(), 2u);
    EXPECT_FALSE(wheel.KillTimer(&a, 99, nullptr)); // no such entry, but a start
    rig.Ticks(1);
    EXPECT_EQ(a.calls.size(), 3u);
}

TEST_F(CTimerWheelTest, AFailedKillMakesNoSecondTimer) {
    Owner a(clock), b(clock);
    wheel.SetTimer(&a, 1, 200, nullptr);
    clock.Advance(100);
    // A change halfway through an interval normally stops the window timer and starts it anew.
    // When the stop fails the running timer is kept, so the ticks stay at 200, 400 and 600 instead
    // of moving to 300.
    clock.RefuseKills();
    EXPECT_TRUE(wheel.SetTimer(&b, 1, 200, nullptr));
    EXPECT_EQ(clock.RunningCount(), 1);
    EXPECT_EQ(clock.EventsOf(CManualTimerClock::EventKind::Start).size(), 1u);
    clock.Advance(500);
    EXPECT_EQ(clock.DeliveryTimes(), (std::vector<DWORD>{200, 400, 600}));
    EXPECT_EQ(a.calls.size(), 3u);
}

TEST_F(CTimerWheelTest, InitTakesOnlyTheFirstWindow) {
    CTimerWheel fresh;
    ScopedCurrentTimerWheel current(fresh);
    MainWindow first(fresh), second(fresh);
    // A null window is refused without using up the one Init that counts.
    EXPECT_FALSE(fresh.Init(nullptr));
    EXPECT_TRUE(fresh.Init(first.GetSafeHwnd()));
    EXPECT_FALSE(fresh.Init(second.GetSafeHwnd()));
    EXPECT_EQ(fresh.GetWindow(), first.GetSafeHwnd());

    Owner owner(clock);
    fresh.SetTimer(&owner, 1, 200, nullptr);
    // The fixture's own wheel has no entries, so the single start in the log comes from the fresh
    // one.
    const auto starts = clock.EventsOf(CManualTimerClock::EventKind::Start);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].window, first.GetSafeHwnd());
    EXPECT_EQ(starts[0].id, CTimerWheel::kWindowTimerId);
    EXPECT_EQ(starts[0].periodMs, kTick);
}

TEST_F(CTimerWheelTest, AfterTheLastEntryIsKilledNoTimerMessageArrives) {
    Owner owner(clock);
    wheel.SetTimer(&owner, 1, 200, nullptr);
    rig.Ticks(2);
    EXPECT_TRUE(wheel.KillTimer(&owner, 1, nullptr));
    EXPECT_FALSE(clock.IsRunning(rig.window.GetSafeHwnd(), CTimerWheel::kWindowTimerId));
    rig.Ticks(10);
    EXPECT_EQ(clock.DeliveryTimes().size(), 2u);
}

TEST_F(CTimerWheelTest, ChangesEvery100MsStillLetTimersFire) {
    // The second start lies 256 ms before the wrap, so the third step of 100 ms crosses it.
    for (const DWORD startTick : {DWORD{0}, DWORD{0xFFFFFF00}}) { // and across the 2^32 wrap
        SCOPED_TRACE(startTick);
        Rig fresh(startTick);
        Owner commit(fresh.clock), keys(fresh.clock);
        fresh.wheel.SetTimer(&commit, 1, 1000, nullptr);
        for (int change = 0; change < 50; ++change) { // five seconds of key auto-repeat
            fresh.clock.Advance(100);
            // No such entry exists, but the call still counts as a change and restarts the
            // interval. Restarting every 100 ms without a bound would put off a 200 ms tick
            // forever.
            fresh.wheel.KillTimer(&keys, 16, nullptr);
        }
        EXPECT_GE(commit.calls.size(), 2u);
        DWORD previous = startTick;
        for (const DWORD time : fresh.clock.DeliveryTimes()) {
            EXPECT_LE(Wrap32Distance(previous, time), DWORD{CTimerWheel::kLongestTickGapMs});
            previous = time;
        }
        // The stretch after the last delivery is bounded too; otherwise ticks that stopped midway
        // would pass the loop above.
        EXPECT_LE(Wrap32Distance(previous, fresh.clock.GetTickCount()),
                  DWORD{CTimerWheel::kLongestTickGapMs});
    }
}

TEST_F(CTimerWheelTest, ChangesFurtherApartThanATickRestartTheInterval) {
    Owner commit(clock), keys(clock);
    wheel.SetTimer(&commit, 1, 1000, nullptr);
    std::vector<DWORD> expected{200};
    for (DWORD change = 250; change <= 5000; change += 250) {
        clock.Advance(250);
        wheel.KillTimer(&keys, 16, nullptr);
        // The change at 250 moves the next tick to 450, the one at 500 to 700, and so on up to
        // 5200, which the final advance reaches.
        expected.push_back(change + kTick); // 200 ms after each change, as without the bound
    }
    clock.Advance(kTick);
    EXPECT_EQ(clock.DeliveryTimes(), expected);
    // Twenty-one ticks hold four full periods of five. The first call falls on the fifth tick, at
    // 1200, and the last on the twentieth, at 4950.
    ASSERT_EQ(commit.calls.size(), 4u); // every fifth tick
    EXPECT_EQ(commit.calls[0].time, expected[4]);
    EXPECT_EQ(commit.calls[3].time, expected[19]);
}

} // namespace
