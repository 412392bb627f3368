/*
 * Holds a sound as one block of bytes that is loaded from its named file when first needed.
 * Playing and the piece methods go through EnsureData, and the piece methods then cut the block
 * with the shared piece helpers. Playback is stopped before the block is replaced or freed.
 */
#include "imagelib/Sound.h"

#include "imagelib/TransferPieces.h"
#include "platform/Diagnostics.h"
#include "platform/FileBlock.h"
#include "platform/MessageBox.h"
#include "platform/SoundPlayer.h"
#include "platform/WaitCursor.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CSound, CObject)

CSound::~CSound() {
    if (m_data)
        Stop();
}

BOOL CSound::Load(const std::filesystem::path& name) {
    FileBlock file;
    {
        CWaitCursor wait;
        file = ReadFileBlock(name);
    }
    if (file.outOfMemory)
        ShowMessageBox("No memory to load sound", MB_OK | MB_ICONEXCLAMATION);
    if (!file.bytes)
        return FALSE;
    // The old sound is given up only now that the new bytes are in hand, so a failed read leaves
    // it as it was.
    Clear();
    m_data = std::move(file.bytes);
    m_fileName = name;
    return TRUE;
}

void CSound::Clear() {
    Stop();
    m_data.reset();
    m_fileName.clear();
    m_reserved1 = m_reserved2 = 0;
    m_complete = TRUE;
}

BOOL CSound::EnsureData() {
    if (m_data)
        return TRUE;
    if (m_fileName.empty())
        return FALSE;
    return Load(m_fileName);
}

BOOL CSound::Play() {
    // The complete flag is tested first, so an incomplete sound does not cause a file to be read.
    if (!m_complete || !EnsureData() || m_data->empty())
        return FALSE;
    return SoundPlayer().Play(*m_data);
}

void CSound::Stop() {
    SoundPlayer().Stop();
}

void CSound::SetData(std::vector<BYTE> block, std::size_t length) {
    ASSERT(length <= block.size());
    Stop();
    // The minimum means that resize can only shorten the block, even where ASSERT does nothing.
    block.resize(std::min(length, block.size()));
    m_data = std::move(block);
}

std::span<BYTE> CSound::Piece(unsigned n) {
    if (!EnsureData())
        return {};
    return PieceOf(*m_data, n, 1);
}

unsigned CSound::GetChunkCount() {
    if (!EnsureData())
        return 0;
    return static_cast<unsigned>(PieceCount(m_data->size()));
}

BYTE* CSound::GetChunkPtr(unsigned n) {
    const auto piece = Piece(n);
    return piece.empty() ? nullptr : piece.data();
}

DWORD CSound::GetChunkSize(unsigned n) {
    return static_cast<DWORD>(Piece(n).size());
}

DWORD CSound::PutChunk(unsigned n, std::span<const BYTE> bytes) {
    return FillPiece(Piece(n), bytes);
}
