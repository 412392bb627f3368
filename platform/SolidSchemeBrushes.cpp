/*
 * Makes a solid brush for each entry up front, so a request only logs its numbers and looks the
 * brush up.
 */
#include "platform/SolidSchemeBrushes.h"

CSolidSchemeBrushes::CSolidSchemeBrushes() {
    // Undoes SchemeEntryIndex: index 15 is scheme 1, element 7.
    for (int index = 0; index < kSchemeEntryCount; ++index)
        m_brushes[static_cast<std::size_t>(index)].CreateSolidBrush(
            SchemeColor(index / kSchemeElementCount, index % kSchemeElementCount));
}

CBrush* CSolidSchemeBrushes::GetSchemeBrush(int scheme, int element) {
    m_requests.emplace_back(scheme, element);
    return &m_brushes[static_cast<std::size_t>(SchemeEntryIndex(scheme, element))];
}
