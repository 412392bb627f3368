/*
 * Writes buffered bytes as hexadecimal text, whole groups in Encode and the rest with the end mark
 * in Finish.
 */
#include "document/AsciiHexFilter.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
// 24 digits and one separator.
constexpr std::size_t kGroupText = 2 * CAsciiHexFilter::kGroupBytes + 1;

char* PutHex(char* text, const BYTE* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        *text++ = kDigits[bytes[i] >> 4];
        *text++ = kDigits[bytes[i] & 15];
    }
    return text;
}

} // namespace

CAsciiHexFilter::CAsciiHexFilter(CFile& output) : CPdfFilter(output) {
    SetThreshold(kThreshold);
}

void CAsciiHexFilter::Encode() {
    EncodeGroups(kGroupBytes, kGroupText, [this](char* text, const BYTE* bytes) {
        text = PutHex(text, bytes, kGroupBytes);
        *text++ = CountGroup() % 3 == 0 ? '\n' : ' ';
        return text;
    });
}

void CAsciiHexFilter::Finish() {
    // Whole groups must go first: the text buffer below has room for one group of digits and the
    // two closing characters, so fewer than 12 bytes may remain.
    Encode();
    const std::uint32_t left = FillCount();
    char* const text = TextBuffer(2 * kGroupBytes + 2);
    char* end = PutHex(text, Buffer(), left);
    if (left > 0)
        CountGroup();
    *end++ = '>';
    *end++ = '\n';
    WriteText(text, static_cast<std::size_t>(end - text));
    Consume(left);
}
