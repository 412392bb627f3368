/*
 * Replaces the window timers with a clock that stands still until Advance moves it. Starting and
 * killing edit a list of running timers; Advance delivers the WM_TIMER messages that fall due,
 * earliest first, setting the clock to each due time on the way. Starts, kills and deliveries are
 * recorded, refused requests included. The object is the installed timer source while it lives,
 * and its destructor puts the previous one back.
 */
#include "platform/ManualTimerClock.h"

#include <algorithm>

CManualTimerClock::CManualTimerClock(DWORD startTick)
    : m_previous(SetWindowTimers(this)), m_now(startTick) {}

CManualTimerClock::~CManualTimerClock() {
    SetWindowTimers(m_previous);
}

BOOL CManualTimerClock::SetTimer(HWND window, UINT id, UINT periodMs) {
    const bool refused = !window || periodMs == 0 || m_startsToRefuse > 0;
    // A pending refusal is used up even by a call that a null window or zero period would have
    // refused anyway.
    if (m_startsToRefuse > 0)
        --m_startsToRefuse;
    Record(EventKind::Start, window, id, periodMs, !refused);
    if (refused)
        return FALSE;
    const Timer timer{window, id, periodMs, m_now + periodMs, m_nextOrder++};
    // Starting a running timer replaces it: its period begins again from now, and it moves behind
    // the others in order.
    if (auto running = FindTimer(window, id); running != m_timers.end())
        *running = timer;
    else
        m_timers.push_back(timer);
    return TRUE;
}

BOOL CManualTimerClock::KillTimer(HWND window, UINT id) {
    const auto running = FindTimer(window, id);
    const bool refused = running == m_timers.end() || m_killsToRefuse > 0;
    if (m_killsToRefuse > 0)
        --m_killsToRefuse;
    Record(EventKind::Kill, window, id, 0, !refused);
    if (refused)
        return FALSE;
    m_timers.erase(running);
    return TRUE;
}

DWORD CManualTimerClock::GetTickCount() const {
    return static_cast<DWORD>(m_now); // the low 32 bits, as the system's count wraps
}

void CManualTimerClock::Advance(DWORD ms) {
    // A 100 ms timer started at 0 and advanced by 250 is delivered at 100 and 200, then stays due
    // at 300 with the clock at 250.
    const std::uint64_t until = m_now + ms;
    for (;;) {
        // Looked up afresh every time: a delivery may start, kill or deliver other timers.
        auto next = m_timers.end();
        for (auto timer = m_timers.begin(); timer != m_timers.end(); ++timer) {
            if (timer->due > until)
                continue;
            // Timers due at the same moment go in the order they were started.
            if (next == m_timers.end() || timer->due < next->due ||
                (timer->due == next->due && timer->order < next->order))
                next = timer;
        }
        if (next == m_timers.end())
            break;
        m_now = std::max(m_now, next->due);
        // Moved on before delivering, because the handler may change the list and invalidate next;
        // window and id are copied out for the same reason.
        next->due += next->periodMs;
        const HWND window = next->window;
        const UINT id = next->id;
        if (!IsWindow(window)) { // its window is gone: the timer went with it
            m_timers.erase(next);
            continue;
        }
        Record(EventKind::Delivery, window, id, 0, TRUE);
        DeliverPosted({window, WM_TIMER, id, 0});
    }
    // A handler that called Advance itself may have taken the clock beyond this point already, and
    // it must not go back.
    m_now = std::max(m_now, until);
}

bool CManualTimerClock::IsRunning(HWND window, UINT id) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
}

std::vector<CManualTimerClock::Event> CManualTimerClock::EventsOf(EventKind kind) const {
    std::vector<Event> events;
    for (const Event& event : m_events)
        if (event.kind == kind)
            events.push_back(event);
    return events;
}

std::vector<DWORD> CManualTimerClock::DeliveryTimes() const {
    std::vector<DWORD> times;
    for (const Event& event : EventsOf(EventKind::Delivery))
        times.push_back(event.time);
    return times;
}

std::vector<CManualTimerClock::Timer>::iterator CManualTimerClock::FindTimer(HWND window, UINT id) {
    return std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
}

void CManualTimerClock::Record(EventKind kind, HWND window, UINT id, UINT periodMs,
                               BOOL succeeded) {
    m_events.push_back({kind, GetTickCount(), window, id, periodMs, succeeded});
}
