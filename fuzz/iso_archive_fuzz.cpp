// libFuzzer target for the document archive's reader; see tests/support/ArchiveFuzzInput.h.
// The first byte selects the form (bit 0 the clipboard form, bit 1 a picture-and-sound top
// record, bit 2 a document file, bit 3 a document in transfer form, bit 4 an IMAGE top record);
// the rest is the archive.
// Run by hand, for example:
//   build/fuzz/fuzz/iso_archive_fuzz -malloc_limit_mb=64 CORPUS tests/fuzz/corpus/iso_archive_fuzz
#include "tests/support/ArchiveFuzzInput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ArchiveFuzzResult result = LoadArchiveFuzzInput({data, size});
    if (!result.consistent) {
        std::fprintf(stderr, "archive load broke its promises: %s\n", result.detail.c_str());
        std::abort();
    }
    return 0;
}
