/*
 * Cuts a byte block into fixed-size pieces and fills such a piece from received bytes. A piece is
 * a view into the block itself, so it stays valid only until the vector is resized or freed.
 */
#include "imagelib/TransferPieces.h"

#include <algorithm>

std::span<BYTE> PieceOf(std::vector<BYTE>& bytes, unsigned n, unsigned first) {
    if (n < first)
        return {};
    // Computed in 64 bits, since a large n would overflow 32. In a block of 70000 bytes numbered
    // from 1, piece 3 starts at 65024 and holds 4976 bytes.
    const std::uint64_t offset = std::uint64_t{n - first} * kTransferPieceSize;
    if (offset >= bytes.size())
        return {};
    const std::uint64_t size = std::min<std::uint64_t>(bytes.size() - offset, kTransferPieceSize);
    return std::span<BYTE>(bytes).subspan(static_cast<std::size_t>(offset),
                                          static_cast<std::size_t>(size));
}

DWORD FillPiece(std::span<BYTE> piece, std::span<const BYTE> bytes) {
    const std::size_t count = std::min(piece.size(), bytes.size());
    std::copy_n(bytes.begin(), count, piece.begin());
    return static_cast<DWORD>(count);
}
