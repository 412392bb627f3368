// Every test of this binary runs with the compiled-in code tables loaded.
#include "tests/support/InkCodecEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kInkCodec =
    ::testing::AddGlobalTestEnvironment(new InkCodecEnvironment);

} // namespace
