// The window messages of the program, with their numbers, and the notification codes that
// travel in WM_COMMAND.
#pragma once

#include "platform/WinTypes.h"

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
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
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
// wParam: the handle value of the window that changed the palette.
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;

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
