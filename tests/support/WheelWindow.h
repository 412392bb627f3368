// Stands in for the main frame in tests of timers: every WM_TIMER goes to the wheel.
#pragma once

#include "net/TimerWheel.h"
#include "platform/MessageWindow.h"
#include "platform/Messages.h"

class CWheelWindow final : public CMessageWindow {
public:
    explicit CWheelWindow(CTimerWheel& wheel) : m_wheel(wheel) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_TIMER)
            m_wheel.OnTick(wParam);
        return 0;
    }

private:
    CTimerWheel& m_wheel;
};
