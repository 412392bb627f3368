// The stored forms of the logical font and of the width table.
#include "platform/LogFont.h"

#include "platform/WidthTable.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every field distinct, every multi-byte field with distinct low and high bytes.
LOGFONT DistinctLogFont() {
    LOGFONT font;
    // Negative values go into 16-bit fields as two's complement: 65536 - 167 = 65369, which is
    // 0xff59.
    font.lfHeight = -167; // 0xff59
    font.lfWidth = 0x0102;
    font.lfEscapement = 0x0304;
    font.lfOrientation = -2; // 0xfffe
    font.lfWeight = 700;     // 0x02bc
    font.lfItalic = 0x11;
    font.lfUnderline = 0x12;
    font.lfStrikeOut = 0x13;
    font.lfCharSet = 0x14;
    font.lfOutPrecision = 0x15;
    font.lfClipPrecision = 0x16;
    font.lfQuality = 0x17;
    font.lfPitchAndFamily = 0x22;
    font.SetFaceName("Arial");
    return font;
}

// The stored form is 50 bytes, low byte first: five 16-bit fields in bytes 0 to 9, eight single
// bytes in 10 to 17, then the 32-byte face from 18 on, padded with zeros. So lfHeight, 0xff59,
// opens the block as 0x59, 0xff.
const LogFontBytes kDistinctBytes = {0x59, 0xff, 0x02, 0x01, 0x04, 0x03, 0xfe, 0xff, 0xbc, 0x02,
                                     0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x22, 'A',  'r',
                                     'i',  'a',  'l',  0,    0,    0,    0,    0,    0,    0,
                                     0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                     0,    0,    0,    0,    0,    0,    0,    0,    0,    0};

// Compares stored forms: two fonts count as the same when WriteLogFont gives equal bytes for both.
bool SameBytes(const LOGFONT& a, const LOGFONT& b) {
    return WriteLogFont(a) == WriteLogFont(b);
}

} // namespace

TEST(LogFontTest, WritesTheGoldenBytesAndReadsThemBack) {
    const LOGFONT font = DistinctLogFont();
    EXPECT_EQ(WriteLogFont(font), kDistinctBytes);

    LOGFONT read;
    ASSERT_TRUE(ReadLogFont(kDistinctBytes, read));
    EXPECT_TRUE(SameBytes(read, font));
    // The sign must survive the 16-bit form: 0xff59 read without it would give 65369.
    EXPECT_EQ(read.lfHeight, -167);
    EXPECT_EQ(read.lfOrientation, -2);
    EXPECT_EQ(read.FaceName(), "Arial");
}

TEST(LogFontTest, RefusesAShortBlockAndLeavesTheTargetAlone) {
    LOGFONT target = DistinctLogFont();
    // 49 bytes, one too few. The byte cut off is mere padding of the face, yet the read must still
    // be refused.
    const std::vector<std::uint8_t> shortBlock(kDistinctBytes.begin(), kDistinctBytes.end() - 1);
    EXPECT_FALSE(ReadLogFont(shortBlock, target));
    EXPECT_TRUE(SameBytes(target, DistinctLogFont()));
}

TEST(LogFontTest, EndsAFaceThatFillsItsWholeField) {
    LogFontBytes bytes = kDistinctBytes;
    // Bytes 18 to 49 are the face, so all 32 places hold 'F' and the block has no terminator.
    for (std::size_t i = 18; i < 50; ++i)
        bytes[i] = 'F';
    LOGFONT read;
    ASSERT_TRUE(ReadLogFont(bytes, read));
    // The reader puts a NUL in the last place, which leaves 31 characters of name.
    EXPECT_EQ(read.lfFaceName[31], '\0');
    EXPECT_EQ(read.FaceName(), std::string(31, 'F'));
    // Bytes after a NUL inside the face are kept as read.
    bytes[20] = 0;
    ASSERT_TRUE(ReadLogFont(bytes, read));
    // Block byte 20 is face index 2, so the name ends after two characters, while index 5, from
    // block byte 23, keeps its 'F'.
    EXPECT_EQ(read.lfFaceName[5], 'F');
    EXPECT_EQ(read.FaceName(), "FF");
}

TEST(LogFontTest, FaceSetterKeepsThirtyOneCharactersAndPads) {
    LOGFONT font;
    // Filled with non-zero bytes first, so that a place SetFaceName fails to pad would show.
    std::memset(font.lfFaceName, 'x', sizeof font.lfFaceName);
    font.SetFaceName("ab");
    for (int i = 2; i < LF_FACESIZE; ++i)
        EXPECT_EQ(font.lfFaceName[i], '\0') << i;
    // 40 characters are cut to 31, since the last of the 32 places belongs to the NUL.
    font.SetFaceName(std::string(40, 'y'));
    EXPECT_EQ(font.FaceName(), std::string(31, 'y'));
}

TEST(WidthTableTest, WritesLittleEndianAndReadsBack) {
    WidthTable widths{};
    // A step of 257 changes both bytes from one entry to the next. From i = 245 on, the sum passes
    // 32767 and the cast wraps it: 32965 becomes -32571.
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = static_cast<std::int16_t>(i * 257 - 30000);
    const WidthTableBytes bytes = WriteWidthTable(widths);
    EXPECT_EQ(bytes[0], 0xd0); // -30000 = 0x8ad0
    EXPECT_EQ(bytes[1], 0x8a);
    // Entry 200 is 21400, or 0x5398, and starts at byte 400 with its low byte, 0x98.
    EXPECT_EQ(bytes[2 * 200], static_cast<std::uint8_t>((200 * 257 - 30000) & 0xff));

    WidthTable read{};
    ASSERT_TRUE(ReadWidthTable(bytes, read));
    EXPECT_EQ(read, widths);
}

TEST(WidthTableTest, RefusesAShortBlock) {
    WidthTable read{};
    // A marker: a refused read that had already stored the 0xff bytes would leave -1 here.
    read[7] = 9;
    const std::vector<std::uint8_t> shortBlock(511, 0xff);
    EXPECT_FALSE(ReadWidthTable(shortBlock, read));
    EXPECT_EQ(read[7], 9);
}
