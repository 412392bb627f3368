// The basic types and macros of the 16-bit window system, with our own definitions.
// POINT, SIZE and RECT are the 16-bit device forms the program works with.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
// A message's two parameters and its result.
using WPARAM = UINT;
using LPARAM = LONG;
using LRESULT = LONG;
using COLORREF = std::uint32_t; // 0x00bbggrr

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

constexpr WORD LOWORD(DWORD value) {
    return static_cast<WORD>(value & 0xffff);
}
constexpr WORD HIWORD(DWORD value) {
    return static_cast<WORD>(value >> 16);
}
constexpr DWORD MAKELONG(WORD low, WORD high) {
    return DWORD{low} | (DWORD{high} << 16);
}

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return COLORREF{red} | (COLORREF{green} << 8) | (COLORREF{blue} << 16);
}
constexpr BYTE GetRValue(COLORREF color) {
    return static_cast<BYTE>(color & 0xff);
}
constexpr BYTE GetGValue(COLORREF color) {
    return static_cast<BYTE>((color >> 8) & 0xff);
}
constexpr BYTE GetBValue(COLORREF color) {
    return static_cast<BYTE>((color >> 16) & 0xff);
}

struct POINT {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// The window system's half-open point-in-rectangle test.
constexpr BOOL PtInRect(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}
