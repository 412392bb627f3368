/*
 * Turns system error numbers into causes, and either of them into text. ThrowErrno takes errno,
 * has CauseFromErrno choose the cause and throws; the constructor then fixes the what() text,
 * while GetReason works out the reason again without the file name. A nonzero error number takes
 * precedence over the cause in both texts.
 */
#include "platform/FileException.h"

#include <cerrno>
#include <cstring>

namespace {

const char* CauseText(CFileException::Cause cause) {
    switch (cause) {
    case CFileException::fileNotFound:
        return "file not found";
    case CFileException::badPath:
        return "bad path";
    case CFileException::tooManyOpenFiles:
        return "too many open files";
    case CFileException::accessDenied:
        return "access denied";
    case CFileException::badSeek:
        return "position outside the file";
    case CFileException::hardIO:
        return "input/output error";
    case CFileException::diskFull:
        return "disk full";
    case CFileException::endOfFile:
        return "unexpected end of file";
    case CFileException::generic:
        break;
    }
    return "file error";
}

// "a.txt" with "disk full" gives "a.txt: disk full"; without a name the reason stands alone.
std::string Describe(const std::string& fileName, const std::string& reason) {
    return fileName.empty() ? reason : fileName + ": " + reason;
}

} // namespace

// The base class is built before the members, so its text must come from the parameters; fileName
// is moved from only after Describe has used it.
CFileException::CFileException(Cause cause, int osError, std::string fileName)
    : std::runtime_error(Describe(fileName, osError ? std::strerror(osError) : CauseText(cause))),
      m_cause(cause), m_osError(osError), m_fileName(std::move(fileName)) {}

std::string CFileException::GetReason() const {
    return m_osError ? std::strerror(m_osError) : CauseText(m_cause);
}

CFileException::Cause CFileException::CauseFromErrno(int osError) {
    switch (osError) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        return accessDenied;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return generic;
    }
}

void CFileException::ThrowErrno(const std::string& fileName) {
    // Copied first, because the calls that build the exception may change errno.
    const int osError = errno;
    throw CFileException(CauseFromErrno(osError), osError, fileName);
}
