/*
 * Builds the palette used on palettized displays from a resource, from the device's system palette
 * or from another palette. Input is checked and a complete vector of entries is collected before
 * the target's entries are touched. Loading and copying then share one helper that decides between
 * refilling and creating, while the identity palette first resizes a target that already exists.
 */
#include "imagelib/Palettes.h"

#include "platform/Diagnostics.h"
#include "platform/Display.h"
#include "platform/Resources.h"

#include <algorithm>
#include <vector>

namespace {

// The LOGPALETTE follows five 4-byte fields, 5 * 4 = 20. Its version and count words take 4 more
// bytes, so the entries begin at byte 24.
constexpr std::size_t kLogPaletteOffset = 20; // after "RIFF", length, "PAL ", "data", length
constexpr std::size_t kEntriesOffset = kLogPaletteOffset + 4;

// Joins two bytes, the low one first. The caller must have checked that at + 1 lies inside b.
WORD Read16(std::span<const BYTE> b, std::size_t at) {
    return static_cast<WORD>(b[at] | b[at + 1] << 8);
}

// Gives an existing palette the entries from index 0, or creates it from them.
BOOL SetOrCreate(CPalette& palette, std::span<const PALETTEENTRY> entries) {
    if (palette.HasHandle())
        return palette.SetPaletteEntries(0, entries) != 0;
    return palette.CreatePalette(entries);
}

} // namespace

int GetPaletteColorCount(const CPalette& palette) {
    if (!palette.HasHandle()) {
        TRACE("Failed to get num pal colors\n");
        return 0;
    }
    return palette.GetEntryCount();
}

BOOL CopyPalette(const CPalette* source, CPalette& target) {
    if (!source)
        return FALSE;
    const int count = GetPaletteColorCount(*source);
    if (count <= 0)
        return FALSE;
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(count));
    source->GetPaletteEntries(0, entries);
    return SetOrCreate(target, entries);
}

BOOL LoadPaletteResource(WORD id, CPalette& palette) {
    const auto resource = FindResourceBytes(id, id);
    if (!resource) {
        TRACE("PAL resource not found\n");
        return FALSE;
    }
    const std::span<const BYTE> bytes = *resource;
    if (bytes.empty()) {
        TRACE("Failed to load PAL resource\n");
        return FALSE;
    }
    if (bytes.size() < kEntriesOffset) {
        TRACE("PAL resource cut short\n");
        return FALSE;
    }
    if (Read16(bytes, kLogPaletteOffset) != kPaletteVersion) {
        TRACE("Invalid version number\n");
        return FALSE;
    }
    // Read as signed, so a stored count of 0x8000 or more turns negative and is refused before it
    // is used as a size.
    const auto count = static_cast<std::int16_t>(Read16(bytes, kLogPaletteOffset + 2));
    if (count <= 0) {
        TRACE("No colors in palette\n");
        return FALSE;
    }
    // The subtraction below cannot wrap, because shorter resources were refused above. 256 entries
    // need 1024 bytes, so such a resource has at least 1048.
    const std::size_t entryBytes = 4 * static_cast<std::size_t>(count);
    if (static_cast<std::size_t>(count) > kMaxPaletteEntries ||
        entryBytes > bytes.size() - kEntriesOffset) {
        TRACE("PAL resource entries run past its end\n");
        return FALSE;
    }
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = kEntriesOffset + 4 * i;
        entries[i] = {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
    return SetOrCreate(palette, entries);
}

BOOL MakeIdentityPalette(CPalette& palette) {
    CDisplay& display = ActiveDisplay();
    if (!(display.GetDeviceCaps(RASTERCAPS) & RC_PALETTE)) {
        TRACE("Not a palettized device\n");
        return FALSE;
    }
    const int colors = display.GetDeviceCaps(NUMCOLORS);
    if (colors > static_cast<int>(kMaxPaletteEntries))
        return FALSE;
    const int size =
        std::min(display.GetDeviceCaps(SIZEPALETTE), static_cast<int>(kMaxPaletteEntries));
    if (size <= 0)
        return FALSE;

    // Switching static use off and on resets the system palette to the static colours.
    display.SetSystemPaletteUse(SYSPAL_NOSTATIC);
    display.SetSystemPaletteUse(SYSPAL_STATIC);
    CPalette* previous = display.SelectPalette(&palette, false);
    display.RealizePalette();
    display.SelectPalette(previous, false);

    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(size));
    display.GetSystemPaletteEntries(0, entries);
    // Half of the static colours stand at each end. With 20 colours and 256 entries, indices 0 to
    // 9 and 246 to 255 get flags 0 and the others PC_NOCOLLAPSE.
    const int statics = std::max(colors, 0) / 2;
    for (int i = 0; i < size; ++i) {
        const bool isStatic = i < statics || i >= size - statics;
        entries[static_cast<std::size_t>(i)].peFlags = isStatic ? 0 : PC_NOCOLLAPSE;
    }
    // An existing palette may have another size, so it is resized before the entries are set from
    // index 0.
    if (palette.HasHandle())
        return palette.ResizePalette(static_cast<unsigned>(size)) &&
               palette.SetPaletteEntries(0, entries) != 0;
    return palette.CreatePalette(entries);
}
