/*
 * Turns buffered bytes into base-85 text. Encode writes whole groups as they become available;
 * Finish runs it once more, then writes the short last group and the end mark.
 */
#include "document/Ascii85Filter.h"

#include "platform/Diagnostics.h"

#include <cstring>

namespace {

// The most text one group makes: five characters and a line feed.
constexpr std::size_t kGroupText = 6;

std::uint32_t GroupValue(const BYTE* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

// Fills the text from the last digit back, since each remainder is the lowest digit left: 85 gives
// "!!!", then a quote mark, then "!".
std::array<char, 5> EncodeAscii85Group(std::uint32_t value) {
    std::array<char, 5> text;
    for (int i = 4; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('!' + value % 85);
        value /= 85;
    }
    return text;
}

CAscii85Filter::CAscii85Filter(CFile& output) : CPdfFilter(output) {
    SetThreshold(kThreshold);
}

void CAscii85Filter::Encode() {
    EncodeGroups(kGroupBytes, kGroupText, [this](char* text, const BYTE* bytes) {
        if (const std::uint32_t value = GroupValue(bytes); value == 0) {
            *text++ = 'z';
        } else {
            const std::array<char, 5> digits = EncodeAscii85Group(value);
            std::memcpy(text, digits.data(), digits.size());
            text += digits.size();
        }
        // The group is counted before the test, so the break follows the sixth group and not the
        // first.
        if (CountGroup() % 6 == 0)
            *text++ = '\n';
        return text;
    });
}

void CAscii85Filter::Finish() {
    Encode();
    const std::uint32_t left = FillCount();
    ASSERT(left < kGroupBytes);
    char* const text = TextBuffer(kGroupText + 3);
    char* end = text;
    if (left > 0 && left < kGroupBytes) {
        BYTE padded[kGroupBytes] = {};
        std::memcpy(padded, Buffer(), left);
        const std::array<char, 5> digits = EncodeAscii85Group(GroupValue(padded));
        // n bytes need n + 1 digits: a lone 0xFF is padded to 0xFF000000 and written as "rr". A
        // zero remainder keeps its "!" digits, because "z" stands for four whole bytes.
        std::memcpy(end, digits.data(), left + 1);
        end += left + 1;
        CountGroup();
    }
    std::memcpy(end, "~>\n", 3);
    end += 3;
    WriteText(text, static_cast<std::size_t>(end - text));
    Consume(left);
}
