/*
 * Moves bits, code words and whole numbers between byte buffers and the ink code tables. A number
 * is one or more symbols, each read as a code word through a sub-table, and one loop adds up the
 * escapes for either symbol reader. Writing goes the other way, from value to escapes to code
 * words to bits. Reader and writer each keep a bit position that the calls advance, so calls must
 * follow the order of the stream.
 */
#include "model/InkBits.h"

#include "platform/Diagnostics.h"

#include <limits>

const InkCodeEntry kInkPieceKindCodes[4] = {
    {kInkCurvePieces, 1, 1},
    {kInkEndOfData, 2, 2},
    {kInkPolyline, 4, 8},
    {0, 0, 0},
};

bool InkBitReader::ReadBit(int& bit) {
    if (m_position >= m_bitsFed)
        return false;
    // Position 13, for example, is bit 5 of byte 1: 13 >> 3 is 1 and 13 & 7 is 5.
    bit = (m_data[m_position >> 3] >> (m_position & 7)) & 1;
    ++m_position;
    return true;
}

std::uint32_t InkBitReader::Peek(int count) const {
    ASSERT(count >= 0 && count <= 32);
    const std::int32_t left = BitsLeft();
    if (left <= 0 || count == 0)
        return 0;
    const std::size_t first = static_cast<std::size_t>(m_position) >> 3;
    const std::size_t end = (static_cast<std::size_t>(m_bitsFed) + 7) >> 3;
    // Eight bytes suffice: after the shift by at most 7, at least 57 bits of a full window remain,
    // more than the 32 a caller may ask for.
    const std::size_t available = end - first < 8 ? end - first : 8;
    std::uint64_t window = 0;
    for (std::size_t i = 0; i < available; ++i)
        window |= std::uint64_t{m_data[first + i]} << (8 * i);
    window >>= (m_position & 7);
    const int wanted = left < count ? static_cast<int>(left) : count;
    return static_cast<std::uint32_t>(window & ((std::uint64_t{1} << wanted) - 1));
}

void InkBitReader::Skip(int count) {
    ASSERT(count >= 0 && count <= BitsLeft());
    m_position += count;
}

bool InkBitWriter::Write(std::uint32_t bits, int count) {
    ASSERT(count >= 0 && count <= 32);
    if (count > m_capacityBits - m_position)
        return false;
    std::uint64_t rest = count == 32 ? bits : bits & ((std::uint64_t{1} << count) - 1);
    // Goes byte by byte: 5 bits at position 6 split into 2 for the top of that byte and 3 for the
    // bottom of the next.
    while (count > 0) {
        const int offset = m_position & 7;
        const int take = 8 - offset < count ? 8 - offset : count;
        BYTE& target = m_data[m_position >> 3];
        const unsigned kept = target & ((1u << offset) - 1);
        const unsigned piece = static_cast<unsigned>(rest & ((1u << take) - 1));
        target = static_cast<BYTE>(kept | (piece << offset));
        rest >>= take;
        count -= take;
        m_position += take;
    }
    return true;
}

bool ReadInkSymbolBitByBit(InkBitReader& reader, const InkSubTable& table, int& symbol) {
    std::uint32_t code = 0;
    int row = 0;
    for (int length = 1; length <= 32; ++length) {
        int bit = 0;
        if (!reader.ReadBit(bit))
            return false;
        code |= static_cast<std::uint32_t>(bit) << (length - 1);
        // Rows are sorted by length, so shorter ones are passed for good and the search below
        // stops at the first longer row.
        while (row < table.Count() && table.Entry(row).length < length)
            ++row;
        for (int i = row; i < table.Count(); ++i) {
            const InkCodeEntry entry = table.Entry(i);
            if (entry.length != length)
                break;
            if (entry.code == code) {
                symbol = entry.symbol;
                return true;
            }
        }
    }
    return false;
}

bool ReadInkSymbolFast(InkBitReader& reader, const InkSubTable& table, int& symbol) {
    constexpr int kBits = InkSubTable::kFastBits;
    const std::uint32_t bits = reader.Peek(kInkMaxCodeLength);
    const InkSubTable::FastSlot* slot = &table.FirstLevel()[bits & ((1u << kBits) - 1)];
    // Length 0 marks a link if extra is set, otherwise a slot without code words.
    if (slot->length == 0) {
        if (slot->extra == 0)
            return false;
        const std::uint32_t index = (bits >> kBits) & ((1u << slot->extra) - 1);
        slot = &table.SecondLevel()[static_cast<std::size_t>(slot->value) + index];
        if (slot->length == 0)
            return false;
    }
    // The bits past the end read as zero; a code word that needs them was not fed whole.
    if (slot->length > reader.BitsLeft())
        return false;
    // The stored length covers both levels, so a 13-bit word found through a link skips 13 bits,
    // not 3.
    reader.Skip(slot->length);
    symbol = slot->value;
    return true;
}

namespace {

// The symbol reader is a template argument, so both public forms treat escapes and range alike.
// With a maximum of 100, the symbols escape above, escape above, 30 give 230.
template <bool (*ReadSymbol)(InkBitReader&, const InkSubTable&, int&)>
bool ReadNumber(InkBitReader& reader, const InkSubTable& table, int& value) {
    // Every symbol takes at least one bit, so the sum stays far inside 64 bits.
    std::int64_t total = 0;
    for (;;) {
        int symbol = 0;
        if (!ReadSymbol(reader, table, symbol))
            return false;
        if (symbol == kInkEscapeAbove) {
            total += table.Max();
        } else if (symbol == kInkEscapeBelow) {
            total += table.Min();
        } else {
            total += symbol;
            break;
        }
    }
    if (total < std::numeric_limits<std::int16_t>::min() ||
        total > std::numeric_limits<std::int16_t>::max())
        return false;
    value = static_cast<int>(total);
    return true;
}

} // namespace

bool ReadInkNumber(InkBitReader& reader, const InkSubTable& table, int& value) {
    return ReadNumber<ReadInkSymbolFast>(reader, table, value);
}

bool ReadInkNumberBitByBit(InkBitReader& reader, const InkSubTable& table, int& value) {
    return ReadNumber<ReadInkSymbolBitByBit>(reader, table, value);
}

bool ReadInkPieceKind(InkBitReader& reader, int& kind) {
    std::uint32_t code = 0;
    const InkCodeEntry* row = kInkPieceKindCodes;
    // In stream order the codes are 1, 01 and 0001. No row has length 3, so row stays put while a
    // further bit is read; after 0000 it reaches the end entry and the loop stops.
    for (int length = 1; row->length != 0; ++length) {
        int bit = 0;
        if (!reader.ReadBit(bit))
            return false;
        code |= static_cast<std::uint32_t>(bit) << (length - 1);
        for (; row->length == length; ++row) {
            if (row->code == code) {
                kind = row->symbol;
                return true;
            }
        }
    }
    return false;
}

// At most one of the loops runs for a given value. With limits -50 and 100, the value 100 becomes
// escape above and then 0, because a limit has no code word of its own.
bool WriteInkNumber(InkBitWriter& writer, const InkSubTable& table, int value) {
    auto put = [&](int symbol) {
        const InkCodeWord word = table.CodeOf(symbol);
        return writer.Write(word.code, word.length);
    };
    // The loader guarantees min < 0 < max, so both loops end.
    while (value >= table.Max()) {
        if (!put(kInkEscapeAbove))
            return false;
        value -= table.Max();
    }
    while (value <= table.Min()) {
        if (!put(kInkEscapeBelow))
            return false;
        value -= table.Min();
    }
    return put(value);
}

bool WriteInkPieceKind(InkBitWriter& writer, int kind) {
    for (const InkCodeEntry* row = kInkPieceKindCodes; row->length != 0; ++row)
        if (row->symbol == kind)
            return writer.Write(row->code, row->length);
    ASSERT(false);
    return false;
}
