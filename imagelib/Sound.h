// One recorded sound of a picture-and-sound object: a whole wave file image held in memory,
// played from memory without waiting, and sent to peers in numbered pieces.
#pragma once

#include "imagelib/TransferPieces.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

class CSound : public CObject {
    DECLARE_DYNCREATE(CSound)

public:
    // Bytes of wave data in one transfer piece; pieces are numbered from 1.
    static constexpr DWORD kChunkSize = kTransferPieceSize;

    CSound() = default;
    ~CSound() override;

    // Reads the whole wave file. A file that cannot be opened or read whole, or is empty,
    // answers 0; a block that cannot be had shows "No memory to load sound" and answers 0.
    // The sound is unchanged on failure.
    BOOL Load(const std::filesystem::path& name);
    // Stops any playing sound; frees the data; name empty, reserved values 0, complete.
    void Clear();
    BOOL EnsureData(); // 1 with data; else loads the named file
    // Plays the data when complete and there is some; returns at once.
    BOOL Play();
    void Stop();
    // Stops any playing sound and holds the first length bytes of block (a transfer's data).
    void SetData(std::vector<BYTE> block, std::size_t length);

    // Transfer pieces; numbers come from peers: anything outside 1 to the count answers 0 or
    // null and writes nothing. Each first makes sure of the data.
    unsigned GetChunkCount();
    BYTE* GetChunkPtr(unsigned n);
    DWORD GetChunkSize(unsigned n);
    DWORD PutChunk(unsigned n, std::span<const BYTE> bytes); // answers the bytes copied

    BOOL IsComplete() const { return m_complete; }
    void SetComplete(BOOL complete) { m_complete = complete; }
    const std::filesystem::path& GetFileName() const { return m_fileName; }
    void SetFileName(std::filesystem::path name) { m_fileName = std::move(name); }
    bool HasData() const { return m_data.has_value(); }
    std::span<const BYTE> DataBytes() const {
        return m_data ? std::span<const BYTE>(*m_data) : std::span<const BYTE>();
    }
    DWORD GetLength() const { return m_data ? static_cast<DWORD>(m_data->size()) : 0; }
    // Stored in the archive record, always 0 here.
    DWORD m_reserved1 = 0;
    DWORD m_reserved2 = 0;

private:
    // Piece n of the data; empty when there is none.
    std::span<BYTE> Piece(unsigned n);

    std::optional<std::vector<BYTE>> m_data; // exactly the length
    std::filesystem::path m_fileName;
    BOOL m_complete = TRUE;
};
