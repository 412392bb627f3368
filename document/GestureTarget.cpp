#include "document/GestureTarget.h"

#include "model/RectObList.h"

#include <algorithm>

std::uint64_t OverlapArea(const LRect& a, const LRect& b) {
    const std::int64_t left = std::max<std::int64_t>(a.left, b.left);
    const std::int64_t right = std::min<std::int64_t>(a.right, b.right);
    const std::int64_t top = std::max<std::int64_t>(a.top, b.top);
    const std::int64_t bottom = std::min<std::int64_t>(a.bottom, b.bottom);
    if (left >= right || top >= bottom)
        return 0;
    // Each side is below 2^32, so the product fits.
    return static_cast<std::uint64_t>(right - left) * static_cast<std::uint64_t>(bottom - top);
}

CRectObList* FindGestureTarget(const CRectObList& root, const LRect& rect, LPoint hotSpot) {
    CRectObList* target = nullptr;
    std::uint64_t best = 0;
    for (CObject* object : root) {
        CRectObList* candidate = CRectObList::AsList(object);
        if (!candidate)
            continue;
        const LRect& bounds = candidate->GetBoundsRect();
        const std::uint64_t area = OverlapArea(bounds, rect);
        if (area == 0 && !bounds.PtInRect(hotSpot))
            continue;
        if (area >= best) {
            best = area;
            target = candidate;
        }
    }
    return target;
}
