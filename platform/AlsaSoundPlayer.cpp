/*
 * Plays wave data on an ALSA device from a worker thread that lives as long as the player. Play
 * parses the wave and leaves a copy in the single pending slot; Run takes it out and PlayJob
 * writes it to a device opened for that job alone. The mutex guards the pending job and the
 * playing and quit flags. Stopping works through m_generation: each job remembers the value it
 * started with and gives up once the number has moved on.
 */
#include "platform/AlsaSoundPlayer.h"

#include "platform/Diagnostics.h"

#include <alsa/asoundlib.h>
#include <chrono>

namespace {

constexpr unsigned kLatencyMicroseconds = 100000;

// Players alive; alsa-lib's cached configuration is freed when the last one goes.
std::atomic<int> g_players{0};
// Bounds how long a stop can go unnoticed between writes: at 22050 Hz, 1024 frames are about 46 ms
// of sound.
constexpr snd_pcm_uframes_t kFramesPerWrite = 1024;

// Opens and closes one playback device.
class CPcm {
public:
    CPcm(const std::string& device, const WaveFormat& format) {
        int error = snd_pcm_open(&m_pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
        if (error < 0) {
            TRACE("Sound device \"%s\" cannot be opened: %s\n", device.c_str(),
                  snd_strerror(error));
            // Null marks the device as unusable: PlayJob tests for it, and the destructor then has
            // nothing to close.
            m_pcm = nullptr;
            return;
        }
        const snd_pcm_format_t sampleFormat =
            format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        error = snd_pcm_set_params(m_pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                                   format.channels, format.sampleRate, 1, kLatencyMicroseconds);
        if (error < 0) {
            TRACE("Sound device \"%s\" refuses the format: %s\n", device.c_str(),
                  snd_strerror(error));
            snd_pcm_close(m_pcm);
            m_pcm = nullptr;
        }
    }
    ~CPcm() {
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }
    CPcm(const CPcm&) = delete;
    CPcm& operator=(const CPcm&) = delete;

    snd_pcm_t* Get() const { return m_pcm; }

private:
    snd_pcm_t* m_pcm = nullptr;
};

} // namespace

// The worker starts inside the initialiser list, which works because m_worker is declared last and
// the members Run uses already exist.
CAlsaSoundPlayer::CAlsaSoundPlayer(std::string device)
    : m_device(std::move(device)), m_worker([this] { Run(); }) {
    ++g_players;
}

CAlsaSoundPlayer::~CAlsaSoundPlayer() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_pending.reset();
        // Makes a job in progress give up, so the join below does not wait for the whole sound.
        ++m_generation;
    }
    m_wake.notify_all();
    m_worker.join();
    // alsa-lib caches its configuration for the life of the process.
    if (--g_players == 0)
        snd_config_update_free_global();
}

// The current sound stops even when the new wave turns out to be unreadable and the answer is
// false. True means queued, not played: device failures show up later in m_failed.
bool CAlsaSoundPlayer::Play(std::span<const BYTE> wave) {
    Stop();
    const auto sound = ReadWave(wave);
    if (!sound)
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_pending = Job{sound->format, {sound->samples.begin(), sound->samples.end()}};
    }
    m_wake.notify_all();
    return true;
}

void CAlsaSoundPlayer::Stop() {
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    ++m_generation;
}

bool CAlsaSoundPlayer::IsBusy() const {
    std::lock_guard lock(m_mutex);
    return m_playing || m_pending.has_value();
}

void CAlsaSoundPlayer::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_pending.has_value(); });
        if (m_quit)
            return;
        const Job job = std::move(*m_pending);
        m_pending.reset();
        // Read under the same lock that took the job, so any later Stop changes the number and
        // cancels this job, even before the device is open.
        const unsigned generation = m_generation.load();
        // Set before the lock is released, so IsBusy sees no gap between waiting and playing.
        m_playing = true;
        lock.unlock();
        if (!PlayJob(job, generation))
            ++m_failed;
        lock.lock();
        m_playing = false;
    }
}

bool CAlsaSoundPlayer::PlayJob(const Job& job, unsigned generation) {
    CPcm pcm(m_device, job.format);
    if (!pcm.Get())
        return false;
    const unsigned frameBytes = job.format.FrameBytes();
    // Rounds down: bytes of an incomplete last frame are not played.
    const snd_pcm_uframes_t frames = job.samples.size() / frameBytes;
    snd_pcm_uframes_t done = 0;
    while (done < frames && !Cancelled(generation)) {
        const snd_pcm_uframes_t count = std::min(kFramesPerWrite, frames - done);
        snd_pcm_sframes_t written =
            snd_pcm_writei(pcm.Get(), job.samples.data() + done * frameBytes, count);
        // A successful recovery returns 0, so done stays put and the same frames are written
        // again.
        if (written < 0)
            written = snd_pcm_recover(pcm.Get(), static_cast<int>(written), 1);
        if (written < 0) {
            TRACE("Sound device \"%s\" failed: %s\n", m_device.c_str(),
                  snd_strerror(static_cast<int>(written)));
            return false;
        }
        done += static_cast<snd_pcm_uframes_t>(written);
    }
    // Let the device play out what it holds, unless stopped meanwhile.
    snd_pcm_sframes_t delay = 0;
    while (!Cancelled(generation) && snd_pcm_delay(pcm.Get(), &delay) == 0 && delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    snd_pcm_drop(pcm.Get());
    // A cancelled job counts as neither finished nor failed.
    if (!Cancelled(generation))
        ++m_finished;
    return true;
}
