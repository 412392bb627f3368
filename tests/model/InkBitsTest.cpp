/*
 * Holds the fast ink bit readers to the answers of the bit-by-bit ones, and pins down how numbers
 * and piece kinds are laid out in bits. Streams come from InkBitWriter or from random bytes and
 * are read by both kinds of reader, which must agree on success, value and position. Numbers too
 * large for one code word are checked as chains of escape symbols. The code tables are global and
 * have to be loaded before the tests that use them run.
 */
#include "model/InkBits.h"

#include <gtest/gtest.h>
#include <random>

namespace {

class InkBitsTest : public ::testing::Test {
protected:
    static const InkSubTable& Sub(int index) { return GetInkCodeTables()->Sub(index); }
};

struct ReadResult {
    bool ok;
    int symbol;
    std::int32_t position;
    bool operator==(const ReadResult&) const = default;
};

// Takes the reader as a function pointer so that both run over the same bytes, bit limit and
// start. A failed read answers one fixed result, so two failures compare equal whatever they left
// in the symbol.
ReadResult ReadWith(bool (*read)(InkBitReader&, const InkSubTable&, int&),
                    const std::vector<BYTE>& bytes, std::int32_t bits, std::int32_t from,
                    const InkSubTable& table) {
    InkBitReader reader(bytes.data(), bits, from);
    int symbol = 0;
    const bool ok = read(reader, table, symbol);
    // On failure only the failure is specified.
    return ok ? ReadResult{true, symbol, reader.Position()} : ReadResult{false, 0, 0};
}

TEST_F(InkBitsTest, FastReadingEqualsBitByBitForEveryCodeWord) {
    std::mt19937 random(11501);
    for (int t = 0; t < kInkSubTableCount; ++t) {
        const InkSubTable& table = Sub(t);
        for (int i = 0; i < table.Count(); ++i) {
            const InkCodeEntry entry = table.Entry(i);
            // The code word at an odd offset, random bits around it.
            std::vector<BYTE> bytes(8);
            for (BYTE& byte : bytes)
                byte = static_cast<BYTE>(random());
            // Starting at bit 3 puts code words of more than five bits across a byte boundary,
            // where a reader has to join bytes.
            const int offset = 3;
            InkBitWriter writer(bytes.data(), 64, offset);
            ASSERT_TRUE(writer.Write(entry.code, entry.length));
            // The tail is the number of bits left after the code word. With 0 the word ends
            // exactly at the limit and must still be read; with -1 its last bit is missing and
            // both readers must fail.
            for (int tail : {8, 1, 0, -1}) {
                const std::int32_t bits = offset + entry.length + tail;
                const ReadResult slow = ReadWith(ReadInkSymbolBitByBit, bytes, bits, offset, table);
                const ReadResult fast = ReadWith(ReadInkSymbolFast, bytes, bits, offset, table);
                ASSERT_EQ(fast, slow) << "sub-table " << t << ", row " << i << ", tail " << tail;
                EXPECT_EQ(slow.ok, tail >= 0);
                if (slow.ok) {
                    EXPECT_EQ(slow.symbol, entry.symbol);
                    EXPECT_EQ(slow.position, offset + entry.length);
                }
            }
        }
    }
}

TEST_F(InkBitsTest, FastReadingEqualsBitByBitOnRandomBits) {
    std::mt19937 random(2026);
    for (int round = 0; round < 400; ++round) {
        std::vector<BYTE> bytes(1 + random() % 40);
        // At least a third of the bytes are meant to be zero, because the escape below is all zero
        // bits and zero runs lead into the longest code words and into chains.
        for (BYTE& byte : bytes)
            byte = static_cast<BYTE>(random() % 3 == 0 ? 0 : random());
        const int table = static_cast<int>(random() % kInkSubTableCount);
        // Whole, and cut short at a random bit.
        for (std::int32_t bits : {static_cast<std::int32_t>(bytes.size() * 8),
                                  static_cast<std::int32_t>(random() % (bytes.size() * 8))}) {
            InkBitReader slow(bytes.data(), bits);
            InkBitReader fast(bytes.data(), bits);
            // Each successful read uses up at least one bit, so the loop ends at the latest when
            // the bits run out.
            for (;;) {
                int slowValue = 0, fastValue = 0;
                const bool slowOk = ReadInkNumberBitByBit(slow, Sub(table), slowValue);
                const bool fastOk = ReadInkNumber(fast, Sub(table), fastValue);
                ASSERT_EQ(fastOk, slowOk);
                if (!slowOk)
                    break;
                ASSERT_EQ(fastValue, slowValue);
                ASSERT_EQ(fast.Position(), slow.Position());
            }
        }
    }
}

// The symbols a number is written as, read back one by one.
std::vector<int> SymbolsOf(const InkSubTable& table, int value) {
    // Enough for the longest chain asked for: 32767 in steps of 15 takes 2185 symbols of at most
    // 15 bits, 32775 of these 65536 bits.
    std::vector<BYTE> bytes(8192);
    InkBitWriter writer(bytes.data(), 8192 * 8);
    EXPECT_TRUE(WriteInkNumber(writer, table, value));
    InkBitReader reader(bytes.data(), writer.Position());
    std::vector<int> symbols;
    int symbol = 0;
    while (reader.BitsLeft() > 0 && ReadInkSymbolBitByBit(reader, table, symbol))
        symbols.push_back(symbol);
    EXPECT_EQ(reader.BitsLeft(), 0);

    // A second reader takes the same bits as one number, which must add up to the value again.
    InkBitReader number(bytes.data(), writer.Position());
    int read = 0;
    EXPECT_TRUE(ReadInkNumber(number, table, read));
    EXPECT_EQ(read, value);
    return symbols;
}

TEST_F(InkBitsTest, NumbersAtAndBeyondTheLimitsUseEscapes) {
    // The limits have no symbol of their own; direct symbols run from -326 to 123. So 124 is an
    // escape above plus 0, and -330 is an escape below, worth -327, plus -3.
    const InkSubTable& endDx = Sub(kInkEndDx); // -327 .. 124
    EXPECT_EQ(SymbolsOf(endDx, 123), (std::vector<int>{123}));
    EXPECT_EQ(SymbolsOf(endDx, 124), (std::vector<int>{30000, 0}));
    EXPECT_EQ(SymbolsOf(endDx, -327), (std::vector<int>{-30000, 0}));
    EXPECT_EQ(SymbolsOf(endDx, 248), (std::vector<int>{30000, 30000, 0}));
    EXPECT_EQ(SymbolsOf(endDx, -330), (std::vector<int>{-30000, -3}));
    const InkSubTable& bx = Sub(kInkBx); // -16 .. 15
    // 32767 is 2184 times 15 plus 7, which makes 2184 escapes and a last symbol 7. 32768 is 2048
    // times 16, so there the last symbol is 0.
    EXPECT_EQ(SymbolsOf(bx, 32767).size(), 32767u / 15 + 1);
    EXPECT_EQ(SymbolsOf(bx, -32768).size(), 32768u / 16 + 1);
}

TEST_F(InkBitsTest, NumbersOutsideSixteenBitsAreRefused) {
    // A run of zero bits is a chain of escapes below; past -32768 it is no writer's number.
    const InkSubTable& bx = Sub(kInkBx);
    std::vector<BYTE> bytes(4096);
    InkBitWriter writer(bytes.data(), 4096 * 8);
    // 2049 escapes of -16 reach -32784, one escape past the lowest 16-bit number.
    for (int i = 0; i < 32768 / 16 + 1; ++i)
        ASSERT_TRUE(
            writer.Write(bx.CodeOf(kInkEscapeBelow).code, bx.CodeOf(kInkEscapeBelow).length));
    // The closing zero completes the chain, so the refusal comes from the range and not from
    // missing bits.
    const InkCodeWord zero = bx.CodeOf(0);
    ASSERT_TRUE(writer.Write(zero.code, zero.length));
    InkBitReader reader(bytes.data(), writer.Position());
    int value = 0;
    EXPECT_FALSE(ReadInkNumber(reader, bx, value));
}

TEST_F(InkBitsTest, PieceKindsRoundTripAndUnknownCodesFail) {
    for (int kind : {kInkCurvePieces, kInkEndOfData, kInkPolyline}) {
        BYTE byte = 0;
        InkBitWriter writer(&byte, 8);
        ASSERT_TRUE(WriteInkPieceKind(writer, kind));
        InkBitReader reader(&byte, writer.Position());
        int read = -1;
        EXPECT_TRUE(ReadInkPieceKind(reader, read));
        EXPECT_EQ(read, kind);
        // The reader must take exactly the bits that were written, or the next field of a stream
        // would start at the wrong bit.
        EXPECT_EQ(reader.BitsLeft(), 0);
    }
    const BYTE zeros = 0;
    InkBitReader reader(&zeros, 8);
    int kind = 0;
    EXPECT_FALSE(ReadInkPieceKind(reader, kind));
    InkBitReader cut(&zeros, 3);
    EXPECT_FALSE(ReadInkPieceKind(cut, kind));
}

TEST(InkBitWriterTest, WritesLeastSignificantBitFirstAndClearsWhatFollows) {
    std::vector<BYTE> bytes{0xff, 0xff, 0xff};
    InkBitWriter writer(bytes.data(), 24);
    ASSERT_TRUE(writer.Write(0b101, 3));
    // The bits 101 and nine ones fill bits 0 to 11: 0xfd, then 0x0f with its upper four bits
    // cleared. The third byte is not touched yet.
    ASSERT_TRUE(writer.Write(0x1ff, 9));
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xfd, 0x0f, 0xff}));
    // 13 bits from position 12 would end at 25 of 24, so the write is refused whole and the
    // position stays.
    EXPECT_FALSE(writer.Write(0, 13));
    EXPECT_EQ(writer.Position(), 12);
    EXPECT_TRUE(writer.Write(0, 12));
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xfd, 0x0f, 0x00}));
}

TEST(InkBitReaderTest, NeverReadsPastTheBitsFed) {
    const std::vector<BYTE> bytes{0xa5, 0xff};
    InkBitReader reader(bytes.data(), 4);
    // Bits beyond the limit read as 0: of 0xa5 only the low four bits, 0101, were fed, though 16
    // are asked for.
    EXPECT_EQ(reader.Peek(16), 0x5u);
    int bit = 0;
    for (int expected : {1, 0, 1, 0}) {
        ASSERT_TRUE(reader.ReadBit(bit));
        EXPECT_EQ(bit, expected);
    }
    EXPECT_FALSE(reader.ReadBit(bit));
    EXPECT_EQ(reader.Peek(8), 0u);
}

} // namespace
