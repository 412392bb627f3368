/*
 * Makes and resizes byte vectors, turning the exceptions for lack of memory into return values.
 * Both functions first ask the innermost failure scope, reached through one global pointer that
 * each scope puts back when it ends; scopes must therefore end in the reverse order of their
 * making.
 */
#include "platform/Memory.h"

#include <new>
#include <stdexcept>

namespace {

ScopedAllocationFailure* g_failure = nullptr;

} // namespace

std::optional<std::vector<BYTE>> AllocateBlock(std::size_t size) {
    if (g_failure && g_failure->NextFails())
        return std::nullopt;
    try {
        return std::vector<BYTE>(size);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

bool ResizeBlock(std::vector<BYTE>& block, std::size_t size) {
    // Only real growth uses up the scope's counts; shrinking or keeping the size does not.
    if (size > block.size() && g_failure && g_failure->NextFails())
        return false;
    try {
        block.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

ScopedAllocationFailure::ScopedAllocationFailure(int succeed, int fail)
    : m_outer(g_failure), m_succeed(succeed), m_fail(fail) {
    g_failure = this;
}

ScopedAllocationFailure::~ScopedAllocationFailure() {
    g_failure = m_outer;
}

// With succeed 2 and fail 1, the calls answer false, false, true, and false from then on.
bool ScopedAllocationFailure::NextFails() {
    if (m_succeed > 0) {
        --m_succeed;
        return false;
    }
    if (m_fail <= 0)
        return false;
    --m_fail;
    ++m_failed;
    return true;
}
