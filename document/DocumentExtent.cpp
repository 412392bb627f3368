// The extent of a document's content.
#include "document/VornDoc.h"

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
