/*
 * Realises a font by selecting it into a measuring context and building the answer from the
 * metrics read back, with the fields that metrics do not tell taken from the query. Without a
 * back-end, a font or a context it falls back to the base's answer and leaves the widths alone.
 */
#include "model/FontMapperImp.h"

#include "platform/DC.h"
#include "platform/Diagnostics.h"

LOGFONT CFontMapperImp::CreateLogfontFromQuery(const LOGFONT& query,
                                               std::optional<WidthTable>& widths) {
    CFont font;
    CFontBackEnd* backEnd = GetFontBackEnd();
    if (!backEnd || !font.CreateFontIndirect(&query))
        return CFontMapper::CreateLogfontFromQuery(query, widths);
    std::unique_ptr<CDC> dc = backEnd->CreateMeasuringDC();
    if (!dc)
        return CFontMapper::CreateLogfontFromQuery(query, widths);
    CFont* previous = dc->SelectObject(&font);

    TEXTMETRIC metrics;
    dc->GetTextMetrics(metrics);
    LOGFONT mapped;
    // The metrics give a height without the query's sign: a query of -12 realised 15 high becomes
    // -15, and 0 stays 0.
    mapped.lfHeight = static_cast<std::int16_t>(query.lfHeight < 0   ? -metrics.tmHeight
                                                : query.lfHeight > 0 ? metrics.tmHeight
                                                                     : 0);
    mapped.lfWidth = metrics.tmAveCharWidth;
    mapped.lfEscapement = query.lfEscapement;
    mapped.lfOrientation = query.lfOrientation;
    mapped.lfWeight = metrics.tmWeight;
    mapped.lfItalic = metrics.tmItalic;
    mapped.lfUnderline = metrics.tmUnderlined;
    mapped.lfStrikeOut = metrics.tmStruckOut;
    mapped.lfCharSet = metrics.tmCharSet;
    mapped.lfOutPrecision = query.lfOutPrecision;
    mapped.lfClipPrecision = query.lfClipPrecision;
    mapped.lfQuality = query.lfQuality;
    mapped.lfPitchAndFamily = metrics.tmPitchAndFamily;
    mapped.SetFaceName(dc->GetTextFace().View());

    WidthTable table{};
    if (!dc->GetCharWidth(table)) {
        TRACE("CFontMapperImp::CreateLogfontFromQuery : GetCharWidth failed\n");
        table.fill(metrics.tmAveCharWidth);
    }
    widths = table;

    // The font is a local object, so the context gets its former font back before this one is
    // destroyed.
    dc->SelectObject(previous);
    return mapped;
}
