// libFuzzer target for the ink-stream decoder; see tests/support/StrokeDecoderFuzzInput.h.
// Run by hand, for example: build/fuzz/fuzz/stroke_decoder_fuzz tests/data/inkcodec-seeds
#include "tests/support/StrokeDecoderFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunStrokeDecoderFuzzInput(data, size);
    return 0;
}
