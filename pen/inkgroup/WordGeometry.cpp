// The baseline and mean-line fit of one word.
#include "pen/inkgroup/WordGrouper.h"

namespace InkGrouping {

std::int16_t EstimateWordGeometry(WordGeometry* /*block*/, void* /*work*/,
                                  const std::int16_t* /*xs*/, const std::int16_t* /*ys*/,
                                  std::int16_t /*count*/) {
    return 1; // the fit arrives with the baseline estimation; until then every estimate fails
}

} // namespace InkGrouping
