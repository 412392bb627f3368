// What a font table asks of the window system: the font it realises for a requested
// LOGFONT, and its character widths.
#pragma once

#include "platform/LogFont.h"
#include "platform/WidthTable.h"

#include <optional>

class CFontMapper {
public:
    virtual ~CFontMapper() = default;
    // The LOGFONT realised for `query`, and the widths of codes 0 to 255 in `widths` when
    // they can be had. The base answers a copy of the query and leaves `widths` alone.
    virtual LOGFONT CreateLogfontFromQuery(const LOGFONT& query, std::optional<WidthTable>& widths);
};
