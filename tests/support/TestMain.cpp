// The main() of every test binary. An assertion that fails outside a CDiagnosticCapture fails
// the running test; trace output is dropped unless TANDREL_TRACE is set.
#include "platform/Diagnostics.h"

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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TestSink sink;
    SetDiagnosticSink(&sink);
    const int result = RUN_ALL_TESTS();
    SetDiagnosticSink(nullptr);
    return result;
}
