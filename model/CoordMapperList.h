// The mappers of a view's page areas, in order. The list owns its mappers.
#pragma once

#include "model/CoordMapper.h"
#include "platform/ObList.h"

class CCoordMapperList : public CObList {
public:
    CCoordMapperList() : CObList(10) {}
    ~CCoordMapperList() override { DeleteAll(); }

    // Deletes every mapper and empties the list.
    void DeleteAll();
    // A new mapper of device onto logical at the tail; null when it cannot be made.
    CCoordMapper* Add(const RECT& device, const LRect& logical);
    // The first mapper whose device rectangle holds the point (half-open), with the point
    // converted by it into logical; null, and logical untouched, when none does.
    CCoordMapper* FindAtDevicePoint(POINT point, LPoint& logical) const;
    CCoordMapper* FindAtDevicePoint(std::int16_t x, std::int16_t y, std::int32_t& logicalX,
                                    std::int32_t& logicalY) const;
};
