// The page setup of a document: twelve signed 16-bit values in document units (thousandths of
// an inch) but the colour scheme, and the one rule by which a page setup read from the
// profile, a file or a peer is taken or refused.
#pragma once

#include "model/CurrentDocument.h"

#include <cstdint>
#include <optional>

struct PageSetup {
    std::int16_t colorScheme = 0; // 0 to 3
    std::int16_t height = 11000;
    std::int16_t width = 8500;
    std::int16_t top = 750;    // top margin line, from the page start
    std::int16_t bottom = 750; // bottom margin
    std::int16_t left = 1000;  // left margin line, before the gutter
    std::int16_t right = 150;  // right margin, from the page width
    std::int16_t footer = 375; // kept and stored, not drawn
    std::int16_t header = 375;
    std::int16_t gutter = 0;
    std::int16_t lineSpacing = 500;
    std::int16_t halfLine =
        250; // grid step of drawings; set from the line spacing only at construction

    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// The eleven values of a page setup as read (all but the half line), as 32-bit numbers, with
// -1 for a value that was missing.
struct PageSettingsRead {
    std::int32_t colorScheme = -1;
    std::int32_t height = -1;
    std::int32_t width = -1;
    std::int32_t top = -1;
    std::int32_t bottom = -1;
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::int32_t footer = -1;
    std::int32_t header = -1;
    std::int32_t gutter = -1;
    std::int32_t lineSpacing = -1;
};

// The page setup that the values give, or nothing when they are refused as a whole: a value
// missing (-1) or beyond a signed 16-bit value; height, width, top, bottom, left, right or
// line spacing not above 0; height - line spacing below top + bottom; width below
// 2 x (left + right). A colour scheme above 3 becomes 3. The half line is kept from current.
std::optional<PageSetup> AcceptPageSettings(const PageSettingsRead& read, const PageSetup& current);

// The page metrics of setup: its values but the colour scheme, the half line twice.
PageMetricsValues MetricsOf(const PageSetup& setup);
