/*
 * Builds the directory's path from the environment, makes the directory if needed and then checks
 * what is really there; a failed step is traced and leaves the caller with no path.
 */
#include "platform/RuntimeDirectory.h"

#include "platform/Diagnostics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// getenv gives null for an unset variable, so null counts as not absolute.
bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

} // namespace

std::string RuntimeDirectoryPath(const char* runtimeDirectory, const char* tempDirectory,
                                 uid_t uid) {
    if (IsAbsolute(runtimeDirectory))
        return std::string(runtimeDirectory) + "/tandrel";
    const std::string temp = IsAbsolute(tempDirectory) ? tempDirectory : "/tmp";
    return temp + "/tandrel-" + std::to_string(uid);
}

bool PreparePrivateDirectory(const std::string& path) {
    // An existing name is no failure yet; it may be a file or a link, which the checks below sort
    // out.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        TRACE("Run-time directory %s cannot be made: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        TRACE("Run-time directory %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // An existing directory of mode 0755 is refused, not corrected, and the mask 07777 makes a
    // sticky or set-id bit count as a mismatch too.
    const bool safe =
        S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 07777) == 0700;
    if (!safe)
        TRACE("Run-time directory %s is not a private directory of this user\n", path.c_str());
    return safe;
}

std::optional<std::string> PrepareRuntimeDirectory() {
    std::string path =
        RuntimeDirectoryPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), ::getuid());
    if (!PreparePrivateDirectory(path))
        return std::nullopt;
    return path;
}
