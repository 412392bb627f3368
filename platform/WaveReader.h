// Reads a wave image from memory: "RIFF" ... "WAVE", chunks walked with every size checked
// against the bytes present (odd sizes padded), "fmt " and "data" in either order. Only PCM
// of 8 or 16 bits in one or two channels is played; a data chunk longer than the bytes
// present yields the whole frames that are there.
#pragma once

#include "platform/WinTypes.h"

#include <optional>
#include <span>

struct WaveFormat {
    unsigned channels = 0;      // 1 or 2
    unsigned sampleRate = 0;    // frames a second, above 0
    unsigned bitsPerSample = 0; // 8 (unsigned samples) or 16 (signed little-endian)
    unsigned FrameBytes() const { return channels * bitsPerSample / 8; }
    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

struct WaveSound {
    WaveFormat format;
    std::span<const BYTE> samples; // whole frames only, inside the bytes read
};

// The sound of a wave image; nothing, with a trace of the reason, for anything else.
std::optional<WaveSound> ReadWave(std::span<const BYTE> bytes);
