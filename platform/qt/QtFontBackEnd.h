// The font back-end of the program: Windows faces mapped onto the Liberation families of
// Debian's fonts-liberation2, measured from the font files' own metrics, scaled, with no
// hinting, kerning, shaping or font merging, so that every station measures alike.
//
// Faces, compared without case: Arial, Times New Roman and Courier New go to Liberation
// Sans, Serif and Mono, and the three Liberation names to themselves; every other face goes by
// the pitch-and-family byte: fixed pitch or FF_MODERN to Mono, FF_ROMAN to Serif, the rest to
// Sans. A height of -h asks for characters h pixels high, +h for a cell h pixels high, 0 for
// characters DefaultPixelSize high; no font is larger than MaxPixelSize. A non-zero width
// stretches the font horizontally to that average character width. Weight 600 and above takes
// the bold face. Escapement, orientation, character set, precisions and quality are ignored.
//
// Bytes are Windows-1252; the bytes without a character there use the font's .notdef glyph.
// Needs a QGuiApplication before the first font; without one every creation fails.
#pragma once

#include "platform/FontBackEnd.h"

#include <QRawFont>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// One of the three families in one of its four styles, at its design size: the shared part
// of every font made from it.
struct QtFace;

// What a realised font is made of; shared by the fonts that ask Qt for the same thing.
class CQtFontData {
public:
    CQtFontData(const QtFace& face, double pixelSize, double stretch, bool underline,
                bool strikeOut);

    const TEXTMETRIC& Metrics() const { return m_metrics; }
    std::string_view Face() const;
    std::int16_t CharWidth(BYTE code) const { return m_widths[code]; }
    const WidthTable& Widths() const { return m_widths; }
    // For drawing: the face at the font's pixel size, the glyph of each byte, and the
    // horizontal scale applied to it.
    // `aliased` asks for glyphs without antialiasing (monochrome surfaces).
    const QRawFont& RawFont(bool aliased = false) const;
    quint32 Glyph(BYTE code) const;
    double Stretch() const { return m_stretch; }
    bool Underline() const { return m_underline; }
    bool StrikeOut() const { return m_strikeOut; }

private:
    const QtFace& m_face;
    QRawFont m_rawFont;
    mutable std::optional<QRawFont> m_aliasedRawFont; // made on first use
    double m_stretch;
    bool m_underline;
    bool m_strikeOut;
    TEXTMETRIC m_metrics;
    WidthTable m_widths{};
};

class CQtFont final : public CRealizedFont {
public:
    CQtFont(const LOGFONT& requested, std::shared_ptr<const CQtFontData> data)
        : m_requested(requested), m_data(std::move(data)) {}

    const LOGFONT& Requested() const override { return m_requested; }
    const TEXTMETRIC& Metrics() const override { return m_data->Metrics(); }
    std::string_view Face() const override { return m_data->Face(); }
    std::int16_t CharWidth(BYTE code) const override { return m_data->CharWidth(code); }
    bool GetCharWidths(WidthTable& out) const override {
        out = m_data->Widths();
        return true;
    }
    const CQtFontData& Data() const { return *m_data; }

private:
    LOGFONT m_requested;
    std::shared_ptr<const CQtFontData> m_data;
};

class CQtFontBackEnd final : public CFontBackEnd {
public:
    static constexpr double DefaultPixelSize = 16;
    static constexpr double MaxPixelSize = 0x4000;
    // Realised fonts kept for reuse, the least recently used dropped first.
    static constexpr std::size_t CacheSize = 64;

    CQtFontBackEnd();
    ~CQtFontBackEnd() override;

    std::shared_ptr<const CRealizedFont> CreateFont(const LOGFONT& logFont) override;
    std::unique_ptr<CDC> CreateMeasuringDC() override;

private:
    struct Key {
        int face = 0; // family * 4 + bold * 2 + italic
        double pixelSize = 0;
        double stretch = 1;
        bool underline = false;
        bool strikeOut = false;
        friend bool operator==(const Key&, const Key&) = default;
    };

    const QtFace* FaceFor(int index);

    std::array<std::unique_ptr<QtFace>, 12> m_faces;
    bool m_checkedFamilies = false;
    bool m_reportedNoApplication = false;
    std::vector<std::pair<Key, std::shared_ptr<const CQtFontData>>> m_cache; // oldest first
};
