// The ink codec's code tables: the resources that hold them, their loading at start-up, and
// the reading and writing forms built from them.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

inline constexpr WORD kInkCodecResourceType = 11500;
inline constexpr WORD kInkCodeTableId = 11501;  // the tables every ink stream is coded with
inline constexpr WORD kInkSpareTableId = 11502; // loaded and freed with 11501, read by nothing
inline constexpr std::size_t kInkCodeTableBytes = 15104;
inline constexpr std::size_t kInkSpareTableBytes = 6656;

inline constexpr int kInkSubTableCount = 8;
inline constexpr std::size_t kInkSubTableHeaderBytes = 12;
inline constexpr std::size_t kInkCodeEntryBytes = 8;
inline constexpr int kInkEscapeAbove = 30000;
inline constexpr int kInkEscapeBelow = -30000;
// Longest code word the loader accepts; the tables use at most 17 bits.
inline constexpr int kInkMaxCodeLength = 24;

// The sub-tables in record-field order.
enum InkSubTableIndex {
    kInkStartDx = 0,
    kInkStartDy = 1,
    kInkEndDx = 2, // also the polyline dx
    kInkEndDy = 3, // also the polyline dy
    kInkAx = 4,
    kInkAy = 5,
    kInkBx = 6,
    kInkBy = 7,
};

// One row of a sub-table: a symbol (a value, or one of the two escapes) and its code word,
// whose bit 0 is the first bit in the stream.
struct InkCodeEntry {
    std::int16_t symbol;
    std::int16_t length;
    std::uint32_t code;
};

struct InkCodeWord {
    std::uint32_t code;
    int length;
};

// One sub-table: its limits, its rows as stored, and the forms the reader and writer use.
class InkSubTable {
public:
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Count() const { return m_count; }
    // Row i (0 <= i < Count()) as stored, in stored order.
    InkCodeEntry Entry(int i) const;

    // The code word of a symbol: a value with Min() < value < Max(), or an escape. The symbol
    // must be one of those.
    InkCodeWord CodeOf(int symbol) const;

    // Fast reading: kFastBits bits of the stream index the first level; a code word longer
    // than that continues in a second-level table indexed by the bits after them.
    static constexpr int kFastBits = 10;
    struct FastSlot {
        std::int32_t value;  // the symbol; for a link, the start of its second-level table
        std::uint8_t length; // total code length; 0 where no code word begins so
        std::uint8_t extra;  // for a link, the bits indexing its second-level table; else 0
    };
    const FastSlot* FirstLevel() const { return m_first.data(); }
    const FastSlot* SecondLevel() const { return m_second.data(); }

private:
    friend class InkCodeTableBuilder;
    const BYTE* m_rows = nullptr;
    int m_count = 0;
    int m_min = 0;
    int m_max = 0;
    std::vector<InkCodeWord> m_codes; // by symbol index: escape below, min + 1 .. max - 1, above
    std::vector<FastSlot> m_first;
    std::vector<FastSlot> m_second;
};

// Table 11501 as loaded: its bytes and its eight sub-tables.
class InkCodeTables {
public:
    const InkSubTable& Sub(int index) const { return m_sub[static_cast<std::size_t>(index)]; }

private:
    friend class InkCodeTableBuilder;
    std::vector<BYTE> m_bytes;
    std::array<InkSubTable, kInkSubTableCount> m_sub;
};

// Builds the tables from the bytes of resource 11501. Null unless the bytes are exactly
// kInkCodeTableBytes long, every sub-table's byte size matches its entry count and the eight
// add up, every sub-table codes each value strictly between its limits and the two escapes
// once with rows sorted by length, its limits enclose 0, and its code words (1 to kInkMaxCodeLength
// bits) form a complete prefix code.
std::unique_ptr<InkCodeTables> BuildInkCodeTables(std::span<const BYTE> bytes);

// Whether the bytes have the layout of a code-table resource of `size` bytes: the sizes of the
// eight sub-tables match their entry counts and add up to the whole.
bool HasInkCodeTableLayout(std::span<const BYTE> bytes, std::size_t size);

// Loads resources 11501 and 11502 and builds the reading and writing tables. Any failure
// (either missing, or of the wrong size or layout) releases what was taken and answers FALSE.
BOOL LoadInkCodecTables();
// Releases the tables; safe when nothing or only part is loaded. Answers TRUE.
BOOL FreeInkCodecTables();
// The loaded tables; null while they are not loaded.
const InkCodeTables* GetInkCodeTables();
// The bytes of resource 11502 as loaded; empty while not loaded.
std::span<const BYTE> GetInkSpareTableBytes();
