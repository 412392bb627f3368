// The program's private profile file: where it lives, and the class library's four profile
// functions over it. Every read reads the file as it is now; every write reads it again,
// changes the one key and replaces the whole file, so that a failed write leaves the old file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CProfileFile {
public:
    explicit CProfileFile(std::string path) : m_path(std::move(path)) {}

    // The file named by the environment: $TANDREL_INI when set and not empty, else
    // "$XDG_CONFIG_HOME/tandrel/tandrel.ini" with $XDG_CONFIG_HOME when it is an absolute
    // path and "$HOME/.config" else.
    static std::string PathFrom(const char* tandrelIni, const char* xdgConfigHome,
                                const char* home);
    static CProfileFile FromEnvironment();

    const std::string& GetPath() const { return m_path; }

    // The value of the key, as written less surrounding blanks; the default when the file,
    // the section or the key is missing, or the file cannot be read.
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view fallback = {}) const;
    // The value read as a 32-bit signed decimal; the default when it is missing or does not
    // begin with a number.
    int GetProfileInt(std::string_view section, std::string_view entry, int fallback) const;

    // Sets one key, keeping every other line of the file as it was, and answers whether the
    // file now holds it. The file's directory is made, mode 0700, when it is missing. On
    // failure (traced) the old file stays as it was; a file that exists but cannot be read is
    // not written. Names and values that cannot be written
    // as one line of their kind (a line break, a NUL, '=' in a key, ']' in a section) are
    // refused, as they would change other keys when read back.
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value);
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value);

private:
    // The file's text: empty when there is no file, nothing when it cannot be read.
    std::optional<std::string> ReadText() const;

    std::string m_path;
};
