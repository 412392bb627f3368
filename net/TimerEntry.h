// One software timer of the timer wheel: its owner, id and parameter, period and countdown.
#pragma once

#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CTimerClient;

enum class TimerState : std::int16_t {
    Active = 1, // counting down
    Firing = 2, // its owner is being called in the current tick
    Killed = 3, // removed at the end of the current tick; its owner is never called again
};

// Created and deleted by the wheel only. An entry is identified by (owner, id, param).
class TimerEntry : public CObject {
    DECLARE_DYNCREATE(TimerEntry)

public:
    TimerEntry() = default;

    bool Is(const CTimerClient* owner, WORD id, const void* param) const {
        return m_owner == owner && m_id == id && m_param == param;
    }

    TimerState m_state = TimerState::Active;
    CTimerClient* m_owner = nullptr; // not owned
    WORD m_id = 0;
    std::int16_t m_period = 0;    // milliseconds, 0 to 32767
    std::int16_t m_countdown = 0; // milliseconds left; the period at creation and after firing
    void* m_param = nullptr;      // handed back to the owner; not owned
};
