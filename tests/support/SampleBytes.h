// Repeatable sample inputs for tests and benchmarks: random bytes and text-like bytes made of
// words from a fixed list, both from a seed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// SplitMix64: the same sequence on every platform and library, unlike the standard
// distributions.
class SampleRandom {
public:
    explicit SampleRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value in [0, bound); bound must not be 0.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

inline std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint64_t seed) {
    SampleRandom random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random.Next() >> 56);
    return bytes;
}

inline std::vector<std::uint8_t> TextLikeBytes(std::size_t count, std::uint64_t seed) {
    static constexpr std::array<std::string_view, 24> kWords = {
        "the",  "pen",    "writes", "on",     "a",     "page", "of",    "notes",
        "ink",  "stroke", "word",   "and",    "board", "peer", "sends", "every",
        "line", "to",     "its",    "others", "while", "text", "flows", "here"};
    SampleRandom random(seed);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count + 16);
    while (bytes.size() < count) {
        const std::string_view word = kWords[random.Below(kWords.size())];
        bytes.insert(bytes.end(), word.begin(), word.end());
        bytes.push_back(random.Below(12) == 0 ? '\n' : ' ');
    }
    bytes.resize(count);
    return bytes;
}
