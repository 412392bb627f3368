// A font back-end for tests: fonts whose metrics and widths follow one rule simple enough to
// work out by hand, with failures on demand.
//
// For a LOGFONT, m = |lfHeight| taken in 32 bits and limited to 0x4000, 12 when the height is
// 0; a = |lfWidth| limited to 0x4000 when the width is not 0, else m / 2.
//   ascent m, descent m / 4, height m + m / 4, internal leading m / 4, external leading 0;
//   average and maximum width a; the blank (0x20) a / 2 wide, every other byte a;
//   weight lfWeight (400 when 0); italic, underline, strike-out, character set and pitch and
//   family as asked; overhang 0; face the asked face, "Fake" when it is empty.
// Extents are sums of widths. Measuring contexts are CMeasuringDC.
#pragma once

#include "platform/FontBackEnd.h"

class CFakeFontBackEnd final : public CFontBackEnd {
public:
    std::shared_ptr<const CRealizedFont> CreateFont(const LOGFONT& logFont) override;
    std::unique_ptr<CDC> CreateMeasuringDC() override;

    // Every creation answers null while set.
    void FailCreations(bool fail) { m_failCreations = fail; }
    // The fonts created while set cannot answer their character widths.
    void FailCharWidths(bool fail) { m_failCharWidths = fail; }
    // Creations asked for, failed ones included.
    int CreationCount() const { return m_creations; }

private:
    bool m_failCreations = false;
    bool m_failCharWidths = false;
    int m_creations = 0;
};
