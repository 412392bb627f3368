// The refinement of one pass: hook removal and re-segmentation.
#include "pen/gesture/GestureStages.h"

namespace Gesture {

bool RefinePass(GesturePassContext& context) {
    context.referenceHeight = ReferenceHeight(*context.analysis, context.typicalHeight);
    return true;
}

} // namespace Gesture
