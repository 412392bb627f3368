// What a resize by a selection handle hands to the objects it scales: the rectangle at the
// start of the drag, the new one, which edges moved, and where to draw the feedback.
#pragma once

#include "model/LRect.h"
#include "platform/WinTypes.h"

class CDC;
class CCoordMapperList;

struct ResizeDescription {
    // A horizontal change (an x edge moved); clear: a vertical change.
    static constexpr WORD Horizontal = 0x01;
    // With Horizontal the left edge moved, without it the bottom edge moved.
    static constexpr WORD LeadingEdge = 0x04;

    LRect from; // the rectangle when the drag began
    LRect to;   // the rectangle now
    WORD flags = 0;
    // Feedback drawing while the drag runs; both null when nothing is drawn.
    CDC* dc = nullptr;
    CCoordMapperList* mappers = nullptr;
};
