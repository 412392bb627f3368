// The sound player: plays a wave image from memory without waiting, one sound at a time for
// the whole process. A new play ends the current sound first, even when the new one cannot
// play; Stop ends whatever plays.
#pragma once

#include "platform/WinTypes.h"

#include <span>
#include <string>
#include <vector>

class CSoundPlayer {
public:
    virtual ~CSoundPlayer() = default;
    // Returns at once. False when the image is not a wave the player can play (traced); the
    // bytes may be freed as soon as Play returns.
    virtual bool Play(std::span<const BYTE> wave) = 0;
    virtual void Stop() = 0;
};

// The process-wide player: the ALSA player on the "default" device unless another is installed.
CSoundPlayer& SoundPlayer();
// Installs a player and answers the one it replaces; null restores the ALSA player.
CSoundPlayer* SetSoundPlayer(CSoundPlayer* player);

// Test double, installed while it lives: records the plays with their bytes and the stops.
class CRecordingSoundPlayer final : public CSoundPlayer {
public:
    struct Event {
        bool play; // false: a stop
        std::vector<BYTE> wave;
    };

    CRecordingSoundPlayer();
    ~CRecordingSoundPlayer() override;
    CRecordingSoundPlayer(const CRecordingSoundPlayer&) = delete;
    CRecordingSoundPlayer& operator=(const CRecordingSoundPlayer&) = delete;

    bool Play(std::span<const BYTE> wave) override;
    void Stop() override;

    const std::vector<Event>& Events() const { return m_events; }
    int PlayCount() const;
    int StopCount() const;
    void Clear() { m_events.clear(); }

private:
    CSoundPlayer* m_previous;
    std::vector<Event> m_events;
};
