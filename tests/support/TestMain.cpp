// The main() of every test binary. An assertion that fails outside a CDiagnosticCapture fails
// the running test; trace output is dropped unless TANDREL_TRACE is set. The sockets library
// is the in-memory one, so that no test (the program's start-up included) listens on a real
// port unless it installs the POSIX library itself.
#include "platform/Diagnostics.h"
#include "platform/FakeWinSock.h"
#include "platform/WinSock.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

class TestSink final : public CDiagnosticSink {
public:
    void Trace(std::string_view text) override {
        if (std::getenv("TANDREL_TRACE"))
            std::fwrite(text.data(), 1, text.size(), stderr);
    }
    void AssertFailed(std::string_view file, int line) override {
        ADD_FAILURE() << "assertion failed at " << file << ", line " << line;
    }
};

} // namespace

// LeakSanitizer's suppressions, compiled in so that every way of running a test uses them:
// memory that system libraries keep until the process ends, never the program's own. One
// pattern a line, each with its reason.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    // fontconfig keeps the configuration it loads for Qt's first font until FcFini, which Qt
    // does not call.
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TestSink sink;
    SetDiagnosticSink(&sink);
    CFakeWinSock sockets;
    SetWinSockLibrary(&sockets);
    const int result = RUN_ALL_TESTS();
    FreeWinSock();
    SetWinSockLibrary(nullptr);
    SetDiagnosticSink(nullptr);
    return result;
}
