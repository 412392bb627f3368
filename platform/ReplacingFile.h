// A file that takes the place of another only when it is complete, for saves: it is written
// as a temporary file beside the target and committed by flush, fsync, rename over the target
// and fsync of the directory. Until then the old file is untouched; destroyed uncommitted, the
// temporary file is removed. A symbolic link as target is kept: the file it names is replaced.
#pragma once

#include "platform/File.h"
#include "platform/PosixFile.h"

#include <cstddef>
#include <memory>
#include <string>

class CReplacingFile final : public CFile {
public:
    // Makes the temporary file (mkstemp) in the target's directory, or throws CFileException.
    explicit CReplacingFile(const std::string& target);
    ~CReplacingFile() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    void Flush() override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override { return m_file->GetPosition(); }
    std::uint64_t GetLength() const override { return m_file->GetLength(); }
    bool IsOpen() const override { return m_file->IsOpen(); }
    // Closing without Commit abandons the new contents.
    void Close() override { Abort(); }
    void Abort() noexcept override;

    // Puts the new contents in place of the target, with the old file's permission bits (a new
    // file gets 0666 less the umask). Throws CFileException and leaves the old file as it was
    // when any step before the rename fails.
    void Commit();

    // The file that is replaced: the target, or the file its symbolic link names.
    const std::string& GetTargetPath() const { return m_target; }
    const std::string& GetTemporaryPath() const { return m_temporary; }

private:
    void RemoveTemporary() noexcept;

    std::string m_target;
    std::string m_temporary;
    std::unique_ptr<CPosixFile> m_file;
    bool m_committed = false;
};

// While it lives, replacing files fail as a test arranges, as a full disk or a failing rename
// would: writes after a number of bytes, Flush, or Commit (before the rename). CI runs as root,
// so tests inject failures here rather than through permissions.
class ScopedReplacingFileFailure {
public:
    enum Mode { writeAfterBytes, flush, commit };
    explicit ScopedReplacingFileFailure(Mode mode, std::size_t afterBytes = 0);
    ~ScopedReplacingFileFailure();
    ScopedReplacingFileFailure(const ScopedReplacingFileFailure&) = delete;
    ScopedReplacingFileFailure& operator=(const ScopedReplacingFileFailure&) = delete;

    int FailureCount() const { return m_failures; }

private:
    friend class CReplacingFile;
    Mode m_mode;
    std::size_t m_bytesLeft;
    int m_failures = 0;
    ScopedReplacingFileFailure* m_outer;
};
