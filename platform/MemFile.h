// A file held in one block of memory that grows in steps of the growth increment. Derived
// files may take the block from elsewhere by overriding Alloc, Realloc and Free; the copying
// and the growth policy stay here.
#pragma once

#include "platform/File.h"
#include "platform/WinTypes.h"

#include <span>

class CMemFile : public CFile {
public:
    // growBytes 0: the file cannot grow past a block it was given by Attach.
    explicit CMemFile(std::size_t growBytes = 1024);
    ~CMemFile() override;

    std::size_t Read(void* buffer, std::size_t count) override;
    // Grows the block when needed; a block that cannot grow throws std::bad_alloc.
    void Write(const void* buffer, std::size_t count) override;
    void Flush() override {}
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override { return m_position; }
    std::uint64_t GetLength() const override { return m_fileSize; }
    bool IsOpen() const override { return m_open; }
    // Frees the block (through Free) and empties the file. A closed file is opened again by
    // Attach; any other use of it is an error (assertion, and a file error).
    void Close() override;
    void Abort() noexcept override { Close(); }

    // Takes over a block of size bytes as the file's contents (the file must hold no block);
    // the position does not change.
    // The block is released through Free when the file ends or grows it.
    void Attach(BYTE* buffer, std::size_t size, std::size_t growBytes = 0);
    // Forgets the block without freeing it and answers it; the file becomes empty.
    BYTE* Detach();

    // The file's bytes, valid until the next write, Close or Detach.
    std::span<const BYTE> Data() const { return {m_buffer, m_fileSize}; }

protected:
    // Block management; the defaults use the C heap. Alloc and Realloc answer null when no
    // memory is left.
    virtual BYTE* Alloc(std::size_t size);
    virtual BYTE* Realloc(BYTE* buffer, std::size_t size);
    virtual void Free(BYTE* buffer);

private:
    void RequireOpen() const;
    void GrowFile(std::size_t newSize);

    std::size_t m_growBytes;
    std::size_t m_position = 0;
    std::size_t m_bufferSize = 0;
    std::size_t m_fileSize = 0;
    BYTE* m_buffer = nullptr;
    bool m_open = true;
};
