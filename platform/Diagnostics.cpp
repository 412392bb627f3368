/*
 * Routes trace text and failed assertions to whichever sink g_sink points at. AfxTrace formats
 * into a fixed buffer before passing the text on, and a capture installs itself as the sink for
 * its lifetime, collecting both kinds of report in memory.
 */
#include "platform/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace {

class StandardErrorSink final : public CDiagnosticSink {
public:
    void Trace(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
    void AssertFailed(std::string_view file, int line) override {
        std::fprintf(stderr, "Assertion failed: %.*s, line %d\n", static_cast<int>(file.size()),
                     file.data(), line);
    }
};

StandardErrorSink g_standardError;
CDiagnosticSink* g_sink = &g_standardError;

std::string_view BaseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

CDiagnosticSink* SetDiagnosticSink(CDiagnosticSink* sink) {
    CDiagnosticSink* previous = g_sink;
    // Null is replaced here, so g_sink can be called without a check.
    g_sink = sink ? sink : &g_standardError;
    return previous;
}

void AfxTrace(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return;
    const auto size = static_cast<std::size_t>(length);
    // vsnprintf answers the length the full text needs, not what it stored: a 1500-character text
    // is cut to the 1023 that fit before the NUL.
    g_sink->Trace(std::string_view(buffer, size < sizeof buffer ? size : sizeof buffer - 1));
}

void AfxAssertFailedLine(const char* file, int line) {
    g_sink->AssertFailed(BaseName(file), line);
}

CDiagnosticCapture::CDiagnosticCapture() : m_previous(SetDiagnosticSink(this)) {}

CDiagnosticCapture::~CDiagnosticCapture() {
    // This puts back the sink found at construction, so nested captures must end in reverse order.
    SetDiagnosticSink(m_previous);
}

void CDiagnosticCapture::Trace(std::string_view text) {
    m_trace += text;
}

void CDiagnosticCapture::AssertFailed(std::string_view file, int line) {
    m_assertions.push_back({std::string(file), line});
}

void CDiagnosticCapture::Clear() {
    m_trace.clear();
    m_assertions.clear();
}
