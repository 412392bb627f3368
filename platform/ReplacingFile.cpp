/*
 * Writes new contents to a temporary file and swaps it in for the target with a single rename, so
 * readers find either the old file or the finished new one. Reads, writes and seeks go to the
 * temporary file through m_file until Commit, which must come last; ending without it goes through
 * Abort. Write, Flush and Commit consult g_failure and throw when a test has arranged it.
 */
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ScopedReplacingFileFailure* g_failure = nullptr;

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: the path itself unless it is a symbolic link.
std::string ResolveTarget(const std::string& path) {
    // lstat looks at the link itself; stat would follow it and never report a link.
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target(resolved);
        std::free(resolved);
        return target;
    }
    // A dangling link: the file it names does not exist yet; create that one.
    char link[PATH_MAX];
    // readlink adds no terminator, so the length it returns has to bound the string.
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0)
        return path;
    const std::string named(link, static_cast<std::size_t>(length));
    // A relative link counts from the link's own directory: /a/b linking to c gives /a/c.
    return named.front() == '/' ? named : DirectoryOf(path) + "/" + named;
}

mode_t NewFileMode() {
    // The mask can only be read by setting it, hence the second call to restore it. A mask of 022
    // yields 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncOrThrow(int descriptor, const std::string& name) {
    int result;
    do
        result = ::fsync(descriptor);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        CFileException::ThrowErrno(name);
}

} // namespace

CReplacingFile::CReplacingFile(const std::string& target) : m_target(ResolveTarget(target)) {
    // The target's own directory keeps both names on one file system, which rename needs. mkstemp
    // overwrites the X's in pattern with the name it chose.
    std::string pattern = DirectoryOf(m_target) + "/.tandrel-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0)
        CFileException::ThrowErrno(m_target);
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    m_temporary = pattern;
    m_file = std::make_unique<CPosixFile>(descriptor, m_temporary);
}

CReplacingFile::~CReplacingFile() {
    Abort();
}

std::size_t CReplacingFile::Read(void* buffer, std::size_t count) {
    return m_file->Read(buffer, count);
}

void CReplacingFile::Write(const void* buffer, std::size_t count) {
    if (g_failure && g_failure->m_mode == ScopedReplacingFileFailure::writeAfterBytes) {
        // With 10 bytes left, a write of 4 passes and leaves 6; a write of 8 then stores 6 and
        // throws, like a disk filling up midway.
        if (count > g_failure->m_bytesLeft) {
            m_file->Write(buffer, g_failure->m_bytesLeft);
            g_failure->m_bytesLeft = 0;
            ++g_failure->m_failures;
            throw CFileException(CFileException::diskFull, ENOSPC, m_target);
        }
        g_failure->m_bytesLeft -= count;
    }
    m_file->Write(buffer, count);
}

void CReplacingFile::Flush() {
    if (g_failure && g_failure->m_mode == ScopedReplacingFileFailure::flush) {
        ++g_failure->m_failures;
        throw CFileException(CFileException::hardIO, EIO, m_target);
    }
    m_file->Flush();
}

std::uint64_t CReplacingFile::Seek(std::int64_t offset, SeekPosition from) {
    return m_file->Seek(offset, from);
}

void CReplacingFile::Commit() {
    try {
        Flush();
        if (g_failure && g_failure->m_mode == ScopedReplacingFileFailure::commit) {
            ++g_failure->m_failures;
            throw CFileException(CFileException::accessDenied, EACCES, m_target);
        }
        struct stat old;
        const mode_t mode =
            ::stat(m_target.c_str(), &old) == 0 ? old.st_mode & 07777 : NewFileMode();
        if (::fchmod(m_file->GetDescriptor(), mode) != 0)
            CFileException::ThrowErrno(m_target);
        // Contents must be on disk before the rename, or a crash could leave the target's name on
        // an incomplete file.
        SyncOrThrow(m_file->GetDescriptor(), m_target);
        m_file->Close();
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            CFileException::ThrowErrno(m_target);
    } catch (...) {
        Abort();
        throw;
    }
    // The temporary name is gone after the rename, so this keeps RemoveTemporary from unlinking it
    // when the destructor runs Abort.
    m_committed = true;
    // The rename is done; a directory that cannot be synced leaves it in place all the same.
    const int directory = ::open(DirectoryOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

void CReplacingFile::Abort() noexcept {
    m_file->Abort();
    RemoveTemporary();
}

void CReplacingFile::RemoveTemporary() noexcept {
    if (!m_committed && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

ScopedReplacingFileFailure::ScopedReplacingFileFailure(Mode mode, std::size_t afterBytes)
    : m_mode(mode), m_bytesLeft(afterBytes), m_outer(g_failure) {
    g_failure = this;
}

// Arranged failures nest like a stack, so the innermost must be destroyed first.
ScopedReplacingFileFailure::~ScopedReplacingFileFailure() {
    g_failure = m_outer;
}
