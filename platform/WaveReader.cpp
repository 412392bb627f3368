/*
 * Finds the format and the sample data of a wave image and answers a view into the caller's bytes,
 * which must therefore outlive the sound. ReadWave checks the outer header, walks the chunks until
 * it has both parts or runs out of bytes, and only then judges the format's values.
 */
#include "platform/WaveReader.h"

#include "platform/Diagnostics.h"

#include <cstring>

namespace {

constexpr WORD kFormatPcm = 1;

std::uint32_t Read32(std::span<const BYTE> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

WORD Read16(std::span<const BYTE> bytes, std::size_t at) {
    return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8);
}

bool TagIs(std::span<const BYTE> bytes, std::size_t at, const char* tag) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

std::optional<WaveSound> Refuse(const char* reason) {
    TRACE("Wave image not played: %s\n", reason);
    return std::nullopt;
}

} // namespace

std::optional<WaveSound> ReadWave(std::span<const BYTE> bytes) {
    if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE"))
        return Refuse("not a RIFF WAVE image");
    std::optional<WaveFormat> format;
    std::optional<std::span<const BYTE>> data;
    std::size_t at = 12;
    // The offset never passes the end here, so the unsigned subtraction cannot wrap.
    while (bytes.size() - at >= 8 && !(format && data)) {
        const std::size_t size = Read32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t present = bytes.size() - body;
        if (TagIs(bytes, at, "fmt ")) {
            // Sixteen bytes cover the furthest field read below, the two bytes at offset 14.
            if (size < 16 || size > present)
                return Refuse("format chunk cut short");
            if (Read16(bytes, body) != kFormatPcm)
                return Refuse("not PCM");
            format = WaveFormat{Read16(bytes, body + 2), Read32(bytes, body + 4),
                                Read16(bytes, body + 14)};
        } else if (TagIs(bytes, at, "data")) {
            data = bytes.subspan(body, size < present ? size : present);
        }
        if (size >= present)
            break; // the chunk runs to the end of the bytes or past it
        // An odd chunk is followed by a pad byte: a body at 20 of size 5 puts the next chunk at
        // 26.
        at = body + size + (size & 1);
        if (at > bytes.size())
            break;
    }
    if (!format)
        return Refuse("no format chunk");
    if (!data)
        return Refuse("no data chunk");
    if (format->channels < 1 || format->channels > 2)
        return Refuse("not one or two channels");
    if (format->bitsPerSample != 8 && format->bitsPerSample != 16)
        return Refuse("not 8 or 16 bits a sample");
    if (format->sampleRate == 0)
        return Refuse("no sample rate");
    const std::size_t frameBytes = format->FrameBytes();
    // Rounds down to whole frames: 16-bit stereo has frames of 4 bytes, so 10 bytes of data yield
    // 8. The checks above keep frameBytes at 1 or more, so the division is defined.
    return WaveSound{*format, data->first(data->size() / frameBytes * frameBytes)};
}
