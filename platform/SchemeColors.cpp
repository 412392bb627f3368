/*
 * Picks a colour by the clamped element first, so the scheme only matters for the paper.
 */
#include "platform/SchemeColors.h"

#include <array>

namespace {

constexpr std::array<COLORREF, kSchemeCount> kPaper = {RGB(255, 255, 128), RGB(196, 196, 196),
                                                       RGB(128, 128, 255), RGB(128, 255, 128)};
constexpr COLORREF kLine = RGB(0, 0, 0);
constexpr COLORREF kRuledLine = RGB(128, 128, 128);

} // namespace

// SchemeColor(9, -2) clamps to scheme 3, element 0 and gives RGB(128, 255, 128).
COLORREF SchemeColor(int scheme, int element) {
    switch (ClampSchemeElement(element)) {
    case kSchemePaper:
        return kPaper[static_cast<std::size_t>(ClampScheme(scheme))];
    case kSchemeRuledLine:
        return kRuledLine;
    default:
        return kLine;
    }
}
