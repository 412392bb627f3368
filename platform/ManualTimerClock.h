// A manual clock for tests: while it lives it is the window timers, and time moves only when
// the test advances it, delivering every WM_TIMER that falls due on the way.
#pragma once

#include "platform/WindowTimers.h"

#include <cstdint>
#include <vector>

class CManualTimerClock final : public CWindowTimers {
public:
    enum class EventKind { Start, Kill, Delivery };
    // One call of the timers or one WM_TIMER delivered, at the clock's time.
    struct Event {
        EventKind kind;
        DWORD time;
        HWND window;
        UINT id;
        UINT periodMs;  // starts only
        BOOL succeeded; // starts and kills; refused ones are recorded too
    };

    // startTick: the tick count the clock shows at first (to test the 2^32 wrap).
    explicit CManualTimerClock(DWORD startTick = 0);
    ~CManualTimerClock() override;
    CManualTimerClock(const CManualTimerClock&) = delete;
    CManualTimerClock& operator=(const CManualTimerClock&) = delete;

    BOOL SetTimer(HWND window, UINT id, UINT periodMs) override;
    BOOL KillTimer(HWND window, UINT id) override;
    DWORD GetTickCount() const override;

    // Moves the clock on by ms and delivers each WM_TIMER that falls due up to then, in the
    // order of their times (timers due together in the order they were started), each at its
    // own time. A window may call this from inside a delivery, as a modal loop would: the
    // nested call delivers what falls due while it runs, of the timers still running, and
    // the outer call then goes on from the later time.
    void Advance(DWORD ms);

    // The next `count` starts (kills) fail: they answer FALSE and change nothing.
    void RefuseStarts(int count = 1) { m_startsToRefuse = count; }
    void RefuseKills(int count = 1) { m_killsToRefuse = count; }

    bool IsRunning(HWND window, UINT id) const;
    int RunningCount() const { return static_cast<int>(m_timers.size()); }
    const std::vector<Event>& Events() const { return m_events; }
    std::vector<Event> EventsOf(EventKind kind) const;
    // The times at which WM_TIMER was delivered.
    std::vector<DWORD> DeliveryTimes() const;

private:
    struct Timer {
        HWND window;
        UINT id;
        UINT periodMs;
        std::uint64_t due;
        std::uint64_t order; // when it was started, for timers due together
    };
    std::vector<Timer>::iterator FindTimer(HWND window, UINT id);
    void Record(EventKind kind, HWND window, UINT id, UINT periodMs, BOOL succeeded);

    CWindowTimers* m_previous;
    std::uint64_t m_now;
    std::uint64_t m_nextOrder = 0;
    int m_startsToRefuse = 0;
    int m_killsToRefuse = 0;
    std::vector<Timer> m_timers;
    std::vector<Event> m_events;
};
