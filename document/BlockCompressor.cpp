/*
 * Turns a memory block into literals and references to earlier bytes, and back again. The
 * compressor walks the source once, looks positions up in the caller's hash table and gathers the
 * item flags into a control word whose place is reserved ahead of its items. When the output
 * outgrows the source, the attempt is dropped and the source is stored unchanged behind the
 * header. The decompressor checks each item against both buffers before copying it. No state
 * outlives a call.
 */
#include "document/BlockCompressor.h"

#include "platform/Diagnostics.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kHashEntries = 4096;
constexpr std::uint32_t kMaxOffset = 4095;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 16;
constexpr std::size_t kItemsPerGroup = 16;
// With fewer bytes left, items are made one at a time with the overrun check before each.
constexpr std::size_t kGroupInput = kItemsPerGroup * kMaxMatch;

static_assert(kHashEntries * sizeof(std::uint32_t) + 16 == BlockWorkingMemorySize);

// The hash table over the caller's working memory, which may have any alignment. Entries are
// offsets from the start of the source; a cleared entry (all bits set) is never before the
// current position, so it never matches.
class HashTable {
public:
    explicit HashTable(void* memory) : m_bytes(static_cast<BYTE*>(memory)) {
        std::memset(m_bytes, 0xFF, kHashEntries * sizeof(std::uint32_t));
    }
    // Stores the new position and answers the old one, so a slot names the latest place with that
    // hash. The memcpy calls allow for unaligned memory.
    std::uint32_t Exchange(std::uint32_t index, std::uint32_t position) {
        BYTE* entry = m_bytes + std::size_t{index} * sizeof(std::uint32_t);
        std::uint32_t previous;
        std::memcpy(&previous, entry, sizeof previous);
        std::memcpy(entry, &position, sizeof position);
        return previous;
    }

private:
    BYTE* m_bytes;
};

// Mixes three bytes, the shortest match, into 12 bits, which is exactly the index range of the
// table. Different bytes can share a value, so Item compares them again.
std::uint32_t HashOf(const BYTE* p) {
    const std::uint32_t mixed = ((std::uint32_t{p[0]} << 4 ^ p[1]) << 4) ^ p[2];
    return (40543u * mixed >> 4) & 0xFFF;
}

// Makes one compressed block. m_control marks the two bytes held for the current group's control
// word, and m_written runs ahead of it; the word is stored only once its items are known.
class BlockWriter {
public:
    BlockWriter(const BYTE* source, std::uint32_t length, BYTE* destination, HashTable& table)
        : m_source(source), m_length(length), m_out(destination), m_table(table) {}

    // Answers the compressed length, or 0 when the output passed the source length.
    std::size_t Compress();

private:
    void Item();
    void Literal();
    void StoreControl() {
        m_out[m_control] = static_cast<BYTE>(m_bits & 0xFF);
        m_out[m_control + 1] = static_cast<BYTE>(m_bits >> 8);
    }

    const BYTE* m_source;
    std::size_t m_length;
    BYTE* m_out;
    HashTable& m_table;
    std::size_t m_in = 0;
    std::size_t m_written = BlockHeaderSize + 2;
    std::size_t m_control = BlockHeaderSize;
    std::uint32_t m_bits = 0;
    std::size_t m_items = 0;
};

std::size_t BlockWriter::Compress() {
    m_out[0] = BlockFlagCompressed;
    m_out[1] = m_out[2] = m_out[3] = 0;
    for (;;) {
        // Up to 16 items of 2 bytes and the next control word can follow this check, which is the
        // 34 bytes of slack. Output starts at 6, so a source of 5 bytes or fewer, even an empty
        // one, fails here and becomes a copy block.
        if (m_written > m_length)
            return 0;
        const std::size_t remaining = m_length - m_in;
        if (remaining == 0)
            break;
        // Sixteen items take at most 256 bytes, so a full group cannot run out of source midway.
        const std::size_t items = remaining >= kGroupInput ? kItemsPerGroup : 1;
        for (std::size_t i = 0; i < items; ++i)
            Item();
        if (m_items == kItemsPerGroup) {
            StoreControl();
            m_control = m_written;
            m_written += 2;
            m_bits = 0;
            m_items = 0;
        }
    }
    if (m_items == 0)
        return m_written - 2; // the reserved control word has no items: give it back
    // Flags enter at bit 15 and move down, so a short group must be shifted the rest of the way.
    // Literal, literal, copy leaves 0x8000; shifting by 13 gives 4, the flag of the third item in
    // bit 2.
    m_bits >>= kItemsPerGroup - m_items;
    StoreControl();
    return m_written;
}

// Emits one item at m_in, a copy when the table offers a usable match and a literal otherwise.
// With fewer than 16 bytes left it takes a literal, so hashing and matching need no end check.
// Positions skipped inside a match are not entered in the table.
void BlockWriter::Item() {
    ++m_items;
    if (m_length - m_in < kMaxMatch)
        return Literal();
    const BYTE* here = m_source + m_in;
    const auto position = static_cast<std::uint32_t>(m_in);
    const std::uint32_t candidate = m_table.Exchange(HashOf(here), position);
    // The first test also rejects cleared entries; the second keeps the offset within its 12 bits.
    if (candidate >= position || position - candidate > kMaxOffset)
        return Literal();
    const BYTE* earlier = m_source + candidate;
    if (earlier[0] != here[0] || earlier[1] != here[1] || earlier[2] != here[2])
        return Literal();
    std::size_t length = kMinMatch;
    while (length < kMaxMatch && earlier[length] == here[length])
        ++length;
    const std::uint32_t offset = position - candidate;
    // Offset 0x123 and length 5 become the bytes 0x14 and 0x23: the offset's high digit with
    // length - 1, then its low byte.
    m_out[m_written++] = static_cast<BYTE>(((offset & 0xF00) >> 4) | (length - 1));
    m_out[m_written++] = static_cast<BYTE>(offset & 0xFF);
    m_in += length;
    m_bits = (m_bits >> 1) | 0x8000;
}

void BlockWriter::Literal() {
    m_out[m_written++] = m_source[m_in++];
    m_bits >>= 1;
}

} // namespace

void CopyBlockBytes(BYTE* destination, const BYTE* source, std::uint32_t count) {
    // A count of 0 may come with null pointers, which memcpy does not allow.
    if (count != 0)
        std::memcpy(destination, source, count);
}

BlockResult CompressBlock(void* workingMemory, const BYTE* source, std::uint32_t sourceLength,
                          BYTE* destination, std::uint32_t& destinationLength) {
    const std::uint32_t capacity = destinationLength;
    destinationLength = 0;
    constexpr std::uint32_t kLargestSource =
        std::numeric_limits<std::uint32_t>::max() - BlockCompressSlack;
    // The first test runs before the addition, which could otherwise wrap and let a small capacity
    // pass.
    if (sourceLength > kLargestSource || capacity < sourceLength + BlockCompressSlack)
        return BlockResult::DestinationTooSmall;
    ASSERT(workingMemory != nullptr);
    ASSERT(source != nullptr || sourceLength == 0);
    HashTable table(workingMemory);
    BlockWriter writer(source, sourceLength, destination, table);
    if (const std::size_t length = writer.Compress(); length != 0) {
        destinationLength = static_cast<std::uint32_t>(length);
        return BlockResult::Success;
    }
    // Overwrites the abandoned attempt from the start, so the source must still be intact: the two
    // buffers may not overlap.
    destination[0] = BlockFlagCopy;
    destination[1] = destination[2] = destination[3] = 0;
    CopyBlockBytes(destination + BlockHeaderSize, source, sourceLength);
    destinationLength = sourceLength + BlockHeaderSize;
    return BlockResult::Success;
}

// Walks the items until the input ends; leftover control bits are ignored. A flag other than
// BlockFlagCopy is read as compressed, and a bare header gives 0 bytes. destinationLength is set
// only on success, so after a failure partial output may remain while the length says 0.
BlockResult DecompressBlock(const BYTE* source, std::uint32_t sourceLength, BYTE* destination,
                            std::uint32_t& destinationLength) {
    const std::size_t capacity = destinationLength;
    destinationLength = 0;
    if (sourceLength < BlockHeaderSize)
        return BlockResult::MalformedBlock;
    const std::size_t end = sourceLength;
    if (source[0] == BlockFlagCopy) {
        const std::uint32_t length = sourceLength - BlockHeaderSize;
        if (length > capacity)
            return BlockResult::DestinationTooSmall;
        CopyBlockBytes(destination, source + BlockHeaderSize, length);
        destinationLength = length;
        return BlockResult::Success;
    }
    std::size_t in = BlockHeaderSize;
    std::size_t out = 0;
    std::uint32_t control = 0;
    unsigned bits = 0;
    while (in < end) {
        if (bits == 0) {
            if (end - in < 3) // a control word needs at least one item byte behind it
                return BlockResult::MalformedBlock;
            control = source[in] | std::uint32_t{source[in + 1]} << 8;
            in += 2;
            bits = 16;
        }
        if (control & 1) {
            if (end - in < 2)
                return BlockResult::MalformedBlock;
            // Reverses the packing in Item: 0x14 and 0x23 give offset 0x123 and length 5.
            const std::size_t offset = std::size_t{source[in] & 0xF0u} << 4 | source[in + 1];
            const std::size_t length = (source[in] & 0x0Fu) + 1;
            in += 2;
            // A larger offset would read in front of the destination.
            if (offset == 0 || offset > out)
                return BlockResult::MalformedBlock;
            // out never exceeds capacity, so the subtraction cannot wrap.
            if (length > capacity - out)
                return BlockResult::DestinationTooSmall;
            BYTE* target = destination + out;
            const BYTE* from = target - offset;
            // A copy may overlap its own output: offset 1 and length 5 after an "a" add five more,
            // each read from the byte just written. memcpy is valid only when the ranges are
            // apart.
            if (offset >= length)
                std::memcpy(target, from, length);
            else
                for (std::size_t i = 0; i < length; ++i)
                    target[i] = from[i]; // the pattern repeats: byte by byte
            out += length;
        } else {
            if (out == capacity)
                return BlockResult::DestinationTooSmall;
            destination[out++] = source[in++];
        }
        control >>= 1;
        --bits;
    }
    destinationLength = static_cast<std::uint32_t>(out);
    return BlockResult::Success;
}

BlockResult CompressBlockAction(WORD action, void* workingMemory, const BYTE* source,
                                std::uint32_t sourceLength, BYTE* destination,
                                std::uint32_t& destinationLength) {
    // The size query touches none of the pointers, so a caller can ask before it has any buffers.
    switch (action) {
    case BlockActionWorkingMemorySize:
        destinationLength = BlockWorkingMemorySize;
        return BlockResult::Success;
    case BlockActionCompress:
        return CompressBlock(workingMemory, source, sourceLength, destination, destinationLength);
    case BlockActionDecompress:
        return DecompressBlock(source, sourceLength, destination, destinationLength);
    default:
        return BlockResult::UnknownAction;
    }
}
