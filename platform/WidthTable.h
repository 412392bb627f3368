// The advance widths of the character codes 0 to 255 of one font, and their stored form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Widths in the units the font was measured in (document units for the font table).
using WidthTable = std::array<std::int16_t, 256>;

// 256 signed 16-bit widths, little-endian, code 0 first.
inline constexpr std::size_t WIDTH_TABLE_STORED_SIZE = 512;
using WidthTableBytes = std::array<std::uint8_t, WIDTH_TABLE_STORED_SIZE>;

WidthTableBytes WriteWidthTable(const WidthTable& widths);
// Reads the first 512 bytes of `bytes` into `out`. Answers false, leaving `out` untouched, when
// fewer than 512 bytes are given.
bool ReadWidthTable(std::span<const std::uint8_t> bytes, WidthTable& out);
