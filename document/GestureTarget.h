// The object an editing gesture acts on, chosen among the top-level objects of a list.
#pragma once

#include "model/LRect.h"

#include <cstdint>

class CRectObList;

// The area that a and b have in common, 0 when they do not meet; 64-bit, so that rectangles
// anywhere in the 32-bit range compare correctly.
std::uint64_t OverlapArea(const LRect& a, const LRect& b);

// Among the children of root, in order: each whose bounds meet rect, or contain hotSpot, is a
// candidate with the area it shares with rect (0 when it only holds the hot spot). The largest
// area wins, the later one on equal areas. Null when there is no candidate.
CRectObList* FindGestureTarget(const CRectObList& root, const LRect& rect, LPoint hotSpot);
