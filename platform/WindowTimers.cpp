#include "platform/WindowTimers.h"

#include <chrono>

namespace {

class NoMessageLoopTimers final : public CWindowTimers {
public:
    BOOL SetTimer(HWND, UINT, UINT) override { return FALSE; }
    BOOL KillTimer(HWND, UINT) override { return FALSE; }
    DWORD GetTickCount() const override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        return static_cast<DWORD>(static_cast<unsigned long long>(ms)); // keeps the low 32 bits
    }
};

NoMessageLoopTimers g_noMessageLoop;
CWindowTimers* g_timers = &g_noMessageLoop;

} // namespace

CWindowTimers& WindowTimers() {
    return *g_timers;
}

CWindowTimers* SetWindowTimers(CWindowTimers* timers) {
    CWindowTimers* previous = g_timers;
    g_timers = timers ? timers : &g_noMessageLoop;
    return previous;
}
