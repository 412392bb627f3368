// Stand-ins for the members that pen and mouse input calls and other work builds: the network
// part's pen token, and the rest of selecting and erasing. Each goes when its own work lands.
#include "document/VornDoc.h"
#include "platform/Diagnostics.h"

BOOL CVornDoc::IsPenTokenOn() {
    return FALSE;
}

UINT CVornDoc::GetPenTick() {
    return 0;
}

void CVornDoc::SetCaretAt(LPoint point, std::int16_t, CRectObList*) {
    TRACE("CVornDoc::SetCaretAt(%d, %d): not built yet\n", point.x, point.y);
}

CPen* CVornDoc::GetInkPen(const CCoordMapper&) {
    return nullptr;
}

void CVornDoc::FindStrokeEndObjects(CRectObList*& first, CRectObList*& last, std::int16_t) {
    first = nullptr;
    last = nullptr;
}

void CVornDoc::DrawEraserFrame(LPoint, std::int16_t, CDC*, const CCoordMapperList*) {}

void CVornDoc::EraseObjects(LPoint, std::int16_t, std::int16_t, std::int16_t, CDC*, CViewServices*,
                            const CCoordMapperList*, LPoint) {
    TRACE("CVornDoc::EraseObjects(): not built yet\n");
}

void CVornDoc::EraseAndLayout(LPoint, std::int16_t, std::int16_t, std::int16_t, CDC*,
                              CViewServices*, const CCoordMapperList*, LPoint) {
    TRACE("CVornDoc::EraseAndLayout(): not built yet\n");
}
