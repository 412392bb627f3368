// The thunk procedure that Mirqual calls with an operation number and a buffer.
#pragma once

#include <cstdint>

namespace Brevot {

// Operations 2 to 6 and 8 (REC32_... in platform/mirqual/MirqualRecord.h); every other number
// answers 0 and touches nothing. Operation 6 runs on the private stack and answers its 16-bit
// result sign-extended.
std::uint32_t Ut32Dispatch(void* buffer, std::uint32_t operation);

} // namespace Brevot
