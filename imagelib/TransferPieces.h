// The numbered pieces in which pictures and sounds travel to peers: 32512 bytes each, the
// last one shorter. Numbers come from peers as plain unsigned values and are range-checked.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr DWORD kTransferPieceSize = 32512;

// Pieces that hold length bytes.
constexpr std::uint64_t PieceCount(std::uint64_t length) {
    return (length + kTransferPieceSize - 1) / kTransferPieceSize;
}

// Piece n of bytes, whose pieces are numbered from first; empty when there is no such piece.
std::span<BYTE> PieceOf(std::vector<BYTE>& bytes, unsigned n, unsigned first);

// Copies the start of bytes into piece, at most its size; answers the bytes copied.
DWORD FillPiece(std::span<BYTE> piece, std::span<const BYTE> bytes);
