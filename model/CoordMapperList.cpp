/*
 * Builds, searches and destroys the mappers the list owns: the pointer Add returns is valid until
 * DeleteAll deletes the mapper, and a lookup walks from the head and converts the point with the
 * mapper it finds.
 */
#include "model/CoordMapperList.h"

#include <new>

void CCoordMapperList::DeleteAll() {
    while (!IsEmpty())
        delete static_cast<CCoordMapper*>(RemoveHead());
}

CCoordMapper* CCoordMapperList::Add(const RECT& device, const LRect& logical) {
    auto* mapper = new (std::nothrow) CCoordMapper;
    if (!mapper)
        return nullptr;
    mapper->SetDeviceRect(device);
    mapper->SetLogicalRect(logical);
    // AddTail allocates and may throw; the mapper is then not owned by the list and has to be
    // deleted here.
    try {
        AddTail(mapper);
    } catch (const std::bad_alloc&) {
        delete mapper;
        return nullptr;
    }
    return mapper;
}

CCoordMapper* CCoordMapperList::FindAtDevicePoint(POINT point, LPoint& logical) const {
    for (CObject* object : *this) {
        auto* mapper = static_cast<CCoordMapper*>(object);
        if (PtInRect(mapper->GetDeviceRect(), point)) {
            logical = mapper->DevToLogPoint(point);
            return mapper;
        }
    }
    return nullptr;
}

CCoordMapper* CCoordMapperList::FindAtDevicePoint(std::int16_t x, std::int16_t y,
                                                  std::int32_t& logicalX,
                                                  std::int32_t& logicalY) const {
    LPoint logical;
    CCoordMapper* mapper = FindAtDevicePoint(POINT{x, y}, logical);
    // The caller's outputs are written only on a hit.
    if (mapper) {
        logicalX = logical.x;
        logicalY = logical.y;
    }
    return mapper;
}
