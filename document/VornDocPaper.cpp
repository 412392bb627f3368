// The paper of a page area: fill, margin lines, ruled lines and page ends.
#include "document/PageGrid.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "platform/DC.h"
#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws rectangles of the paper (lines are rectangles of no height or width) clipped to the
// visible area, so that no side is mapped beyond the device range when zoomed in.
class PaperPainter {
public:
    PaperPainter(CDC& dc, const CCoordMapper& mapper, int scheme)
        : m_dc(dc), m_mapper(mapper), m_visible(mapper.GetLogicalRect()), m_scheme(scheme) {}

    void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              int element) {
        left = std::max<std::int64_t>(left, m_visible.left);
        top = std::max<std::int64_t>(top, m_visible.top);
        right = std::min<std::int64_t>(right, m_visible.right);
        bottom = std::min<std::int64_t>(bottom, m_visible.bottom);
        if (left > right || top > bottom)
            return;
        const CBrush* brush = GetSchemeBrush(m_scheme, element);
        if (!brush)
            return;
        const LRect rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
        m_mapper.FillLogRect(m_dc, rect, *brush);
    }

    const LRect& Visible() const { return m_visible; }

private:
    CDC& m_dc;
    const CCoordMapper& m_mapper;
    LRect m_visible;
    int m_scheme;
};

bool InDeviceRange(std::int64_t v) {
    return v >= -32766 && v <= 32767;
}

// a x b / c rounded half away from zero, for 64-bit values whose product stays in range.
std::int64_t MulDiv64(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::int64_t product = a * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return negative ? -magnitude : magnitude;
}

} // namespace

std::int64_t CVornDoc::DrawPaperPicture(CDC& dc, const CCoordMapper& mapper) const {
    CDIB* picture = m_background->GetPicture();
    if (!picture || (!picture->HasHeldImage() && picture->PeekImageHandle() < 0 &&
                     picture->GetFileName().empty()))
        return 0;
    // A picture of unknown size, or a page without height, counts as no picture.
    const std::int64_t pictureWidth = picture->GetWidth();
    const std::int64_t pictureHeight = picture->GetHeight();
    const std::int64_t height = m_pageSetup.height;
    if (pictureWidth <= 0 || pictureHeight <= 0 || height <= 0)
        return 0;
    const LRect& visible = mapper.GetLogicalRect();
    const RECT& view = mapper.GetDeviceRect();
    std::int64_t bottom = 0;
    std::int64_t y = m_backgroundThroughDocument ? PageStartOf(visible.top, m_pageSetup.height) : 0;
    for (; y < visible.bottom; y += height) {
        const LRect band{0, static_cast<std::int32_t>(y), m_pageSetup.width,
                         static_cast<std::int32_t>(std::min<std::int64_t>(y + height, Largest32))};
        const auto topLeft = mapper.LogToDevWide(band.TopLeft());
        const auto bottomRight = mapper.LogToDevWide(band.BottomRight());
        const std::int64_t deviceWidth = bottomRight.x - topLeft.x;
        if (deviceWidth <= 0)
            return 0;
        // Held below 2^40 pixels, so that the product below stays in 64 bits.
        const std::int64_t deviceHeight = std::llround(
            std::min(static_cast<double>(deviceWidth) * static_cast<double>(pictureHeight) /
                         static_cast<double>(pictureWidth),
                     static_cast<double>(std::int64_t{1} << 40)));
        bottom = MulDiv64(m_pageSetup.width, deviceHeight, deviceWidth);
        m_pageBand[0] = band;
        m_pageBand[1] = LRect{SaturateToShort(topLeft.x), SaturateToShort(topLeft.y),
                              SaturateToShort(bottomRight.x), SaturateToShort(bottomRight.y)};
        // The whole width of the window at the page's scale; a place beyond the device range
        // is not drawn into.
        const std::int64_t left = std::min<std::int64_t>(view.left, topLeft.x);
        const std::int64_t right = std::max<std::int64_t>(view.right, bottomRight.x);
        const std::int64_t top = topLeft.y;
        if (InDeviceRange(left) && InDeviceRange(right) && InDeviceRange(top) &&
            InDeviceRange(top + deviceHeight) && top + deviceHeight > view.top &&
            top < view.bottom) {
            const RECT place{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                             static_cast<std::int16_t>(right),
                             static_cast<std::int16_t>(top + deviceHeight)};
            picture->Draw(&dc, &place, FALSE);
        }
        if (!m_backgroundThroughDocument)
            break;
    }
    return bottom;
}

void CVornDoc::DrawPaper(CDC& dc, const CCoordMapper& mapper, std::vector<LRect>* lines) const {
    const PageSetup& page = m_pageSetup;
    PaperPainter painter(dc, mapper, ClampScheme(page.colorScheme));
    const LRect& visible = painter.Visible();
    const bool paint = !m_backgroundThroughDocument && !lines;
    const std::int64_t spacing = page.lineSpacing;
    const std::int64_t height = page.height;

    // Hatched ruled lines must not paint their gaps.
    const int previousMode = dc.SetBkMode(TRANSPARENT);

    // Below the picture at the top of the document, the paper starts at its bottom.
    const std::int64_t pictureBottom = DrawPaperPicture(dc, mapper);
    const std::int64_t fillTop = pictureBottom != 0 ? pictureBottom : visible.top;
    if (paint)
        painter.Fill(0, fillTop, page.width, visible.bottom, kSchemePaper);

    const bool grid = height > 0 && spacing > 0;
    if (grid) {
        PageMetricsValues metrics;
        metrics.height = page.height;
        metrics.top = page.top;
        metrics.bottom = page.bottom;
        metrics.lineSpacing = page.lineSpacing;
        const std::int64_t linesPerPage = LinesPerPage(metrics);
        const bool ruled = ShowsRuledLines() != FALSE;
        const std::int64_t firstShown = std::int64_t{visible.top} - spacing; // lines below this
        std::int64_t y = PageStartOf(visible.top, page.height);
        while (y < visible.bottom) {
            const std::int64_t pageStart = y;
            if (page.top != 0) {
                y += page.top;
                if (paint && y > firstShown && y > pictureBottom)
                    painter.Fill(0, y, page.width, y, kSchemeTopMargin);
            }
            y += spacing;
            // Ruled line i lies at y + i x spacing: only the visible ones are visited.
            std::int64_t first = 0;
            if (y <= firstShown)
                first = (firstShown - y) / spacing + 1;
            for (std::int64_t i = first; i < linesPerPage; ++i) {
                const std::int64_t line = y + i * spacing;
                if (line >= visible.bottom)
                    break;
                if (line <= pictureBottom || m_backgroundThroughDocument)
                    continue;
                if (lines)
                    lines->push_back(LRect{page.gutter, static_cast<std::int32_t>(line), page.width,
                                           static_cast<std::int32_t>(line)});
                else if (ruled)
                    painter.Fill(page.gutter, line, page.width, line, kSchemeRuledLine);
            }
            y += linesPerPage * spacing;
            y = y - spacing + page.bottom; // the page end
            if (paint && y > visible.top && y > pictureBottom)
                painter.Fill(0, y, page.width, y, kSchemePageEnd);
            if (y <= pageStart)
                break; // margins that do not advance; cannot happen on an accepted page
        }
    }

    // The current text block's writing guides, only when painting.
    if (m_currentTextBlock && !lines)
        m_currentTextBlock->DrawGuides(&dc, const_cast<CCoordMapper*>(&mapper),
                                       static_cast<std::int16_t>(ClampScheme(page.colorScheme)),
                                       nullptr, nullptr);

    if (paint && grid) {
        const std::int64_t top = pictureBottom != 0 ? pictureBottom : visible.top;
        if (page.left != 0) {
            const std::int64_t x = std::int64_t{page.left} + page.gutter;
            painter.Fill(x, top, x, visible.bottom, kSchemeLeftMargin);
        }
        if (page.right != 0) {
            const std::int64_t x = std::int64_t{page.width} - page.right;
            painter.Fill(x, top, x, visible.bottom, kSchemeRightMargin);
        }
    }
    dc.SetBkMode(previousMode);
}
