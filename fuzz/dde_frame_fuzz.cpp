// libFuzzer target for the DDE agents' frame reader: the bytes arrive in pieces (the first
// byte gives the piece size); every frame taken must be within the limits and read back the
// same from its own encoding, and a failed reader takes nothing more.
// Run by hand, for example:
//   build/fuzz/fuzz/dde_frame_fuzz CORPUS tests/fuzz/corpus/dde_frame_fuzz
#include "platform/DdeFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "DDE frame reader broke its promises: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = std::max<std::size_t>(data[0], 1);
    DdeFrameReader reader;
    DdeFrame frame;
    for (std::size_t at = 1; at < size; at += piece) {
        reader.Feed(data + at, std::min(piece, size - at));
        while (reader.Next(frame)) {
            const std::vector<std::uint8_t> bytes = EncodeDdeFrame(frame);
            Check(bytes.size() <= DdeFrameMaxSize, "a frame beyond the limit");
            Check(
                frame.service.size() <= DdeFrameMaxText && frame.topic.size() <= DdeFrameMaxText &&
                    frame.item.size() <= DdeFrameMaxText && frame.format.size() <= DdeFrameMaxText,
                "a text beyond the limit");
            DdeFrameReader again;
            DdeFrame read;
            again.Feed(bytes.data(), bytes.size());
            Check(again.Next(read) && read == frame, "a frame that does not read back");
        }
        if (reader.Failed())
            Check(!reader.Next(frame), "a failed reader that still reads");
    }
    return 0;
}
