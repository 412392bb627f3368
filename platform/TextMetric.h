// The metrics of a realised font, as a device context reports them for its selected font.
#pragma once

#include <cstdint>

// Lengths in the context's units (pixels; document units on the measuring context).
struct TEXTMETRIC {
    std::int16_t tmHeight = 0; // the cell: ascent plus descent
    std::int16_t tmAscent = 0; // from the top of the cell to the baseline
    std::int16_t tmDescent = 0;
    std::int16_t tmInternalLeading = 0; // the cell height minus the character height
    std::int16_t tmExternalLeading = 0; // space the font asks for between lines
    std::int16_t tmAveCharWidth = 0;
    std::int16_t tmMaxCharWidth = 0;
    std::int16_t tmWeight = 0; // 400 normal, 700 bold
    std::uint8_t tmItalic = 0;
    std::uint8_t tmUnderlined = 0;
    std::uint8_t tmStruckOut = 0;
    std::uint8_t tmCharSet = 0;
    std::uint8_t tmPitchAndFamily = 0; // LOGFONT terms: low bits pitch, high bits family
    std::int16_t tmOverhang = 0;
    friend bool operator==(const TEXTMETRIC&, const TEXTMETRIC&) = default;
};
