/*
 * Times steps with a wrapping 32-bit millisecond count read through a replaceable function
 * pointer. BeginTiming stamps a record and EndTiming adds the elapsed ticks to its total, so each
 * end needs its own begin on the same record.
 */
#include "bridge/TickCount.h"

#include "platform/WrapArith.h"

#include <ctime>

namespace Brevot {

namespace {

std::uint32_t MonotonicTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds); // wraps as the platform's tick count does
}

TickSource gSource = &MonotonicTicks;

} // namespace

std::uint32_t GetTickCount() {
    return gSource();
}

TickSource SetTickSource(TickSource source) {
    TickSource previous = gSource;
    // gSource is thus never null, and GetTickCount can call it unchecked.
    gSource = source != nullptr ? source : &MonotonicTicks;
    return previous;
}

void BeginTiming(TIMESTAT* timing) {
    if (timing == nullptr)
        return;
    timing->startTick = GetTickCount();
    timing->endTick = 0;
}

void EndTiming(TIMESTAT* timing) {
    if (timing == nullptr)
        return;
    timing->endTick = GetTickCount();
    // A start of 0xFFFFFFF0 and an end of 0x10 add 0x20 ticks.
    timing->totalTicks += Wrap32Distance(timing->startTick, timing->endTick);
    ++timing->count;
}

} // namespace Brevot
