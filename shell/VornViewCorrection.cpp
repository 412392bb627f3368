// The correction boxes of the writing view: laid out over the word under correction, and drawn
// as a raised strip of alternating gap and character boxes.
#include "document/AppServices.h"
#include "document/ProfileSettings.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/RectObList.h"
#include "platform/Font.h"
#include "platform/GdiObjects.h"
#include "platform/SystemMetrics.h"
#include "platform/TextMetric.h"
#include "shell/CorrectionStrip.h"
#include "shell/VornView.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr COLORREF kWindowColour = RGB(255, 255, 255);
constexpr COLORREF kFrameLight = RGB(255, 255, 255);

// Clamping keeps an out-of-range value on its own side of zero: 40000 becomes 32767, where a bare
// cast would wrap it to -25536.
std::int16_t Narrow16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

// Chooses columns and rows for the strip, both at least 1. If the boxes and 4 pixels of margin
// fit, they take one row; otherwise they wrap. Eleven boxes of 20 need 224: a width of 300 gives
// 11 by 1, while 150 gives 146 / 20 = 7, rounded down to 6, and so 2 rows.
CorrectionStrip FitCorrectionStrip(int boxes, int boxWidth, int drawWidth) {
    boxWidth = std::max(boxWidth, 1);
    boxes = std::max(boxes, 1);
    const std::int64_t needed = std::int64_t{boxes} * boxWidth + 4;
    if (drawWidth >= needed)
        return {boxes, 1};
    int across = (drawWidth - 4) / boxWidth;
    // An even count makes a wrapped row start with a gap and end with a character, so
    // DrawCorrectionBoxes can place across / 2 characters per row with no carry between rows.
    across -= across % 2;
    // Two is the smallest gap and character pair. It also keeps the divisor below positive when
    // the area is very narrow, though the strip may then be wider than the area.
    across = std::max(across, 2);
    return {across, boxes / across + (boxes % across ? 1 : 0)};
}

// Fills guide and rect in logical units and picks the letter height for DrawCorrectionBoxes. With
// no word or no page area it returns early and leaves both outputs untouched.
void CVornView::LayoutCorrectionBoxes(CRectObList* word, WritingGuide& guide, LRect& rect) {
    CCoordMapper* area = GetFirstPageArea();
    if (!word || !area)
        return;
    const int n = word->GetText().GetLength();
    RemoteViewSettings settings;
    AppServices().LoadSettings(0, SettingKind::remoteView, &settings);
    const int boxSetting = settings.boxWidth > 0 ? settings.boxWidth : 20;
    const int lineSetting = settings.lineHeight > 0 ? settings.lineHeight : 50;
    std::unique_ptr<CDC> dc = CreateClientDC();
    const int dpiX = dc ? dc->GetDeviceCaps(LOGPIXELSX) : 96;
    const int dpiY = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // At least one pixel, whatever the setting.
    const int boxPixels = std::max(1, static_cast<int>(std::int64_t{boxSetting} * dpiX / 100));
    const int linePixels = std::max(1, static_cast<int>(std::int64_t{lineSetting} * dpiY / 100));

    LRect bounds = word->GetBoundsRect();
    const LRect& frame = word->GetFrameRect();
    LRect around{std::min(bounds.left, frame.left), std::min(bounds.top, frame.top),
                 std::max(bounds.right, frame.right), std::max(bounds.bottom, frame.bottom)};
    const RECT draw = GetDrawArea();
    std::int16_t px = 0;
    std::int16_t py = 0;
    area->LogToDev(around.left, around.top, px, py);

    // One gap before each character and one after the last: a five-letter word takes 11 boxes.
    const int boxes = 2 * n + 1;
    const CorrectionStrip strip = FitCorrectionStrip(boxes, boxPixels, draw.right - draw.left);
    const std::int64_t needed = std::int64_t{boxes} * boxPixels + 4;
    std::int64_t offset = 0;
    // The width test matters for an empty word: its single box still yields one row even when it
    // is too wide for the area.
    if (strip.down > 1 || needed > draw.right - draw.left) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        area->DevToLog(Narrow16(draw.left + 2), py, x, y);
        offset = std::int64_t{x} - around.left;
    } else if (px + needed > draw.right) {
        // Slides the strip left by its overshoot. With px 500, needed 213 and a right edge of 640,
        // that is 73 pixels, converted to logical units. The strip is known to fit here, so it
        // doesn't pass the left edge.
        offset = -std::int64_t{area->DevToLogLength32(Narrow16(px + needed - draw.right))};
    }
    const auto originX = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(around.left + offset, INT32_MIN, INT32_MAX));

    guide = WritingGuide{};
    guide.xOrigin = originX;
    guide.yOrigin = around.top;
    guide.boxHeight = area->DevToLogLength(Narrow16(linePixels));
    guide.boxWidth = area->DevToLogLength(Narrow16(boxPixels));
    guide.baseY = Narrow16(std::int64_t{guide.boxHeight} * 3 / 4);
    guide.boxesAcross = Narrow16(strip.across);
    guide.boxesDown = Narrow16(strip.down);

    // The rectangle extends 2 units beyond the boxes on each side, hence the 4 added to width and
    // height below.
    const std::int64_t left = std::int64_t{guide.xOrigin} - 2;
    const std::int64_t top = std::int64_t{guide.yOrigin} - 2;
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    rect = LRect(clamp32(left), clamp32(top),
                 clamp32(left + std::int64_t{guide.boxWidth} * guide.boxesAcross + 4),
                 clamp32(top + std::int64_t{guide.boxHeight} * guide.boxesDown + 4));
    InvalidateInAllViews(rect, 2);

    // The largest font whose widest character fits a box.
    m_correctionFontHeight = 0;
    // A height of 0 tells DrawCorrectionBoxes to draw the strip without letters; the failure exits
    // below leave it so too.
    if (!dc)
        return;
    LOGFONT logFont{};
    // A negative height asks GDI for character height rather than cell height. Counting up towards
    // zero tries sizes from large to small, so the first that fits is the largest.
    logFont.lfHeight = static_cast<std::int16_t>(-area->LogToDevLength(guide.baseY));
    while (logFont.lfHeight < 0) {
        CFont font;
        if (!font.CreateFontIndirect(&logFont))
            return;
        CFont* previous = dc->SelectObject(&font);
        TEXTMETRIC metrics;
        const BOOL measured = dc->GetTextMetrics(metrics);
        // The font must leave the DC before its destructor runs at the end of this pass.
        dc->SelectObject(previous);
        if (!measured)
            return;
        if (metrics.tmMaxCharWidth <= boxPixels) {
            m_correctionFontHeight = logFont.lfHeight;
            return;
        }
        ++logFont.lfHeight;
    }
}

// Paints from the document's stored guide and rectangle, converting them to device units on each
// call, but reads the word's text afresh. A null word list still gets an empty strip.
void CVornView::DrawCorrectionBoxes(CDC& dc) {
    CVornDoc* document = GetDocument();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area || !document->m_wordUnderCorrection)
        return;
    auto* word = CRectObList::AsList(document->m_wordUnderCorrection);
    const WritingGuide& guide = document->m_activeGuide;
    const LRect& corrected = document->m_correctionRect;
    std::int16_t l = 0, t = 0, r = 0, b = 0;
    area->LogToDev(corrected.left, corrected.top, l, t);
    area->LogToDev(corrected.right, corrected.bottom, r, b);
    const RECT box{l, t, r, b};
    dc.FillRect(box, CBrush(kWindowColour));

    // The raised frame: light along the left and top, shadow along the bottom and right.
    CPen light(PS_SOLID, 2, kFrameLight);
    CPen shadow(PS_SOLID, 2, GetSysColor(COLOR_BTNSHADOW));
    // This first call returns the DC's own pen, the one to restore at the end; later selections
    // return the local pens.
    CPen* previousPen = dc.SelectObject(&light);
    dc.MoveTo(box.left, box.bottom);
    dc.LineTo(box.left, box.top);
    dc.LineTo(box.right, box.top);
    // Changing pens keeps the current position, so the shadow continues from the top right corner.
    dc.SelectObject(&shadow);
    dc.LineTo(box.right, box.bottom);
    dc.LineTo(box.left, box.bottom);
    CPen ink(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&ink);

    LOGFONT logFont{};
    logFont.lfHeight = m_correctionFontHeight;
    CFont font;
    const bool haveFont = m_correctionFontHeight != 0 && font.CreateFontIndirect(&logFont);
    CFont* previousFont = haveFont ? dc.SelectObject(&font) : nullptr;
    TEXTMETRIC metrics{};
    if (haveFont)
        dc.GetTextMetrics(metrics);
    const std::string text = word ? word->GetText().Std() : std::string();

    std::int16_t ox = 0, oy = 0;
    area->LogToDev(guide.xOrigin, guide.yOrigin, ox, oy);
    const int h = area->LogToDevLength(guide.boxHeight);
    const int w = area->LogToDevLength(guide.boxWidth);
    const int base = area->LogToDevLength(guide.baseY);
    // Transparent mode stops the text background from covering the ruled lines and ticks.
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    std::size_t next = 0;
    for (int row = 0; row < guide.boxesDown; ++row) {
        const int y = oy + row * h + base;
        dc.MoveTo(box.left + 2, y);
        dc.LineTo(box.right - 2, y);
        for (int column = 0; column < guide.boxesAcross; ++column) {
            // A short tick marks the left edge of each box, a quarter of the base height: 9 pixels
            // for a base of 36.
            dc.MoveTo(ox + column * w, y);
            dc.LineTo(ox + column * w, y - base / 4);
        }
        if (!haveFont)
            continue;
        // The characters sit in the odd boxes, the rows continuing the text.
        for (int k = 0; k < guide.boxesAcross / 2 && next < text.size(); ++k, ++next) {
            // Text advances one byte per box, and next carries over between rows. Text beyond the
            // guide's slots isn't drawn.
            const std::string_view character(&text[next], 1);
            const SIZE extent = dc.GetTextExtent(character);
            // Skips the leading gap, then two boxes per character: with w = 19, the offsets are
            // 19, 57 and 95.
            const int left = ox + w + 2 * k * w;
            // Centres the character in its box; subtracting the ascent sets its baseline on the
            // ruled line.
            dc.ExtTextOut(left + (w - extent.cx) / 2, y - metrics.tmAscent, 0, nullptr, character);
        }
    }
    dc.SetBkMode(previousMode);
    if (previousFont)
        dc.SelectObject(previousFont);
    // The local pens are destroyed on return, so none may remain selected.
    dc.SelectObject(previousPen);
}
