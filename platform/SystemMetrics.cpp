/*
 * Answers size and colour queries from fixed tables. A metric index is first turned into a slot,
 * which addresses both the shared values and each override's own. Overrides form a chain from
 * g_override outwards; a query walks it from the innermost and falls back to the shared table.
 */
#include "platform/SystemMetrics.h"

#include "platform/Diagnostics.h"
#include "platform/PenExtension.h"

#include <array>

namespace {

// The order here fixes the slots of g_metrics and of m_values in ScopedSystemMetrics, so the three
// must change together: SM_CXICON is slot 4, hence g_metrics[4] is the 32.
constexpr std::array<int, 8> kKnownMetrics = {SM_CXVSCROLL, SM_CYHSCROLL, SM_CYVSCROLL,
                                              SM_CXHSCROLL, SM_CXICON,    SM_CYCAPTION,
                                              SM_CXBORDER,  SM_CYSIZE};
std::array<int, 8> g_metrics = {17, 17, 17, 17, 32, 20, 1, 18};
ScopedSystemMetrics* g_override = nullptr;

// The slot of a known index; -1 for the others.
int SlotOf(int index) {
    for (std::size_t slot = 0; slot < kKnownMetrics.size(); ++slot)
        if (kKnownMetrics[slot] == index)
            return static_cast<int>(slot);
    return -1;
}

} // namespace

int GetSystemMetrics(int index) {
    // Tested first because this index has no slot and would otherwise answer 0.
    if (index == SM_PENWINDOWS)
        return PenExtensionModule();
    const int slot = SlotOf(index);
    if (slot < 0)
        return 0;
    if (g_override)
        if (const int value = g_override->Lookup(index); value >= 0)
            return value;
    return g_metrics[static_cast<std::size_t>(slot)];
}

void SetSystemMetric(int index, int value) {
    if (const int slot = SlotOf(index); slot >= 0)
        g_metrics[static_cast<std::size_t>(slot)] = value;
}

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_SCROLLBAR:
        return RGB(192, 192, 192);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNFACE:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    default:
        return RGB(0, 0, 0);
    }
}

ScopedSystemMetrics::ScopedSystemMetrics() : m_outer(g_override) {
    g_override = this;
}

// Overrides must end in the reverse order of their creation, or g_override would be left pointing
// at a dead one.
ScopedSystemMetrics::~ScopedSystemMetrics() {
    g_override = m_outer;
}

void ScopedSystemMetrics::Set(int index, int value) {
    const int slot = SlotOf(index);
    ASSERT(slot >= 0 && value >= 0);
    if (slot >= 0)
        m_values[slot] = value;
}

int ScopedSystemMetrics::Lookup(int index) const {
    const int slot = SlotOf(index);
    if (slot >= 0 && m_values[slot] >= 0)
        return m_values[slot];
    return m_outer ? m_outer->Lookup(index) : -1;
}
