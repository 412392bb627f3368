// A logical palette: up to 256 colour entries, and whether the window system holds it as a
// system palette yet (a palette object without one is created by CreatePalette).
#pragma once

#include "platform/WinTypes.h"

#include <span>
#include <vector>

inline constexpr BYTE PC_RESERVED = 0x01;
inline constexpr BYTE PC_EXPLICIT = 0x02;
inline constexpr BYTE PC_NOCOLLAPSE = 0x04;

inline constexpr std::size_t kMaxPaletteEntries = 256;

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
    friend bool operator==(const PALETTEENTRY&, const PALETTEENTRY&) = default;
};

class CPalette {
public:
    CPalette() = default;
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;

    // Creates the system palette from 1 to 256 entries; FALSE when it exists already or the
    // count is out of range.
    BOOL CreatePalette(std::span<const PALETTEENTRY> entries);
    bool HasHandle() const { return m_created; }
    void DeleteObject();

    int GetEntryCount() const { return m_created ? static_cast<int>(m_entries.size()) : 0; }
    // Copies up to out.size() entries from start; answers the number copied.
    unsigned GetPaletteEntries(unsigned start, std::span<PALETTEENTRY> out) const;
    // Sets entries from start without resizing; answers the number set (0 past the end).
    unsigned SetPaletteEntries(unsigned start, std::span<const PALETTEENTRY> entries);
    // 1 to 256 entries; new entries are black.
    BOOL ResizePalette(unsigned count);
    std::span<const PALETTEENTRY> Entries() const { return m_entries; }

private:
    bool m_created = false;
    std::vector<PALETTEENTRY> m_entries;
};
