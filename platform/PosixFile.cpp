/*
 * Wraps a POSIX descriptor as a file object that moves whole counts and reports failures as
 * CFileException. The descriptor is the state: -1 means closed, and each transfer, seek or size
 * query passes RequireOpen first. Open and the destructor get rid of a held file through Abort,
 * which drops errors, while Close reports them.
 */
#include "platform/PosixFile.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most one system call is asked to move; larger transfers loop.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

} // namespace

CPosixFile::CPosixFile(const std::string& path, OpenMode mode) {
    CFileException error(CFileException::generic, 0, path);
    if (!Open(path, mode, &error))
        throw error;
}

CPosixFile::CPosixFile(int descriptor, std::string name)
    : m_descriptor(descriptor), m_path(std::move(name)) {}

CPosixFile::~CPosixFile() {
    Abort();
}

// A held file is closed before the new one is tried, so a failed open leaves the object closed,
// with m_path still naming the earlier file.
bool CPosixFile::Open(const std::string& path, OpenMode mode, CFileException* error) {
    Abort();
    const int flags =
        mode == modeRead ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    int descriptor;
    do
        descriptor = ::open(path.c_str(), flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // Saved at once, because building the exception may change errno.
        const int osError = errno;
        if (error)
            *error = CFileException(CFileException::CauseFromErrno(osError), osError, path);
        return false;
    }
    m_descriptor = descriptor;
    m_path = path;
    return true;
}

void CPosixFile::RequireOpen() const {
    if (m_descriptor >= 0)
        return;
    // If ASSERT returns, the throw still keeps a descriptor of -1 from reaching the system call.
    ASSERT(false);
    throw CFileException(CFileException::generic, EBADF, m_path);
}

// Loops until count is met or the system answers 0, so a short result means the end of the file:
// with 6 bytes left, asking for 10 reads 6, then 0, and answers 6.
std::size_t CPosixFile::Read(void* buffer, std::size_t count) {
    RequireOpen();
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::read(m_descriptor, bytes + done, std::min(count - done, kLargestTransfer));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(m_path);
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Returns only when all count bytes are taken. When it throws, earlier rounds of the loop may
// already have written part of them.
void CPosixFile::Write(const void* buffer, std::size_t count) {
    RequireOpen();
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put =
            ::write(m_descriptor, bytes + done, std::min(count - done, kLargestTransfer));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(m_path);
        }
        if (put == 0) // the system took nothing and said nothing: treat as a full disk
            throw CFileException(CFileException::diskFull, ENOSPC, m_path);
        done += static_cast<std::size_t>(put);
    }
}

std::uint64_t CPosixFile::Seek(std::int64_t offset, SeekPosition from) {
    RequireOpen();
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_descriptor, static_cast<off_t>(offset), whence);
    if (position < 0) {
        const int osError = errno;
        // EINVAL is how lseek refuses a position before the start, such as offset -1 from begin,
        // so it gets a cause of its own.
        throw CFileException(osError == EINVAL ? CFileException::badSeek
                                               : CFileException::CauseFromErrno(osError),
                             osError, m_path);
    }
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CPosixFile::GetPosition() const {
    RequireOpen();
    const off_t position = ::lseek(m_descriptor, 0, SEEK_CUR);
    if (position < 0)
        CFileException::ThrowErrno(m_path);
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CPosixFile::GetLength() const {
    RequireOpen();
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0)
        CFileException::ThrowErrno(m_path);
    return static_cast<std::uint64_t>(status.st_size);
}

void CPosixFile::Close() {
    if (m_descriptor < 0)
        return;
    const int descriptor = m_descriptor;
    // Cleared before the close, so that after a throw the object counts as closed and the
    // destructor does not close a number the system may have reused.
    m_descriptor = -1;
    // On Linux the descriptor is gone even when close reports EINTR; it must not be retried.
    if (::close(descriptor) != 0 && errno != EINTR)
        CFileException::ThrowErrno(m_path);
}

// The result of close is ignored, since this also runs in the destructor, where nothing may be
// thrown.
void CPosixFile::Abort() noexcept {
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
}
