// The application palette for palette displays: made from a RIFF palette resource, turned
// into an identity palette (the system palette with the static colours kept in place), and
// copied into other palettes. Failures answer 0, leave the palette as it was and are traced.
#pragma once

#include "platform/Palette.h"

// The palette resource of the program: a RIFF palette file image of 256 entries.
inline constexpr WORD kPaletteResource = 148;
inline constexpr WORD kPaletteVersion = 0x300;

// The palette's number of entries; 0, traced, for a palette without a system palette.
int GetPaletteColorCount(const CPalette& palette);

// Copies the source's entries into target from index 0 (not resizing it) or creates target
// from them. 0 without a source.
BOOL CopyPalette(const CPalette* source, CPalette& target);

// Reads the LOGPALETTE at byte 20 of the resource (id, id): version 0x300, 1 to 256 entries,
// all inside the resource. The palette gets its entries or is created from them.
BOOL LoadPaletteResource(WORD id, CPalette& palette);

// On a palette display of at most 256 colours: the system palette's entries, the static
// colours at both ends with flags 0 and the rest PC_NOCOLLAPSE.
BOOL MakeIdentityPalette(CPalette& palette);
