// The tick count that times recognition steps, and the timing of a TIMESTAT.
#pragma once

#include "platform/mirqual/MirqualRecord.h"

#include <cstdint>

namespace Brevot {

// Milliseconds of CLOCK_MONOTONIC as an unsigned 32-bit count that wraps.
std::uint32_t GetTickCount();

// Replaces the tick source (tests); null restores the clock. Answers the one replaced.
using TickSource = std::uint32_t (*)();
TickSource SetTickSource(TickSource source);

// Starts a timed step: start tick now, end tick 0. A null record does nothing.
void BeginTiming(TIMESTAT* timing);
// Ends it: end tick now, total += end - start (unsigned, across the wrap), count + 1.
void EndTiming(TIMESTAT* timing);

} // namespace Brevot
