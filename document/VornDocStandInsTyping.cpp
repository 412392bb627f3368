// The editing gestures that the line break and the regrouping of words go through: until they
// are built, nothing is split or regrouped (code 14, the join of selected runs, is built).
#include "document/VornDoc.h"

std::int16_t CVornDoc::ApplyGesture(std::int16_t code, const LRect*, CRectObList** out,
                                    const LPoint*) {
    if (out)
        *out = nullptr;
    // The join of selected runs needs no gesture recognition: it is the document's own.
    return code == 14 ? JoinSelectedObjects() : 0;
}
