/*
 * Shows the page as ruled lines at a chosen height, with optional writing boxes, below a tool bar
 * and a box-input bar. OnInitialUpdate turns the saved sizes into pixels and page units,
 * UpdateMapping fits page areas to the draw area, and OnDraw paints through them. Commands change
 * a size or mode, then renew whatever depends on it: layout, mapping, scroll ranges, guide,
 * picture and button states. PageMetrics is read with the view's document made current, and
 * helpers such as BuildWritingGuide leave that to their caller. Caret, focus and box-input keys go
 * to the local view.
 */
#include "shell/RemoteView.h"

#include "document/ScopedCurrentDocument.h"
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/MulDiv32.h"
#include "platform/GdiObjects.h"
#include "platform/KeyMessages.h"
#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"
#include "platform/VirtualKeys.h"
#include "shell/VornApp.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QObject>
#include <QWidget>
#include <algorithm>

// The map below sends three ranges of box-input ids to one handler, which tells them apart by id;
// kBoxEdit has a handler of its own.
IMPLEMENT_DYNCREATE(CRemoteView, CVornView)

BEGIN_MESSAGE_MAP(CRemoteView, CVornView)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_COMMAND(ID_REMOTE_GUIDES, OnGuidesButton)
ON_COMMAND(ID_REMOTE_EXPAND, OnExpandButton)
ON_COMMAND(ID_REMOTE_LINE_UP, OnLineUp)
ON_COMMAND(ID_REMOTE_LINE_DOWN, OnLineDown)
ON_COMMAND(ID_REMOTE_BOX_UP, OnBoxUp)
ON_COMMAND(ID_REMOTE_BOX_DOWN, OnBoxDown)
ON_UPDATE_COMMAND_UI(ID_REMOTE_GUIDES, OnUpdateGuidesButton)
ON_UPDATE_COMMAND_UI(ID_REMOTE_EXPAND, OnUpdateExpandButton)
ON_UPDATE_COMMAND_UI(ID_REMOTE_LINE_UP, OnUpdateLineUp)
ON_UPDATE_COMMAND_UI(ID_REMOTE_LINE_DOWN, OnUpdateLineDown)
ON_UPDATE_COMMAND_UI(ID_REMOTE_BOX_UP, OnUpdateBoxUp)
ON_UPDATE_COMMAND_UI(ID_REMOTE_BOX_DOWN, OnUpdateBoxDown)
ON_COMMAND_RANGE(kBoxFirstChar, kBoxLastChar, OnBoxCommand)
ON_COMMAND_RANGE(kBoxLeft, kBoxRight, OnBoxCommand)
ON_COMMAND_RANGE(kBoxEnter, kBoxBackspace, OnBoxCommand)
ON_UPDATE_COMMAND_UI_RANGE(kBoxFirstChar, kBoxLastChar, OnUpdateBoxCommand)
ON_UPDATE_COMMAND_UI_RANGE(kBoxLeft, kBoxRight, OnUpdateBoxCommand)
ON_UPDATE_COMMAND_UI_RANGE(kBoxEnter, kBoxBackspace, OnUpdateBoxCommand)
ON_COMMAND(kBoxEdit, OnBoxEdit)
END_MESSAGE_MAP()

std::int16_t CRemoteView::MinimumLineHeight = 0;

namespace {

constexpr UINT kShowGuidesCommand = 32850;
constexpr int kDefaultBoxWidth = 20;   // hundredths of an inch
constexpr int kDefaultLineHeight = 50; // hundredths of an inch
// One press changes the line height by this many pixels, or the box width by this many page units.
constexpr int kStep = 10;
// The pens of the lines: the window colour with each of red, green and blue halved.
constexpr COLORREF kLineColor = RGB(127, 127, 127);

// The range is symmetric, so -32768 does not come out: 40000 gives 32767 and -40000 gives -32767.
std::int16_t Hold16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32767, 32767));
}

std::int32_t Hold32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// value x 100 / perInch to the nearest, for pixels to hundredths of an inch.
std::int16_t ToHundredths(std::int64_t pixels, int perInch) {
    if (perInch <= 0)
        return 0;
    // Adding half the divisor rounds to the nearest: 19 pixels at 96 per inch give (1900 + 48) /
    // 96 = 20, where plain division would give 19.
    return Hold16((pixels * 100 + perInch / 2) / perInch);
}

// Hundredths of an inch to pixels, truncated, as the settings are read.
std::int16_t ToPixels(std::int64_t hundredths, int perInch) {
    // 20 hundredths at 96 per inch give 1920 / 100 = 19 pixels. A negative resolution counts as
    // zero.
    return Hold16(hundredths * std::max(perInch, 0) / 100);
}

int Height(const RECT& r) {
    return r.bottom - r.top;
}

} // namespace

// --- Creation and destruction ----------------------------------------------------------------

QWidget* CRemoteView::CreateWidget(QWidget* parent) {
    // Read before the base call makes the widget, so that the bars are built for a new widget and
    // a later call just returns the existing one.
    const bool fresh = GetWidget() == nullptr;
    QWidget* widget = CVornView::CreateWidget(parent);
    if (widget && fresh && OnCreate() == -1)
        return nullptr;
    return widget;
}

// Returns 0 on success and -1 when the tool bar, its bitmap or its first two buttons cannot be
// made; CreateWidget then returns null.
int CRemoteView::OnCreate() {
    QWidget* widget = GetWidget();
    if (!widget || !m_toolBar.Create(widget, GetSafeHwnd()))
        return -1;
    if (!m_toolBar.LoadBitmap(CRemoteToolBar::kBitmap))
        return -1;
    // Image 0 goes with guides on and image 1 with guides off, as in ToggleGuides.
    m_toolBar.SetButtons(false, AreGuidesOn() ? 0 : 1);
    if (m_toolBar.GetCount() != 2)
        return -1;
    m_expanded = 0;
    CVornDoc* document = GetVornDoc();
    m_boxBar.Create(widget, GetSafeHwnd(),
                    document && document->m_immediateRecognition ? TRUE : FALSE);
    m_boxBar.LoadCharacters();
    // The bars follow their update rules whenever the loop falls idle, as the frame's bars do.
    m_idle = std::make_unique<QObject>();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_idle.get(),
                         [this] { UpdateBars(); });
    Layout();
    return 0;
}

CRemoteView::~CRemoteView() {
    // m_idle is the context object of the idle connection. Deleting it first cuts the connection,
    // so UpdateBars is not called on bars that are being taken down.
    m_idle.reset();
    if (CVornDoc* document = GetVornDoc()) {
        ScopedCurrentDocument current(document);
        // An empty guide withdraws the one this view handed to the document. The settings follow
        // while the document is still current, as a stepped box width is converted through a page
        // area.
        document->SetWritingGuide(WritingGuide{});
        WriteSettings();
    }
    m_keyboard.Destroy();
    m_boxBar.Destroy();
    m_toolBar.Destroy();
}

// --- Settings ------------------------------------------------------------------------------

int CRemoteView::PixelsPerInchX() const {
    // CreateClientDC is not const, hence the cast. Without a device context 96 pixels per inch are
    // assumed.
    const std::unique_ptr<CDC> dc = const_cast<CRemoteView*>(this)->CreateClientDC();
    return dc ? dc->GetDeviceCaps(LOGPIXELSX) : 96;
}

int CRemoteView::PixelsPerInchY() const {
    const std::unique_ptr<CDC> dc = const_cast<CRemoteView*>(this)->CreateClientDC();
    return dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
}

RemoteViewSettings CRemoteView::ReadSettings() const {
    RemoteViewSettings settings;
    if (const CVornApp* app = CVornApp::GetApp())
        app->LoadSettings(0, SettingKind::remoteView, settings);
    // One unusable value discards both: a width of 30 with a height of 0 gives 20 and 50.
    if (settings.boxWidth < 1 || settings.lineHeight < 1)
        settings = RemoteViewSettings{kDefaultBoxWidth, kDefaultLineHeight};
    return settings;
}

void CRemoteView::WriteSettings() {
    CVornApp* app = CVornApp::GetApp();
    if (!app)
        return;
    // What was read goes back as it was: a conversion to pixels and back would lose a little
    // at every run. A size the user stepped is converted to the nearest hundredth.
    RemoteViewSettings settings{m_boxSetting, m_lineSetting};
    CCoordMapper* area = GetFirstPageArea();
    if (m_boxStepped && area) {
        // The box width is kept in page units and has to pass through the mapper to become pixels,
        // while the line height is in pixels already. Without a page area, or when the mapper
        // gives NoValue16, the width that was read is written back.
        const std::int16_t pixels = area->LogToDevLength(m_boxWidth);
        if (pixels != NoValue16)
            settings.boxWidth = ToHundredths(pixels, m_perInchX);
    }
    if (m_lineStepped)
        settings.lineHeight = ToHundredths(m_lineHeight, m_perInchY);
    app->SaveSettings(0, SettingKind::remoteView, settings);
}

// --- The class library's view operations -----------------------------------------------------

void CRemoteView::OnInitialUpdate() {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    const RemoteViewSettings settings = ReadSettings();
    m_boxSetting = settings.boxWidth;
    m_lineSetting = settings.lineHeight;
    m_perInchX = PixelsPerInchX();
    m_perInchY = PixelsPerInchY();
    // Half an inch, 48 pixels at 96 per inch. The member is static, so all views of this class
    // share the last value set.
    MinimumLineHeight = Hold16(m_perInchY / 2);
    // Set before the base's initial update, because UpdateMapping refuses a line height of zero or
    // less. The default of 50 hundredths gives 48 pixels at 96 per inch.
    m_lineHeight = ToPixels(m_lineSetting, m_perInchY);
    CVornView::OnInitialUpdate();
    m_horzBar.Create(*this, 0);
    Layout();
    SetScrollBarRanges();
    // The conversion to page units needs a page area, so it waits until after the base's update. A
    // length the mapper cannot give becomes 0, which leaves out the ticks and makes the writing
    // guide empty.
    if (CCoordMapper* area = GetFirstPageArea()) {
        const std::int16_t pixels = ToPixels(m_boxSetting, m_perInchX);
        const std::int16_t units = area->DevToLogLength(pixels);
        m_boxWidth = units == NoValue16 ? 0 : units;
    }
    UpdateBars();
}

void CRemoteView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    CVornDoc* document = GetVornDoc();
    // Hints with a non-zero high word are ignored completely; an unlisted low word still refreshes
    // the bars.
    if (!document || HIWORD(hint) != 0)
        return;
    ScopedCurrentDocument current(document);
    switch (LOWORD(hint)) {
    case HintReset:
        // UpdateMapping makes no use of its first two arguments, so zeros will do.
        if (AreGuidesOn())
            HandOverGuide();
        else
            for (POSITION position = m_pageAreas.GetHeadPosition(); position;)
                UpdateMapping(0, 0, *static_cast<CCoordMapper*>(m_pageAreas.GetNext(position)));
        RepaintDrawArea();
        break;
    case HintObject:
    case HintDeviceRect:
    case HintLogRect:
    case HintRect:
    case HintDropPageAreas:
    case HintRememberObject:
    case HintFlushRemembered:
        CVornView::OnUpdate(sender, hint, hintObject);
        break;
    default:
        break;
    }
    UpdateBars();
}

void CRemoteView::OnDraw(CDC& dc) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    // Line positions are worked out in 64 bits, so that stepping past the end of a large page
    // cannot overflow; Hold32 narrows them for drawing.
    const std::int64_t spacing = PageMetrics.lineSpacing;
    const CBrush* paper = GetSchemeBrush(document->GetPageSetup().colorScheme, kSchemePaper);
    CPen solid(PS_SOLID, 1, kLineColor);
    CPen dotted(PS_DOT, 1, kLineColor);
    for (POSITION position = m_pageAreas.GetHeadPosition(); position;) {
        auto* area = static_cast<CCoordMapper*>(m_pageAreas.GetNext(position));
        const LRect& shown = area->GetLogicalRect();
        LRect visible = area->DevToLogRect(area->GetDeviceRect(), FALSE);
        // The comparisons below need top above bottom and left before right.
        visible.NormalizeRect();
        if (paper)
            area->FillLogRect(dc, shown, *paper);
        // A spacing of zero would divide by zero and keep the loops below from advancing, so such
        // an area gets just its paper.
        if (spacing <= 0)
            continue;
        // Only the lines in view: k from the first one below the visible top.
        const std::int64_t top = shown.top;
        const std::int64_t left = shown.left;
        const std::int64_t right = shown.right;
        const std::int64_t bottom = std::min<std::int64_t>(shown.bottom, visible.bottom);
        const std::int64_t firstLine =
            std::max<std::int64_t>(1, (std::int64_t{visible.top} - top) / spacing);
        CPen* previous = dc.SelectObject(&solid);
        const std::int64_t box = m_boxWidth;
        // Ticks only where they stand apart on the screen.
        const bool ticks = AreGuidesOn() && box > 0 && area->LogToDevLength(Hold32(box)) >= 2;
        // A quarter of the box but at least 2 units: a box of 20 gives 5, and one of 7 gives 2.
        const std::int64_t tick = box / 4 > 1 ? box / 4 : 2;
        for (std::int64_t y = top + firstLine * spacing; y <= bottom; y += spacing) {
            area->MoveTo(dc, Hold32(left), Hold32(y));
            area->LineTo(dc, Hold32(right), Hold32(y));
            if (!ticks)
                continue;
            // Rounded down to a whole box from the page's left edge, so the ticks keep their
            // places on the page while it scrolls: with left 0, box 20 and visible left 50 they
            // start at 40.
            const std::int64_t from = std::max<std::int64_t>(
                left, left + (std::int64_t{visible.left} - left) / box * box);
            const std::int64_t to = std::min<std::int64_t>(right, visible.right);
            for (std::int64_t x = from; x <= to; x += box) {
                area->MoveTo(dc, Hold32(x), Hold32(y));
                area->LineTo(dc, Hold32(x), Hold32(y - tick));
            }
        }
        // In transparent mode the gaps of the dotted pen let the paper show through.
        const int mode = dc.SetBkMode(TRANSPARENT);
        dc.SelectObject(&dotted);
        // A dotted line lies a quarter of the spacing below the page top and below each solid
        // line: at 25, 125 and 225 for a spacing of 100. BuildWritingGuide puts the tops of its
        // boxes on the same lines.
        const std::int64_t quarter = spacing / 4;
        const std::int64_t firstDot =
            std::max<std::int64_t>(0, (std::int64_t{visible.top} - top - quarter) / spacing);
        for (std::int64_t y = top + quarter + firstDot * spacing; y <= bottom; y += spacing) {
            area->MoveTo(dc, Hold32(left), Hold32(y));
            area->LineTo(dc, Hold32(right), Hold32(y));
        }
        // The pens are local, so the earlier pen has to be back in the device context before they
        // are destroyed.
        dc.SetBkMode(mode);
        dc.SelectObject(previous);
        // A peer's writing and the ink written here show over the lines.
        document->GetRootList().Draw(&dc, area);
    }
}

// --- Page areas ------------------------------------------------------------------------------

BOOL CRemoteView::UpdateMapping(std::int32_t, std::int32_t, CCoordMapper& area) {
    CVornDoc* document = GetVornDoc();
    ScopedCurrentDocument current(document);
    RECT drawArea;
    GetDrawArea(drawArea);
    const std::int32_t height = Height(drawArea);
    const std::int32_t width = drawArea.right - drawArea.left;
    const std::int32_t spacing = PageMetrics.lineSpacing;
    // On a FALSE return the area keeps the mapping it had.
    if (height <= 0 || width <= 0 || m_lineHeight <= 0 || spacing <= 0)
        return FALSE;
    // Scales the page so that one line spacing takes m_lineHeight pixels. A draw area of 640 x 480
    // with spacing 100 and line height 48 shows 480 x 100 / 48 = 1000 units down, ten lines. The
    // width follows from the same ratio, 1000 x 640 / 480 = 1333, so a pixel covers the same
    // distance both ways.
    const std::int32_t logicalHeight = MulDiv32(height, spacing, m_lineHeight);
    const std::int32_t logicalWidth = MulDiv32(logicalHeight, width, height);
    if (logicalHeight <= 0 || logicalWidth <= 0)
        return FALSE;
    // A scroll position counts whole line spacings: position 2 with spacing 100 moves the left
    // edge by 200 units.
    const std::int32_t left =
        Hold32(std::int64_t{PageMetrics.left} + std::int64_t{m_horzBar.GetScrollPos()} * spacing);
    const std::int32_t top = Hold32(std::int64_t{PageMetrics.top} - PageMetrics.height);
    area.SetDeviceRect(drawArea);
    area.SetLogicalRect(LRect(left, top, Hold32(std::int64_t{left} + logicalWidth),
                              Hold32(std::int64_t{top} + logicalHeight)));
    return TRUE;
}

// What the bars and the scroll bar leave of the client area. The mini keyboard is not taken off,
// so it lies over the lines.
void CRemoteView::GetDrawArea(RECT& out) const {
    out = GetControlClientRect();
    int top = out.top;
    if (m_toolBar.GetWidget())
        top += CRemoteToolBar::kHeight;
    top += m_boxBar.GetWindowHeight();
    const int bottom = out.bottom - m_horzBar.GetHeight();
    // In a window too small for the bars the area shrinks to nothing instead of turning over: with
    // a client height of 40 and bars of 56 together, top and bottom both become 40.
    out.top = Hold16(std::min(top, int{out.bottom}));
    out.bottom = Hold16(std::max(bottom, int{out.top}));
}

void CRemoteView::UpdateScrollRanges(BOOL) {
    CVornDoc* document = GetVornDoc();
    if (!document || !GetFirstPageArea())
        return;
    ScopedCurrentDocument current(document);
    SetScrollBarRanges();
    InvalidateAll(TRUE);
}

void CRemoteView::ScrollView(int bar, UINT code, int position) {
    CVornDoc* document = GetVornDoc();
    if (bar != 1 || !document)
        return;
    ScopedCurrentDocument current(document);
    // A commit still waiting for its timer is carried out first, under the mapping from before the
    // scroll.
    if (GetPendingTimers() & CommitTimer)
        OnTimer(CommitTimer);
    const int old = m_horzBar.GetScrollPos();
    const std::optional<int> after = m_horzBar.PositionAfter(code, position);
    if (!after || *after == old)
        return;
    const int now = *after;
    m_horzBar.SetScrollPos(now, TRUE);
    // The same unit as in UpdateMapping, one line spacing a step, so that moving the areas and
    // mapping them afresh agree.
    const std::int32_t offset = Hold32(std::int64_t{now - old} * PageMetrics.lineSpacing);
    RECT drawArea;
    GetDrawArea(drawArea);
    for (POSITION at = m_pageAreas.GetHeadPosition(); at;) {
        auto* area = static_cast<CCoordMapper*>(m_pageAreas.GetNext(at));
        std::int16_t deviceX = 0;
        std::int16_t deviceY = 0;
        area->ScrollBy(offset, 0, deviceX, deviceY);
        // Releasing the thumb repaints the whole draw area; for other scroll codes the stored
        // picture is shifted by the pixels ScrollBy reports.
        if (code == SB_THUMBPOSITION)
            InvalidateRect(drawArea, TRUE);
        else
            ScrollStore(deviceX, deviceY);
    }
    UpdateWindow();
}

void CRemoteView::OnSize(int, int) {
    ScopedCurrentDocument current(GetVornDoc());
    Layout();
    // Before the first page area exists there is nothing to scroll or repaint, and placing the
    // bars is enough.
    if (GetFirstPageArea()) {
        SetScrollBarRanges();
        RepaintDrawArea();
    }
}

// Stacks the bars from the top: tool bar, box bar, then the keyboard if it is open. It has to run
// again whenever the width or the answer of TwoRows changes, since the box bar's height depends on
// both the layout and that answer.
void CRemoteView::Layout() {
    const RECT client = GetControlClientRect();
    const int width = client.right - client.left;
    if (QWidget* bar = m_toolBar.GetWidget())
        bar->setGeometry(0, 0, width, CRemoteToolBar::kHeight);
    const int barTop = m_toolBar.GetWidget() ? CRemoteToolBar::kHeight : 0;
    if (QWidget* bar = m_boxBar.GetWidget())
        bar->setGeometry(0, barTop, width, m_boxBar.GetBarHeight(TwoRows()));
    if (QWidget* keyboard = m_keyboard.GetWidget())
        keyboard->setGeometry(0, barTop + m_boxBar.GetWindowHeight(), width,
                              m_keyboard.GetWindowHeight());
    m_horzBar.Reposition(*this);
}

void CRemoteView::RepaintDrawArea() {
    RECT drawArea;
    GetDrawArea(drawArea);
    InvalidateRect(drawArea, TRUE);
}

// --- Caret and focus -------------------------------------------------------------------------

CVornView* CRemoteView::LocalView() {
    CFrameServices* frame = GetFrame();
    auto* local = frame ? dynamic_cast<CVornView*>(frame->GetLocalView()) : nullptr;
    return local != this ? local : nullptr;
}

void CRemoteView::ShowTextCaret() {
    if (CVornView* local = LocalView())
        local->ShowTextCaret();
}

void CRemoteView::HideTextCaret() {
    if (CVornView* local = LocalView())
        local->HideTextCaret();
}

void CRemoteView::FocusLocalView() {
    if (CVornView* local = LocalView())
        if (QWidget* widget = local->GetWidget())
            widget->setFocus(Qt::OtherFocusReason);
}

POINT CRemoteView::GetCursorClientPos() const {
    const QWidget* widget = GetWidget();
    if (!widget)
        return {};
    const QPoint at = widget->mapFromGlobal(QCursor::pos());
    return {Hold16(at.x()), Hold16(at.y())};
}

// A click on the bar can give this view the focus before the button's own command arrives. The
// command under the cursor is therefore carried out here, and the focus then passes to the local
// view in any case.
void CRemoteView::OnSetFocus(HWND) {
    CVornDoc* document = GetVornDoc();
    if (document) {
        ScopedCurrentDocument current(document);
        document->SelectPenTool();
        const POINT cursor = GetCursorClientPos();
        // Buttons 0 and 1 of the bar lie at its top-left corner, as the view's client does.
        for (int index = 0; index < 2; ++index) {
            // Right and bottom are outside the rectangle, so x = 37 belongs to button 0 and x = 38
            // to button 1.
            const RECT item = m_toolBar.GetItemRect(index);
            if (cursor.x < item.left || cursor.x >= item.right || cursor.y < item.top ||
                cursor.y >= item.bottom)
                continue;
            // The buttons' own enable rule: a greyed button does nothing on this path either.
            if (!document->CanEdit())
                break;
            // The guard goes from 0 to 1 here, and the command sets it to -1 when done. The
            // click's own command then finds -1, puts it back to 0 and does nothing; without this
            // one click would toggle twice.
            m_clickGuard = 1;
            if (index == 0)
                OnGuidesButton();
            else
                OnExpandButton();
            break;
        }
    }
    FocusLocalView();
}

// --- Guides and sizes ------------------------------------------------------------------------

BOOL CRemoteView::TwoRows() const {
    const CVornDoc* document = GetVornDoc();
    return AreGuidesOn() || (document && document->m_immediateRecognition) ? TRUE : FALSE;
}

// Describes the writing boxes in page units, or gives an empty guide when there is no usable box
// width or spacing. The caller must have made the document current.
WritingGuide CRemoteView::BuildWritingGuide() const {
    const std::int32_t spacing = PageMetrics.lineSpacing;
    if (m_boxWidth <= 0 || spacing <= 0)
        return {};
    WritingGuide guide;
    const std::int32_t quarter = spacing / 4;
    guide.xOrigin = PageMetrics.left;
    // The draw area's logical top is the page top less the page height, and the boxes begin a
    // quarter of the spacing below it. With spacing 100 they start at 25 and the base line lies 75
    // further down, at 100, which is the first solid line of OnDraw.
    guide.yOrigin = quarter - PageMetrics.height + PageMetrics.top;
    guide.boxWidth = m_boxWidth;
    guide.boxHeight = Hold16(spacing);
    guide.baseX = 0;
    guide.baseY = Hold16(spacing - quarter);
    // Whole boxes only: a page 850 wide holds 42 boxes of 20.
    guide.boxesAcross = Hold16(PageMetrics.width / m_boxWidth);
    guide.boxesDown = Hold16(PageMetrics.height / spacing);
    guide.middleHeight = 0;
    return guide;
}

void CRemoteView::HandOverGuide() {
    // With guides off an empty guide is handed over, so the document does not keep the last one.
    m_guide = AreGuidesOn() ? BuildWritingGuide() : WritingGuide{};
    if (CVornDoc* document = GetVornDoc())
        document->SetWritingGuide(m_guide);
}

void CRemoteView::ShowMiniKeyboard(bool show) {
    if (!show) {
        m_keyboard.Destroy();
        m_boxBar.m_keyboardShown = 0;
        return;
    }
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const int top =
        (m_toolBar.GetWidget() ? CRemoteToolBar::kHeight : 0) + m_boxBar.GetWindowHeight();
    // Top and bottom are equal: the rectangle gives place and width, and Layout later takes the
    // height from the keyboard itself.
    const RECT rect{0, Hold16(top), Hold16(widget->width()), Hold16(top)};
    // The bar's flag is set after the keyboard was really made, and cleared above whenever it is
    // destroyed.
    if (m_keyboard.Create(widget, rect, [this](char character) { SetBoxChar(character); }))
        m_boxBar.m_keyboardShown = 1;
}

void CRemoteView::ToggleGuides() {
    if (m_clickGuard == -1) {
        m_clickGuard = 0;
        return;
    }
    CVornDoc* document = GetVornDoc();
    ScopedCurrentDocument current(document);
    // Mode 2 follows when guides were on, mode 1 when they were off. The steps below ask
    // AreGuidesOn and TwoRows again and so work with the new state.
    m_guidesMode = AreGuidesOn() ? 2 : 1;
    if (m_boxBar.GetWidget() && !TwoRows() && m_keyboard.GetWidget())
        ShowMiniKeyboard(false);
    // The layout comes first, since the box bar's height sets the draw area that the scroll ranges
    // and the repaint go by.
    Layout();
    if (GetFirstPageArea())
        SetScrollBarRanges();
    m_toolBar.SetButtonImage(ID_REMOTE_GUIDES, AreGuidesOn() ? 0 : 1);
    HandOverGuide();
    RepaintDrawArea();
    UpdateBars();
    if (m_clickGuard == 1)
        m_clickGuard = -1;
}

// The argument is not used; TwoRows tells how tall the bar has to be, and the keyboard is closed
// when one row is left.
void CRemoteView::ShowBoxBar(BOOL) {
    ScopedCurrentDocument current(GetVornDoc());
    if (!TwoRows() && m_keyboard.GetWidget())
        ShowMiniKeyboard(false);
    Layout();
    if (GetFirstPageArea())
        SetScrollBarRanges();
    RepaintDrawArea();
    UpdateBars();
}

void CRemoteView::StepSize(BOOL increase, BOOL box) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    // A pending commit is carried out before the sizes it was written under change.
    if (GetPendingTimers() & CommitTimer)
        OnTimer(CommitTimer);
    CCoordMapper* area = GetFirstPageArea();
    if (!area)
        return;
    const int spacing = PageMetrics.lineSpacing;
    if (box) {
        // The box stays between a third of the spacing and the whole of it. With spacing 100 a
        // width of 95 goes up to 100, and one of 40 goes down to 33.
        const int width = increase ? std::min(m_boxWidth + kStep, spacing)
                                   : std::max(m_boxWidth - kStep, spacing / 3);
        // At a limit the width is not marked as stepped, so WriteSettings saves the value that was
        // read.
        if (width == m_boxWidth)
            return;
        m_boxWidth = Hold16(width);
        m_boxStepped = true;
    } else {
        // At most one line fills the draw area, and at least half an inch is kept: at 96 pixels
        // per inch, 50 goes down to 48.
        const int height = increase ? std::min(m_lineHeight + kStep, Height(GetDrawArea()))
                                    : std::max(m_lineHeight - kStep, int{MinimumLineHeight});
        if (height == m_lineHeight)
            return;
        m_lineHeight = Hold16(height);
        m_lineStepped = true;
        // The line height sets the scale of the page, so the mapping and scroll ranges must
        // follow. The box width changes neither.
        UpdateMapping(0, 0, *area);
        SetScrollBarRanges();
    }
    RepaintDrawArea();
    // The guide holds the box width in page units but no pixel height, so a line step leaves it
    // valid.
    if (box)
        HandOverGuide();
    UpdateBars();
}

// --- The tool bar's commands -----------------------------------------------------------------

void CRemoteView::OnGuidesButton() {
    // A command the focus already carried out is swallowed before it reaches the peers.
    if (m_clickGuard == -1) {
        m_clickGuard = 0;
        return;
    }
    if (CVornDoc* document = GetVornDoc()) {
        ScopedCurrentDocument current(document);
        // The packet goes out here and not in ToggleGuides, which changes this view alone.
        document->SendCommandPacket(kShowGuidesCommand);
    }
    ToggleGuides();
}

void CRemoteView::OnExpandButton() {
    if (m_clickGuard == -1) {
        m_clickGuard = 0;
        return;
    }
    m_expanded = m_expanded ? 0 : 1;
    // All buttons are built anew, and Qt makes them enabled and unchecked; UpdateBars right after
    // gives them their proper state.
    m_toolBar.SetButtons(m_expanded != 0, AreGuidesOn() ? 0 : 1);
    UpdateBars();
    if (m_clickGuard == 1)
        m_clickGuard = -1;
}

namespace {

// The document is made current for the question. Without a document the answer is FALSE, which
// greys the buttons.
BOOL CanEditDocument(CVornDoc* document) {
    if (!document)
        return FALSE;
    ScopedCurrentDocument current(document);
    return document->CanEdit();
}

} // namespace

void CRemoteView::OnUpdateGuidesButton(CCmdUI* ui) {
    ui->Enable(CanEditDocument(GetVornDoc()));
}

void CRemoteView::OnUpdateExpandButton(CCmdUI* ui) {
    const BOOL canEdit = CanEditDocument(GetVornDoc());
    // A bar that is expanded while the document cannot be edited shows the button greyed and
    // unchecked.
    ui->SetCheck(m_expanded && canEdit ? 1 : 0);
    ui->Enable(canEdit);
}

void CRemoteView::OnUpdateLineUp(CCmdUI* ui) {
    // The same limits as in StepSize, so a button is greyed when its next press would change
    // nothing.
    ui->Enable(m_lineHeight < Height(GetDrawArea()) && CanEditDocument(GetVornDoc()));
}

void CRemoteView::OnUpdateLineDown(CCmdUI* ui) {
    ui->Enable(m_lineHeight > MinimumLineHeight && CanEditDocument(GetVornDoc()));
}

void CRemoteView::OnUpdateBoxUp(CCmdUI* ui) {
    CVornDoc* document = GetVornDoc();
    ScopedCurrentDocument current(document);
    // The box width shows in the guides alone, so both box buttons need them on.
    ui->Enable(AreGuidesOn() && m_boxWidth < PageMetrics.lineSpacing && CanEditDocument(document));
}

void CRemoteView::OnUpdateBoxDown(CCmdUI* ui) {
    CVornDoc* document = GetVornDoc();
    ScopedCurrentDocument current(document);
    ui->Enable(AreGuidesOn() && m_boxWidth > PageMetrics.lineSpacing / 3 &&
               CanEditDocument(document));
}

// Runs after each command here and whenever the event loop is about to wait. The update handlers
// it reaches should therefore stay quick and free of side effects.
void CRemoteView::UpdateBars() {
    m_toolBar.UpdateButtons(*this);
    m_boxBar.UpdateButtons(*this);
}

// --- The box-input bar's commands ------------------------------------------------------------

void CRemoteView::OnBoxCommand(UINT id) {
    CVornView* local = LocalView();
    FocusLocalView();
    if (!local)
        return;
    const HWND window = local->GetSafeHwnd();
    // The key data for a single press, with a repeat count of 1.
    const LPARAM once = MakeKeyParam(1, 0);
    switch (id) {
    // Delete and the arrows go as key presses, since the arrows have no character to send; the
    // remaining buttons go as WM_CHAR.
    case kBoxDelete:
        SendMessage(window, WM_KEYDOWN, VK_DELETE, once);
        return;
    case kBoxLeft:
        SendMessage(window, WM_KEYDOWN, VK_LEFT, once);
        return;
    case kBoxRight:
        SendMessage(window, WM_KEYDOWN, VK_RIGHT, once);
        return;
    default:
        // A negative result means the button has no character, and the press does nothing beyond
        // moving the focus.
        if (const int character = m_boxBar.GetButtonChar(id); character >= 0)
            SendMessage(window, WM_CHAR, static_cast<WPARAM>(character), once);
        return;
    }
}

void CRemoteView::OnUpdateBoxCommand(CCmdUI* ui) {
    ui->Enable(m_boxBar.IsCharButtonEnabled(ui->GetID()));
}

void CRemoteView::OnBoxEdit() {
    // One press enters edit mode with the small keyboard, the next leaves it and saves.
    const std::int16_t mode = m_boxBar.ToggleEditMode();
    // The keyboard follows the mode the bar reports after the toggle, so the two cannot drift
    // apart here.
    ShowMiniKeyboard(mode == kBoxModeEdit);
    UpdateBars();
    // Comes last, so that typing goes to the local view again after the keyboard has been opened
    // or closed.
    FocusLocalView();
}

// The mini keyboard calls this with the character picked; the bar puts it on the button being
// edited.
void CRemoteView::SetBoxChar(char character) {
    m_boxBar.SetEditedChar(character);
}
