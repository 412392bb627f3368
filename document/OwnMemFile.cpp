/*
 * Backs a memory file with a vector, so that the finished bytes can be moved out without a copy.
 * The base class gets its storage through Alloc, Realloc and Free, which work on m_block. While
 * m_foreign is set the bytes belong to someone else, m_block stays empty and nothing here resizes
 * or frees them.
 */
#include "document/OwnMemFile.h"

#include "platform/Diagnostics.h"
#include "platform/Memory.h"

OwnMemFile::~OwnMemFile() {
    if (m_foreign)
        Detach();
    else
        Close(); // through this class's Free, which the base destructor cannot reach
}

void OwnMemFile::Attach(std::span<const BYTE> block) {
    ASSERT(m_block.empty() && !m_foreign);
    m_foreign = true;
    // Only read: the growth of 0 keeps every write inside, and nothing writes to it.
    CMemFile::Attach(const_cast<BYTE*>(block.data()), block.size(), 0);
}

void OwnMemFile::Detach() {
    CMemFile::Detach();
    m_block = {};
    m_foreign = false;
}

std::vector<BYTE> OwnMemFile::TakeBlock() {
    std::vector<BYTE> block;
    if (!m_foreign) {
        m_block.resize(static_cast<std::size_t>(GetLength())); // shrinking moves nothing
        block = std::move(m_block);
    }
    // Comes after the length was read and the block moved: the base must forget a pointer whose
    // memory now belongs to the caller.
    Detach();
    return block;
}

BYTE* OwnMemFile::Alloc(std::size_t size) {
    ASSERT(m_block.empty() && !m_foreign);
    if (!ResizeBlock(m_block, size))
        return nullptr;
    ++m_allocations;
    return m_block.data();
}

BYTE* OwnMemFile::Realloc(BYTE* buffer, std::size_t size) {
    ASSERT(buffer == m_block.data() && !m_foreign);
    const std::size_t capacity = m_block.capacity();
    if (m_foreign || !ResizeBlock(m_block, size))
        return nullptr;
    // Counts only real reallocations; growth within the vector's capacity leaves the count alone.
    if (m_block.capacity() != capacity)
        ++m_allocations;
    return m_block.data();
}

void OwnMemFile::Free(BYTE* buffer) {
    ASSERT(buffer != nullptr);
    if (m_foreign)
        return;
    m_block = {};
}
