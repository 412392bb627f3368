// The extent of a document's content and its number of pages.
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"

#include <algorithm>

namespace {

// The root list's frame, with the last page left out when trimming and nothing reaches into it.
LRect ContentExtent(CRectObList& root, std::int32_t pageHeight, BOOL trimLastPage) {
    LRect extent = root.GetFrameRect();
    if (!trimLastPage || pageHeight <= 0 || extent == EmptyLRect)
        return extent;
    const std::int64_t bandTop = std::int64_t{extent.bottom} - pageHeight;
    for (CObject* child : root) {
        const auto* object = dynamic_cast<const CRectObList*>(child);
        if (object && object->GetBoundsRect().bottom > bandTop)
            return extent;
    }
    if (bandTop >= extent.top)
        extent.bottom = static_cast<std::int32_t>(bandTop);
    return extent;
}

} // namespace

LRect CVornDoc::GetExtent(BOOL trimLastPage) {
    LRect extent = ContentExtent(m_rootList, m_pageSetup.height, trimLastPage);
    // The caret takes part: where it stands is written on next.
    if (extent == EmptyLRect)
        m_caret.GetCaretRect(extent);
    const std::int32_t baseline = m_caret.GetY();
    if (baseline > extent.bottom)
        extent.bottom = baseline;
    return extent;
}

std::int16_t CVornDoc::GetPageCount() {
    const LRect extent = GetExtent(TRUE);
    const std::int64_t pageHeight = PageMetrics.height;
    if (extent == EmptyLRect || pageHeight <= 0)
        return 1;
    // Pages are the bands from 0 down: as many as reach the extent's bottom, the last one
    // counted even when the content ends inside it.
    const std::int64_t bottom = std::max<std::int64_t>(extent.bottom, 0);
    const std::int64_t pages = (bottom + pageHeight - 1) / pageHeight;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(pages, 1, 0x7fff));
}
