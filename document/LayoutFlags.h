// The flags that callers hand to CVornDoc::LayoutObject, one named row per kind of caller.
#pragma once

#include <cstdint>

struct LayoutFlags {
    std::int16_t first = 1;       // the head object is the first (callers pass 1)
    std::int16_t force = 0;       // InsertObjects' force
    std::int16_t fromWord = 0;    // InsertObjects' fromWord
    std::int16_t makeCurrent = 0; // the target may become the current text block
    std::int16_t detachTail = 0;  // the tail may be detached before the first insertion
    std::int16_t keepLater = 0;   // InsertObjects keeps indents for the objects after the first
    std::int16_t keepTarget = 0;  // the objects after the first are placed relative to the target
    std::int16_t keepAll = 0;     // InsertObjects keeps indents for every object; no tail reflow
    std::int16_t sendHints = 0;   // the collected redraw hints go to the views

    // The same row with the hints flag set to send.
    constexpr LayoutFlags WithHints(std::int16_t send) const {
        LayoutFlags flags = *this;
        flags.sendHints = send;
        return flags;
    }
};

namespace layout_flags {
// An ink word of the pen tool at the caret; ink of other tools clears detachTail.
inline constexpr LayoutFlags InkAtCaret{1, 1, 1, 1, 1, 0, 0, 0, 1};
inline constexpr LayoutFlags InkInPlace{1, 0, 0, 1, 1, 0, 0, 0, 0};
inline constexpr LayoutFlags Paste{1, 1, 1, 0, 1, 0, 0, 0, 0};
inline constexpr LayoutFlags WordGuides{1, 1, 1, 1, 1, 0, 0, 0, 1};
inline constexpr LayoutFlags SplitWord{1, 0, 0, 0, 1, 0, 0, 0, 0};
inline constexpr LayoutFlags Drawing{1, 1, 0, 1, 0, 0, 0, 0, 1};
inline constexpr LayoutFlags AfterErase{1, 0, 0, 1, 1, 0, 0, 0, 1};
inline constexpr LayoutFlags EndMove{1, 1, 0, 1, 1, 0, 0, 0, 1};
inline constexpr LayoutFlags Drop{1, 1, 1, 1, 1, 0, 1, 0, 1};
inline constexpr LayoutFlags EndResize{1, 1, 0, 1, 0, 0, 0, 0, 1};
inline constexpr LayoutFlags PullUp{1, 1, 0, 1, 1, 0, 0, 0, 1};
} // namespace layout_flags
