// The window messages of the program, with their numbers, and the notification codes that
// travel in WM_COMMAND.
#pragma once

#include "platform/WinTypes.h"

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
// wParam: the window under the cursor; lParam: LOWORD the hit code (HTCLIENT for the client
// area), HIWORD the mouse message that moved the cursor (0 when none).
inline constexpr UINT WM_SETCURSOR = 0x0020;
// wParam: TRUE when the window is being shown; lParam: 0.
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
// lParam: the changed section as a const char* (null: any section), carried by SendMessage
// only.
inline constexpr UINT WM_WININICHANGE = 0x001A;
// wParam: LOWORD the command or control id, HIWORD the notification code (0 for menus,
// accelerators and buttons).
inline constexpr UINT WM_COMMAND = 0x0111;
// wParam: the timer's id; lParam: 0.
inline constexpr UINT WM_TIMER = 0x0113;
// The left-button mouse messages. wParam: the MK_ key-state flags; lParam: the client point,
// x in the low and y in the high 16 bits (MakePointParam).
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
// wParam: the handle value of the window that changed the palette.
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;

// Key-state flags of the mouse messages.
inline constexpr WORD MK_LBUTTON = 0x0001;
inline constexpr WORD MK_RBUTTON = 0x0002;
inline constexpr WORD MK_SHIFT = 0x0004;
inline constexpr WORD MK_CONTROL = 0x0008;
// WM_SETCURSOR's hit code for the client area.
inline constexpr UINT HTCLIENT = 1;

// A client point as a mouse message's lParam: each coordinate saturated into 16 bits, never
// wrapped, so that a point far outside a captured window stays on its side.
constexpr LPARAM MakePointParam(long long x, long long y) {
    const auto saturate = [](long long v) {
        return static_cast<WORD>(static_cast<std::int16_t>(v < -32768  ? -32768
                                                           : v > 32767 ? 32767
                                                                       : v));
    };
    return static_cast<LPARAM>(static_cast<DWORD>(saturate(x)) |
                               (static_cast<DWORD>(saturate(y)) << 16));
}
// The point of a mouse message's lParam, each coordinate sign-extended.
constexpr POINT PointFromParam(LPARAM param) {
    const auto bits = static_cast<DWORD>(param);
    return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

// Combo-box notifications.
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_KILLFOCUS = 4;

// Scroll codes of WM_HSCROLL and WM_VSCROLL: what the user did on a scroll bar. LINE and PAGE
// codes name the vertical direction; on a horizontal bar UP is left and DOWN right.
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_THUMBPOSITION = 4; // the thumb was released at the position
inline constexpr UINT SB_THUMBTRACK = 5;    // the thumb is being dragged through the position

// States of an owner-drawn item.
inline constexpr UINT ODS_SELECTED = 0x0001; // a button held down
