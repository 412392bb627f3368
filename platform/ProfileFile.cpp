/*
 * Works out the settings path from environment values and reads or changes single keys in that
 * file. Each getter loads the whole text through ReadText and hands it to CProfileText, so nothing
 * is cached between calls. A write goes in a fixed order: check the names, make the directories,
 * read the old text, set the key, then write and commit through CReplacingFile. ReadText keeps a
 * missing file (empty text) apart from an unreadable one (no value); getters treat both as empty,
 * while a write goes on only for the first.
 */
#include "platform/ProfileFile.h"

#include "platform/Diagnostics.h"
#include "platform/FileException.h"
#include "platform/PosixFile.h"
#include "platform/ProfileText.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A null path, which getenv gives for an unset variable, counts as not absolute.
bool IsAbsolute(const char* path) {
    return path && path[0] == '/';
}

// Tries a non-empty home first, then the user's passwd entry, and ends at the root directory.
std::string HomeDirectory(const char* home) {
    if (home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

bool HasAny(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

bool IsWritable(std::string_view section, std::string_view entry, std::string_view value) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL in the set; a view built from a plain char pointer would stop
    // before it.
    const auto lineBreakOrNul = "\r\n\0"sv;
    // Key "a=b" with value "c" would be stored as "a=b=c" and read back as key "a" with value
    // "b=c"; section "a]b" would read back as "a".
    return !HasAny(section, lineBreakOrNul) && !HasAny(section, "]") &&
           !HasAny(entry, lineBreakOrNul) && !HasAny(entry, "=") && !HasAny(value, lineBreakOrNul);
}

// Makes the directories of path's directory that are missing, each with mode 0700.
bool MakeParentDirectories(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A bare file name or one directly under the root has no parent to make; this also ends the
    // recursion.
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string directory = path.substr(0, slash);
    struct stat status {};
    if (::stat(directory.c_str(), &status) == 0)
        return true;
    // Ancestors come first, since mkdir makes only the last component: for "/a/b/c.ini", "/a" is
    // made before "/a/b".
    if (!MakeParentDirectories(directory))
        return false;
    // EEXIST counts as success because another process may make the directory between the stat and
    // this call.
    if (::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    TRACE("Profile directory %s cannot be made: %s\n", directory.c_str(), std::strerror(errno));
    return false;
}

} // namespace

std::string CProfileFile::PathFrom(const char* tandrelIni, const char* xdgConfigHome,
                                   const char* home) {
    if (tandrelIni && *tandrelIni)
        return tandrelIni;
    const std::string config =
        IsAbsolute(xdgConfigHome) ? std::string(xdgConfigHome) : HomeDirectory(home) + "/.config";
    return config + "/tandrel/tandrel.ini";
}

CProfileFile CProfileFile::FromEnvironment() {
    return CProfileFile(
        PathFrom(std::getenv("TANDREL_INI"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

std::optional<std::string> CProfileFile::ReadText() const {
    CPosixFile file;
    CFileException error(CFileException::generic, 0, m_path);
    if (!file.Open(m_path, CPosixFile::modeRead, &error)) {
        // Having no file yet is normal: empty text gives readers their defaults and lets the first
        // write create the file.
        if (error.GetOsError() == ENOENT)
            return std::string();
        return std::nullopt;
    }
    try {
        std::string text;
        char buffer[4096];
        while (const std::size_t got = file.Read(buffer, sizeof buffer))
            text.append(buffer, got);
        return text;
    } catch (const CFileException&) {
        return std::nullopt; // a directory, say
    }
}

std::string CProfileFile::GetProfileString(std::string_view section, std::string_view entry,
                                           std::string_view fallback) const {
    const auto value = CProfileText(ReadText().value_or(std::string())).Get(section, entry);
    return value ? *value : std::string(fallback);
}

int CProfileFile::GetProfileInt(std::string_view section, std::string_view entry,
                                int fallback) const {
    const auto value = CProfileText(ReadText().value_or(std::string())).Get(section, entry);
    return value ? CProfileText::ParseInt(*value, fallback) : fallback;
}

bool CProfileFile::WriteProfileString(std::string_view section, std::string_view entry,
                                      std::string_view value) {
    // Checked before the disk is touched, so a refused name leaves no new directories behind.
    if (!IsWritable(section, entry, value)) {
        TRACE("Profile: [%.*s] %.*s not written: a name or value that is not one line\n",
              static_cast<int>(section.size()), section.data(), static_cast<int>(entry.size()),
              entry.data());
        return false;
    }
    if (!MakeParentDirectories(m_path))
        return false;
    const auto old = ReadText();
    if (!old) {
        TRACE("Profile %s not written: it cannot be read\n", m_path.c_str());
        return false; // writing one key over it would lose every other
    }
    CProfileText text(*old);
    text.Set(section, entry, value);
    const std::string bytes = text.Text();
    try {
        CReplacingFile file(m_path);
        file.Write(bytes.data(), bytes.size());
        file.Commit();
        return true;
    } catch (const CFileException& error) {
        TRACE("Profile %s not written: %s\n", m_path.c_str(), error.GetReason().c_str());
        return false;
    }
}

bool CProfileFile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    return WriteProfileString(section, entry, std::to_string(value));
}
