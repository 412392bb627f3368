// The logical font of the window system: what a font is asked for with, and its stored form.
// Zero-initialised; the face name is always NUL-terminated within its 32 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    std::int16_t lfHeight = 0; // negative: character height; positive: cell height
    std::int16_t lfWidth = 0;  // average character width; 0: the natural width
    std::int16_t lfEscapement = 0;
    std::int16_t lfOrientation = 0;
    std::int16_t lfWeight = 0; // 400 normal, 700 bold
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};

    // Copies at most 31 characters and pads the rest with NULs.
    void SetFaceName(std::string_view face) {
        for (int i = 0; i < LF_FACESIZE; ++i)
            lfFaceName[i] = i < LF_FACESIZE - 1 && static_cast<std::size_t>(i) < face.size()
                                ? face[static_cast<std::size_t>(i)]
                                : '\0';
    }
    // Up to the first NUL.
    std::string_view FaceName() const {
        std::size_t length = 0;
        while (length < LF_FACESIZE && lfFaceName[length])
            ++length;
        return {lfFaceName, length};
    }
};

// The stored form of a LOGFONT in files, the clipboard and packets: the fields in declaration
// order, 16-bit values little-endian, the face name at offset 18.
inline constexpr std::size_t LOGFONT_STORED_SIZE = 50;
using LogFontBytes = std::array<std::uint8_t, LOGFONT_STORED_SIZE>;

LogFontBytes WriteLogFont(const LOGFONT& font);
// Reads the first 50 bytes of `bytes` into `out`. Answers false, leaving `out` untouched, when
// fewer than 50 bytes are given. The bytes are kept as read, except that byte 31 of the face
// becomes 0, so that the face always ends within its field.
bool ReadLogFont(std::span<const std::uint8_t> bytes, LOGFONT& out);
