// The scaling that a resize by a selection handle applies: about the anchor corner of the
// rectangle at the start of the drag, from its extent to the new rectangle's. An axis whose
// starting extent is 0 cannot be scaled and is left as it is.
#pragma once

#include "model/LRect.h"
#include "model/MulDiv32.h"
#include "model/ResizeDescription.h"
#include "platform/WrapArith.h"

#include <cstdint>

class ResizeScale {
public:
    // The anchor is the top-left corner of resize.from when exactly one of Horizontal and
    // LeadingEdge is set, else its bottom-right corner.
    explicit ResizeScale(const ResizeDescription& resize) {
        const bool horizontal = (resize.flags & ResizeDescription::Horizontal) != 0;
        const bool leading = (resize.flags & ResizeDescription::LeadingEdge) != 0;
        const LPoint anchor =
            horizontal != leading ? resize.from.TopLeft() : resize.from.BottomRight();
        m_x = {anchor.x, resize.to.Width(), resize.from.Width()};
        m_y = {anchor.y, resize.to.Height(), resize.from.Height()};
    }

    LPoint operator()(LPoint point) const { return {m_x(point.x), m_y(point.y)}; }
    LRect operator()(const LRect& rect) const {
        return {m_x(rect.left), m_y(rect.top), m_x(rect.right), m_y(rect.bottom)};
    }

private:
    struct Axis {
        std::int32_t anchor = 0;
        std::int32_t to = 1;
        std::int32_t from = 1;

        std::int32_t operator()(std::int32_t value) const {
            if (from == 0)
                return value;
            return Wrap32Add(anchor, MulDiv32(Wrap32Sub(value, anchor), to, from));
        }
    };
    Axis m_x;
    Axis m_y;
};
