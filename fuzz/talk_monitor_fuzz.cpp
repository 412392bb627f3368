// libFuzzer target for the talk monitor; see tests/support/TalkMonitorFuzzInput.h. The first
// byte chooses the talk, the rest is a stream of received packets, each with its length.
// Run by hand, for example:
//   build/fuzz/fuzz/talk_monitor_fuzz CORPUS tests/fuzz/corpus/talk_monitor_fuzz
#include "tests/support/TalkMonitorFuzzInput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TalkMonitorFuzzResult result = RunTalkMonitorFuzzInput({data, size});
    if (!result.consistent) {
        std::fprintf(stderr, "talk monitor broke its promises: %s\n", result.detail.c_str());
        std::abort();
    }
    return 0;
}
