/*
 * Converts widths to and from stored bytes with shifts, so the layout does not depend on the
 * machine's byte order.
 */
#include "platform/WidthTable.h"

WidthTableBytes WriteWidthTable(const WidthTable& widths) {
    WidthTableBytes bytes{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // The unsigned copy keeps a negative width's bits: -2 becomes 0xFFFE, stored as FE, FF.
        const auto bits = static_cast<std::uint16_t>(widths[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(bits & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);
    }
    return bytes;
}

bool ReadWidthTable(std::span<const std::uint8_t> bytes, WidthTable& out) {
    if (bytes.size() < WIDTH_TABLE_STORED_SIZE)
        return false;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return true;
}
