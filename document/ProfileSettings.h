// Every profile setting of the program, selected by its (type, kind) pair, with the conversion
// between the profile's text and the program's value: the rows behind CVornApp::LoadSettings
// and CVornApp::SaveSettings.
//
// Type 0 selects a group by kind (one bit value); types 1 and 2 with kind 0 are the two
// switches. Each row has one program value type, so each value type has its own overload; a
// pair that is no row of that overload's type does nothing and loads as "not found".
//
// Numbers are read as 32-bit values; a number that does not fit the field it goes into reads
// as missing (the row is not found, or that value is left as it was).
#pragma once

#include "document/PageSetup.h"
#include "platform/LogFont.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string_view>

class CProfileFile;

// The kinds of type 0.
namespace SettingKind {
inline constexpr WORD windowPosition = 0x1; // RECT; companion "Save position on exit"
inline constexpr WORD remoteView = 0x2;     // RemoteViewSettings
inline constexpr WORD viewsConfiguration = 0x4;
inline constexpr WORD page = 0x8; // PageSetup
inline constexpr WORD penBarSide = 0x20;
inline constexpr WORD boxInputCharacters = 0x40; // CString
inline constexpr WORD paperPicture = 0x80;       // CString
inline constexpr WORD imageDirectory = 0x100;    // CString
inline constexpr WORD defaultFont = 0x200;       // LOGFONT
inline constexpr WORD toolWidth = 0x400;
inline constexpr WORD toolColor = 0x800; // COLORREF
inline constexpr WORD tool = 0x1000;
inline constexpr WORD eraserWidth = 0x2000;
inline constexpr WORD fontBar = 0x4000;
inline constexpr WORD soundDirectory = 0x8000; // CString
} // namespace SettingKind

// The types of the two switches (kind 0).
inline constexpr WORD kSettingImmediateRecognition = 1;
inline constexpr WORD kSettingRemoteWriting = 2;

// Values of the 16-bit rows.
inline constexpr std::int16_t kViewsVertical = 2;    // views configuration: side by side
inline constexpr std::int16_t kViewsRemoteFirst = 4; // views configuration
inline constexpr std::int16_t kPenBarLeft = 1;       // pen-bar side; 0 right
inline constexpr std::int16_t kToolBrush = 1;        // default tool; 0 pen

// Row (0, 2), in hundredths of an inch.
struct RemoteViewSettings {
    std::int16_t boxWidth = 0;
    std::int16_t lineHeight = 0;
    friend bool operator==(const RemoteViewSettings&, const RemoteViewSettings&) = default;
};

// The LOGFONT that (0, 0x200) gives when the setting is missing or bad: 24-point
// "Courier New" (height -333 in thousandths of an inch), weight 400.
LOGFONT BuiltInDefaultFont();

class CProfileSettings {
public:
    // The window-position rows read and write AppOptionFlags' bit 0.
    explicit CProfileSettings(CProfileFile& file) : m_file(file) {}

    // Answer TRUE when a usable value was found; what a row leaves in `out` otherwise is the
    // row's own rule (mostly: unchanged).
    // 16-bit rows: (1, 0), (2, 0), views configuration, pen-bar side, tool width, tool, eraser
    // width, font bar.
    BOOL LoadSettings(WORD type, WORD kind, std::int16_t& out) const;
    BOOL LoadSettings(WORD type, WORD kind, RECT& out) const;
    BOOL LoadSettings(WORD type, WORD kind, RemoteViewSettings& out) const;
    // Through AcceptPageSettings: a refused group leaves out as it was.
    BOOL LoadSettings(WORD type, WORD kind, PageSetup& out) const;
    // Box-input characters, paper picture, image and sound directories.
    BOOL LoadSettings(WORD type, WORD kind, CString& out) const;
    BOOL LoadSettings(WORD type, WORD kind, COLORREF& out) const;
    // Not found: out becomes BuiltInDefaultFont().
    BOOL LoadSettings(WORD type, WORD kind, LOGFONT& out) const;

    // Writing failures are traced by the profile file and otherwise ignored.
    void SaveSettings(WORD type, WORD kind, std::int16_t value);
    void SaveSettings(WORD type, WORD kind, const RECT& value);
    void SaveSettings(WORD type, WORD kind, const RemoteViewSettings& value);
    void SaveSettings(WORD type, WORD kind, const PageSetup& value);
    void SaveSettings(WORD type, WORD kind, const CString& value);
    void SaveSettings(WORD type, WORD kind, COLORREF value);
    void SaveSettings(WORD type, WORD kind, const LOGFONT& value);

    // The settings read directly at start-up: "Scale" (at least 10) and "Timeouts" (at most
    // 30000); the default when missing or beyond 16 bits.
    std::int16_t ReadViewScalePercent() const;
    std::int16_t ReadInputTimeout() const;
    // --- Network DDE: the agent's port, "Network DDE" "Port" (1 to 65535, else 1879) ---
    WORD ReadNetDdePort() const;
    // The Preferences dialog's values, as Preferences writes them after OK.
    void WriteViewScalePercent(std::int16_t scale);
    void WriteInputTimeout(std::int16_t timeout);
    // "Save position on exit" holds exactly "on".
    bool ReadSavePositionOnExit() const;
    void WriteSavePositionOnExit(bool on);

private:
    std::string ReadString(std::string_view section, std::string_view key) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    CProfileFile& m_file;
};
