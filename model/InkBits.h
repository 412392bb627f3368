// Bits and numbers of ink streams: the one bit reader and bit writer of the codec (least
// significant bit first), numbers with escapes, and the piece-kind codes.
#pragma once

#include "model/InkCodecTables.h"
#include "platform/WinTypes.h"

#include <cstdint>

// Piece kinds, as the records code them and as the decoder keeps the kind of a stroke.
enum InkPieceKind {
    kInkCurvePieces = 0,
    kInkPolyline = 1,
    kInkEndOfData = 2,
};

// The fixed piece-kind codes {symbol, length, code}, ended by an entry of length 0.
extern const InkCodeEntry kInkPieceKindCodes[4];

// Reads bits from the first BitsFed() bits of a byte buffer; bit 0 of byte 0 comes first.
// Never reads a byte at or beyond (BitsFed() + 7) / 8.
class InkBitReader {
public:
    InkBitReader() = default;
    InkBitReader(const BYTE* data, std::int32_t bitsFed, std::int32_t position = 0)
        : m_data(data), m_bitsFed(bitsFed), m_position(position) {}

    std::int32_t Position() const { return m_position; }
    std::int32_t BitsFed() const { return m_bitsFed; }
    std::int32_t BitsLeft() const { return m_bitsFed - m_position; }
    void SetBitsFed(std::int32_t bitsFed) { m_bitsFed = bitsFed; }

    // False, moving nothing, when no bit is left.
    bool ReadBit(int& bit);
    // The next count bits (0 to 32), bit 0 first, zero where they pass the bits fed.
    std::uint32_t Peek(int count) const;
    // count must not pass the bits left.
    void Skip(int count);
    void AlignToByte() { m_position = (m_position + 7) & ~7; }

private:
    const BYTE* m_data = nullptr;
    std::int32_t m_bitsFed = 0;
    std::int32_t m_position = 0;
};

// Writes bits into a byte buffer of capacityBits bits, least significant bit first. Every write
// clears the bits above it in its last byte, so a record's padding is zero even where it
// overwrites older bytes.
class InkBitWriter {
public:
    InkBitWriter(BYTE* data, std::int32_t capacityBits, std::int32_t position = 0)
        : m_data(data), m_capacityBits(capacityBits), m_position(position) {}

    std::int32_t Position() const { return m_position; }
    void SetPosition(std::int32_t position) { m_position = position; }
    std::int32_t CapacityBits() const { return m_capacityBits; }

    // Writes the low count bits (0 to 32) of bits; false, writing nothing, when they would pass
    // the capacity.
    bool Write(std::uint32_t bits, int count);
    bool WriteBit(int bit) { return Write(bit ? 1u : 0u, 1); }
    // Moves up to the next byte boundary; the bits passed over are zero.
    void AlignToByte() { m_position = (m_position + 7) & ~7; }

private:
    BYTE* m_data;
    std::int32_t m_capacityBits;
    std::int32_t m_position;
};

// Reading one symbol of a sub-table (a value strictly between its limits, or an escape). False
// on a code that matches no row or that runs past the bits fed; the position is then
// unspecified.
//   BitByBit: the reference reading, one bit at a time against the rows of each length.
//   Fast: the same results through the lookup tables, consuming the same bits.
bool ReadInkSymbolBitByBit(InkBitReader& reader, const InkSubTable& table, int& symbol);
bool ReadInkSymbolFast(InkBitReader& reader, const InkSubTable& table, int& symbol);

// Reading one number: escapes add the limit they stand for, in a loop, until a value comes.
// False when a symbol cannot be read or the number falls outside the 16-bit range, which no
// writer of ink streams produces.
bool ReadInkNumber(InkBitReader& reader, const InkSubTable& table, int& value);
bool ReadInkNumberBitByBit(InkBitReader& reader, const InkSubTable& table, int& value);

// Reading a piece kind; false when the bits match no kind or run out.
bool ReadInkPieceKind(InkBitReader& reader, int& kind);

// Writing a number with escapes: a value v >= max as the escape above and then v - max, a
// value v <= min as the escape below and then v - min. False when the bits do not fit; the
// bits written before that stay.
bool WriteInkNumber(InkBitWriter& writer, const InkSubTable& table, int value);
bool WriteInkPieceKind(InkBitWriter& writer, int kind);
