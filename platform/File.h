// The file interface: what the archive, the PDF export and the transfers ask of a file.
// Every failure throws CFileException; a file is neither copied nor moved.
#pragma once

#include <cstddef>
#include <cstdint>

class CFile {
public:
    enum SeekPosition { begin, current, end };

    CFile() = default;
    virtual ~CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Reads up to count bytes at the position and answers how many were read: fewer than
    // count only at the end of the file (short and interrupted reads are retried).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes at the position, or throws.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    // Hands buffered bytes to the system.
    virtual void Flush() = 0;
    // Moves the position to offset from begin, the current position or the end, and answers
    // the new position. A position before the start throws (badSeek); one past the end is
    // allowed, and a write there fills the gap with zero bytes.
    virtual std::uint64_t Seek(std::int64_t offset, SeekPosition from) = 0;
    virtual std::uint64_t GetPosition() const = 0;
    virtual std::uint64_t GetLength() const = 0;
    virtual bool IsOpen() const = 0;
    // Closes the file; closing a closed file does nothing. May throw when the system reports
    // an error that could have lost written data.
    virtual void Close() = 0;
    // Closes the file and never throws: for ways out on which an error is already known.
    virtual void Abort() noexcept = 0;

    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
};
