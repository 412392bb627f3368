// Window timers of the message layer: a timer of an id and a period on a window, delivered to
// that window as WM_TIMER, and the millisecond clock they run on.
//
// A timer belongs to a window of the message layer (MessageWindow.h); a timer of a window that
// is destroyed never fires again. The Qt message layer implements CWindowTimers; until it
// installs itself, and in tests, others stand in (see ManualTimerClock.h).
#pragma once

#include "platform/MessageWindow.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"

class CWindowTimers {
public:
    virtual ~CWindowTimers() = default;

    // Starts timer `id` of `window`: a WM_TIMER with that id arrives periodMs after the start
    // and then every periodMs until the timer is killed. Starting an id that runs replaces it
    // and restarts its interval. Answers FALSE, changing nothing, when the timer cannot be
    // created; a null window and a period of 0 are refused.
    virtual BOOL SetTimer(HWND window, UINT id, UINT periodMs) = 0;
    // Stops timer `id` of `window`; no WM_TIMER of it arrives afterwards. Answers FALSE when
    // there is no such timer or it could not be stopped (it then keeps running).
    virtual BOOL KillTimer(HWND window, UINT id) = 0;
    // Milliseconds since an arbitrary start; wraps around every 2^32 ms.
    virtual DWORD GetTickCount() const = 0;
};

// The window timers in use. Until the message layer installs its own there is no message
// loop to deliver WM_TIMER: every start and kill answers FALSE, and the clock is the
// process's monotonic clock.
CWindowTimers& WindowTimers();
// Installs timers and answers the ones they replace; null restores the default.
CWindowTimers* SetWindowTimers(CWindowTimers* timers);
