/*
 * Converts text between Windows-1252 bytes and UTF-16 one unit at a time, through one table shared
 * by both directions. The result has as many units as the input, so a character that takes two
 * UTF-16 units comes out as two question marks.
 */
#include "shell/ProgramText.h"

#include <string>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves the byte unassigned (it is
// then read as the Latin-1 control character of that number).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Byte 0x80 gives 0x20AC from entry 0; byte 0x81 has a zero entry and comes back as 0x0081.
char16_t FromByte(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0)
        return kHighControls[byte - 0x80];
    return byte;
}

char ToByte(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    // 0x2022 stands at index 21 and so becomes byte 0x95.
    for (int index = 0; index < 32; ++index)
        if (kHighControls[index] == ch)
            return static_cast<char>(0x80 + index);
    // Keeps the round trip for unassigned bytes: 0x0081 goes back to 0x81, while 0x0080 has its
    // place taken by 0x20AC and becomes '?'.
    if (ch >= 0x80 && ch < 0xA0 && kHighControls[ch - 0x80] == 0)
        return static_cast<char>(ch);
    return '?';
}

} // namespace

QString ToQString(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char ch : text)
        result.append(QChar(FromByte(static_cast<unsigned char>(ch))));
    return result;
}

CString FromQString(const QString& text) {
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text)
        result.push_back(ToByte(ch.unicode()));
    return CString(result);
}
