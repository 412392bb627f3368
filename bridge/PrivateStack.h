// The private stack on which word recognition runs: the engine needs far more stack than a
// thunk callback gets.
#pragma once

#include "platform/mirqual/MirqualRecord.h"

#include <cstdint>

namespace Brevot {

inline constexpr std::uint32_t kPrivateStackSize = 65520;

// Allocates the zero-filled stack from the support layer; false when memory runs out.
bool AllocatePrivateStack();
void FreePrivateStack();
// Its lowest address; null when there is none.
const void* PrivateStackBase();

// Runs RecognizeWord on the private stack and comes back to the caller's. -3, with a debug line,
// when there is no stack or one is already running on it.
std::int16_t RecognizeOnPrivateStack(RecRecord* record);

} // namespace Brevot
