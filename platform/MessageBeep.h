// The message beep: the system's sound for a kind of message. The shell installs the player
// that makes the sound; until then a beep does nothing.
#pragma once

#include "platform/WinTypes.h"

#include <vector>

inline constexpr UINT MB_ICONASTERISK = 0x40;

class CBeepPlayer {
public:
    virtual ~CBeepPlayer() = default;
    virtual void Beep(UINT type) = 0;
};

// Installs a player and answers the one it replaces; null plays nothing.
CBeepPlayer* SetBeepPlayer(CBeepPlayer* player);
void MessageBeep(UINT type);

// Test double: records the type of every beep while it is installed (for its lifetime).
class CRecordingBeepPlayer final : public CBeepPlayer {
public:
    CRecordingBeepPlayer() : m_previous(SetBeepPlayer(this)) {}
    ~CRecordingBeepPlayer() override { SetBeepPlayer(m_previous); }
    CRecordingBeepPlayer(const CRecordingBeepPlayer&) = delete;
    CRecordingBeepPlayer& operator=(const CRecordingBeepPlayer&) = delete;

    void Beep(UINT type) override { beeps.push_back(type); }
    std::vector<UINT> beeps;

private:
    CBeepPlayer* m_previous;
};
