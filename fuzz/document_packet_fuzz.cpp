// libFuzzer target for the document packets' check and replay; see
// tests/support/DocumentPacketFuzzInput.h. The first byte sets the scene, the rest is one
// received packet. Run by hand, for example:
//   build/fuzz/fuzz/document_packet_fuzz CORPUS tests/fuzz/corpus/document_packet_fuzz
#include "tests/support/DocumentPacketFuzzInput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DocumentPacketFuzzResult result = RunDocumentPacketFuzzInput({data, size});
    if (!result.consistent) {
        std::fprintf(stderr, "document packet replay broke its promises: %s\n",
                     result.detail.c_str());
        std::abort();
    }
    return 0;
}
