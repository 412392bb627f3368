/*
 * Builds fonts whose metrics are worked out once, in the constructor, from the requested LOGFONT
 * alone, so that equal requests have equal metrics. CreateFont copies the back-end's width-failure
 * flag into the font, which keeps that answer whatever the back-end is told later. GetCharWidths
 * fills its table through CharWidth, so the two agree whenever the table is given at all.
 */
#include "platform/FakeFontBackEnd.h"

#include "platform/MeasuringDC.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Widening to 32 bits matters for -32768, whose magnitude does not fit 16 bits. The cap makes it
// 16384, and m + m / 4 is then at most 20480, still within std::int16_t.
std::int16_t Magnitude(std::int16_t value) {
    return static_cast<std::int16_t>(std::min(std::abs(std::int32_t{value}), 0x4000));
}

class CFakeFont final : public CRealizedFont {
public:
    CFakeFont(const LOGFONT& logFont, bool failCharWidths)
        : m_requested(logFont), m_failCharWidths(failCharWidths),
          m_face(logFont.FaceName().empty() ? "Fake"
                                            : std::string(logFont.FaceName().substr(0, 31))) {
        const std::int16_t m = logFont.lfHeight ? Magnitude(logFont.lfHeight) : 12;
        // A height of -16 with width 0 gives m 16, average 8, descent 4, total height 20 and a
        // blank 4 wide.
        m_average = logFont.lfWidth ? Magnitude(logFont.lfWidth) : static_cast<std::int16_t>(m / 2);
        m_metrics.tmAscent = m;
        m_metrics.tmDescent = static_cast<std::int16_t>(m / 4);
        m_metrics.tmHeight = static_cast<std::int16_t>(m + m / 4);
        m_metrics.tmInternalLeading = static_cast<std::int16_t>(m / 4);
        m_metrics.tmAveCharWidth = m_average;
        m_metrics.tmMaxCharWidth = m_average;
        m_metrics.tmWeight = logFont.lfWeight ? logFont.lfWeight : std::int16_t{400};
        m_metrics.tmItalic = logFont.lfItalic;
        m_metrics.tmUnderlined = logFont.lfUnderline;
        m_metrics.tmStruckOut = logFont.lfStrikeOut;
        m_metrics.tmCharSet = logFont.lfCharSet;
        m_metrics.tmPitchAndFamily = logFont.lfPitchAndFamily;
    }

    const LOGFONT& Requested() const override { return m_requested; }
    const TEXTMETRIC& Metrics() const override { return m_metrics; }
    std::string_view Face() const override { return m_face; }
    std::int16_t CharWidth(BYTE code) const override {
        return code == ' ' ? static_cast<std::int16_t>(m_average / 2) : m_average;
    }
    bool GetCharWidths(WidthTable& out) const override {
        // A refusal leaves out untouched.
        if (m_failCharWidths)
            return false;
        for (std::size_t code = 0; code < out.size(); ++code)
            out[code] = CharWidth(static_cast<BYTE>(code));
        return true;
    }

private:
    LOGFONT m_requested;
    bool m_failCharWidths;
    std::string m_face;
    std::int16_t m_average = 0;
    TEXTMETRIC m_metrics;
};

} // namespace

std::shared_ptr<const CRealizedFont> CFakeFontBackEnd::CreateFont(const LOGFONT& logFont) {
    ++m_creations;
    if (m_failCreations)
        return nullptr;
    return std::make_shared<CFakeFont>(logFont, m_failCharWidths);
}

std::unique_ptr<CDC> CFakeFontBackEnd::CreateMeasuringDC() {
    return std::make_unique<CMeasuringDC>();
}
