/*
 * Turns a LOGFONT request into a measured Qt font. CreateFont picks one of twelve faces, has
 * FaceFor load it on first use, works out pixel size and stretch, then looks in a small cache for
 * a CQtFontData with the same result. LoadFace measures a face once in font units, and each
 * CQtFontData scales those numbers to whole pixels, so character widths come from this table and
 * not from Qt's text layout. The data refers back to the face held by the back-end, so the
 * back-end must outlive the fonts it hands out.
 */
#include "platform/qt/QtFontBackEnd.h"

#include "platform/Diagnostics.h"
#include "platform/MeasuringDC.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

struct QtFace {
    std::string family;
    QRawFont design;        // at a pixel size of one em in font units
    QRawFont designAliased; // the same, drawn without antialiasing
    // Divisor of every scale computed from this face; LoadFace keeps it at 1 or more.
    double unitsPerEm = 1;
    // Indexed by byte; 0 is the .notdef glyph.
    std::array<quint32, 256> glyphs{};
    std::array<double, 256> advances{}; // font units
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double averageWidth = 0;
    double maxWidth = 0;
    std::int16_t weight = 400;
    BYTE italic = 0;
    BYTE pitchAndFamily = 0;
};

namespace {

// The values index the two tables below and, times 4, form the face index that FaceFor takes
// apart, so order and count must stay in step with both.
enum Family { Sans, Serif, Mono };

const char* const kFamilyNames[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
const BYTE kPitchAndFamily[] = {0x22, 0x12, 0x31};

// The characters of Windows-1252 bytes 0x80 to 0x9f; 0 where the code page has none.
const char16_t kHighControls[32] = {0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
                                    0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The character of a byte; 0 for the bytes that have none, which use the .notdef glyph.
char16_t CharacterOf(BYTE code) {
    // Bytes from 0xa0 up fall through to the last line, since there Windows-1252 and Unicode
    // agree; 0x80 goes through the table to 0x20ac, and 0x81 has no character.
    if (code < 0x20 || code == 0x7f)
        return 0;
    if (code >= 0x80 && code < 0xa0)
        return kHighControls[code - 0x80];
    return code;
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
    // The size test must come first, because std::equal reads b for as many characters as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A known name wins over the pitch-and-family byte: Arial with FIXED_PITCH is still Sans. For
// other names fixed pitch is tested before FF_ROMAN, so a fixed-pitch roman face becomes Mono.
Family FamilyFor(const LOGFONT& logFont) {
    const std::string_view face = logFont.FaceName();
    for (const char* name : {"Arial", "Liberation Sans"})
        if (SameWithoutCase(face, name))
            return Sans;
    for (const char* name : {"Times New Roman", "Liberation Serif"})
        if (SameWithoutCase(face, name))
            return Serif;
    for (const char* name : {"Courier New", "Liberation Mono"})
        if (SameWithoutCase(face, name))
            return Mono;
    const BYTE pitchAndFamily = logFont.lfPitchAndFamily;
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xf0) == FF_MODERN)
        return Mono;
    if ((pitchAndFamily & 0xf0) == FF_ROMAN)
        return Serif;
    return Sans;
}

std::int16_t Round16(double value) {
    // Clamped first because llround has no defined result for values beyond its integer type; the
    // bound is far outside 16 bits, so saturation is unaffected.
    return SaturateToShort(std::llround(std::clamp(value, -1e9, 1e9)));
}

// Returns null when Qt gives no usable raw font.
std::unique_ptr<QtFace> LoadFace(Family family, bool bold, bool italic) {
    QFont font(QString::fromLatin1(kFamilyNames[family]));
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setPixelSize(2048);
    auto face = std::make_unique<QtFace>();
    face->family = kFamilyNames[family];
    face->design = QRawFont::fromFont(font);
    if (!face->design.isValid())
        return nullptr;
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    face->designAliased = QRawFont::fromFont(font);
    face->unitsPerEm = std::max(1.0, face->design.unitsPerEm());
    // Must precede the measurements below: at a pixel size of one em, Qt's pixel results are font
    // units.
    face->design.setPixelSize(face->unitsPerEm);
    face->ascent = face->design.ascent();
    face->descent = face->design.descent();
    face->leading = face->design.leading();
    face->averageWidth = face->design.averageCharWidth();
    face->maxWidth = face->design.maxCharWidth();
    face->weight = bold ? 700 : 400;
    face->italic = italic ? 1 : 0;
    face->pitchAndFamily = kPitchAndFamily[family];

    // Bytes without a character keep glyph 0 and so still get the advance of .notdef.
    QList<quint32> glyphs(256, 0);
    for (int code = 0; code < 256; ++code) {
        const char16_t ch = CharacterOf(static_cast<BYTE>(code));
        if (!ch)
            continue;
        const QList<quint32> found = face->design.glyphIndexesForString(QString(QChar(ch)));
        glyphs[code] = found.isEmpty() ? 0 : found.front();
    }
    const QList<QPointF> advances = face->design.advancesForGlyphIndexes(
        glyphs, QRawFont::LayoutFlags(QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics));
    for (int code = 0; code < 256; ++code) {
        face->glyphs[code] = glyphs[code];
        face->advances[code] = code < advances.size() ? advances[code].x() : 0;
    }
    return face;
}

} // namespace

CQtFontData::CQtFontData(const QtFace& face, double pixelSize, double stretch, bool underline,
                         bool strikeOut)
    : m_face(face), m_rawFont(face.design), m_stretch(stretch), m_underline(underline),
      m_strikeOut(strikeOut) {
    // Resizes this object's own copy; the shared face stays at its design size.
    m_rawFont.setPixelSize(pixelSize);
    const double scale = pixelSize / face.unitsPerEm;
    m_metrics.tmAscent = Round16(face.ascent * scale);
    m_metrics.tmDescent = Round16(face.descent * scale);
    // Summed from the rounded parts so that height equals ascent plus descent: 14.4 and 3.4 give
    // 14 + 3 = 17, where rounding 17.8 would give 18.
    m_metrics.tmHeight = SaturateToShort(m_metrics.tmAscent + m_metrics.tmDescent);
    m_metrics.tmInternalLeading = SaturateToShort(m_metrics.tmHeight - std::llround(pixelSize));
    m_metrics.tmExternalLeading = Round16(face.leading * scale);
    m_metrics.tmAveCharWidth = Round16(face.averageWidth * scale * stretch);
    m_metrics.tmMaxCharWidth = Round16(face.maxWidth * scale * stretch);
    m_metrics.tmWeight = face.weight;
    m_metrics.tmItalic = face.italic;
    m_metrics.tmUnderlined = underline ? 1 : 0;
    m_metrics.tmStruckOut = strikeOut ? 1 : 0;
    m_metrics.tmCharSet = 0;
    m_metrics.tmPitchAndFamily = face.pitchAndFamily;
    m_metrics.tmOverhang = 0;
    // Each width is rounded by itself, so a text's width is a sum of whole pixels.
    for (std::size_t code = 0; code < m_widths.size(); ++code)
        m_widths[code] = Round16(face.advances[code] * scale * stretch);
}

std::string_view CQtFontData::Face() const {
    return m_face.family;
}

const QRawFont& CQtFontData::RawFont(bool aliased) const {
    if (!aliased)
        return m_rawFont;
    if (!m_aliasedRawFont) {
        // Falls back to the antialiased face when Qt made no aliased one.
        m_aliasedRawFont = m_face.designAliased.isValid() ? m_face.designAliased : m_face.design;
        m_aliasedRawFont->setPixelSize(m_rawFont.pixelSize());
    }
    return *m_aliasedRawFont;
}

quint32 CQtFontData::Glyph(BYTE code) const {
    return m_face.glyphs[code];
}

CQtFontBackEnd::CQtFontBackEnd() = default;
CQtFontBackEnd::~CQtFontBackEnd() = default;

// The index is family * 4 + bold * 2 + italic, from 0 to 11: 5 is Serif, regular weight, italic. A
// missing family is reported once and loading still goes ahead; a face that failed to load stays
// null and is tried again at the next call.
const QtFace* CQtFontBackEnd::FaceFor(int index) {
    if (!m_checkedFamilies) {
        m_checkedFamilies = true;
        const QStringList families = QFontDatabase::families();
        for (const char* name : kFamilyNames)
            if (!families.contains(QString::fromLatin1(name))) {
                TRACE("Fonts: %s is missing; install the package fonts-liberation2 so that "
                      "every station measures text alike\n",
                      name);
                break;
            }
    }
    if (!m_faces[index])
        m_faces[index] = LoadFace(static_cast<Family>(index / 4), index & 2, index & 1);
    return m_faces[index].get();
}

std::shared_ptr<const CRealizedFont> CQtFontBackEnd::CreateFont(const LOGFONT& logFont) {
    // Nothing is cached on this path, so the same request can succeed once the application exists.
    if (!QGuiApplication::instance()) {
        if (!m_reportedNoApplication)
            TRACE("Fonts: no font can be made before the application object exists\n");
        m_reportedNoApplication = true;
        return nullptr;
    }
    Key key;
    key.face =
        FamilyFor(logFont) * 4 + (logFont.lfWeight >= 600 ? 2 : 0) + (logFont.lfItalic ? 1 : 0);
    const QtFace* face = FaceFor(key.face);
    if (!face)
        return nullptr;

    const double magnitude =
        std::min<double>(std::abs(std::int32_t{logFont.lfHeight}), MaxPixelSize);
    // Cell height in ems. At 1.15, an lfHeight of 23 gives 23 / 1.15 = 20 pixels, while -23 gives
    // 23.
    const double cell = (face->ascent + face->descent) / face->unitsPerEm;
    if (logFont.lfHeight == 0)
        key.pixelSize = DefaultPixelSize;
    else if (logFont.lfHeight < 0 || cell <= 0)
        key.pixelSize = magnitude;
    else
        key.pixelSize = std::min(magnitude / cell, MaxPixelSize);
    if (logFont.lfWidth != 0 && face->averageWidth > 0) {
        const double width = std::min<double>(std::abs(std::int32_t{logFont.lfWidth}), 0x4000);
        // Wanted width over natural width: an average of 1000 units in an em of 2000 is 8 pixels
        // wide at size 16, so lfWidth 12 gives 1.5.
        key.stretch = width / (face->averageWidth * key.pixelSize / face->unitsPerEm);
    }
    key.underline = logFont.lfUnderline != 0;
    key.strikeOut = logFont.lfStrikeOut != 0;

    // The key holds computed values, so heights 0 and -16 share one entry.
    auto hit = std::find_if(m_cache.begin(), m_cache.end(),
                            [&](const auto& entry) { return entry.first == key; });
    std::shared_ptr<const CQtFontData> data;
    if (hit != m_cache.end()) {
        // Taken before the rotation, after which hit points at another entry: using B in A, B, C
        // leaves A, C, B.
        data = hit->second;
        std::rotate(hit, hit + 1, m_cache.end()); // most recently used last
    } else {
        data = std::make_shared<CQtFontData>(*face, key.pixelSize, key.stretch, key.underline,
                                             key.strikeOut);
        if (m_cache.size() == CacheSize)
            m_cache.erase(m_cache.begin());
        m_cache.emplace_back(key, data);
    }
    // A new wrapper each time, because requests that share data can differ in the LOGFONT that
    // Requested returns.
    return std::make_shared<CQtFont>(logFont, std::move(data));
}

std::unique_ptr<CDC> CQtFontBackEnd::CreateMeasuringDC() {
    return std::make_unique<CMeasuringDC>();
}
