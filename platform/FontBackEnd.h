// Fonts as the window system realises them, and the process-wide seam through which the
// program reaches them: the Qt back-end in the program, a fake in tests.
#pragma once

#include "platform/LogFont.h"
#include "platform/TextMetric.h"
#include "platform/WidthTable.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string_view>

class CDC;

// Families of the pitch-and-family byte, and its pitch.
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

// Weights.
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

// A font made from a LOGFONT: immutable, shared by the fonts and contexts that use it.
// Widths and metrics are in pixels of a context at one pixel per unit.
class CRealizedFont {
public:
    virtual ~CRealizedFont() = default;
    // The LOGFONT the font was made from, as it was asked.
    virtual const LOGFONT& Requested() const = 0;
    virtual const TEXTMETRIC& Metrics() const = 0;
    // The face actually used, at most 31 characters.
    virtual std::string_view Face() const = 0;
    // The advance of one Windows-1252 byte.
    virtual std::int16_t CharWidth(BYTE code) const = 0;
    // The advances of the codes 0 to 255; false when they cannot be read.
    virtual bool GetCharWidths(WidthTable& out) const = 0;
};

class CFontBackEnd {
public:
    virtual ~CFontBackEnd() = default;
    // The font for a LOGFONT (the window system's CreateFontIndirect); null when it cannot be
    // made. Any 16-bit height is accepted.
    virtual std::shared_ptr<const CRealizedFont> CreateFont(const LOGFONT& logFont) = 0;
    // A context for measuring text: the client area of the desktop window in its default
    // mapping, one pixel per unit. It draws nothing anyone sees.
    virtual std::unique_ptr<CDC> CreateMeasuringDC() = 0;
};

// Installs the back-end and answers the one it replaces; null until the program or a test
// installs one, and every font creation then fails.
CFontBackEnd* SetFontBackEnd(CFontBackEnd* backEnd);
CFontBackEnd* GetFontBackEnd();

// Installs a back-end while it lives, then puts the previous one back.
class ScopedFontBackEnd {
public:
    explicit ScopedFontBackEnd(CFontBackEnd& backEnd) : m_previous(SetFontBackEnd(&backEnd)) {}
    ~ScopedFontBackEnd() { SetFontBackEnd(m_previous); }
    ScopedFontBackEnd(const ScopedFontBackEnd&) = delete;
    ScopedFontBackEnd& operator=(const ScopedFontBackEnd&) = delete;

private:
    CFontBackEnd* m_previous;
};
