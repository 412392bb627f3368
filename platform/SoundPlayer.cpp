/*
 * Holds the pointer by which the process's player is swapped, and a recording double that swaps
 * itself in and out.
 */
#include "platform/SoundPlayer.h"

#include "platform/AlsaSoundPlayer.h"

namespace {

CSoundPlayer* g_player = nullptr;

CSoundPlayer& DefaultPlayer() {
    static CAlsaSoundPlayer player("default");
    return player;
}

} // namespace

CSoundPlayer& SoundPlayer() {
    return g_player ? *g_player : DefaultPlayer();
}

// A null answer stands for the ALSA player; handing it back restores that player without
// constructing it here.
CSoundPlayer* SetSoundPlayer(CSoundPlayer* player) {
    CSoundPlayer* previous = g_player;
    g_player = player;
    return previous;
}

CRecordingSoundPlayer::CRecordingSoundPlayer() : m_previous(SetSoundPlayer(this)) {}

// Nested doubles must end in reverse order of creation, or this reinstalls one already destroyed.
CRecordingSoundPlayer::~CRecordingSoundPlayer() {
    SetSoundPlayer(m_previous);
}

bool CRecordingSoundPlayer::Play(std::span<const BYTE> wave) {
    // Copies the bytes, since the caller may free them after Play.
    m_events.push_back({true, {wave.begin(), wave.end()}});
    return true;
}

void CRecordingSoundPlayer::Stop() {
    m_events.push_back({false, {}});
}

int CRecordingSoundPlayer::PlayCount() const {
    int count = 0;
    for (const Event& event : m_events)
        count += event.play;
    return count;
}

int CRecordingSoundPlayer::StopCount() const {
    return static_cast<int>(m_events.size()) - PlayCount();
}
