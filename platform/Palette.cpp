/*
 * Keeps the colour entries in a vector, with m_created deciding whether the functions here read,
 * change or resize them; a created palette must be deleted before it can be created again.
 */
#include "platform/Palette.h"

#include <algorithm>

BOOL CPalette::CreatePalette(std::span<const PALETTEENTRY> entries) {
    if (m_created || entries.empty() || entries.size() > kMaxPaletteEntries)
        return FALSE;
    m_entries.assign(entries.begin(), entries.end());
    m_created = true;
    return TRUE;
}

void CPalette::DeleteObject() {
    m_created = false;
    m_entries.clear();
}

unsigned CPalette::GetPaletteEntries(unsigned start, std::span<PALETTEENTRY> out) const {
    if (!m_created || start >= m_entries.size())
        return 0;
    // The check above keeps the subtraction from wrapping. With 256 entries, start 250 and room
    // for 16, 6 are copied.
    const std::size_t count = std::min(out.size(), m_entries.size() - start);
    std::copy_n(m_entries.begin() + start, count, out.begin());
    return static_cast<unsigned>(count);
}

unsigned CPalette::SetPaletteEntries(unsigned start, std::span<const PALETTEENTRY> entries) {
    if (!m_created || start >= m_entries.size())
        return 0;
    const std::size_t count = std::min(entries.size(), m_entries.size() - start);
    std::copy_n(entries.begin(), count, m_entries.begin() + start);
    return static_cast<unsigned>(count);
}

BOOL CPalette::ResizePalette(unsigned count) {
    if (!m_created || count == 0 || count > kMaxPaletteEntries)
        return FALSE;
    // Shrinking drops the entries at the end for good.
    m_entries.resize(count);
    return TRUE;
}
