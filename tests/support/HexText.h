// Bytes as upper-case hexadecimal text, for test messages and expected values.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Two digits per byte, each pair followed by separator (none when it is 0).
inline std::string HexText(std::span<const std::uint8_t> bytes, char separator = 0) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        if (separator)
            text += separator;
    }
    return text;
}
