// The failing double of the file interface: a memory file that fails on demand, for tests of
// what callers do with a read error, a full disk or a failed flush.
#pragma once

#include "platform/MemFile.h"

#include <cstddef>
#include <limits>

class CFailingFile final : public CMemFile {
public:
    static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

    CFailingFile() = default;

    // Writes succeed until count bytes have been written in all; the write that crosses the
    // mark writes up to it and throws diskFull (ENOSPC), and so does every write after it.
    void FailWritesAfter(std::size_t count) { m_writeLimit = count; }
    // Reads deliver count bytes in all; a read that asks for more delivers nothing and throws
    // hardIO (EIO), and so does every read after it.
    void FailReadsAfter(std::size_t count) { m_readLimit = count; }
    // The next and every later Flush throws hardIO (EIO).
    void FailFlush() { m_failFlush = true; }

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Flush() override;
    void Close() override;
    void Abort() noexcept override;

    std::size_t BytesRead() const { return m_bytesRead; }
    std::size_t BytesWritten() const { return m_bytesWritten; }
    // Close and Abort calls on an open file.
    int CloseCount() const { return m_closeCount; }

private:
    std::size_t m_writeLimit = kNever;
    std::size_t m_readLimit = kNever;
    bool m_failFlush = false;
    bool m_readFailed = false;
    std::size_t m_bytesRead = 0;
    std::size_t m_bytesWritten = 0;
    int m_closeCount = 0;
};
