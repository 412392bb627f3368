// Symbol values of the pen system: what a recognizer answers for each piece of ink, shared by
// the pen extension's results and the 16-bit recognizer's symbol elements.
#pragma once

#include <cstdint>

using SYV = std::uint32_t;

inline constexpr SYV SYV_NULL = 0;            // ends the list
inline constexpr SYV SYV_UNKNOWN = 1;         // ink that was not recognised
inline constexpr SYV SYV_EMPTY = 3;           // a box without ink, or one that was not read
inline constexpr SYV SYV_BEGINOR = 16;        // begin of alternatives
inline constexpr SYV SYV_ENDOR = 17;          // end of alternatives
inline constexpr SYV SYV_OR = 18;             // next alternative
inline constexpr SYV SYV_ANSI_BASE = 0x10000; // plus the character's unsigned byte (Windows-1252)
