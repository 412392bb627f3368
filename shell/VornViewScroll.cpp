// The writing view's scrolling: the scroll bars, the page commands, scrolling a rectangle or
// the caret into view, and the store moved with the picture.
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/RectObList.h"
#include "shell/VornApp.h"
#include "shell/VornView.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {

// These commands go to the peers in PageTo's packet, and PageTo also reads the direction of the
// move from them.
constexpr UINT kNextPageCommand = 32808;
constexpr UINT kPrevPageCommand = 32809;

// Lines of spacing that excess needs, rounded up; 0 when there is no excess or no spacing.
int LinesFor(std::int64_t excess, std::int32_t spacing) {
    if (excess <= 0 || spacing <= 0)
        return 0;
    // With a spacing of 50, an excess of 100 needs 2 lines and 101 needs 3. The cap of 0x7fff
    // keeps the result within a signed 16-bit value.
    return static_cast<int>(std::min<std::int64_t>((excess + spacing - 1) / spacing, 0x7fff));
}

// For sums and differences worked in 64 bits: a result outside 32 bits stops at the nearest limit
// and does not wrap round.
std::int32_t Hold32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

// --- Limits ----------------------------------------------------------------------------------

CVornView::ScrollLimits CVornView::GetScrollLimits(const CCoordMapper& area) {
    // The vertical and horizontal limits are counted in lines, not logical units: an extent 3000
    // high with 1000 shown and a spacing of 50 gives 40. Without a document the limits stay at
    // their defaults.
    ScrollLimits limits;
    CVornDoc* document = GetVornDoc();
    if (!document)
        return limits;
    ScopedCurrentDocument current(document);
    const LRect extent = document->GetExtent(FALSE);
    const LRect& shown = area.GetLogicalRect();
    const std::int64_t height = std::int64_t{extent.bottom} - extent.top;
    if (PageMetrics.height > 0)
        limits.pages =
            static_cast<int>(std::min<std::int64_t>(height / PageMetrics.height, 0x7fff));
    limits.vertical = LinesFor(height - shown.Height(), PageMetrics.lineSpacing);
    // Content narrower than the page still scrolls over the full page width.
    const std::int64_t width =
        std::max<std::int64_t>(std::int64_t{extent.right} - extent.left, PageMetrics.width);
    limits.horizontal = LinesFor(width - shown.Width(), PageMetrics.lineSpacing);
    return limits;
}

// Shortens dx and dy so that the moved rectangle stops at the edge it would cross: the page width
// sideways, the document's extent up and down. A bottom of 900 in an extent ending at 1000 turns a
// dy of 300 into 100.
void CVornView::ClampScrollOffset(const LRect& rect, std::int32_t& dx, std::int32_t& dy) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    const LRect extent = document->GetExtent(FALSE);
    // The far edge is tested first, and the near edge only when the far one is not crossed.
    if (std::int64_t{rect.right} + dx > PageMetrics.width)
        dx = Hold32(std::int64_t{PageMetrics.width} - rect.right);
    else if (std::int64_t{rect.left} + dx < 0)
        dx = Hold32(-std::int64_t{rect.left});
    if (std::int64_t{rect.bottom} + dy > extent.bottom)
        dy = Hold32(std::int64_t{extent.bottom} - rect.bottom);
    else if (std::int64_t{rect.top} + dy < extent.top)
        dy = Hold32(std::int64_t{extent.top} - rect.top);
}

int CVornView::LastPageNumber() {
    CVornDoc* document = GetVornDoc();
    if (!document || PageMetrics.height <= 0)
        return 0;
    ScopedCurrentDocument current(document);
    // The empty page the layout keeps after the content is not counted.
    return document->GetPageCount() - 1;
}

void CVornView::ShowPageIndicator(const CCoordMapper& area) {
    auto* app = dynamic_cast<CVornApp*>(CWinApp::Get());
    if (!app || PageMetrics.height <= 0)
        return;
    // A top above zero counts as page 0. Otherwise the page is the one holding the top edge: a top
    // of 2500 with a height of 1000 gives 2.
    const int page = std::max(area.GetLogicalRect().top, 0) / PageMetrics.height;
    // Scrolled into the empty page after the content, that page counts too.
    app->SetPageIndicator(page, std::max(page, LastPageNumber()));
}

// ScrollView and PageBy make the document current before they get here. Both buttons also need a
// document that can be edited.
void CVornView::EnablePageButtons(const CCoordMapper& area, std::int32_t top) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    const BOOL canEdit = document->CanEdit();
    const LRect extent = document->GetExtent(FALSE);
    m_prevPageButton.Enable(top > 0 && canEdit ? TRUE : FALSE);
    // Next needs two things: a top above the last page band and content below what is shown. With
    // an extent ending at 3000 and a height of 1000, a top of 1500 passes the first test, but with
    // 1600 units shown the end is in view and the button goes off.
    const std::int64_t lastBand = std::int64_t{extent.bottom} - PageMetrics.height;
    const bool more =
        top < lastBand && std::int64_t{top} + area.GetLogicalRect().Height() < extent.bottom;
    m_nextPageButton.Enable(more && canEdit ? TRUE : FALSE);
}

// --- Scrolling -------------------------------------------------------------------------------

void CVornView::ScrollView(int bar, UINT code, int position) {
    // Bar 1 is horizontal and 2 vertical. The new bar position is found first, then each page area
    // is moved by the same number of lines, and the picture follows by the device distance that
    // came out.
    CVornDoc* document = GetVornDoc();
    if ((bar != 1 && bar != 2) || !document)
        return;
    ScopedCurrentDocument current(document);
    // A pending commit is worked now, before the mapping changes under it.
    if (GetPendingTimers() & CommitTimer)
        OnTimer(CommitTimer);
    CViewScrollBar& scroll = bar == 1 ? m_horzBar : m_vertBar;
    const int old = scroll.GetScrollPos();
    // Empty when the code asks for no position; nothing is then scrolled or repainted. A position
    // equal to the old one ends here too, although the commit above has been done.
    const std::optional<int> after = scroll.PositionAfter(code, position);
    if (!after)
        return;
    const int now = *after;
    if (now == old)
        return;
    scroll.SetScrollPos(now, TRUE);
    // One bar position is one line: 3 positions at a spacing of 50 move the area by 150 logical
    // units.
    const std::int32_t offset = Hold32(std::int64_t{now - old} * PageMetrics.lineSpacing);
    RECT drawArea;
    GetDrawArea(drawArea);
    for (POSITION at = m_pageAreas.GetHeadPosition(); at;) {
        auto* area = static_cast<CCoordMapper*>(m_pageAreas.GetNext(at));
        // Set afresh for each area, since ClampScrollOffset changes them to suit that area's
        // rectangle.
        std::int32_t dx = bar == 1 ? offset : 0;
        std::int32_t dy = bar == 2 ? offset : 0;
        ClampScrollOffset(area->GetLogicalRect(), dx, dy);
        std::int16_t deviceX = 0;
        std::int16_t deviceY = 0;
        area->ScrollBy(dx, dy, deviceX, deviceY);
        // A jump to a thumb position repaints the whole draw area. Other steps shift the stored
        // picture and repaint only what that uncovers.
        if (code == SB_THUMBPOSITION)
            InvalidateRect(drawArea, TRUE);
        else
            ScrollStore(deviceX, deviceY);
        EnablePageButtons(*area, area->GetLogicalRect().top);
    }
    // Hiding and showing again hands the caret the area's new mapping, so it lands where the text
    // now is.
    HideTextCaret();
    ShowTextCaret();
    UpdateWindow();
    if (CCoordMapper* first = GetFirstPageArea())
        ShowPageIndicator(*first);
}

// Shifts the part of the store inside the draw area by dx and dy device pixels, along with the
// record of what still needs painting.
void CVornView::ScrollStore(int dx, int dy) {
    RECT drawArea;
    GetDrawArea(drawArea);
    EnsureStore();
    // Mapped corners include the right and bottom edge: the page draws one pixel past them.
    const QRect area = ToQRect(drawArea).adjusted(0, 0, 1, 1) & m_store.rect();
    if (area.isEmpty() || (dx == 0 && dy == 0))
        return;
    const QRect moved = area.translated(dx, dy);
    {
        // Source and target overlap in the same image, so the pixels are copied out before any are
        // overwritten. The clip keeps the moved picture from spilling outside the draw area.
        const QImage picture = m_store.copy(area);
        QPainter painter(&m_store);
        painter.setClipRect(area);
        painter.drawImage(moved.topLeft(), picture);
    }
    // What was due for repainting moves with the picture; what it uncovers is due too.
    const QRegion inside = m_invalid & area;
    // Due parts outside the area stay where they are. For a dy of -20 in an area of 100 rows, rows
    // 20 to 99 move to 0 to 79, and rows 80 to 99 become due.
    m_invalid = (m_invalid - area) + (inside.translated(dx, dy) & area);
    m_invalid += QRegion(area) - QRegion(moved);
    // Hatches and patterns move with the picture, so that what is painted later meets them.
    m_brushOrigin = {static_cast<std::int16_t>((m_brushOrigin.x + dx) % 8),
                     static_cast<std::int16_t>((m_brushOrigin.y + dy) % 8)};
    SchedulePaint();
    // The moved picture goes to the screen at once; the uncovered strip follows with the scheduled
    // paint.
    CopyToScreen(area);
}

namespace {

// A scroll bar's notification: only while this station holds the pen; the pen tick stops for
// the step and runs again in pen-token mode.
void ScrollByBar(CVornView& view, int bar, UINT code, UINT position) {
    CVornDoc* document = view.GetVornDoc();
    if (!document || !document->NetHasPen())
        return;
    view.CancelTimer(CVornView::PenTickTimer, FALSE);
    // Scrolled here before the packet goes, so a commit that ScrollView works comes ahead of the
    // scroll packet.
    view.ScrollView(bar, code, static_cast<int>(position));
    document->SendScrollPacket(static_cast<WORD>(bar), static_cast<WORD>(code),
                               static_cast<WORD>(position));
    if (document->IsPenTokenOn())
        view.StartTimer(CVornView::PenTickTimer, document->GetPenTick(), FALSE);
}

} // namespace

void CVornView::OnVScroll(UINT code, UINT position, CViewScrollBar*) {
    ScrollByBar(*this, 2, code, position);
}

void CVornView::OnHScroll(UINT code, UINT position, CViewScrollBar*) {
    ScrollByBar(*this, 1, code, position);
}

// --- Ranges ----------------------------------------------------------------------------------

void CVornView::SetScrollBarRanges() {
    CCoordMapper* area = GetFirstPageArea();
    CVornDoc* document = GetVornDoc();
    if (!area || !document)
        return;
    ScopedCurrentDocument current(document);
    // Taken before UpdateMapping, which works on the same area, so that old and new can be
    // compared. The view is repainted only if they differ.
    const LRect logical = area->GetLogicalRect();
    const RECT device = area->GetDeviceRect();
    UpdateMapping(logical.left, logical.top, *area);
    const RECT mapped = area->GetDeviceRect();
    if (!(area->GetLogicalRect() == logical) || mapped.left != device.left ||
        mapped.top != device.top || mapped.right != device.right || mapped.bottom != device.bottom)
        InvalidateAll(TRUE);
    // Read before the ranges change, then held to the new limits: position 40 with a limit now of
    // 25 becomes 25.
    const int vertical = m_vertBar.GetScrollPos();
    const int horizontal = m_horzBar.GetScrollPos();
    const ScrollLimits limits = GetScrollLimits(*area);
    m_vertBar.SetScrollRange(0, limits.vertical, TRUE);
    m_horzBar.SetScrollRange(0, limits.horizontal, TRUE);
    m_vertBar.SetScrollPos(std::min(vertical, limits.vertical), TRUE);
    m_horzBar.SetScrollPos(std::min(horizontal, limits.horizontal), TRUE);
    const BOOL canEdit = document->CanEdit();
    m_prevPageButton.Enable(area->GetLogicalRect().top > 0 && canEdit ? TRUE : FALSE);
    m_nextPageButton.Enable(limits.pages > 1 && canEdit ? TRUE : FALSE);
}

void CVornView::UpdateScrollRanges(BOOL restore) {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area)
        return;
    ScopedCurrentDocument current(document);
    // Taken from the document whether or not the view is being restored, as the mapping below
    // starts from it in both cases.
    const LPoint origin = document->TakeSavedOrigin();
    if (restore) {
        // The sender's zoom comes back with its horizontal bar; nothing saved: the page width.
        m_zoomed = document->TakeSavedZoomed() ? 1 : 0;
        // A remote view gets no horizontal bar of its own. The controls are laid out again only
        // when a bar was really made or destroyed.
        if (m_zoomed && !IsRemoteView() && !m_horzBar.IsCreated() && m_horzBar.Create(*this, 0))
            RepositionControls();
        else if (!m_zoomed && m_horzBar.IsCreated()) {
            m_horzBar.Destroy();
            RepositionControls();
        }
    }
    UpdateMapping(origin.x, origin.y, *area);
    if (!IsRemoteView()) {
        const ScrollLimits limits = GetScrollLimits(*area);
        const BOOL canEdit = document->CanEdit();
        m_prevPageButton.Enable(origin.y > 0 && canEdit ? TRUE : FALSE);
        m_nextPageButton.Enable(limits.pages > 1 && canEdit ? TRUE : FALSE);
        m_vertBar.SetScrollRange(0, limits.vertical, TRUE);
        // The bar starts at the top, and only a restore moves it to the saved origin. That place
        // is rounded down to whole lines: an origin of 230 at a spacing of 50 gives position 4,
        // held to the limit.
        m_vertBar.SetScrollPos(0, TRUE);
        if (restore && PageMetrics.lineSpacing > 0) {
            m_vertBar.SetScrollPos(std::min(origin.y / PageMetrics.lineSpacing, limits.vertical),
                                   TRUE);
            m_horzBar.SetScrollRange(0, limits.horizontal, TRUE);
            m_horzBar.SetScrollPos(std::min(origin.x / PageMetrics.lineSpacing, limits.horizontal),
                                   TRUE);
        }
    }
    ShowPageIndicator(*area);
    InvalidateAll(TRUE);
    UpdateWindow();
    if (restore) {
        // A restore can change the mapping the caret was made for, so it is made afresh, hidden
        // before it is destroyed and created before it is shown.
        HideTextCaret();
        DestroyTextCaret();
        CreateTextCaret();
        ShowTextCaret();
    }
}

// --- Into view -------------------------------------------------------------------------------

void CVornView::ScrollRectIntoView(const LRect& rect) {
    CCoordMapper* area = GetFirstPageArea();
    if (!area)
        return;
    const LRect shown = area->GetLogicalRect();
    const std::int32_t line = PageMetrics.lineSpacing;
    if (line <= 0)
        return;
    // Counts whole lines plus one, so the edge always comes inside: 120 units at a spacing of 50
    // move 3 lines, and 100 units also move 3. The near edge goes first, so a rectangle larger
    // than the view shows its beginning if that is cut off.
    const auto step = [&](std::int64_t before, std::int64_t after, int bar) {
        CViewScrollBar& scroll = bar == 1 ? m_horzBar : m_vertBar;
        if (before < 0) {
            const std::int64_t lines = std::min<std::int64_t>(before / line - 1, -1);
            ScrollView(bar, SB_THUMBPOSITION, Hold32(scroll.GetScrollPos() + lines));
        } else if (after > 0) {
            const std::int64_t lines = std::max<std::int64_t>(after / line + 1, 1);
            ScrollView(bar, SB_THUMBPOSITION, Hold32(scroll.GetScrollPos() + lines));
        }
    };
    // Both steps use the rectangle shown at the start. The vertical scroll leaves the sideways
    // distances as they were.
    step(std::int64_t{rect.top} - shown.top, std::int64_t{rect.bottom} - shown.bottom, 2);
    step(std::int64_t{rect.left} - shown.left, std::int64_t{rect.right} - shown.right, 1);
}

void CVornView::ScrollCaretIntoView() {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area)
        return;
    ScopedCurrentDocument current(document);
    const CTextCaret& caret = document->GetCaret();
    // The caret's y is its lower end, so the height is taken off for the top. The rectangle has no
    // width, which the test of the edges below allows.
    LRect rect(caret.GetX(), Hold32(std::int64_t{caret.GetY()} - caret.GetHeight()), caret.GetX(),
               caret.GetY());
    // On a word the whole word is brought into view, as the union of its bounds and its frame. An
    // empty union falls back to the caret's own rectangle.
    if (!caret.IsDetached() && caret.CurWord()) {
        const LRect& bounds = caret.CurWord()->GetBoundsRect();
        const LRect& frame = caret.CurWord()->GetFrameRect();
        const LRect united{std::min(bounds.left, frame.left), std::min(bounds.top, frame.top),
                           std::max(bounds.right, frame.right),
                           std::max(bounds.bottom, frame.bottom)};
        if (united.right > united.left && united.bottom > united.top)
            rect = united;
    }
    const LRect& shown = area->GetLogicalRect();
    if (rect.left >= shown.left && rect.right <= shown.right && rect.top >= shown.top &&
        rect.bottom <= shown.bottom)
        return;
    ScrollRectIntoView(rect);
}

// --- Pages -----------------------------------------------------------------------------------

void CVornView::PageTo(std::int32_t newTop, UINT command) {
    // Moves the first area to newTop, keeping its width and height, and brings bar, buttons,
    // indicator and caret into line. PageBy has already held newTop within the extent.
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area)
        return;
    const LRect shown = area->GetLogicalRect();
    const LRect extent = document->GetExtent(FALSE);
    const bool down = command == kNextPageCommand;
    // A top that does not move in the command's direction ends here, before any repaint or packet:
    // at the last screenful, another step forward does nothing.
    if (down ? newTop <= shown.top : newTop >= shown.top)
        return;
    area->SetLogicalRect(
        LRect(shown.left, newTop, shown.right, Hold32(std::int64_t{newTop} + shown.Height())));
    RECT drawArea;
    GetDrawArea(drawArea);
    InvalidateRect(drawArea, TRUE);
    document->ClearCurrentObject();
    document->SendCommandPacket(command);
    const std::int32_t line = PageMetrics.lineSpacing;
    const int position =
        newTop > extent.top && line > 0 ? Hold32((std::int64_t{newTop} + line - 1) / line) : 0;
    m_vertBar.SetScrollPos(position, TRUE);
    EnablePageButtons(*area, newTop);
    ShowPageIndicator(*area);
    HideTextCaret();
    ShowTextCaret();
    // Starts the tick that PageBy stopped, in pen-token mode only.
    if (document->IsPenTokenOn())
        StartTimer(PenTickTimer, document->GetPenTick(), FALSE);
}

void CVornView::OnNextPage() {
    PageBy(1, kNextPageCommand);
}

void CVornView::OnPrevPage() {
    PageBy(-1, kPrevPageCommand);
}

// Stops the pen tick and works a pending commit before it reads the area and the extent, so the
// target is found from the committed document.
void CVornView::PageBy(int pages, UINT command) {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!document || !area || PageMetrics.height <= 0)
        return;
    ScopedCurrentDocument current(document);
    CancelTimer(PenTickTimer, FALSE);
    if (GetPendingTimers() & CommitTimer)
        OnTimer(CommitTimer);
    const LRect shown = area->GetLogicalRect();
    const LRect extent = document->GetExtent(FALSE);
    const std::int64_t height = PageMetrics.height;
    // Counts from the start of the page holding the top edge. With a height of 1000 and a top of
    // 1500, forward gives 2000 and back gives 0, not 1000.
    std::int64_t newTop = (shown.top / height) * height + pages * height;
    // Forward never past the last screenful; either way never above the extent's top.
    if (pages > 0)
        newTop = std::min<std::int64_t>(newTop, std::int64_t{extent.bottom} - shown.Height());
    newTop = std::max<std::int64_t>(newTop, extent.top);
    PageTo(Hold32(newTop), command);
}

void CVornView::OnUpdateNextPage(CCmdUI* ui) {
    CVornDoc* document = GetVornDoc();
    // Does not look at the scroll position. The button can be on at the end of the document, where
    // PageTo then finds nothing to move.
    const BOOL on = document && !document->GetRootList().IsEmpty() && document->CanEdit();
    if (ui)
        ui->Enable(on);
    m_nextPageButton.Enable(on);
}

void CVornView::OnUpdatePrevPage(CCmdUI* ui) {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    const BOOL on =
        document && area && area->GetLogicalRect().top > 0 && document->CanEdit() ? TRUE : FALSE;
    // The command item may be null; the view's own button is set either way.
    if (ui)
        ui->Enable(on);
    m_prevPageButton.Enable(on);
}
