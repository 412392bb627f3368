// libFuzzer target for the TCP receive path; see tests/support/TcpReceiveFuzzInput.h. The first
// byte is the most a recv takes, the rest what a peer sends, in pieces.
// Run by hand, for example:
//   build/fuzz/fuzz/tcp_receive_fuzz CORPUS tests/fuzz/corpus/tcp_receive_fuzz
#include "tests/support/TcpReceiveFuzzInput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TcpReceiveFuzzResult result = RunTcpReceiveFuzzInput({data, size});
    if (!result.consistent) {
        std::fprintf(stderr, "TCP receive path broke its promises: %s\n", result.detail.c_str());
        std::abort();
    }
    return 0;
}
