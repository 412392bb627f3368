// Trace output and assertions. Both go to one process-wide sink: by default standard error,
// in tests a capture that can be inspected and counted.
//
// Assertions check the program's own consistency, never outside input. A failed assertion is
// reported with its source file and line and the program goes on, as in the debug build of
// the class library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CDiagnosticSink {
public:
    virtual ~CDiagnosticSink() = default;
    virtual void Trace(std::string_view text) = 0;
    // file is the source file name without its directory.
    virtual void AssertFailed(std::string_view file, int line) = 0;
};

// Installs a sink and answers the one it replaces; null restores the standard-error sink.
CDiagnosticSink* SetDiagnosticSink(CDiagnosticSink* sink);

// printf-style trace output; a trailing newline is the caller's.
void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AfxAssertFailedLine(const char* file, int line);

#define TRACE(...) ::AfxTrace(__VA_ARGS__)
#define ASSERT(condition)                                                                          \
    ((condition) ? static_cast<void>(0) : ::AfxAssertFailedLine(__FILE__, __LINE__))
// Evaluates its expression in every build and asserts that it held.
#define VERIFY(expression) ASSERT(expression)

struct AssertionReport {
    std::string file;
    int line = 0;
    friend bool operator==(const AssertionReport&, const AssertionReport&) = default;
};

// Captures trace output and assertion failures while it lives, then restores the previous sink.
class CDiagnosticCapture final : public CDiagnosticSink {
public:
    CDiagnosticCapture();
    ~CDiagnosticCapture() override;
    CDiagnosticCapture(const CDiagnosticCapture&) = delete;
    CDiagnosticCapture& operator=(const CDiagnosticCapture&) = delete;

    void Trace(std::string_view text) override;
    void AssertFailed(std::string_view file, int line) override;

    const std::string& TraceText() const { return m_trace; }
    const std::vector<AssertionReport>& Assertions() const { return m_assertions; }
    std::size_t AssertionCount() const { return m_assertions.size(); }
    void Clear();

private:
    CDiagnosticSink* m_previous;
    std::string m_trace;
    std::vector<AssertionReport> m_assertions;
};
