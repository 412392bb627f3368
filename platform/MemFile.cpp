/*
 * Keeps a file's bytes in a single block and reads, writes and seeks in it. Position, content
 * length and block size are kept apart: the length stays within the block, while the position may
 * lie past both. Write is the one operation that grows the block, through GrowFile and the virtual
 * Alloc and Realloc. Close frees the block and shuts the file; Detach hands the block out and does
 * not shut it.
 */
#include "platform/MemFile.h"

#include "platform/Diagnostics.h"
#include "platform/FileException.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

CMemFile::CMemFile(std::size_t growBytes) : m_growBytes(growBytes) {}

CMemFile::~CMemFile() {
    // A derived class's Free can no longer be reached here: one that takes its blocks from
    // elsewhere closes or detaches in its own destructor.
    if (m_buffer)
        CMemFile::Free(m_buffer);
}

void CMemFile::RequireOpen() const {
    if (m_open)
        return;
    // The exception follows so that the caller is stopped even where the assertion does nothing.
    ASSERT(false);
    throw CFileException(CFileException::generic, 0, "memory file");
}

BYTE* CMemFile::Alloc(std::size_t size) {
    return static_cast<BYTE*>(std::malloc(size));
}

BYTE* CMemFile::Realloc(BYTE* buffer, std::size_t size) {
    return static_cast<BYTE*>(std::realloc(buffer, size));
}

void CMemFile::Free(BYTE* buffer) {
    ASSERT(buffer != nullptr);
    std::free(buffer);
}

std::size_t CMemFile::Read(void* buffer, std::size_t count) {
    RequireOpen();
    // Needed before the subtraction below: with the position past the end, the unsigned difference
    // would wrap to a huge count.
    if (m_position >= m_fileSize)
        return 0;
    const std::size_t available = std::min(count, m_fileSize - m_position);
    if (available != 0)
        std::memcpy(buffer, m_buffer + m_position, available);
    m_position += available;
    return available;
}

void CMemFile::Write(const void* buffer, std::size_t count) {
    RequireOpen();
    if (count == 0)
        return;
    // Written as a subtraction because position + count could itself wrap and pass for a small
    // size.
    if (count > std::numeric_limits<std::size_t>::max() - m_position)
        throw std::bad_alloc();
    const std::size_t last = m_position + count;
    // Growth comes before any change to the contents, so when it throws, length and position are
    // as they were.
    if (last > m_bufferSize)
        GrowFile(last);
    if (m_position > m_fileSize) // a write past the end fills the gap with zeros
        std::memset(m_buffer + m_fileSize, 0, m_position - m_fileSize);
    std::memcpy(m_buffer + m_position, buffer, count);
    m_position = last;
    m_fileSize = std::max(m_fileSize, last);
}

void CMemFile::GrowFile(std::size_t newSize) {
    if (m_growBytes == 0)
        throw std::bad_alloc();
    // Rounds up to whole increments: with 1024, a size of 1025 gives 1 + 1 = 2 steps and a block
    // of 2048. The check after it keeps the product from wrapping.
    const std::size_t steps = newSize / m_growBytes + (newSize % m_growBytes != 0);
    if (steps > std::numeric_limits<std::size_t>::max() / m_growBytes)
        throw std::bad_alloc();
    const std::size_t size = steps * m_growBytes;
    BYTE* grown = m_buffer ? Realloc(m_buffer, size) : Alloc(size);
    // m_buffer still holds the old block here, which a failed realloc leaves in place, so the file
    // goes on owning it.
    if (!grown)
        throw std::bad_alloc();
    m_buffer = grown;
    m_bufferSize = size;
}

std::uint64_t CMemFile::Seek(std::int64_t offset, SeekPosition from) {
    RequireOpen();
    const std::int64_t base = from == begin     ? 0
                              : from == current ? static_cast<std::int64_t>(m_position)
                                                : static_cast<std::int64_t>(m_fileSize);
    // For a base of 0 or more neither bound can overflow. With a base of 100, an offset of -100
    // reaches 0 and -101 throws. Going past the end is allowed and allocates nothing.
    if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base)
        throw CFileException(CFileException::badSeek, 0, "memory file");
    m_position = static_cast<std::size_t>(base + offset);
    return m_position;
}

void CMemFile::Close() {
    if (m_buffer)
        Free(m_buffer);
    // Keeps a second Close, or the destructor, from freeing the block again.
    m_buffer = nullptr;
    m_bufferSize = m_fileSize = m_position = 0;
    m_open = false;
}

void CMemFile::Attach(BYTE* buffer, std::size_t size, std::size_t growBytes) {
    ASSERT(m_buffer == nullptr);
    m_buffer = buffer;
    // The whole block counts as contents, so with a growth increment of 0 a write that runs past
    // size throws.
    m_bufferSize = m_fileSize = size;
    m_growBytes = growBytes;
    m_open = true;
}

BYTE* CMemFile::Detach() {
    BYTE* buffer = m_buffer;
    m_buffer = nullptr;
    m_bufferSize = m_fileSize = m_position = 0;
    return buffer;
}
