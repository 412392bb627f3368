/*
 * Places the keys of a small keyboard as one rectangle per key index, and answers which key holds
 * a point and which character a key stands for. The index ties the functions together:
 * MiniKeyRects orders its array by it, MiniKeyAt returns it and MiniKeyChar takes it. No state is
 * kept between calls.
 */
#include "pen/MiniKeyboardLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Row {
    int first; // key index
    int count;
};
constexpr std::array<Row, 4> kRows{{{0, 14}, {14, 12}, {26, 11}, {37, 10}}};

RECT Square(int left, int top, int right, int bottom) {
    return RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

} // namespace

std::array<RECT, kMiniKeyCount> MiniKeyRects(int keySize) {
    // A size that fits 16-bit rectangles however many keys a row holds.
    const int k = std::clamp(keySize, 1, 2000);
    const int half = (k + 1) / 2;
    // For k = 20, half is 10, so the rows start at 2, 23, 33 and 43, and Caps, ending one pixel
    // before row 4, spans 2 to 42.
    const std::array<int, 4> starts{2, k + 3, k + 3 + half, k + 3 + 2 * half};
    std::array<RECT, kMiniKeyCount> keys{};
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const int top = 2 + static_cast<int>(row) * (k + 1);
        for (int n = 0; n < kRows[row].count; ++n) {
            const int left = starts[row] + n * (k + 1);
            keys[static_cast<std::size_t>(kRows[row].first + n)] =
                Square(left, top, left + k, top + k);
        }
    }
    const int top = 2 + 3 * (k + 1);
    keys[kMiniCapsKey] = Square(2, top, starts[3] - 1, top + k);
    return keys;
}

int MiniKeyAt(const std::array<RECT, kMiniKeyCount>& keys, POINT point) {
    for (int key = 0; key < kMiniKeyCount; ++key) {
        const RECT& r = keys[static_cast<std::size_t>(key)];
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return key;
    }
    return -1;
}

char MiniKeyChar(int key, bool shift) {
    // Also turns away the -1 of MiniKeyAt, so its result can be passed straight in.
    if (key < 0 || key >= kMiniCapsKey)
        return 0;
    return (shift ? kMiniShiftedLayout : kMiniPlainLayout)[static_cast<std::size_t>(key)];
}
