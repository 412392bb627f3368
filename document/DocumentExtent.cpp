// The extent of a document's content and its number of pages.
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"

#include <algorithm>

LRect CVornDoc::GetExtent(BOOL trimLastPage) {
    LRect extent = m_rootList.GetFrameRect();
    const std::int32_t height = m_pageSetup.height;
    if (!trimLastPage || height <= 0 || extent == EmptyLRect)
        return extent;
    const std::int64_t bandTop = std::int64_t{extent.bottom} - height;
    for (CObject* child : m_rootList) {
        const auto* object = dynamic_cast<const CRectObList*>(child);
        if (object && object->GetBoundsRect().bottom > bandTop)
            return extent;
    }
    if (bandTop >= extent.top)
        extent.bottom = static_cast<std::int32_t>(bandTop);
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
