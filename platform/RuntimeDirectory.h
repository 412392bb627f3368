// The program's private run-time directory, where the second-copy hand-over keeps its socket
// and lock file.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// "<runtimeDirectory>/tandrel" when runtimeDirectory ($XDG_RUNTIME_DIR) is an absolute path;
// otherwise "<tempDirectory>/tandrel-<uid>", with tempDirectory ($TMPDIR) when it is an
// absolute path and "/tmp" else.
std::string RuntimeDirectoryPath(const char* runtimeDirectory, const char* tempDirectory,
                                 uid_t uid);

// Makes path, mode 0700, when it is missing, and answers true when it then is a directory
// (not a symbolic link) that this user owns and that only this user may use (mode 0700).
// Any other answer means there must be no hand-over through it.
bool PreparePrivateDirectory(const std::string& path);

// The program's run-time directory from the environment, prepared; nothing when it is unsafe
// or cannot be made (the reason is traced).
std::optional<std::string> PrepareRuntimeDirectory();
