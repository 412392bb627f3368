// A file of the file system through a POSIX descriptor, unbuffered: every Read and Write goes
// to the system. Opened for reading, or created (truncated) for reading and writing.
#pragma once

#include "platform/File.h"
#include "platform/FileException.h"

#include <string>

class CPosixFile final : public CFile {
public:
    enum OpenMode {
        modeRead,   // an existing file, read only
        modeCreate, // created or truncated, read and write; new files get 0666 less the umask
    };

    CPosixFile() = default;
    // Opens or throws CFileException.
    CPosixFile(const std::string& path, OpenMode mode);
    // Takes over an open descriptor (a temporary file from mkstemp, say); name is for errors.
    CPosixFile(int descriptor, std::string name);
    ~CPosixFile() override;

    // Opens the file, closing one this object held. On failure answers false and, when error
    // is given, fills it; nothing is thrown.
    bool Open(const std::string& path, OpenMode mode, CFileException* error = nullptr);

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    // Writes are unbuffered, so there is nothing to hand on; durability is fsync's, which the
    // callers that need it call on the descriptor.
    void Flush() override {}
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override;
    std::uint64_t GetLength() const override;
    bool IsOpen() const override { return m_descriptor >= 0; }
    void Close() override;
    void Abort() noexcept override;

    int GetDescriptor() const { return m_descriptor; }
    const std::string& GetFilePath() const { return m_path; }

private:
    // Throws when the file is not open; a call on a closed file is the caller's fault.
    void RequireOpen() const;

    int m_descriptor = -1;
    std::string m_path;
};
