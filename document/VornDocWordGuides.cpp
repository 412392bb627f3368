// The word-guides dialog's results: the baseline, x-height and cut of one ink word.
#include "document/VornDoc.h"

void CVornDoc::SetWordGuides(CRectObList* word, std::int32_t baseline, std::int32_t xHeight,
                             std::int32_t cut) {
    constexpr std::int32_t unchanged = 0x7fffffff;
    if (baseline == unchanged && xHeight == unchanged && cut == unchanged)
        return;
    // Only the one selected word, and only while it has no recognised text.
    if (!word || m_selection.GetCount() != 1 || m_selection.GetHead() != word ||
        !word->IsTextEmpty())
        return;
    SendWordGuidesPacket(baseline, xHeight, cut);
    ApplyWordGuides(baseline, xHeight, cut);
}
