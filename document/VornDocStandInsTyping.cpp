// The editing gestures that the line break and the join of text blocks go through: until they
// are built, nothing is split or joined.
#include "document/VornDoc.h"

std::int16_t CVornDoc::ApplyGesture(std::int16_t, const LRect*, CRectObList** out, const LPoint*) {
    if (out)
        *out = nullptr;
    return 0;
}

std::int16_t CVornDoc::JoinSelectedObjects() {
    return 0;
}
