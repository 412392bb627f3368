#include "document/GestureTarget.h"

#include "model/ExtentIndex.h"
#include "model/RectObList.h"

#include <algorithm>
#include <utility>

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
    // later: the walk goes from the tail, where the first of equal areas is the later one.
    auto consider = [&](CRectObList& candidate, bool later) {
        const LRect& bounds = std::as_const(candidate).GetBoundsRect();
        const std::uint64_t area = OverlapArea(bounds, rect);
        if (area == 0 && !bounds.PtInRect(hotSpot))
            return;
        if (area > best || (area == best && (!later || !target))) {
            best = area;
            target = &candidate;
        }
    };
    if (const ExtentIndex* index = ExtentIndex::For(root)) {
        // A candidate reaches below the rectangle's top or the hot spot.
        const std::int32_t top = std::min(rect.top, hotSpot.y);
        for (std::size_t slot = index->Size(); slot-- > 0;) {
            const ExtentIndex::Entry& entry = (*index)[slot];
            if (entry.reachUpTo <= top)
                break;
            if (entry.object)
                consider(*entry.object, true);
        }
        return target;
    }
    for (CObject* object : root)
        if (CRectObList* candidate = CRectObList::AsList(object))
            consider(*candidate, false);
    return target;
}
