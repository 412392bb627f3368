/*
 * Turns profile text into program values and back, one (type, kind) row at a time. A load fetches
 * its text or number from m_file, parses it with ScanFormat or a word comparison, narrows the
 * numbers to their fields, and stores the result once the whole group has passed, except where a
 * row has its own rule. A save goes the other way and must write text that the matching load
 * accepts, so the two sides change together. Nothing is cached here: a load sees what m_file
 * answers at that moment. The window position also depends on AppOptionFlags, which is shared
 * program state.
 */
#include "document/ProfileSettings.h"

#include "platform/AppValues.h"
#include "platform/ProfileFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::string_view kWindowSection = "Windows Position";
constexpr std::string_view kWindowKey = "Main Window";
constexpr std::string_view kPositionSection = "Tandrel position";
constexpr std::string_view kPositionKey = "Save position on exit";
constexpr std::string_view kToolSection = "Default tool";
constexpr std::string_view kImageSection = "Image and sound directory";
constexpr std::string_view kPageSection = "Page";
// The page load and the page save pair their values with these keys by index, so moving a key
// means moving its value in both.
constexpr std::array<std::string_view, 11> kPageKeys = {
    "Page color scheme", "Page height", "Page width",       "Page top",
    "Page bottom",       "Page left",   "Page right",       "Page footer",
    "Page header",       "Page gutter", "Page line spacing"};

// What scanf with this format reads: "%d" a 32-bit decimal after optional blanks and sign, a
// blank any run of blanks, any other character itself. Stops at the first mismatch; a number
// beyond 32 bits is a mismatch. `consumed` is how far the text was read.
struct Scan {
    // Holds one entry for each %d that matched, so its size tells the caller how far the format
    // got.
    std::vector<std::int64_t> numbers;
    std::size_t consumed = 0;
};

// Walks the format and moves `at` through the text in step. For "12, x" against "%d,%d" it takes
// 12, then the comma, skips the blank, finds no digit and stops with one number and consumed 4.
Scan ScanFormat(std::string_view text, std::string_view format) {
    Scan scan;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        // The cast is needed because isspace is undefined for a negative char, and the text may
        // hold bytes above 127.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format.substr(f, 2) == "%d") {
            ++f;
            skipBlanks();
            // A separate position, so that a sign without digits or a number too large leaves `at`
            // in front of it.
            std::size_t p = at;
            const bool negative = p < text.size() && text[p] == '-';
            if (p < text.size() && (text[p] == '-' || text[p] == '+'))
                ++p;
            if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p])))
                break;
            std::int64_t value = 0;
            bool tooLarge = false;
            for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p) {
                value = value * 10 + (text[p] - '0');
                // 2147483648 has to pass here because with a minus sign it is the lowest 32-bit
                // value; without one the check below turns it away. Pinning anything larger to
                // that value keeps a long run of digits from overflowing 64 bits, while tooLarge
                // remembers the mismatch.
                if (value > std::int64_t{1} << 31) {
                    tooLarge = true;
                    value = std::int64_t{1} << 31;
                }
            }
            value = negative ? -value : value;
            if (tooLarge || value > std::numeric_limits<std::int32_t>::max())
                break;
            scan.numbers.push_back(value);
            at = p;
        } else if (std::isspace(static_cast<unsigned char>(format[f]))) {
            // A blank in the format also matches no blank at all, so "1,2" reads the same as "1,
            // 2" under "%d, %d".
            skipBlanks();
        } else {
            if (at >= text.size() || text[at] != format[f])
                break;
            ++at;
        }
    }
    scan.consumed = at;
    return scan;
}

template <typename T>
std::optional<T> Narrow(std::int64_t value) {
    // The limits are compared before the cast, so a value out of range is refused and not wrapped:
    // 300 as a BYTE gives nullopt, not 44.
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(value);
}

// Serves the tool and pen-bar words. The other words are compared exactly, so "Brush" is
// recognised but "On" is not.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An empty path, as a missing setting gives, answers false without asking the system. stat follows
// links, so a link to nothing counts as missing.
bool PathExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool IsReadableFile(const std::string& path) {
    struct stat info {};
    // Directories are turned away first because on some platforms opening one as a stream
    // succeeds, and the test below would then pass.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return std::ifstream(path, std::ios::binary).good();
}

const char* OnOff(std::int16_t value) {
    return value != 0 ? "on" : "off";
}

// The numbers in decimal, each followed by separator but the last.
std::string JoinNumbers(std::initializer_list<int> numbers, std::string_view separator) {
    std::string text;
    for (const int number : numbers) {
        // text is empty only before the first number, so {1, 2, 3} with "," gives "1,2,3".
        if (!text.empty())
            text += separator;
        text += std::to_string(number);
    }
    return text;
}

} // namespace

LOGFONT BuiltInDefaultFont() {
    LOGFONT font;
    font.lfHeight = -333; // 24 points: 500 * 2 / 3 thousandths of an inch, rounded
    font.lfWeight = 400;
    font.lfCharSet = 0;
    font.lfOutPrecision = 4;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 1;
    font.SetFaceName("Courier New");
    return font;
}

// A missing entry comes back as empty text, so the rows cannot tell it from an entry stored empty.
std::string CProfileSettings::ReadString(std::string_view section, std::string_view key) const {
    return m_file.GetProfileString(section, key, "");
}

void CProfileSettings::WriteString(std::string_view section, std::string_view key,
                                   std::string_view value) {
    m_file.WriteProfileString(section, key, value);
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, std::int16_t& out) const {
    // The two switches are handled before the type test, since the rest of the method serves type
    // 0 alone.
    if (type == kSettingImmediateRecognition || type == kSettingRemoteWriting) {
        if (kind != 0)
            return FALSE;
        // The section and key must stay spelled as in SaveSettings; a stored switch is found only
        // while both agree.
        const std::string text = type == kSettingImmediateRecognition
                                     ? ReadString("Immidiate recognition", "Recognition")
                                     : ReadString("Remote writing", "Remote writing");
        if (text.empty())
            return FALSE;
        // Only the exact word switches on: "On" or "1" is found but loads as 0.
        out = text == "on" ? 1 : 0;
        return TRUE;
    }
    if (type != 0)
        return FALSE;
    switch (kind) {
    case SettingKind::fontBar:
        // The answer itself is the switch here: a missing entry gives FALSE just like "off", and
        // out is not written.
        return ReadString("Font tool bar", "Font bar") == "on" ? TRUE : FALSE;
    case SettingKind::viewsConfiguration:
        // This row is always found. Each word sets its own bit and any other text leaves it clear,
        // so "vertical" with "remote view first" gives 2 | 4 = 6, and a profile with neither gives
        // 0.
        out = 0;
        if (ReadString("Views configuration", "Tile style") == "vertical")
            out |= kViewsVertical;
        if (ReadString("Views configuration", "Views position") == "remote view first")
            out |= kViewsRemoteFirst;
        return TRUE;
    case SettingKind::tool: {
        const std::string text = ReadString(kToolSection, "Tool");
        if (text.empty())
            return FALSE;
        // Stored text other than "brush" loads as 0, the pen; only an empty entry is not found.
        out = EqualsIgnoringCase(text, "brush") ? kToolBrush : 0;
        return TRUE;
    }
    case SettingKind::toolWidth:
    case SettingKind::eraserWidth: {
        // The default -1 lies outside 1 to 20, so a missing width fails the range test just as a
        // bad one does.
        const int value = m_file.GetProfileInt(
            kToolSection, kind == SettingKind::toolWidth ? "Tool width" : "Eraser width", -1);
        if (value < 1 || value > 20)
            return FALSE;
        out = static_cast<std::int16_t>(value);
        return TRUE;
    }
    case SettingKind::penBarSide: {
        const std::string text = ReadString("Vertical tool bar", "Alignment");
        // Left is the default: a missing entry or an unknown word gives kPenBarLeft, and the row
        // is found either way.
        out = !text.empty() && EqualsIgnoringCase(text, "right") ? 0 : kPenBarLeft;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, RECT& out) const {
    if (type != 0 || kind != SettingKind::windowPosition)
        return FALSE;
    // With the option off the stored rectangle is ignored, although it may still be in the
    // profile.
    if (!(AppOptionFlags & kOptionSavePosition))
        return FALSE;
    const std::string text = ReadString(kWindowSection, kWindowKey);
    if (text.empty())
        return FALSE;
    const Scan scan = ScanFormat(text, "%d,%d,%d,%d");
    // All four sides or none: "10,20,300" gives three numbers and is refused, and so is
    // "10,20,300,40000", whose last side does not fit 16 bits. out is written only after every
    // side has passed.
    if (scan.numbers.size() != 4)
        return FALSE;
    std::array<std::int16_t, 4> sides{};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto side = Narrow<std::int16_t>(scan.numbers[i]);
        if (!side)
            return FALSE;
        sides[i] = *side;
    }
    out = RECT{sides[0], sides[1], sides[2], sides[3]};
    return TRUE;
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, RemoteViewSettings& out) const {
    if (type != 0 || kind != SettingKind::remoteView)
        return FALSE;
    // Each value stands on its own: a missing or unfit one keeps what out held on entry, so the
    // caller supplies the defaults there. The row answers TRUE even if neither was found.
    const auto scanInto = [this](std::string_view key, std::int16_t& value) {
        const Scan scan = ScanFormat(ReadString("Remote view settings", key), "%d");
        if (scan.numbers.size() == 1)
            if (const auto narrow = Narrow<std::int16_t>(scan.numbers[0]))
                value = *narrow;
    };
    scanInto("Line height", out.lineHeight);
    scanInto("Box width", out.boxWidth);
    return TRUE;
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, PageSetup& out) const {
    if (type != 0 || kind != SettingKind::page)
        return FALSE;
    // The numbers are gathered raw, with -1 for a missing one, and stay 32 bits wide until
    // AcceptPageSettings has judged them as a group.
    std::array<std::int32_t, kPageKeys.size()> values{};
    for (std::size_t i = 0; i < kPageKeys.size(); ++i)
        values[i] = m_file.GetProfileInt(kPageSection, kPageKeys[i], -1);
    const PageSettingsRead read{values[0], values[1], values[2], values[3], values[4], values[5],
                                values[6], values[7], values[8], values[9], values[10]};
    const std::optional<PageSetup> accepted = AcceptPageSettings(read, out);
    if (!accepted)
        return FALSE;
    out = *accepted;
    return TRUE;
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, CString& out) const {
    if (type != 0)
        return FALSE;
    switch (kind) {
    case SettingKind::boxInputCharacters:
        out = CString(ReadString("Box input characters", "Characters"));
        return TRUE;
    case SettingKind::imageDirectory:
    case SettingKind::soundDirectory: {
        const std::string text =
            ReadString(kImageSection, kind == SettingKind::imageDirectory ? "Images" : "Sound");
        // out takes the stored text even when the path does not exist; the answer alone tells
        // whether it can be used.
        out = CString(text);
        return PathExists(text) ? TRUE : FALSE;
    }
    case SettingKind::paperPicture: {
        const std::string text = ReadString("Paper picture", "Picture");
        // Unlike the directories above, a picture that cannot be opened leaves out as it was.
        if (!IsReadableFile(text))
            return FALSE;
        out = CString(text);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, COLORREF& out) const {
    if (type != 0 || kind != SettingKind::toolColor)
        return FALSE;
    // Takes "RGB(255,128,0)" apart into 255, 128 and 0. The letters must match in case; "rgb("
    // stops the scan with no numbers.
    const Scan scan = ScanFormat(ReadString(kToolSection, "Tool color"), "RGB(%d,%d,%d)");
    if (scan.numbers.size() != 3)
        return FALSE;
    std::array<BYTE, 3> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // A part such as 300 passes the scan but not the BYTE, and then the whole colour is
        // refused and out stays unchanged.
        const auto component = Narrow<BYTE>(scan.numbers[i]);
        if (!component)
            return FALSE;
        rgb[i] = *component;
    }
    out = RGB(rgb[0], rgb[1], rgb[2]);
    return TRUE;
}

BOOL CProfileSettings::LoadSettings(WORD type, WORD kind, LOGFONT& out) const {
    if (type != 0 || kind != SettingKind::defaultFont)
        return FALSE;
    // Set before anything is parsed, so that each refusal below leaves the built-in font in out.
    out = BuiltInDefaultFont();
    const std::string text = ReadString("Fonts", "Default font");
    // Thirteen numbers, each with its comma, then the face name as plain text. In "-333, 0, 0, 0,
    // 400, 0, 0, 0, 0, 4, 0, 1, 1, Courier New" the last comma and blank are consumed too, so
    // scan.consumed is the position of the C.
    const Scan scan = ScanFormat(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, ");
    if (scan.numbers.size() != 13)
        return FALSE;
    const auto& n = scan.numbers;
    const auto height = Narrow<std::int16_t>(n[0]), width = Narrow<std::int16_t>(n[1]),
               escapement = Narrow<std::int16_t>(n[2]), orientation = Narrow<std::int16_t>(n[3]),
               weight = Narrow<std::int16_t>(n[4]);
    std::array<BYTE, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first five numbers go into 16-bit fields; the other eight, n[5] to n[12], must each
        // fit a byte.
        const auto value = Narrow<BYTE>(n[5 + i]);
        if (!value)
            return FALSE;
        bytes[i] = *value;
    }
    if (!height || !width || !escapement || !orientation || !weight)
        return FALSE;
    LOGFONT font;
    font.lfHeight = *height;
    font.lfWidth = *width;
    font.lfEscapement = *escapement;
    font.lfOrientation = *orientation;
    font.lfWeight = *weight;
    font.lfItalic = bytes[0];
    font.lfUnderline = bytes[1];
    font.lfStrikeOut = bytes[2];
    font.lfCharSet = bytes[3];
    font.lfOutPrecision = bytes[4];
    font.lfClipPrecision = bytes[5];
    font.lfQuality = bytes[6];
    font.lfPitchAndFamily = bytes[7];
    font.SetFaceName(std::string_view(text).substr(scan.consumed)); // at most 31 characters
    out = font;
    return TRUE;
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, std::int16_t value) {
    if (type == kSettingImmediateRecognition && kind == 0) {
        // Any nonzero value is stored as "on" and so loads again as 1.
        WriteString("Immidiate recognition", "Recognition", OnOff(value));
        return;
    }
    if (type == kSettingRemoteWriting && kind == 0) {
        WriteString("Remote writing", "Remote writing", OnOff(value));
        return;
    }
    if (type != 0)
        return;
    switch (kind) {
    case SettingKind::fontBar:
        WriteString("Font tool bar", "Font bar", OnOff(value));
        return;
    case SettingKind::viewsConfiguration:
        // Both entries are written each time, for a clear bit too; otherwise a word stored earlier
        // would set the bit again on the next load.
        WriteString("Views configuration", "Tile style",
                    value & kViewsVertical ? "vertical" : "horizontal");
        WriteString("Views configuration", "Views position",
                    value & kViewsRemoteFirst ? "remote view first" : "");
        return;
    case SettingKind::tool:
        WriteString(kToolSection, "Tool", value == kToolBrush ? "brush" : "pen");
        return;
    case SettingKind::toolWidth:
        // The range of 1 to 20 is applied when a width is loaded, not here.
        m_file.WriteProfileInt(kToolSection, "Tool width", value);
        return;
    case SettingKind::eraserWidth:
        m_file.WriteProfileInt(kToolSection, "Eraser width", value);
        return;
    case SettingKind::penBarSide:
        WriteString("Vertical tool bar", "Alignment", value != 0 ? "left" : "right");
        return;
    default:
        return;
    }
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, const RECT& value) {
    if (type != 0 || kind != SettingKind::windowPosition)
        return;
    // The option decides what is stored: when on, the rectangle and then "on"; when off, only the
    // word "off".
    if (!(AppOptionFlags & kOptionSavePosition)) {
        WriteSavePositionOnExit(false); // the stored rectangle stays
        return;
    }
    WriteString(kWindowSection, kWindowKey,
                JoinNumbers({value.left, value.top, value.right, value.bottom}, ","));
    WriteSavePositionOnExit(true);
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, const RemoteViewSettings& value) {
    if (type != 0 || kind != SettingKind::remoteView)
        return;
    WriteString("Remote view settings", "Line height", std::to_string(value.lineHeight));
    WriteString("Remote view settings", "Box width", std::to_string(value.boxWidth));
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, const PageSetup& value) {
    if (type != 0 || kind != SettingKind::page)
        return;
    const std::array<std::int16_t, kPageKeys.size()> values = {
        value.colorScheme, value.height, value.width,  value.top,    value.bottom,     value.left,
        value.right,       value.footer, value.header, value.gutter, value.lineSpacing};
    for (std::size_t i = 0; i < kPageKeys.size(); ++i)
        m_file.WriteProfileInt(kPageSection, kPageKeys[i], values[i]);
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, const CString& value) {
    if (type != 0)
        return;
    // The length comes from the CString, so the text is not measured up to its first NUL.
    const std::string_view text(value.c_str(), static_cast<std::size_t>(value.GetLength()));
    switch (kind) {
    case SettingKind::boxInputCharacters:
        WriteString("Box input characters", "Characters", text);
        return;
    case SettingKind::paperPicture:
        WriteString("Paper picture", "Picture", text);
        return;
    case SettingKind::imageDirectory:
        WriteString(kImageSection, "Images", text);
        return;
    case SettingKind::soundDirectory:
        WriteString(kImageSection, "Sound", text);
        return;
    default:
        return;
    }
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, COLORREF value) {
    if (type != 0 || kind != SettingKind::toolColor)
        return;
    // Gives, for example, "RGB(255,128,0)". The load's format allows blanks before a number but
    // none before a comma, so the separator must stay a bare comma.
    WriteString(kToolSection, "Tool color",
                "RGB(" + JoinNumbers({GetRValue(value), GetGValue(value), GetBValue(value)}, ",") +
                    ")");
}

void CProfileSettings::SaveSettings(WORD type, WORD kind, const LOGFONT& value) {
    if (type != 0 || kind != SettingKind::defaultFont)
        return;
    // The order is that of n[0] to n[12] in the load. The face name goes last and unquoted and may
    // itself contain commas, because the load takes whatever follows the thirteenth one.
    const std::string numbers = JoinNumbers(
        {value.lfHeight, value.lfWidth, value.lfEscapement, value.lfOrientation, value.lfWeight,
         value.lfItalic, value.lfUnderline, value.lfStrikeOut, value.lfCharSet,
         value.lfOutPrecision, value.lfClipPrecision, value.lfQuality, value.lfPitchAndFamily},
        ", ");
    WriteString("Fonts", "Default font", numbers + ", " + std::string(value.FaceName()));
}

std::int16_t CProfileSettings::ReadViewScalePercent() const {
    // Raised to 10 first and narrowed afterwards: 5 gives 10, while 40000, beyond 16 bits, gives
    // the default 100 and not the largest possible value.
    const int scale = std::max(m_file.GetProfileInt("Scale", "Scale", 100), 10);
    return Narrow<std::int16_t>(scale).value_or(100);
}

WORD CProfileSettings::ReadNetDdePort() const {
    // A port out of range is replaced by the default and not clamped: 70000 gives 1879.
    const int port = m_file.GetProfileInt("Network DDE", "Port", 1879);
    return port >= 1 && port <= 65535 ? static_cast<WORD>(port) : 1879;
}

std::int16_t CProfileSettings::ReadInputTimeout() const {
    // Cut to 30000 before narrowing, so 40000 gives 30000; only a number below -32768 still fails
    // to narrow and gives 1000.
    const int timeout = std::min(m_file.GetProfileInt("Timeouts", "Timeout", 1000), 30000);
    return Narrow<std::int16_t>(timeout).value_or(1000);
}

void CProfileSettings::WriteViewScalePercent(std::int16_t scale) {
    WriteString("Scale", "Scale", std::to_string(scale));
}

void CProfileSettings::WriteInputTimeout(std::int16_t timeout) {
    WriteString("Timeouts", "Timeout", std::to_string(timeout));
}

bool CProfileSettings::ReadSavePositionOnExit() const {
    // Goes by the stored word, not by AppOptionFlags, which the window-position rows consult.
    return ReadString(kPositionSection, kPositionKey) == "on";
}

void CProfileSettings::WriteSavePositionOnExit(bool on) {
    WriteString(kPositionSection, kPositionKey, on ? "on" : "off");
}
