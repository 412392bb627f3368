// The block compressor: a fast LZ77 coder of one memory block at a time, with a 4096-entry
// hash table, literal and copy items under 16-bit control words, and a 4-byte header whose
// flag marks a block stored as it came.
//
// Block layout: byte 0 the flag (0 compressed, 1 copy), bytes 1 to 3 written as 0 and ignored
// on reading. A compressed body is groups of a control word (low byte first; bit 0 for the
// first item, 1 = copy item) and up to 16 items. A literal is one byte; a copy item is two
// bytes b1, b2 with offset (b1 & 0xF0) * 16 + b2 (1 to 4095 back from the end of the output)
// and length (b1 & 0x0F) + 1. A copy body is the source as it came.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

// The working memory that compression needs: 4096 positions of 4 bytes and 16 spare bytes.
inline constexpr std::uint32_t BlockWorkingMemorySize = 16400;
// Compression writes up to this many bytes beyond the source length before it falls back to
// a copy block; a compressed block itself is never longer than source length + 4.
inline constexpr std::uint32_t BlockCompressSlack = 34;
inline constexpr std::uint32_t BlockHeaderSize = 4;
inline constexpr BYTE BlockFlagCompressed = 0;
inline constexpr BYTE BlockFlagCopy = 1;

inline constexpr WORD BlockActionWorkingMemorySize = 0;
inline constexpr WORD BlockActionCompress = 1;
inline constexpr WORD BlockActionDecompress = 2;

enum class BlockResult {
    Success,
    DestinationTooSmall, // the capacity passed cannot hold the result
    MalformedBlock,      // the block cannot have come from the compressor
    UnknownAction,
};

// One entry point for the three actions. destinationLength is in-out: the destination's
// capacity on entry, the length written on return (0 on every failure).
// - BlockActionWorkingMemorySize: destinationLength becomes BlockWorkingMemorySize.
// - BlockActionCompress: CompressBlock.
// - BlockActionDecompress: DecompressBlock (workingMemory is not used).
// Any other action answers UnknownAction and changes nothing.
BlockResult CompressBlockAction(WORD action, void* workingMemory, const BYTE* source,
                                std::uint32_t sourceLength, BYTE* destination,
                                std::uint32_t& destinationLength);

// Compresses source into destination. The capacity (destinationLength on entry) must be at
// least sourceLength + BlockCompressSlack, else DestinationTooSmall before anything is
// written; so is a source whose capacity would not fit in 32 bits. workingMemory is
// BlockWorkingMemorySize bytes of any alignment; it is cleared first, so a block depends only
// on its source. Data that does not compress becomes a copy block of sourceLength + 4 bytes.
BlockResult CompressBlock(void* workingMemory, const BYTE* source, std::uint32_t sourceLength,
                          BYTE* destination, std::uint32_t& destinationLength);

// Decompresses a block read from outside. Every read stays inside the block and every write
// inside the capacity (destinationLength on entry). A block shorter than its header, a
// control word or copy item cut off by the end of the block, a control word without an item,
// or a copy offset of 0 or beyond the bytes produced is MalformedBlock; output beyond the
// capacity is DestinationTooSmall. On failure nothing is written past the capacity.
BlockResult DecompressBlock(const BYTE* source, std::uint32_t sourceLength, BYTE* destination,
                            std::uint32_t& destinationLength);

// Copies count bytes between regions that do not overlap.
void CopyBlockBytes(BYTE* destination, const BYTE* source, std::uint32_t count);
