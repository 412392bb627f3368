// Wave file images made in tests: chunks assembled in any order, PCM tones of any shape.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace wave {

using Bytes = std::vector<std::uint8_t>;

inline void Append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void Append16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A chunk with its tag and body; announced overrides the size field (to lie about it).
inline Bytes Chunk(const std::string& tag, const Bytes& body, long long announced = -1) {
    Bytes b(tag.begin(), tag.end());
    Append32(b, static_cast<std::uint32_t>(announced >= 0 ? announced : body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2)
        b.push_back(0);
    return b;
}

inline Bytes Format(unsigned channels, unsigned rate, unsigned bits, unsigned tag = 1) {
    Bytes b;
    Append16(b, tag);
    Append16(b, channels);
    Append32(b, rate);
    Append32(b, rate * channels * bits / 8);
    Append16(b, channels * bits / 8);
    Append16(b, bits);
    return b;
}

inline Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes b{'R', 'I', 'F', 'F'};
    Append32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A 440 Hz tone of that many frames, 16-bit mono.
inline Bytes Tone(unsigned frames, unsigned rate = 8000) {
    Bytes samples;
    for (unsigned i = 0; i < frames; ++i)
        Append16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                              8000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
    return Riff({Chunk("fmt ", Format(1, rate, 16)), Chunk("data", samples)});
}

} // namespace wave
