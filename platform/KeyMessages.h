// The keyboard and focus messages of the window system, with their handler entries.
//
// WM_KEYDOWN, WM_KEYUP and WM_CHAR carry in lParam the repeat count (low word) and the key
// flags (high word: bits 0-7 the scan code, 8 an extended key, 13 Alt held, 14 the key was
// down before, 15 the key is being released). The codes and flags are the window system's,
// whatever the local keyboard: they travel to peers as they are.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/Messages.h"
#include "platform/WindowHandle.h"

// wParam: the window that loses (gets) the focus, or 0.
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
// wParam: the virtual-key code.
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
// wParam: the character as a Windows-1252 byte.
inline constexpr UINT WM_CHAR = 0x0102;

// The high word of a key message's lParam.
inline constexpr WORD KF_EXTENDED = 0x0100;
inline constexpr WORD KF_ALTDOWN = 0x2000;
inline constexpr WORD KF_REPEAT = 0x4000; // the key was already down: an auto-repeat
inline constexpr WORD KF_UP = 0x8000;

constexpr LPARAM MakeKeyParam(WORD repeat, WORD flags) {
    return static_cast<LPARAM>(static_cast<DWORD>(repeat) | (static_cast<DWORD>(flags) << 16));
}

// void fn(UINT code, UINT repeat, UINT flags), for WM_CHAR, WM_KEYDOWN and WM_KEYUP.
#define TANDREL_KEY_ENTRY(message, fn)                                                             \
    TANDREL_MSG_ENTRY(message, 0, 0, 0,                                                            \
                      self.fn(static_cast<UINT>(args.wParam),                                      \
                              LOWORD(static_cast<DWORD>(args.lParam)),                             \
                              HIWORD(static_cast<DWORD>(args.lParam)));                            \
                      return 0;)
#define ON_WM_CHAR() TANDREL_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_KEYDOWN() TANDREL_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() TANDREL_KEY_ENTRY(WM_KEYUP, OnKeyUp)
// void fn(HWND other)
#define ON_WM_SETFOCUS()                                                                           \
    TANDREL_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, self.OnSetFocus(HWND::FromValue(args.wParam));         \
                      return 0;)
#define ON_WM_KILLFOCUS()                                                                          \
    TANDREL_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, self.OnKillFocus(HWND::FromValue(args.wParam));       \
                      return 0;)
