// The application's process-wide values, read by documents, views and the network: the option
// word, the scale of inserted words, the ink commit delay and the display's pixels per tenth
// of an inch. The application sets them at start-up (and when the main window is shown).
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

// Bits of AppOptionFlags.
inline constexpr DWORD kOptionSavePosition = 1u << 0; // save the main-window position
inline constexpr DWORD kOptionImmediateRecognition = 1u << 16;
inline constexpr DWORD kOptionRemoteWriting = 1u << 17;

extern DWORD AppOptionFlags;
// Percent, at least 10 after start-up; 100 by default.
extern std::int16_t ViewScalePercent;
// Milliseconds from pen up to the ink commit, at most 30000 after start-up; 1000 by default.
extern std::int16_t InputTimeout;
// Display pixels per tenth of an inch: 6 until the main window is shown, then the display's
// horizontal dots per inch / 10. Also the writing view's hit tolerance in pixels.
extern std::int16_t PixelsPerTenthInch;
