// The sound player on an ALSA device. One worker thread opens the device, plays and closes
// it, so Play and Stop never wait on the device; the worker plays from its own copy of the
// samples. Where the device cannot be opened the failure is traced and the player stays
// ready for the next play.
#pragma once

#include "platform/SoundPlayer.h"
#include "platform/WaveReader.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class CAlsaSoundPlayer final : public CSoundPlayer {
public:
    explicit CAlsaSoundPlayer(std::string device);
    // Stops playback and joins the worker.
    ~CAlsaSoundPlayer() override;
    CAlsaSoundPlayer(const CAlsaSoundPlayer&) = delete;
    CAlsaSoundPlayer& operator=(const CAlsaSoundPlayer&) = delete;

    bool Play(std::span<const BYTE> wave) override;
    void Stop() override;

    // For tests: sounds played to their end, and devices that failed to open or play.
    int FinishedCount() const { return m_finished.load(); }
    int FailedCount() const { return m_failed.load(); }
    bool IsBusy() const; // a sound is waiting or playing

private:
    struct Job {
        WaveFormat format;
        std::vector<BYTE> samples;
    };

    void Run();
    // Plays one job; answers false when the device failed.
    bool PlayJob(const Job& job, unsigned generation);
    bool Cancelled(unsigned generation) const { return m_generation.load() != generation; }

    const std::string m_device;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_pending;
    bool m_playing = false;
    bool m_quit = false;
    std::atomic<unsigned> m_generation{0}; // grows with every play and stop
    std::atomic<int> m_finished{0};
    std::atomic<int> m_failed{0};
    std::thread m_worker;
};
