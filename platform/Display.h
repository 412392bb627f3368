// The display's colour capabilities and its system palette, as the palette code needs them.
// The Linux display is true colour: no palette device. Tests install a palette display.
#pragma once

#include "platform/Palette.h"

#include <span>

inline constexpr int RASTERCAPS = 38;
inline constexpr int NUMCOLORS = 24;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int RC_PALETTE = 0x0100;

inline constexpr int SYSPAL_STATIC = 1;
inline constexpr int SYSPAL_NOSTATIC = 2;

class CDisplay {
public:
    virtual ~CDisplay() = default;
    virtual int GetDeviceCaps(int index) const = 0;
    // Copies entries of the system palette from start; answers the number copied.
    virtual unsigned GetSystemPaletteEntries(unsigned start, std::span<PALETTEENTRY> out) const = 0;
    virtual int SetSystemPaletteUse(int use) = 0; // answers the previous use
    // Selects a palette (foreground unless background) and answers the one selected before.
    virtual CPalette* SelectPalette(CPalette* palette, bool background) = 0;
    virtual unsigned RealizePalette() = 0; // entries mapped into the system palette
};

// The display of the active window; the true-colour display unless a test installed another.
CDisplay& ActiveDisplay();
// Installs a display and answers the one it replaces; null restores the true-colour display.
CDisplay* SetActiveDisplay(CDisplay* display);
