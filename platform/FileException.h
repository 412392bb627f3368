// The file error: thrown by every file operation that fails, with its cause, the system's
// error number and the file's name.
#pragma once

#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    enum Cause {
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        badSeek,
        hardIO,
        diskFull,
        endOfFile,
    };

    // osError is the system's error number (errno), 0 when the system reported none.
    CFileException(Cause cause, int osError, std::string fileName);

    Cause GetCause() const { return m_cause; }
    int GetOsError() const { return m_osError; }
    const std::string& GetFileName() const { return m_fileName; }
    // The system's text for the error ("No such file or directory"), or a text of ours for
    // the cause when there is no system error.
    std::string GetReason() const;

    static Cause CauseFromErrno(int osError);
    // Throws the error for errno as it stands.
    [[noreturn]] static void ThrowErrno(const std::string& fileName);

private:
    Cause m_cause;
    int m_osError;
    std::string m_fileName;
};
