// The timer wheel: every software timer of the program, counted down on one window timer of
// the main window (timer 100, a tick every 200 ms) and handed to its owner when it runs out.
//
// Owners set and kill timers, and delete themselves, from inside their own OnTimer, so the
// rules for a tick in progress matter:
//   - entries keep their creation order; one set during a tick is appended;
//   - entries leave the list only outside a tick or in the end-of-tick walk, and the walk
//     takes the next position before it calls anyone;
//   - an entry marked killed is never called;
//   - the window timer stays stopped from the first entry of a tick to its end, so an owner
//     that runs a modal loop gets no nested tick.
//
// A timer of period P fires after max(1, P / 200) ticks (rounded down), then again at that
// rate until it is killed.
//
// Frequent changes: every SetTimer, KillTimer and KillAllTimers outside a tick restarts the
// 200 ms interval, so that a timer set at a press or a release is timed from that moment. A
// restart never puts the next tick more than 400 ms after the previous one (or after the
// window timer's first start): the restart is shortened to that bound. So changes that come
// faster than the tick (key auto-repeat cancels a view timer at every key-down) delay the
// timers by at most one tick instead of stopping them, and changes further apart than the
// tick keep the plain restart.
#pragma once

#include "platform/ObList.h"
#include "platform/WinTypes.h"
#include "platform/WindowTimers.h"

#include <cstdint>

class CTimerClient;
class TimerEntry;

class CTimerWheel {
public:
    static constexpr UINT kWindowTimerId = 100;
    static constexpr int kTickMs = 200;
    // The longest gap between two ticks that restarts by changes can cause (see above).
    static constexpr int kLongestTickGapMs = 2 * kTickMs;

    CTimerWheel() = default;
    // As Shutdown.
    ~CTimerWheel();
    CTimerWheel(const CTimerWheel&) = delete;
    CTimerWheel& operator=(const CTimerWheel&) = delete;

    // The program's one wheel, which CTimerClient and every owner use. It exists from its
    // first use to the end of the process, after the last owner is gone; a test makes a
    // fresh wheel current with ScopedCurrentTimerWheel.
    static CTimerWheel& Current();

    // Takes the window whose timer drives the wheel. Answers FALSE, keeping the first window,
    // for a null window or when a window was taken before.
    BOOL Init(HWND window);

    // Creates the entry (owner, id, param), with its countdown at the period, or re-arms it:
    // active again with the new period, its countdown unchanged, so the new period applies
    // from its next firing; re-armed from inside its own OnTimer, it keeps its run-out
    // countdown and fires again at the next tick. id is 0 to 0xFFFF, periodMs 0 to 32767. Answers
    // TRUE when the window timer runs after the call (inside a tick: always, the end of the tick
    // starts it), FALSE when starting it failed; the entry stays, and the next successful start
    // brings every timer back. When memory runs out no entry is added and nothing is reported.
    BOOL SetTimer(CTimerClient* owner, UINT id, int periodMs, void* param);
    // Removes the entry (owner, id, param): at once outside a tick (answering TRUE), else
    // marks it killed for the end of the tick (answering FALSE). FALSE when there is none.
    BOOL KillTimer(CTimerClient* owner, UINT id, void* param);
    // Removes every entry of owner, or during a tick marks them killed. The owner may be
    // destroyed right after, inside its own OnTimer.
    void KillAllTimers(CTimerClient* owner);

    // One tick: the main window's WM_TIMER, with its timer id. Counts every entry down by
    // 200 ms and calls the owner of each active entry that ran out.
    void OnTick(UINT windowTimerId);

    // Stops the window timer and deletes every entry without calling any owner. During a
    // tick the entries are marked killed instead, and the tick's end deletes them.
    void Shutdown();

    int GetEntryCount() const { return m_entries.GetCount(); }
    // The entry (owner, id, param), or null.
    const TimerEntry* FindEntry(const CTimerClient* owner, UINT id, const void* param) const;
    HWND GetWindow() const { return m_window; }
    bool IsWindowTimerRunning() const { return m_running; }
    bool IsInTick() const { return m_inTick; }

private:
    TimerEntry* EntryAt(POSITION position) const;
    // The entry at position; moves position on to the next one.
    TimerEntry* NextEntry(POSITION& position) const;
    POSITION FindPosition(const CTimerClient* owner, UINT id, const void* param) const;
    void AddEntry(CTimerClient* owner, WORD id, std::int16_t period, void* param);
    // The two steps every operation is built on. Stop answers whether the window timer is now
    // stopped, Start whether it runs; neither starts a second timer.
    bool Stop();
    bool Start(UINT periodMs);
    // Starts the window timer again after a change outside a tick; wasRunning: it ran before.
    bool RestartAfterChange(bool wasRunning);
    // Turns firing entries active with a fresh countdown and deletes killed ones.
    void EndTick();
    void DeleteAllEntries();

    CObList m_entries{10}; // TimerEntry*, in creation order
    HWND m_window = nullptr;
    UINT m_timerId = 0; // the window timer's id in use: 0 before the first start, after Shutdown
    bool m_running = false;
    bool m_inTick = false;
    DWORD m_intervalStart = 0; // tick count of the window timer's first start or last tick end
};

// While it lives, wheel is CTimerWheel::Current(); then the previous one is again.
class ScopedCurrentTimerWheel {
public:
    explicit ScopedCurrentTimerWheel(CTimerWheel& wheel);
    ~ScopedCurrentTimerWheel();
    ScopedCurrentTimerWheel(const ScopedCurrentTimerWheel&) = delete;
    ScopedCurrentTimerWheel& operator=(const ScopedCurrentTimerWheel&) = delete;

private:
    CTimerWheel* m_previous;
};
