// The small keyboard below the box-input bar, apart from its window: its 48 keys (47
// characters and Caps) in four rows of square keys one pixel apart, and its two layouts.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <string_view>

inline constexpr int kMiniKeyCount = 48;
inline constexpr int kMiniCapsKey = 47;

// The characters of keys 0 to 46, plain and shifted.
inline constexpr std::string_view kMiniPlainLayout =
    "`1234567890-=\\qwertyuiop[]asdfghjkl;'zxcvbnm,./";
inline constexpr std::string_view kMiniShiftedLayout =
    "~!@#$%^&*()_+|QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?";
static_assert(kMiniPlainLayout.size() == kMiniKeyCount - 1);
static_assert(kMiniShiftedLayout.size() == kMiniKeyCount - 1);

// The key size and window height for the parent's text height.
constexpr int MiniKeySize(int textHeight) {
    return textHeight + 6;
}
constexpr int MiniKeyboardHeight(int textHeight) {
    return 4 * (textHeight + 8);
}

// The keys' rectangles for a key size: row 1 keys 0-13 from x = 2, row 2 keys 14-25, row 3
// keys 26-36 and row 4 keys 37-46 each indented half a key more, Caps from x = 2 to row 4's
// first key; rows k + 1 apart from y = 2. A key size below 1 counts as 1.
std::array<RECT, kMiniKeyCount> MiniKeyRects(int keySize);
// The key whose rectangle holds point (right and bottom edges outside), or -1.
int MiniKeyAt(const std::array<RECT, kMiniKeyCount>& keys, POINT point);
// The character of key (0 to 46) in the layout of shift; 0 for Caps and outside the keys.
char MiniKeyChar(int key, bool shift);
