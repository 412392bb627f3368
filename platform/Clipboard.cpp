/*
 * Keeps the table of registered format names and the pointer to the clipboard in use, and converts
 * text between Windows-1252 and UTF-8. A format's number is its position in the table plus 0xC000,
 * and entries are never removed, so a number stays valid for the life of the process. Both
 * conversions share kHighControls, one by index and the other by searching it.
 */
#include "platform/Clipboard.h"

#include "platform/MemoryClipboard.h"

#include <array>
#include <cstdint>

namespace {

constexpr UINT kFirstRegistered = 0xC000;

std::vector<std::string>& Registered() {
    static std::vector<std::string> names;
    return names;
}

CClipboard* Installed = nullptr;

// The characters of 0x80..0x9F; 0 where Windows-1252 has none.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough because the largest character passed in is 0x2122. The euro sign 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Codes that match Latin-1 pass straight through; others are looked up, so 0x20AC at index 0 gives
// byte 0x80.
char ToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

// Names are compared exactly, including case. The first new name gets 0xC000, the next 0xC001.
UINT RegisterClipboardFormat(std::string_view name) {
    if (name.empty())
        return 0;
    std::vector<std::string>& names = Registered();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return kFirstRegistered + static_cast<UINT>(i);
    names.emplace_back(name);
    return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

std::string ClipboardFormatName(UINT format) {
    const std::vector<std::string>& names = Registered();
    if (format < kFirstRegistered || format - kFirstRegistered >= names.size())
        return {};
    return names[format - kFirstRegistered];
}

// The memory clipboard outlives any installed one, so its contents are there again after
// SetClipboard(nullptr).
CClipboard& Clipboard() {
    static CMemoryClipboard memory;
    return Installed ? *Installed : memory;
}

CClipboard* SetClipboard(CClipboard* clipboard) {
    CClipboard* previous = Installed;
    Installed = clipboard;
    return previous;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        char32_t c = byte;
        // Only this range differs from Latin-1; elsewhere the byte is already the character's
        // code.
        if (byte >= 0x80 && byte < 0xA0)
            c = kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : U'?';
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = lead;
        // The lead byte tells how many continuation bytes follow and which of its own bits belong
        // to the character; extra = -1 marks a byte that cannot start one. For E2 82 AC, extra is
        // 2 and c grows from 0x2 to 0x82 to 0x20AC.
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = lead < 0xF0 ? 2 : -1;
            c = lead & 0x0F;
        } else if (lead >= 0xC2) {
            extra = 1;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            extra = -1; // a continuation byte or an overlong lead
        }
        ++i;
        bool valid = extra >= 0;
        for (int k = 0; valid && k < extra; ++k, ++i) {
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        out += valid ? ToCp1252(c) : '?';
    }
    return out;
}
