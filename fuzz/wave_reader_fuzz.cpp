// The wave reader: every sound it answers must lie inside the bytes it was given.
#include "platform/WaveReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sound = ReadWave(std::span<const BYTE>(data, size));
    if (!sound)
        return 0;
    const BYTE* end = data + size;
    if (sound->samples.data() < data || sound->samples.data() + sound->samples.size() > end ||
        sound->samples.size() % sound->format.FrameBytes() != 0)
        std::abort();
    return 0;
}
