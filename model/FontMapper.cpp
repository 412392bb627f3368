/*
 * Supplies the fallback mapping, in which the requested font counts as realised.
 */
#include "model/FontMapper.h"

LOGFONT CFontMapper::CreateLogfontFromQuery(const LOGFONT& query, std::optional<WidthTable>&) {
    return query;
}
