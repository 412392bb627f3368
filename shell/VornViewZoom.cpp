// The writing view's zoom: into a rectangle of the document, with a horizontal bar, and back
// out to the page width around the same vertical centre.
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/MulDiv32.h"
#include "shell/VornView.h"

#include <algorithm>

namespace {

// The draw area's size, at least one pixel each way.
void DrawAreaSize(const RECT& area, std::int32_t& width, std::int32_t& height) {
    // FitZoomRect divides by both sizes and ZoomOut by the width, so an empty or inverted area
    // must not yield zero or a negative number here.
    width = std::max<std::int32_t>(area.right - area.left, 1);
    height = std::max<std::int32_t>(area.bottom - area.top, 1);
}

} // namespace

BOOL CVornView::IsZoomedIn() const {
    return m_zoomed == 1 ? TRUE : FALSE;
}

// Turns the drawn rectangle into one with the draw area's proportions, in place. It is first grown
// to a minimum size, then widened or heightened around its centre, then cut to the page width and
// shifted by the scroll limits. The corners may come in any order.
void CVornView::FitZoomRect(LRect& rect, const CCoordMapper& area) {
    RECT drawArea;
    GetDrawArea(drawArea);
    std::int32_t dw = 1;
    std::int32_t dh = 1;
    DrawAreaSize(drawArea, dw, dh);
    const std::int32_t line = PageMetrics.lineSpacing;
    LRect r = rect;
    r.NormalizeRect();
    if (r.Width() == 0 && r.Height() == 0) { // a tap: two thirds of what is shown around it
        const std::int32_t w = MulDiv32(area.GetLogicalRect().Width(), 2, 3);
        const std::int32_t h = MulDiv32(area.GetLogicalRect().Height(), 2, 3);
        // Right and bottom are built from the left and top plus the full size, so an odd size
        // loses nothing to the halving. With 900 by 600 shown, a tap at (500, 500) gives 200 to
        // 800 across and 300 to 700 down.
        r = LRect(r.left - w / 2, r.top - h / 2, r.left - w / 2 + w, r.top - h / 2 + h);
    }
    if (r.Height() < line) {
        r.top = (r.top + r.bottom) / 2 - line / 2;
        r.bottom = r.top + line;
    }
    if (r.Width() < 2 * line) {
        r.left = (r.left + r.right) / 2 - line;
        r.right = r.left + 2 * line;
    }
    std::int32_t w = r.Width();
    std::int32_t h = MulDiv32(w, dh, dw);
    // Only the side that is too short grows, so the whole chosen rectangle stays inside. In an 800
    // by 600 draw area, 200 by 300 wants a height of 150, which is too little, so the width
    // becomes 400 and the height stays 300.
    if (r.Height() > h) {
        w = MulDiv32(r.Height(), dw, dh);
        h = MulDiv32(w, dh, dw);
    }
    const std::int32_t left = std::max(r.left + (r.Width() - w) / 2, 0);
    const std::int32_t right = std::min<std::int32_t>(left + w, PageMetrics.width);
    // Cutting at the page's right edge can narrow the rectangle, so the height is derived again to
    // keep the proportions.
    w = std::max(right - left, 1);
    h = MulDiv32(w, dh, dw);
    const std::int32_t top = std::max(r.top + (r.Height() - h) / 2, 0);
    LRect fitted(left, top, left + w, top + h);
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    ClampScrollOffset(fitted, dx, dy);
    fitted.OffsetRect(dx, dy);
    rect = fitted;
}

void CVornView::ShowZoomedArea(CCoordMapper& area, const LRect& shown) {
    area.SetLogicalRect(shown);
    UpdateMapping(shown.left, shown.top, area);
    const ScrollLimits limits = GetScrollLimits(area);
    const std::int32_t line = std::max<std::int32_t>(PageMetrics.lineSpacing, 1);
    const LRect& logical = area.GetLogicalRect();
    m_vertBar.SetScrollRange(0, limits.vertical, TRUE);
    m_horzBar.SetScrollRange(0, limits.horizontal, TRUE);
    // Bar positions count lines, rounded to the nearest: with a line of 100, a top of 249 gives 2
    // and 250 gives 3.
    m_vertBar.SetScrollPos(
        std::min<int>(std::max((logical.top + line / 2) / line, 0), limits.vertical), TRUE);
    m_horzBar.SetScrollPos(
        std::min<int>(std::max((logical.left + line / 2) / line, 0), limits.horizontal), TRUE);
    InvalidateAll(TRUE);
    HideTextCaret();
    DestroyTextCaret();
    CreateTextCaret();
    ShowTextCaret();
    ShowPageIndicator(area);
    UpdateWindow();
}

void CVornView::ZoomToRect(const LRect& rect) {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area)
        return;
    ScopedCurrentDocument current(document);
    // The bar must exist and the controls be laid out before fitting, because FitZoomRect measures
    // the draw area. A second zoom reuses the bar.
    if (!m_horzBar.IsCreated() && m_horzBar.Create(*this, 0))
        RepositionControls();
    LRect fitted = rect;
    FitZoomRect(fitted, *area);
    m_zoomed = 1;
    ShowZoomedArea(*area, fitted);
}

void CVornView::ZoomOut() {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area)
        return;
    ScopedCurrentDocument current(document);
    m_zoomed = 0;
    const LRect& shown = area->GetLogicalRect();
    // Taken before ShowZoomedArea replaces the rectangle that shown refers to; the 64-bit sum
    // cannot overflow.
    const std::int32_t centre =
        static_cast<std::int32_t>((std::int64_t{shown.top} + shown.bottom) / 2);
    m_horzBar.Destroy();
    RepositionControls();
    RECT drawArea;
    GetDrawArea(drawArea);
    std::int32_t dw = 1;
    std::int32_t dh = 1;
    DrawAreaSize(drawArea, dw, dh);
    const std::int32_t height = MulDiv32(PageMetrics.width, dh, dw);
    const std::int32_t top = std::max(centre - height / 2, 0);
    LRect r(0, top, PageMetrics.width, top + height);
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    ClampScrollOffset(r, dx, dy);
    r.OffsetRect(dx, dy);
    // The top of the page wins if the clamping moved the rectangle above it.
    if (r.top < 0)
        r.OffsetRect(0, -r.top);
    ShowZoomedArea(*area, r);
}
