/*
 * Turns eleven untyped numbers into a page setup, or into nothing, so a caller never gets a
 * half-accepted one. The checks run from single values to sums, and the narrowing casts rely on
 * the range check that comes first. MetricsOf then passes an accepted setup on in the form the
 * page grid works with.
 */
#include "document/PageSetup.h"

#include <initializer_list>

namespace {

bool Fits16(std::int32_t value) {
    return value >= INT16_MIN && value <= INT16_MAX;
}

} // namespace

std::optional<PageSetup> AcceptPageSettings(const PageSettingsRead& read,
                                            const PageSetup& current) {
    for (const std::int32_t value :
         {read.colorScheme, read.height, read.width, read.top, read.bottom, read.left, read.right,
          read.footer, read.header, read.gutter, read.lineSpacing})
        if (value == -1 || !Fits16(value))
            return std::nullopt;
    // Footer, header and gutter are left out of this test, so 0 is accepted for them.
    for (const std::int32_t value :
         {read.height, read.width, read.top, read.bottom, read.left, read.right, read.lineSpacing})
        if (value <= 0)
            return std::nullopt;
    // Leaves room for at least one line: with height 11000 and spacing 500, margins adding up to
    // 10500 pass and 10501 is refused.
    if (read.height - read.lineSpacing < read.top + read.bottom)
        return std::nullopt;
    // The side margins may take up to half the width: at 8500, left + right may be 4250 but not
    // 4251.
    if (2 * (read.left + read.right) > read.width)
        return std::nullopt;
    // -1 was refused above as missing; this catches the other negative values.
    if (read.colorScheme < 0)
        return std::nullopt;

    // Starting from current carries over halfLine, the one member not assigned below.
    PageSetup setup = current;
    setup.colorScheme = static_cast<std::int16_t>(read.colorScheme > 3 ? 3 : read.colorScheme);
    setup.height = static_cast<std::int16_t>(read.height);
    setup.width = static_cast<std::int16_t>(read.width);
    setup.top = static_cast<std::int16_t>(read.top);
    setup.bottom = static_cast<std::int16_t>(read.bottom);
    setup.left = static_cast<std::int16_t>(read.left);
    setup.right = static_cast<std::int16_t>(read.right);
    setup.footer = static_cast<std::int16_t>(read.footer);
    setup.header = static_cast<std::int16_t>(read.header);
    setup.gutter = static_cast<std::int16_t>(read.gutter);
    setup.lineSpacing = static_cast<std::int16_t>(read.lineSpacing);
    return setup;
}

// The values are matched by position, so this order must follow that of PageMetricsValues.
PageMetricsValues MetricsOf(const PageSetup& setup) {
    return {setup.height, setup.width,       setup.top,      setup.bottom,
            setup.left,   setup.right,       setup.footer,   setup.header,
            setup.gutter, setup.lineSpacing, setup.halfLine, setup.halfLine};
}
