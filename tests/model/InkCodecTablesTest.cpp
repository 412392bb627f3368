/*
 * Checks the two compiled-in ink code tables against the rules of their format, then how loading
 * and freeing them behaves. Validate walks a resource as eight sub-tables laid end to end, each a
 * 12-byte header followed by 8-byte rows, and hands back the decoded rows for spot checks. The
 * loading tests work on global state: they free the tables, or put damaged resources in place and
 * expect the load to refuse them and leave nothing behind. The fixture reloads the tables after
 * each of its tests, since other tests rely on them.
 */
#include "model/InkCodecTables.h"

#include "model/InkDecoder.h"
#include "platform/Resources.h"
#include "tools/InkCodecTableGenerator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

struct SubTableRule {
    int entries;
    int min; // 0 where the format leaves the limits to the generator
    int max;
    int shortest;
    int longest;
};

// Entries count the direct symbols and the two escapes: -347 to 278 leaves 624 values strictly
// between the limits, which makes 626 with the escapes.
constexpr SubTableRule kRules11501[8] = {
    {626, -347, 278, 5, 17}, {399, -113, 285, 4, 16}, {452, -327, 124, 4, 17},
    {188, -88, 99, 4, 17},   {70, -35, 34, 3, 16},    {70, -36, 33, 2, 17},
    {32, -16, 15, 2, 15},    {39, -20, 18, 2, 16},
};
// Table 11502 keeps the length ranges of 11501; its limits are the generator's.
constexpr SubTableRule kRules11502[8] = {
    {281, 0, 0, 5, 17}, {165, 0, 0, 4, 16}, {109, 0, 0, 4, 17}, {120, 0, 0, 4, 17},
    {32, 0, 0, 3, 16},  {40, 0, 0, 2, 17},  {28, 0, 0, 2, 15},  {45, 0, 0, 2, 16},
};

int U16(std::span<const BYTE> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}
// Goes through the unsigned 16-bit type to recover the sign: the bytes d0 8a read as 35536 and
// become -30000.
int I16(std::span<const BYTE> bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(bytes, at)));
}

// A decoded row. In the resource it takes 8 bytes: symbol and length as signed 16-bit numbers,
// then the code as two 16-bit halves, low half first.
struct Row {
    int symbol;
    int length;
    std::uint32_t code;
    bool operator==(const Row&) const = default;
};

// Code words are stored with the first bit read lowest. Mirroring puts that bit on top, so numeric
// order becomes reading order: code 1 of length 3 turns into 4.
std::uint32_t Reversed(std::uint32_t code, int length) {
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i)
        out |= ((code >> i) & 1u) << (length - 1 - i);
    return out;
}

// Checks one code-table resource against every rule of the format; answers the rows of each
// sub-table for the checks of particular rows.
std::vector<std::vector<Row>> Validate(std::span<const BYTE> bytes, std::size_t size,
                                       const SubTableRule (&rules)[8]) {
    std::vector<std::vector<Row>> tables;
    EXPECT_EQ(bytes.size(), size);
    std::size_t at = 0;
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE("sub-table " + std::to_string(t));
        const SubTableRule& rule = rules[t];
        // The ASSERT macros cannot be used in a function that returns a value, so a short resource
        // is reported by hand and the sub-tables gathered so far are answered.
        if (bytes.size() < at + 12) {
            ADD_FAILURE() << "cut short";
            return tables;
        }
        const int byteSize = U16(bytes, at);
        const int count = U16(bytes, at + 2);
        const int min = I16(bytes, at + 4);
        const int max = I16(bytes, at + 6);
        EXPECT_EQ(count, rule.entries);
        EXPECT_EQ(byteSize, 12 + 8 * count);
        if (rule.min != 0 || rule.max != 0) {
            EXPECT_EQ(min, rule.min);
            EXPECT_EQ(max, rule.max);
        }
        EXPECT_LT(min, 0);
        EXPECT_GT(max, 0);
        EXPECT_EQ(count, max - min + 1);
        EXPECT_EQ(I16(bytes, at + 8), 30000);
        EXPECT_EQ(I16(bytes, at + 10), -30000);
        if (bytes.size() < at + static_cast<std::size_t>(byteSize)) {
            ADD_FAILURE() << "cut short";
            return tables;
        }

        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) {
            const std::size_t row = at + 12 + 8 * static_cast<std::size_t>(i);
            rows.push_back({I16(bytes, row), I16(bytes, row + 2),
                            static_cast<std::uint32_t>(U16(bytes, row + 4)) |
                                (static_cast<std::uint32_t>(U16(bytes, row + 6)) << 16)});
        }
        std::set<int> symbols;
        for (const Row& row : rows)
            symbols.insert(row.symbol);
        // The expected set has max - min + 1 members, as many as there are rows, so equal sets
        // also mean that no symbol occurs twice.
        std::set<int> expected{30000, -30000};
        for (int value = min + 1; value < max; ++value)
            expected.insert(value);
        EXPECT_EQ(symbols, expected);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                                   [](const Row& a, const Row& b) { return a.length < b.length; }));

        int shortest = 99, longest = 0;
        // Each code word claims 2^(32 - length) of a space of 2^32: lengths 1, 2 and 2 claim a
        // half and two quarters and fill it. The sum needs 64 bits because the full space is
        // itself 2^32.
        std::uint64_t kraft = 0;
        for (const Row& row : rows) {
            // A bad length is reported and then left out, since one above 32 would make the shift
            // count below negative.
            EXPECT_TRUE(row.length >= 1 && row.length <= 32) << row.symbol;
            if (row.length < 1 || row.length > 32)
                continue;
            shortest = std::min(shortest, row.length);
            longest = std::max(longest, row.length);
            EXPECT_LT(row.code, std::uint64_t{1} << row.length) << row.symbol;
            kraft += std::uint64_t{1} << (32 - row.length);
        }
        EXPECT_EQ(shortest, rule.shortest);
        EXPECT_EQ(longest, rule.longest);
        EXPECT_EQ(kraft, std::uint64_t{1} << 32) << "not a complete code";

        // Prefix-free: in reading order, sorted, no code word begins the next one.
        std::vector<std::pair<std::uint64_t, int>> words;
        for (const Row& row : rows)
            words.push_back(
                {std::uint64_t{Reversed(row.code, row.length)} << (32 - row.length), row.length});
        std::sort(words.begin(), words.end());
        for (std::size_t i = 1; i < words.size(); ++i) {
            // Left-aligned in 32 bits, a word of length n owns the 2^(32 - n) values that begin
            // with it. A 2-bit word at 0 owns everything below 2^30, so the next word may start at
            // 2^30 but no earlier.
            const std::uint64_t span = std::uint64_t{1} << (32 - words[i - 1].second);
            EXPECT_GE(words[i].first, words[i - 1].first + span) << "prefix at row " << i;
        }

        const auto below = std::find_if(rows.begin(), rows.end(),
                                        [](const Row& row) { return row.symbol == -30000; });
        // The escape below is all zero bits at the greatest length, so a run of zero bits reads as
        // a chain of escapes.
        EXPECT_EQ(*below, (Row{-30000, longest, 0}));

        tables.push_back(rows);
        at += static_cast<std::size_t>(byteSize);
    }
    // Nothing may follow the eighth sub-table.
    EXPECT_EQ(at, bytes.size());
    return tables;
}

std::span<const BYTE> Resource(WORD id) {
    const auto bytes = FindResourceBytes(kInkCodecResourceType, id);
    EXPECT_TRUE(bytes.has_value());
    // A missing resource becomes an empty span, which Validate then reports as cut short.
    return bytes.value_or(std::span<const BYTE>());
}

TEST(InkCodeTableFilesTest, Table11501FollowsTheFormat) {
    const auto tables = Validate(Resource(kInkCodeTableId), kInkCodeTableBytes, kRules11501);
    // Validate stops early on a short resource, so the count is asserted before sub-tables 0 and 6
    // are indexed.
    ASSERT_EQ(tables.size(), 8u);
    const std::vector<Row> start(tables[0].begin(), tables[0].begin() + 3);
    EXPECT_EQ(start, (std::vector<Row>{{8, 5, 23}, {9, 5, 31}, {10, 5, 7}}));
    EXPECT_NE(std::find(tables[0].begin(), tables[0].end(), Row{30000, 16, 32768}),
              tables[0].end());
    EXPECT_NE(std::find(tables[0].begin(), tables[0].end(), Row{-30000, 17, 0}), tables[0].end());
    const std::vector<Row> bx(tables[6].begin(), tables[6].begin() + 3);
    EXPECT_EQ(bx, (std::vector<Row>{{0, 2, 3}, {-1, 2, 1}, {2, 3, 2}}));
}

TEST(InkCodeTableFilesTest, Table11502FollowsTheFormat) {
    EXPECT_EQ(Validate(Resource(kInkSpareTableId), kInkSpareTableBytes, kRules11502).size(), 8u);
}

TEST(InkCodeTableFilesTest, GeneratorReproducesTheCheckedInFiles) {
    for (WORD id : {kInkCodeTableId, kInkSpareTableId}) {
        const std::span<const BYTE> stored = Resource(id);
        const std::vector<std::uint8_t> generated = GenerateInkCodeTable(id);
        // The form with four iterators also compares the lengths. A change to the generator has to
        // come with new stored tables, and the other way round.
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), generated.begin(), generated.end()))
            << "table " << id << " differs from its generator's output";
    }
}

// TearDown runs after the locals of the test body are gone, so a resource override made there has
// ended and the compiled-in tables are what gets loaded.
class LoadInkCodecTablesTest : public ::testing::Test {
protected:
    // Back to the tables every other test runs with.
    void TearDown() override { LoadInkCodecTables(); }

    static void ExpectNothingLoaded() {
        EXPECT_EQ(GetInkCodeTables(), nullptr);
        EXPECT_TRUE(GetInkSpareTableBytes().empty());
        BYTE buffer[16];
        // The same buffer size and mode give a decoder when the tables are loaded, so null here
        // means that they are missing.
        EXPECT_EQ(InkDecoder(buffer, sizeof buffer, kInkDecodePoints), nullptr);
    }
};

TEST_F(LoadInkCodecTablesTest, LoadsBothTablesAndFreesThem) {
    ASSERT_EQ(LoadInkCodecTables(), TRUE);
    ASSERT_NE(GetInkCodeTables(), nullptr);
    EXPECT_EQ(GetInkSpareTableBytes().size(), kInkSpareTableBytes);
    EXPECT_EQ(GetInkCodeTables()->Sub(kInkStartDx).Count(), 626);
    EXPECT_EQ(FreeInkCodecTables(), TRUE);
    ExpectNothingLoaded();
    // Freeing with nothing loaded succeeds as well.
    EXPECT_EQ(FreeInkCodecTables(), TRUE);
    ExpectNothingLoaded();
}

// Sets byte `at` of the compiled-in table 11501 to `value`.
std::vector<BYTE> Patched11501(std::size_t at, BYTE value) {
    const auto bytes = FindResourceBytes(kInkCodecResourceType, kInkCodeTableId);
    std::vector<BYTE> copy(bytes->begin(), bytes->end());
    copy[at] = value;
    return copy;
}

// A damaged resource set and its label. The function pointer is a plain one, so the lambdas below
// cannot capture; the label also becomes the test name and must stay unique once its blanks are
// replaced.
struct BadTables {
    const char* name;
    void (*arrange)(ScopedResourceOverride&);
};

// The patches aim at sub-table 0. Its size 12 + 8 * 626 = 5020 is 0x139c, which 0x9d makes 5021,
// and its count 626 is 0x272, which 0x71 makes 625. Offset 24 is the code of row 1, changed from
// 31 to 23, and offset 14 the length of row 0, raised to 6 ahead of a row of 5. Eight headers and
// 1876 rows take 15104 bytes, so 15103 cuts off just one.
const BadTables kBadTables[] = {
    {"11501 missing", [](ScopedResourceOverride& o) { o.Remove(11500, 11501); }},
    {"11502 missing", [](ScopedResourceOverride& o) { o.Remove(11500, 11502); }},
    {"11501 cut short", [](ScopedResourceOverride& o) { o.Truncate(11500, 11501, 15103); }},
    {"11502 cut short", [](ScopedResourceOverride& o) { o.Truncate(11500, 11502, 6000); }},
    {"11501 sub-table size off its count",
     [](ScopedResourceOverride& o) { o.Replace(11500, 11501, Patched11501(0, 0x9d)); }},
    {"11501 entry count off its byte size",
     [](ScopedResourceOverride& o) { o.Replace(11500, 11501, Patched11501(2, 0x71)); }},
    {"11501 code word reused",
     [](ScopedResourceOverride& o) {
         // Row 1 of sub-table 0 (9, 5 bits) takes the code of row 0.
         o.Replace(11500, 11501, Patched11501(12 + 8 + 4, 23));
     }},
    {"11501 length out of order",
     [](ScopedResourceOverride& o) { o.Replace(11500, 11501, Patched11501(12 + 2, 6)); }},
};

void PrintTo(const BadTables& bad, std::ostream* out) {
    *out << bad.name;
}

class LoadInkCodecTablesRefusalTest : public LoadInkCodecTablesTest,
                                      public ::testing::WithParamInterface<BadTables> {};

TEST_P(LoadInkCodecTablesRefusalTest, AnswersZeroAndLeavesNothingLoaded) {
    // Stays in force to the end of the body, so both the load and the checks after it run against
    // the damaged resources.
    ScopedResourceOverride resources;
    GetParam().arrange(resources);
    EXPECT_EQ(LoadInkCodecTables(), FALSE);
    ExpectNothingLoaded();
}

INSTANTIATE_TEST_SUITE_P(Tables, LoadInkCodecTablesRefusalTest, ::testing::ValuesIn(kBadTables),
                         [](const auto& testInfo) {
                             std::string name = testInfo.param.name;
                             // Test names may hold only letters, digits and underscores, so "11501
                             // cut short" becomes 11501_cut_short.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast keeps a negative char away from isalnum, which is
                                     // defined only for unsigned char values and EOF.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

TEST_F(LoadInkCodecTablesTest, LoadingAgainReplacesTheTables) {
    ASSERT_EQ(LoadInkCodecTables(), TRUE);
    ASSERT_EQ(LoadInkCodecTables(), TRUE);
    {
        ScopedResourceOverride resources;
        resources.Remove(11500, 11502);
        // Table 11501 is still present, but a failed load also drops the tables loaded earlier
        // instead of keeping them.
        EXPECT_EQ(LoadInkCodecTables(), FALSE);
    }
    ExpectNothingLoaded();
}

} // namespace
