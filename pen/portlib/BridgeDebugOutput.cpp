// Debug output of the bridge build: one process-wide buffer and a replaceable sink.
#include "pen/portlib/BridgePortLib.h"

#include <cstdio>

namespace BridgePortLib {

namespace {

class StandardErrorSink final : public DebugSink {
public:
    void Write(const char* text) override { std::fputs(text, stderr); }
};

// A function's static, so that it exists whenever a library constructor first writes.
DebugSink* StandardError() {
    static StandardErrorSink sink;
    return &sink;
}

DebugSink* gSink = nullptr; // null: standard error
char gDebugBuffer[kDebugBufferSize];

} // namespace

DebugSink* SetDebugSink(DebugSink* sink) {
    DebugSink* previous = gSink != nullptr ? gSink : StandardError();
    gSink = sink;
    return previous;
}

void DebugPrintV(const char* format, std::va_list arguments) {
    // vsnprintf cuts at kDebugBufferSize - 1 characters and always terminates.
    std::vsnprintf(gDebugBuffer, sizeof gDebugBuffer, format, arguments);
    (gSink != nullptr ? gSink : StandardError())->Write(gDebugBuffer);
}

void DebugPrint(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    DebugPrintV(format, arguments);
    va_end(arguments);
}

void PrintErrorMessage(const char* text) {
    DebugPrint("\n====ERR_MSG:+++++++ %s\n", text);
}

int NoTrace(const char*, ...) {
    return 0;
}

} // namespace BridgePortLib
