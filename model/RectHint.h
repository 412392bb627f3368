// An update hint for the views: a document area to redraw and the redraw margin of the
// object that changed there.
#pragma once

#include "model/LRect.h"
#include "platform/Object.h"

#include <cstdint>

// Owned by the list it is collected into and destroyed by whoever empties that list.
class RectHint : public CObject {
    DECLARE_DYNAMIC(RectHint)

public:
    RectHint(const LRect& rect, std::int16_t margin) : m_rect(rect), m_margin(margin) {}

    LRect m_rect;
    // The object's redraw margin in pen-width units (hundredths of an inch); a view widens
    // the redraw area by ten times it, mapped to device units.
    std::int16_t m_margin;
};
