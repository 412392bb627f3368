/*
 * Converts a LOGFONT to and from its 50-byte stored form, field by field at explicit offsets, so
 * that neither struct padding nor the machine's byte order reaches the stored bytes. Writer and
 * reader must agree on every offset: a change to one needs the same change to the other.
 */
#include "platform/LogFont.h"

namespace {

// Stores the low byte first. Going through the unsigned type keeps the bit pattern of negative
// values: -12 is 0xfff4 and is stored as f4 ff.
void PutShort(std::uint8_t* at, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    at[0] = static_cast<std::uint8_t>(bits & 0xff);
    at[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t GetShort(const std::uint8_t* at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

// Five 16-bit fields and eight single bytes come before the face: 10 + 8 = 18, and 18 + 32 = 50.
constexpr std::size_t kFaceOffset = 18;

} // namespace

LogFontBytes WriteLogFont(const LOGFONT& font) {
    LogFontBytes bytes{};
    PutShort(&bytes[0], font.lfHeight);
    PutShort(&bytes[2], font.lfWidth);
    PutShort(&bytes[4], font.lfEscapement);
    PutShort(&bytes[6], font.lfOrientation);
    PutShort(&bytes[8], font.lfWeight);
    bytes[10] = font.lfItalic;
    bytes[11] = font.lfUnderline;
    bytes[12] = font.lfStrikeOut;
    bytes[13] = font.lfCharSet;
    bytes[14] = font.lfOutPrecision;
    bytes[15] = font.lfClipPrecision;
    bytes[16] = font.lfQuality;
    bytes[17] = font.lfPitchAndFamily;
    // Copies the whole field, including whatever follows the first NUL.
    for (std::size_t i = 0; i < LF_FACESIZE; ++i)
        bytes[kFaceOffset + i] = static_cast<std::uint8_t>(font.lfFaceName[i]);
    return bytes;
}

bool ReadLogFont(std::span<const std::uint8_t> bytes, LOGFONT& out) {
    if (bytes.size() < LOGFONT_STORED_SIZE)
        return false;
    LOGFONT font;
    font.lfHeight = GetShort(&bytes[0]);
    font.lfWidth = GetShort(&bytes[2]);
    font.lfEscapement = GetShort(&bytes[4]);
    font.lfOrientation = GetShort(&bytes[6]);
    font.lfWeight = GetShort(&bytes[8]);
    font.lfItalic = bytes[10];
    font.lfUnderline = bytes[11];
    font.lfStrikeOut = bytes[12];
    font.lfCharSet = bytes[13];
    font.lfOutPrecision = bytes[14];
    font.lfClipPrecision = bytes[15];
    font.lfQuality = bytes[16];
    font.lfPitchAndFamily = bytes[17];
    for (std::size_t i = 0; i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = static_cast<char>(bytes[kFaceOffset + i]);
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
    out = font;
    return true;
}
