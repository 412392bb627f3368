// Memory blocks: byte vectors of an exact size, whose allocation answers failure instead of
// throwing, and which tests can make fail to run the out-of-memory paths.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <optional>
#include <vector>

// A zero-filled block of exactly size bytes; nothing when memory is short (or a test made
// the allocation fail, see ScopedAllocationFailure).
std::optional<std::vector<BYTE>> AllocateBlock(std::size_t size);
// Resizes block to size bytes, new bytes zero; false, block unchanged, when memory is short
// (or a test made the allocation fail). Growth is amortised: a block grown many times
// allocates only a few times.
bool ResizeBlock(std::vector<BYTE>& block, std::size_t size);

// Makes AllocateBlock fail while it lives: the first `succeed` allocations succeed, the next
// `fail` answer nothing. Scopes nest; the innermost one decides.
class ScopedAllocationFailure {
public:
    explicit ScopedAllocationFailure(int succeed = 0, int fail = 1 << 30);
    ~ScopedAllocationFailure();
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

    int FailedCount() const { return m_failed; }
    bool NextFails(); // used by AllocateBlock

private:
    ScopedAllocationFailure* m_outer;
    int m_succeed;
    int m_fail;
    int m_failed = 0;
};
