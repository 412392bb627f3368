// The base of every owner of software timers on the timer wheel.
#pragma once

#include "platform/Object.h"
#include "platform/WinTypes.h"

class CTimerClient : public CObject {
    DECLARE_DYNAMIC(CTimerClient)

public:
    // Removes every timer of this owner from the wheel, so that none outlives it. Owners whose
    // destructors do so themselves are fine: the second removal finds nothing.
    ~CTimerClient() override;

    // A timer of this owner ran out; id and param are those given to CTimerWheel::SetTimer.
    // Called from inside a tick of the wheel: it may set and kill timers, its own included,
    // run a modal loop, and delete this owner.
    virtual void OnTimer(UINT id, void* param) = 0;

protected:
    CTimerClient() = default;
};
