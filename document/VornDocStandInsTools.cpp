// Stand-ins for members that other work builds: extending the selection and grouping selected
// ink.
#include "document/VornDoc.h"

void CVornDoc::ExtendSelection(CRectObList* object) {
    auto* anchor = dynamic_cast<CRectObList*>(m_selectionAnchor);
    ClearSelection(1);
    if (!anchor || !object)
        return;
    CRectObList range;
    std::int16_t walkState = 0;
    m_rootList.CollectRange(anchor, object, walkState, &range, nullptr, nullptr);
    AddListToSelection(range, 0, 0);
    range.RemoveAll();
    ShowSelection(1);
}

void CVornDoc::GroupSelectedInk() {}
