/*
 * A memory file that counts the bytes passing through it and throws once a set limit would be
 * crossed, while calls within the limits go to the base class.
 */
#include "platform/FailingFile.h"

#include "platform/FileException.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr const char* kName = "failing file";

} // namespace

std::size_t CFailingFile::Read(void* buffer, std::size_t count) {
    // Reads at the end of the data answer short as usual; only data past the mark fails.
    const std::uint64_t length = GetLength();
    // The min keeps the unsigned subtraction from wrapping when the position lies past the end.
    const std::uint64_t left = length - std::min(length, GetPosition());
    const auto delivered = static_cast<std::size_t>(std::min<std::uint64_t>(count, left));
    // With a limit of 10 and 8 bytes read, asking for 4 throws if 4 remain, but delivers 2 if only
    // 2 remain.
    if (m_readFailed || delivered > m_readLimit - m_bytesRead) {
        m_readFailed = true;
        throw CFileException(CFileException::hardIO, EIO, kName);
    }
    const std::size_t got = CMemFile::Read(buffer, count);
    m_bytesRead += got;
    return got;
}

void CFailingFile::Write(const void* buffer, std::size_t count) {
    const std::size_t room = m_bytesWritten >= m_writeLimit ? 0 : m_writeLimit - m_bytesWritten;
    // With a limit of 10 and 8 bytes written, a write of 5 stores 2 and then throws.
    const std::size_t accepted = std::min(count, room);
    CMemFile::Write(buffer, accepted);
    m_bytesWritten += accepted;
    if (accepted < count)
        throw CFileException(CFileException::diskFull, ENOSPC, kName);
}

void CFailingFile::Flush() {
    if (m_failFlush)
        throw CFileException(CFileException::hardIO, EIO, kName);
}

void CFailingFile::Close() {
    if (IsOpen())
        ++m_closeCount;
    CMemFile::Close();
}

void CFailingFile::Abort() noexcept {
    if (IsOpen())
        ++m_closeCount;
    CMemFile::Close();
}
