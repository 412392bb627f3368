/*
 * Turns two resources into the process-wide ink code tables and hands them out. The layout is
 * checked first; then the builder gives each sub-table of the first resource a list of code words
 * by symbol, for writing, and a two-level lookup, for reading. The second resource is checked for
 * layout and kept as plain bytes. Everything lives in one global holder, so pointers and spans
 * obtained from it end with the next load or free.
 */
#include "model/InkCodecTables.h"

#include "platform/Diagnostics.h"
#include "platform/Resources.h"

#include <algorithm>
#include <optional>

namespace {

// Low byte first, put together by hand so that neither alignment nor the machine's byte order
// matters: 0x34 0x12 gives 0x1234.
int ReadU16(const BYTE* bytes) {
    return bytes[0] | (bytes[1] << 8);
}
int ReadI16(const BYTE* bytes) {
    // The cast to 16 signed bits restores the sign: 0xFFFE becomes -2, not 65534.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadU16(bytes)));
}
std::uint32_t ReadU32(const BYTE* bytes) {
    return static_cast<std::uint32_t>(ReadU16(bytes)) |
           (static_cast<std::uint32_t>(ReadU16(bytes + 2)) << 16);
}

// Walks the eight sub-table headers; answers the offset of each, or nothing when the sizes do
// not match the entry counts or do not add up to the whole.
std::optional<std::array<std::size_t, kInkSubTableCount>>
SubTableOffsets(std::span<const BYTE> bytes) {
    std::array<std::size_t, kInkSubTableCount> offsets{};
    std::size_t offset = 0;
    for (std::size_t& start : offsets) {
        // The offset never passes the end, because each size is checked against what remains
        // before it is added; the subtraction therefore cannot wrap.
        if (bytes.size() - offset < kInkSubTableHeaderBytes)
            return std::nullopt;
        const std::size_t size = static_cast<std::size_t>(ReadU16(&bytes[offset]));
        const std::size_t count = static_cast<std::size_t>(ReadU16(&bytes[offset + 2]));
        // A sub-table of 5 entries must state 12 + 5 * 8 = 52 bytes.
        if (size != kInkSubTableHeaderBytes + count * kInkCodeEntryBytes ||
            size > bytes.size() - offset)
            return std::nullopt;
        start = offset;
        offset += size;
    }
    if (offset != bytes.size())
        return std::nullopt;
    return offsets;
}

struct LoadedTables {
    std::unique_ptr<InkCodeTables> codes;
    std::vector<BYTE> spare;
    bool spareLoaded = false;
};
LoadedTables g_tables;

} // namespace

// The one class with access to the private fields of the table classes, so the checks here
// establish what their readers rely on.
class InkCodeTableBuilder {
public:
    static bool BuildSubTable(InkSubTable& sub, const BYTE* header) {
        sub.m_count = ReadU16(header + 2);
        sub.m_min = ReadI16(header + 4);
        sub.m_max = ReadI16(header + 6);
        // Borrowed, not copied: the header bytes must stay in place as long as the sub-table is
        // used.
        sub.m_rows = header + kInkSubTableHeaderBytes;
        if (ReadI16(header + 8) != kInkEscapeAbove || ReadI16(header + 10) != kInkEscapeBelow)
            return false;
        // The values strictly between the limits number max - min - 1, and the two escapes make it
        // max - min + 1. Limits -3 and 4 need 8 rows: -2 to 3 and the escapes.
        if (sub.m_min >= 0 || sub.m_max <= 0 || sub.m_count != sub.m_max - sub.m_min + 1)
            return false;
        return BuildCodes(sub) && BuildFastSlots(sub);
    }

    static std::unique_ptr<InkCodeTables> Build(std::span<const BYTE> bytes) {
        if (bytes.size() != kInkCodeTableBytes)
            return nullptr;
        const auto offsets = SubTableOffsets(bytes);
        if (!offsets)
            return nullptr;
        auto tables = std::make_unique<InkCodeTables>();
        // Copied before any sub-table is built, since the sub-tables keep pointers into this
        // vector. Resizing it later would leave them dangling.
        tables->m_bytes.assign(bytes.begin(), bytes.end());
        for (int i = 0; i < kInkSubTableCount; ++i) {
            const std::size_t at = (*offsets)[static_cast<std::size_t>(i)];
            if (!BuildSubTable(tables->m_sub[static_cast<std::size_t>(i)], &tables->m_bytes[at]))
                return nullptr;
        }
        return tables;
    }

private:
    // With limits -3 and 4, escape below is index 0, the values -2 to 3 are 1 to 6, and escape
    // above is 7. The limits themselves get -1, as they would otherwise share an escape's index.
    static int SymbolIndex(const InkSubTable& sub, int symbol) {
        if (symbol == kInkEscapeBelow)
            return 0;
        if (symbol == kInkEscapeAbove)
            return sub.m_count - 1;
        if (symbol <= sub.m_min || symbol >= sub.m_max)
            return -1;
        return symbol - sub.m_min;
    }

    // Every symbol once, rows sorted by length, every length in range, and a complete code
    // (Kraft sum exactly 1).
    static bool BuildCodes(InkSubTable& sub) {
        sub.m_codes.assign(static_cast<std::size_t>(sub.m_count), InkCodeWord{0, 0});
        std::uint64_t kraft = 0;
        // Starting at 1 makes the order check reject lengths of zero and below as well.
        int previousLength = 1;
        for (int i = 0; i < sub.m_count; ++i) {
            const InkCodeEntry entry = sub.Entry(i);
            const int index = SymbolIndex(sub, entry.symbol);
            // The length is tested before the shift by it, so the shift count is in range.
            if (index < 0 || entry.length < previousLength || entry.length > kInkMaxCodeLength ||
                entry.code >= (std::uint32_t{1} << entry.length))
                return false;
            InkCodeWord& word = sub.m_codes[static_cast<std::size_t>(index)];
            // A nonzero length means the symbol already has a row. As there are as many rows as
            // symbols, refusing duplicates also proves that none is missing.
            if (word.length != 0)
                return false;
            word = {entry.code, entry.length};
            previousLength = entry.length;
            // A word of length n weighs 2^(24 - n); lengths 1, 2 and 2 add up to 2^23 + 2^22 +
            // 2^22 = 2^24, a complete code.
            kraft += std::uint64_t{1} << (kInkMaxCodeLength - entry.length);
        }
        return kraft == (std::uint64_t{1} << kInkMaxCodeLength);
    }

    // Fills every slot a code word covers; a slot covered twice means the code is not
    // prefix-free. With the Kraft sum at 1 that leaves no slot empty.
    static bool Fill(std::vector<InkSubTable::FastSlot>& slots, std::size_t base, int bits,
                     std::uint32_t code, int length, InkSubTable::FastSlot slot) {
        // The code's bits are the low bits of the index, and the higher ones can be anything: an
        // 8-bit word in a 10-bit table takes 4 slots, 256 apart.
        const std::uint32_t spread = std::uint32_t{1} << (bits - length);
        for (std::uint32_t high = 0; high < spread; ++high) {
            InkSubTable::FastSlot& target = slots[base + (code | (high << length))];
            if (target.length != 0)
                return false;
            target = slot;
        }
        return true;
    }

    static bool BuildFastSlots(InkSubTable& sub) {
        constexpr int kBits = InkSubTable::kFastBits;
        constexpr std::uint32_t kMask = (1u << kBits) - 1;
        sub.m_first.assign(std::size_t{1} << kBits, InkSubTable::FastSlot{0, 0, 0});
        sub.m_second.clear();

        // Links first: each first-level slot that starts longer code words gets a second-level
        // table deep enough for the longest of them.
        std::vector<int> deepest(std::size_t{1} << kBits, 0);
        for (int i = 0; i < sub.m_count; ++i) {
            const InkCodeEntry entry = sub.Entry(i);
            if (entry.length > kBits) {
                int& depth = deepest[entry.code & kMask];
                // Words of 12 and 14 bits with the same low 10 bits give depth 4, a table of 16
                // slots in which the shorter word fills 4.
                depth = std::max(depth, entry.length - kBits);
            }
        }
        for (std::size_t prefix = 0; prefix < deepest.size(); ++prefix) {
            if (deepest[prefix] == 0)
                continue;
            const auto start = static_cast<std::int32_t>(sub.m_second.size());
            // 0xff keeps the slot occupied for Fill and cannot be a real length, which ends at 24.
            // The start is kept as an index because the vector may move as it grows.
            sub.m_first[prefix] = {start, 0xff, static_cast<std::uint8_t>(deepest[prefix])};
            sub.m_second.resize(sub.m_second.size() + (std::size_t{1} << deepest[prefix]),
                                InkSubTable::FastSlot{0, 0, 0});
        }

        for (int i = 0; i < sub.m_count; ++i) {
            const InkCodeEntry entry = sub.Entry(i);
            const InkSubTable::FastSlot slot{entry.symbol, static_cast<std::uint8_t>(entry.length),
                                             0};
            if (entry.length <= kBits) {
                if (!Fill(sub.m_first, 0, kBits, entry.code, entry.length, slot))
                    return false;
                continue;
            }
            // The pass above made a link for the prefix of every long word, and Fill overwrites no
            // occupied slot, so the link is still intact here.
            const InkSubTable::FastSlot& link = sub.m_first[entry.code & kMask];
            if (!Fill(sub.m_second, static_cast<std::size_t>(link.value), link.extra,
                      entry.code >> kBits, entry.length - kBits, slot))
                return false;
        }
        // Mark links only now, so that a short code word over a link's slot was caught above.
        for (InkSubTable::FastSlot& slot : sub.m_first)
            if (slot.length == 0xff)
                slot.length = 0;
        return true;
    }
};

InkCodeEntry InkSubTable::Entry(int i) const {
    ASSERT(i >= 0 && i < m_count);
    const BYTE* row = m_rows + static_cast<std::size_t>(i) * kInkCodeEntryBytes;
    return {static_cast<std::int16_t>(ReadI16(row)), static_cast<std::int16_t>(ReadI16(row + 2)),
            ReadU32(row + 4)};
}

InkCodeWord InkSubTable::CodeOf(int symbol) const {
    // A limit passed by mistake would land on an escape's index and get through the assertion, so
    // numbers must be split first, as WriteInkNumber does.
    int index = symbol - m_min;
    if (symbol == kInkEscapeBelow)
        index = 0;
    else if (symbol == kInkEscapeAbove)
        index = m_count - 1;
    ASSERT(index >= 0 && index < m_count);
    return m_codes[static_cast<std::size_t>(index)];
}

std::unique_ptr<InkCodeTables> BuildInkCodeTables(std::span<const BYTE> bytes) {
    return InkCodeTableBuilder::Build(bytes);
}

// Looks at sizes and counts only; symbols and code words are not examined.
bool HasInkCodeTableLayout(std::span<const BYTE> bytes, std::size_t size) {
    return bytes.size() == size && SubTableOffsets(bytes).has_value();
}

BOOL LoadInkCodecTables() {
    // Loading again starts from empty, so a failure does not leave older tables behind.
    FreeInkCodecTables();
    const auto codes = FindResourceBytes(kInkCodecResourceType, kInkCodeTableId);
    if (!codes) {
        TRACE("Ink code table %u not found\n", kInkCodeTableId);
        return FALSE;
    }
    g_tables.codes = BuildInkCodeTables(*codes);
    if (!g_tables.codes) {
        TRACE("Ink code table %u is damaged\n", kInkCodeTableId);
        return FALSE;
    }
    const auto spare = FindResourceBytes(kInkCodecResourceType, kInkSpareTableId);
    if (!spare || !HasInkCodeTableLayout(*spare, kInkSpareTableBytes)) {
        TRACE("Ink code table %u missing or damaged\n", kInkSpareTableId);
        // The code tables are already in place at this point; releasing them keeps the rule that
        // both resources are loaded or neither.
        FreeInkCodecTables();
        return FALSE;
    }
    g_tables.spare.assign(spare->begin(), spare->end());
    g_tables.spareLoaded = true;
    return TRUE;
}

// Decoder states keep pointers to the sub-tables, so no decoder may be used after this call.
BOOL FreeInkCodecTables() {
    g_tables.codes.reset();
    g_tables.spare.clear();
    g_tables.spare.shrink_to_fit();
    g_tables.spareLoaded = false;
    return TRUE;
}

const InkCodeTables* GetInkCodeTables() {
    return g_tables.codes.get();
}

std::span<const BYTE> GetInkSpareTableBytes() {
    if (!g_tables.spareLoaded)
        return {};
    return g_tables.spare;
}
