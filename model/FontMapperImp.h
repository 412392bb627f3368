// The font mapper of the program: realises the query through the font back-end and measures
// it on the measuring context, where heights in document units are used as pixels, so that
// every metric comes out in document units.
#pragma once

#include "model/FontMapper.h"

class CFontMapperImp : public CFontMapper {
public:
    // A font that cannot be made answers a copy of the query and no widths. Otherwise the
    // answer has the query's height sign times the cell height, the average character width,
    // the query's escapement, orientation, precisions and quality, and the realised weight,
    // style, character set, pitch and family and face; `widths` gets the realised widths, or
    // the average width for every code when they cannot be read (which is traced).
    LOGFONT CreateLogfontFromQuery(const LOGFONT& query,
                                   std::optional<WidthTable>& widths) override;
};
