// Decoders of the PDF standard's ASCIIHexDecode and ASCII85Decode filters, written from the
// standard's rules, to check what the encoders write: white space is ignored, each stream
// must end in its end mark, and anything else answers nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline bool IsPdfWhiteSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Pairs of hexadecimal digits (either case) up to ">"; an odd last digit is followed by an
// implied 0.
inline std::optional<std::vector<std::uint8_t>> DecodeAsciiHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (IsPdfWhiteSpace(c))
            continue;
        if (c == '>') {
            if (high >= 0)
                bytes.push_back(static_cast<std::uint8_t>(high << 4));
            return bytes;
        }
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return std::nullopt; // no end mark
}

// Groups of five characters "!" to "u" (a group of value 2^32 or more is an error), "z" for
// four zero bytes between groups, a last group of 2 to 4 characters for 1 to 3 bytes, and
// "~>" at the end.
inline std::optional<std::vector<std::uint8_t>> DecodeAscii85(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint64_t value = 0;
    int count = 0;
    auto emit = [&](int n) {
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsPdfWhiteSpace(c))
            continue;
        if (c == '~') {
            if (i + 1 >= text.size() || text[i + 1] != '>' || count == 1)
                return std::nullopt;
            if (count > 0) {
                for (int pad = count; pad < 5; ++pad)
                    value = value * 85 + 84;
                if (value > 0xFFFFFFFFu)
                    return std::nullopt;
                emit(count - 1);
            }
            return bytes;
        }
        if (c == 'z' && count == 0) {
            bytes.insert(bytes.end(), 4, 0);
            continue;
        }
        if (c < '!' || c > 'u')
            return std::nullopt;
        value = value * 85 + static_cast<std::uint64_t>(c - '!');
        if (++count == 5) {
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
            emit(4);
            value = 0;
            count = 0;
        }
    }
    return std::nullopt; // no end mark
}
