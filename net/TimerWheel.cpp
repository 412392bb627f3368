/*
 * Runs many software timers off one window timer. SetTimer, KillTimer and KillAllTimers stop the
 * window timer, change the list and start it again, while OnTick counts the entries down and calls
 * the owners whose time ran out. During a tick entries are only marked, never removed, so owners
 * may set and kill timers from OnTimer. EndTick then deletes the killed entries and rearms the
 * fired ones.
 */
#include "net/TimerWheel.h"

#include "net/TimerClient.h"
#include "net/TimerEntry.h"
#include "platform/Diagnostics.h"
#include "platform/WrapArith.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Not owned. While set, it takes the place of the program's wheel in Current.
CTimerWheel* g_currentOverride = nullptr;

// One tick off a countdown. It stops at the lowest value instead of wrapping: an entry that
// its owner re-arms from its own OnTimer keeps its run-out countdown and must go on firing at
// every tick, however long that lasts.
std::int16_t CountedDown(std::int16_t countdown) {
    // The subtraction is done in int, so a countdown of -32768 goes below the 16-bit range without
    // wrapping and is brought back to -32768.
    constexpr int lowest = std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(std::max(countdown - CTimerWheel::kTickMs, lowest));
}

} // namespace

CTimerWheel::~CTimerWheel() {
    Shutdown();
}

CTimerWheel& CTimerWheel::Current() {
    if (g_currentOverride)
        return *g_currentOverride;
    // Never destroyed: owners that are static objects remove their timers from their
    // destructors at exit, in an order relative to this object that nobody controls.
    static CTimerWheel* const programWheel = new CTimerWheel;
    return *programWheel;
}

BOOL CTimerWheel::Init(HWND window) {
    // The window can be set only once; a null or second window is refused.
    if (!window || m_window)
        return FALSE;
    m_window = window;
    return TRUE;
}

BOOL CTimerWheel::SetTimer(CTimerClient* owner, UINT id, int periodMs, void* param) {
    ASSERT(owner);
    ASSERT(id <= 0xFFFF);
    ASSERT(periodMs >= 0 && periodMs <= std::numeric_limits<std::int16_t>::max());
    if (!owner || id > 0xFFFF)
        return FALSE;
    const bool wasRunning = m_running;
    Stop();
    const auto period = static_cast<std::int16_t>(
        std::clamp<int>(periodMs, 0, std::numeric_limits<std::int16_t>::max()));
    // An entry set again keeps its countdown: with 300 ms left, a new period of 5000 applies only
    // after those 300 have run out. Setting it active also revives an entry killed earlier in the
    // same tick.
    if (const POSITION position = FindPosition(owner, id, param)) {
        TimerEntry* entry = EntryAt(position);
        entry->m_state = TimerState::Active;
        entry->m_period = period;
    } else {
        AddEntry(owner, static_cast<WORD>(id), period, param);
    }
    // OnTick starts the window timer itself when the walk is over.
    if (m_inTick)
        return TRUE;
    return RestartAfterChange(wasRunning) ? TRUE : FALSE;
}

// TRUE means that the entry was deleted at once. A kill during a tick only marks it and answers
// FALSE.
BOOL CTimerWheel::KillTimer(CTimerClient* owner, UINT id, void* param) {
    if (m_entries.IsEmpty())
        return FALSE;
    const bool wasRunning = m_running;
    Stop();
    BOOL removed = FALSE;
    if (const POSITION position = FindPosition(owner, id, param)) {
        TimerEntry* entry = EntryAt(position);
        switch (entry->m_state) {
        case TimerState::Active:
            // The walk in OnTick may already hold this entry's position, so removal waits for
            // EndTick.
            if (m_inTick) {
                entry->m_state = TimerState::Killed;
                break;
            }
            m_entries.RemoveAt(position);
            delete entry;
            removed = TRUE;
            break;
        case TimerState::Firing:
            // The mark replaces Firing, so EndTick deletes the entry instead of rearming it.
            entry->m_state = TimerState::Killed;
            break;
        case TimerState::Killed:
            break;
        }
    }
    // An emptied list leaves the window timer stopped.
    if (!m_inTick && !m_entries.IsEmpty())
        RestartAfterChange(wasRunning);
    return removed;
}

void CTimerWheel::KillAllTimers(CTimerClient* owner) {
    const bool wasRunning = m_running;
    Stop();
    for (POSITION position = m_entries.GetHeadPosition(); position;) {
        const POSITION here = position;
        TimerEntry* entry = NextEntry(position);
        if (entry->m_owner != owner)
            continue;
        if (m_inTick) {
            // The owner may be deleted right after this call; OnTick does not use the owner of a
            // killed entry.
            entry->m_state = TimerState::Killed;
            continue;
        }
        m_entries.RemoveAt(here);
        delete entry;
    }
    if (!m_inTick && !m_entries.IsEmpty())
        RestartAfterChange(wasRunning);
}

void CTimerWheel::OnTick(UINT windowTimerId) {
    // The window timer is stopped while a tick runs, so none can start inside another.
    ASSERT(!m_inTick);
    if (m_inTick)
        return;
    m_inTick = true;
    m_timerId = windowTimerId;
    // An entry that an owner appends is still counted down in this walk, unless the calling entry
    // was the last.
    for (POSITION position = m_entries.GetHeadPosition(); position;) {
        // GetNext moves on before the owner runs; nothing leaves the list during the walk.
        TimerEntry* entry = NextEntry(position);
        // An owner may run a modal loop, which would dispatch further ticks into this walk if the
        // window timer were running.
        Stop();
        entry->m_countdown = CountedDown(entry->m_countdown);
        // An entry fires once less than a full tick is left. A period of two and a half ticks
        // leaves one and a half, then a half, and so fires at the second tick.
        if (entry->m_countdown < kTickMs && entry->m_state == TimerState::Active) {
            entry->m_state = TimerState::Firing;
            entry->m_owner->OnTimer(entry->m_id, entry->m_param);
        }
    }
    // Killed entries must go before the check for an empty list, or they would keep the window
    // timer alive.
    EndTick();
    if (m_entries.IsEmpty()) {
        Stop();
    } else if (Start(kTickMs)) {
        m_intervalStart = WindowTimers().GetTickCount();
    }
    m_inTick = false;
}

void CTimerWheel::Shutdown() {
    if (m_timerId != 0) {
        Stop();
        m_timerId = 0;
    }
    // Inside a tick the entries are only marked. EndTick deletes them, and OnTick then finds the
    // list empty and starts nothing.
    if (!m_inTick) {
        DeleteAllEntries();
        return;
    }
    for (CObject* object : m_entries)
        static_cast<TimerEntry*>(object)->m_state = TimerState::Killed;
}

const TimerEntry* CTimerWheel::FindEntry(const CTimerClient* owner, UINT id,
                                         const void* param) const {
    const POSITION position = FindPosition(owner, id, param);
    return position ? EntryAt(position) : nullptr;
}

TimerEntry* CTimerWheel::EntryAt(POSITION position) const {
    return static_cast<TimerEntry*>(m_entries.GetAt(position));
}

TimerEntry* CTimerWheel::NextEntry(POSITION& position) const {
    return static_cast<TimerEntry*>(m_entries.GetNext(position));
}

POSITION CTimerWheel::FindPosition(const CTimerClient* owner, UINT id, const void* param) const {
    // Without this check the cast would cut the id to 16 bits, and 0x10001 would match a timer
    // with id 1.
    if (id > 0xFFFF)
        return nullptr;
    for (POSITION position = m_entries.GetHeadPosition(); position;) {
        const POSITION here = position;
        if (NextEntry(position)->Is(owner, static_cast<WORD>(id), param))
            return here;
    }
    return nullptr;
}

void CTimerWheel::AddEntry(CTimerClient* owner, WORD id, std::int16_t period, void* param) {
    auto* entry = static_cast<TimerEntry*>(RUNTIME_CLASS(TimerEntry)->CreateObject());
    if (!entry)
        return;
    entry->m_state = TimerState::Active;
    entry->m_owner = owner;
    entry->m_id = id;
    entry->m_period = period;
    entry->m_countdown = period;
    entry->m_param = param;
    try {
        m_entries.AddTail(entry);
    } catch (const std::bad_alloc&) {
        // The list did not take the entry, so it is still owned here.
        delete entry;
    }
}

bool CTimerWheel::Stop() {
    if (m_timerId == 0)
        return !m_running;
    // If the window timer cannot be killed, m_running stays true and a later Stop tries again.
    if (m_running && WindowTimers().KillTimer(m_window, m_timerId))
        m_running = false;
    return !m_running;
}

bool CTimerWheel::Start(UINT periodMs) {
    ASSERT(m_window);
    // A timer that is already running keeps its period; the new one is not applied.
    if (m_running)
        return true;
    if (!m_window || !WindowTimers().SetTimer(m_window, kWindowTimerId, periodMs))
        return false;
    m_running = true;
    m_timerId = kWindowTimerId;
    return true;
}

// Keeps frequent changes from putting the next tick off for ever. The interval start is left alone
// while the timer was running, so repeated changes use up the same bound: with 10 ms of it left
// the timer gets at most 10 ms, and past it 1 ms.
bool CTimerWheel::RestartAfterChange(bool wasRunning) {
    const DWORD now = WindowTimers().GetTickCount();
    if (!wasRunning) {
        if (!Start(kTickMs))
            return false;
        m_intervalStart = now;
        return true;
    }
    // The tick that a plain restart would bring, unless that is later than the bound.
    const DWORD sinceStart = Wrap32Distance(m_intervalStart, now);
    const DWORD untilBound =
        sinceStart < DWORD{kLongestTickGapMs} ? kLongestTickGapMs - sinceStart : 0;
    return Start(std::clamp<DWORD>(untilBound, 1, kTickMs));
}

void CTimerWheel::EndTick() {
    for (POSITION position = m_entries.GetHeadPosition(); position;) {
        const POSITION here = position;
        TimerEntry* entry = NextEntry(position);
        // An entry that its owner set again during the call is Active by now, so its countdown is
        // not refilled.
        if (entry->m_state == TimerState::Firing) {
            entry->m_state = TimerState::Active;
            entry->m_countdown = entry->m_period;
        } else if (entry->m_state == TimerState::Killed) {
            m_entries.RemoveAt(here);
            delete entry;
        }
    }
}

void CTimerWheel::DeleteAllEntries() {
    for (CObject* object : m_entries)
        delete object;
    m_entries.RemoveAll();
}

// Remembers the wheel that was set before, so scopes can nest if they end in reverse order. The
// wheel must outlive the scope.
ScopedCurrentTimerWheel::ScopedCurrentTimerWheel(CTimerWheel& wheel)
    : m_previous(g_currentOverride) {
    g_currentOverride = &wheel;
}

ScopedCurrentTimerWheel::~ScopedCurrentTimerWheel() {
    g_currentOverride = m_previous;
}
