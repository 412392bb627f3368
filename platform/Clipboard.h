// The clipboard: formats registered by name beside the plain text, whose contents are
// replaced as a whole and read in place. The program's text is Windows-1252; the Linux
// clipboard converts it to and from UTF-8.
#pragma once

#include "platform/WinTypes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Plain text: Windows-1252 bytes, ended by a NUL when they come from this program.
inline constexpr UINT CF_TEXT = 1;

// The number of the format registered under name (0xC000 and up; the same name always gives
// the same number); 0 for an empty name.
UINT RegisterClipboardFormat(std::string_view name);
// The name a format was registered under; empty for CF_TEXT and unknown numbers.
std::string ClipboardFormatName(UINT format);

// What one put leaves on the clipboard: each format with its block.
using ClipboardContents = std::vector<std::pair<UINT, std::vector<BYTE>>>;

class CClipboard {
public:
    virtual ~CClipboard() = default;

    virtual bool IsFormatAvailable(UINT format) const = 0;
    // Replaces everything the clipboard held by contents (moved in). false when the clipboard
    // refuses it: then it holds what it held.
    virtual bool SetContents(ClipboardContents&& contents) = 0;
    // The block of format, read in place: valid until the next SetContents or change of the
    // clipboard by another program. Nothing when the format is not there or has no data.
    virtual std::optional<std::span<const BYTE>> GetData(UINT format) = 0;
};

// The installed clipboard; a clipboard in memory until the program installs its own.
CClipboard& Clipboard();
// Installs clipboard (null: the one in memory again); answers the one installed before.
CClipboard* SetClipboard(CClipboard* clipboard);

class ScopedClipboard {
public:
    explicit ScopedClipboard(CClipboard& clipboard) : m_previous(SetClipboard(&clipboard)) {}
    ~ScopedClipboard() { SetClipboard(m_previous); }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

private:
    CClipboard* m_previous;
};

// Windows-1252 and UTF-8 both ways. Characters Windows-1252 has no place for become '?';
// bytes that are no UTF-8 become '?' too, and so do the five unused Windows-1252 bytes.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);
