/*
 * Draws a document into an off-screen image, from which the widget's paint events merely copy.
 * Changes arrive as update hints that turn into device rectangles gathered in m_invalid; one
 * queued timer then redraws that region through OnDraw, while feedback marks are drawn straight
 * into the image. Input runs the other way: the widget turns Qt events into window messages for
 * the message map. Page areas map document units to pixels and have to exist before a document can
 * be painted. Mapping and drawing rely on the current document, which the methods here set for
 * their scope.
 */
#include "shell/VornView.h"

#include "document/AppServices.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "imagelib/Palettes.h"
#include "model/CurrentDocument.h"
#include "model/RectHint.h"
#include "model/RectObList.h"
#include "platform/Diagnostics.h"
#include "platform/Display.h"
#include "platform/ImagingKit.h"
#include "platform/KeyMessages.h"
#include "platform/PenExtension.h"
#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"
#include "platform/SystemCaret.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtKeys.h"
#include "shell/FrameWnd.h"
#include "shell/PageAreaLayout.h"
#include "shell/PaneModel.h"
#include "shell/VornApp.h"
#include "shell/VornDocStyle.h"
#include "shell/VornFrame.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTabletEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

IMPLEMENT_DYNCREATE(CVornView, CQtView)

BEGIN_MESSAGE_MAP(CVornView, CQtView)
ON_COMMAND(ID_NEXT_PAGE, OnNextPage)
ON_COMMAND(ID_PREV_PAGE, OnPrevPage)
ON_UPDATE_COMMAND_UI(ID_NEXT_PAGE, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(ID_PREV_PAGE, OnUpdatePrevPage)
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_RCRESULT, OnRCResult)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// The ground of a new store, and what is shown while there is no page area or no document.
constexpr COLORREF kWindowColor = RGB(255, 255, 255);

// The key-state flags of a mouse event.
WPARAM KeyFlags(const QMouseEvent& event) {
    WPARAM flags = 0;
    if (event.buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The view's widget: its paint event copies the store, its size goes to the view, and its
// mouse events reach the view as the window system's messages. Qt's implicit grab on a press
// keeps the moves coming while the button is held, outside the widget too.
class VornViewWidget final : public QWidget {
public:
    VornViewWidget(CVornView* owner, QWidget* parent) : QWidget(parent), view(owner) {
        // The stored image covers the whole widget, so Qt needs neither to clear it nor to paint a
        // background; doing so would flicker before each copy.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
    }
    CVornView* view; // null once the view is gone

    // A new document window opens, as the window system's default size has it, at three
    // quarters of the MDI area it is shown in.
    QSize sizeHint() const override {
        // The area is looked for through all the parents, because splitter and frame widgets stand
        // between: a viewport of 800 by 600 gives 600 by 450.
        for (const QWidget* above = parentWidget(); above; above = above->parentWidget())
            if (const auto* area = qobject_cast<const QMdiArea*>(above))
                return area->viewport()->size() * 3 / 4;
        return QWidget::sizeHint();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (view)
            view->OnPaintEvent(event->region());
    }
    void resizeEvent(QResizeEvent*) override {
        if (view)
            view->OnResizeEvent();
    }
    void mousePressEvent(QMouseEvent* event) override { Send(*event, WM_LBUTTONDOWN); }
    // The second press of a double click.
    void mouseDoubleClickEvent(QMouseEvent* event) override { Send(*event, WM_LBUTTONDBLCLK); }
    void mouseMoveEvent(QMouseEvent* event) override { Send(*event, WM_MOUSEMOVE); }
    void mouseReleaseEvent(QMouseEvent* event) override { Send(*event, WM_LBUTTONUP); }
    // A tablet sample is kept by the pen extension; left unaccepted, Qt makes the mouse event
    // of it, and the next mouse message carries the newest sample's reference.
    void tabletEvent(QTabletEvent* event) override {
        const QPointF at = event->globalPosition();
        m_sample = AddPenSample(at.x(), at.y());
        event->ignore();
    }
    // Keys reach the view as the window system's messages: the key-down, then a character
    // for each Windows-1252 character of its text. An auto-repeat sends no key-up.
    void keyPressEvent(QKeyEvent* event) override {
        if (!view)
            return;
        const HWND window = view->GetSafeHwnd();
        const QtKeyMessage key = KeyMessageOf(*event, false);
        // A key without a virtual-key code sends no key-down, but its characters still go out
        // below.
        if (key.virtualKey)
            SendMessage(window, WM_KEYDOWN, key.virtualKey, MakeKeyParam(key.repeat, key.flags));
        for (const BYTE character : CharsOfKeyEvent(*event))
            if (view)
                SendMessage(window, WM_CHAR, character, MakeKeyParam(key.repeat, key.flags));
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (!view || event->isAutoRepeat())
            return;
        const QtKeyMessage key = KeyMessageOf(*event, true);
        if (key.virtualKey)
            SendMessage(view->GetSafeHwnd(), WM_KEYUP, key.virtualKey,
                        MakeKeyParam(key.repeat, key.flags));
    }
    void focusInEvent(QFocusEvent*) override {
        if (view)
            SendMessage(view->GetSafeHwnd(), WM_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent*) override {
        if (view)
            SendMessage(view->GetSafeHwnd(), WM_KILLFOCUS);
    }
    // Tab is a key of the text, not a step to the next widget.
    bool focusNextPrevChild(bool) override { return false; }
    // Qt tells of the pointer coming in only once, so the view is asked for its cursor here, as if
    // the mouse were over the client area.
    void enterEvent(QEnterEvent*) override {
        if (view)
            SendMessage(view->GetSafeHwnd(), WM_SETCURSOR, view->GetSafeHwnd().Value(),
                        static_cast<LPARAM>(MAKELONG(HTCLIENT, 0)));
    }

private:
    void Send(const QMouseEvent& event, UINT message) {
        // Presses and releases of other buttons are dropped, while moves pass with no button held,
        // because the view follows the pointer then too.
        if (!view || (message != WM_MOUSEMOVE && event.button() != Qt::LeftButton))
            return;
        const QPoint at = event.position().toPoint();
        const HWND window = view->GetSafeHwnd();
        // The sample's reference is available as the extra information for the messages sent in
        // this scope. Clearing the member at once ties a sample to one mouse event, so a later
        // plain mouse move does not carry it again.
        const ScopedMessageExtraInfo info(m_sample);
        m_sample = 0;
        // The cursor message goes before the button message, the order the window system itself
        // uses.
        if (message != WM_MOUSEMOVE)
            SendMessage(window, WM_SETCURSOR, window.Value(),
                        static_cast<LPARAM>(MAKELONG(HTCLIENT, static_cast<WORD>(message))));
        SendMessage(window, message, KeyFlags(event), MakePointParam(at.x(), at.y()));
    }
    WORD m_sample = 0; // the newest tablet sample since the last mouse message
};

// The argument of type T; a present argument of another type is the sender's fault. Null for
// either, and for none.
template <typename T>
const T* Argument(const ViewHintArg& argument) {
    const T* value = argument.Get<T>();
    // No argument at all is allowed here; a present one of the wrong type trips the check.
    ASSERT(value || argument.IsNone());
    return value;
}

// An object, a RectHint: none is the sender's fault too.
template <typename T>
T RequiredPointer(const ViewHintArg& argument) {
    const T* value = argument.Get<T>();
    ASSERT(value && *value);
    return value ? *value : nullptr;
}

// The edges saturate at the 16-bit limits instead of wrapping: a right edge of 32760 inflated by
// 20 becomes 32767, not a negative number.
RECT Inflated(const RECT& rect, int by) {
    return {SaturateToShort(rect.left - by), SaturateToShort(rect.top - by),
            SaturateToShort(rect.right + by), SaturateToShort(rect.bottom + by)};
}

// Widened by one pixel to the right and at the bottom: the window system's rectangles leave
// out their right and bottom edges, mapped corners include them.
RECT WithEdges(const RECT& rect) {
    // A mapped rectangle from 10 to 20 covers 11 pixels, so its right edge becomes 21.
    return {rect.left, rect.top, SaturateToShort(rect.right + 1), SaturateToShort(rect.bottom + 1)};
}

// A logical length (hundredths of an inch times 10, or document units) in pixels of area, at
// least 0; a length too long for the device counts as the largest.
int LengthPixels(const CCoordMapper& area, std::int32_t length) {
    const std::int16_t pixels = area.LogToDevLength(length);
    // NoValue16 is the mapper's mark for a result that does not fit 16 bits, so it must not be
    // used as a length; the sign of the input decides between the largest value and 0.
    if (pixels == NoValue16)
        return length > 0 ? 32767 : 0;
    return std::max<int>(pixels, 0);
}

// These hints put pixels straight into the store, so OnUpdate has to give them a device context;
// the others only invalidate or change state.
bool IsDrawingHint(LPARAM code) {
    return code == HintRectFeedback || code == HintSelectionMarks || code == HintObjectXor ||
           code == HintRuledLines;
}

bool IsAreaHint(LPARAM code) {
    // The first test relies on the numeric order of the hint codes: a code added between HintReset
    // and HintRememberObject is sent to the page areas as well.
    return (code >= HintReset && code <= HintRememberObject) || code == HintRulers ||
           code == HintRuledLines;
}

// The largest redraw margin of the root list's objects, in document units.
std::int32_t WidestRedrawMargin(CRectObList& root) {
    std::int32_t widest = 0;
    for (CObject* child : root)
        if (auto* object = dynamic_cast<CRectObList*>(child))
            widest = std::max<std::int32_t>(widest, object->GetRedrawMargin());
    // The margin is held in a unit ten times as coarse as document units, so a margin of 5 becomes
    // 50. Children that are not CRectObList objects are skipped.
    return widest * 10;
}

QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

// --- Construction and destruction ------------------------------------------------------------

CVornView::CVornView() : m_savedLogicalRect(EmptyLRect), m_savedDeviceRect{} {
    m_invalidRects.reserve(10);
}

// Cuts the links that lead back to this view before its parts go: the find dialog, the widget, the
// caret and the timers.
CVornView::~CVornView() {
    // The find dialog stands over this view's window and sends it its notifications.
    if (CVornDoc* document = GetVornDoc())
        document->CloseFindReplaceDialogsOf(this);
    // The widget may live on for a while after the view; with a null pointer its event handlers do
    // nothing.
    if (auto* widget = dynamic_cast<VornViewWidget*>(GetWidget()))
        widget->view = nullptr;
    delete m_caretBlink;
    // The caret is shared by the windows, so it is destroyed only when this view's window owns it.
    if (GetSafeHwnd() && SystemCaret().GetOwner() == GetSafeHwnd())
        SystemCaret().DestroyCaret();
    CancelAllTimers();
    m_palette.reset();
    m_invalidRects.clear();
    DeletePageAreas();
    m_encoder.Close();
    m_nextPageButton.Destroy();
    m_prevPageButton.Destroy();
    m_vertBar.Destroy();
    m_horzBar.Destroy();
    delete m_horzRuler;
    delete m_vertRuler;
}

void CVornView::OnDestroy() {
    // The window goes before the view object may, and no timer should fire for it in between.
    CancelAllTimers();
}

LRESULT CVornView::OnFindReplaceMessage(UINT message, FINDREPLACE* record) {
    CVornDoc* document = GetVornDoc();
    // Other messages, and a view without a CVornDoc, answer 0.
    if (message != FindReplaceMessage() || !document)
        return 0;
    return document->OnFindReplace(record);
}

QWidget* CVornView::NewWidget(QWidget* parent) {
    return new VornViewWidget(this, parent);
}

// --- The view and its surroundings -----------------------------------------------------------

CVornDoc* CVornView::GetDocument() const {
    CVornDoc* document = GetVornDoc();
    ASSERT(document);
    return document;
}

// The quiet form of GetDocument: null for no document or one of another type, for callers that can
// go on without it.
CVornDoc* CVornView::GetVornDoc() const {
    return dynamic_cast<CVornDoc*>(CQtView::GetDocument());
}

CFrameDocument* CVornView::GetFrameDocument() {
    CVornDoc* document = GetVornDoc();
    if (!document) {
        m_style.reset();
        return nullptr;
    }
    // The adapter holds a reference to its document, so it is made anew when the view has moved to
    // another one and dropped when there is none. The view keeps the ownership; the caller gets a
    // plain pointer.
    if (!m_style || &m_style->GetVornDoc() != document)
        m_style = std::make_unique<CVornDocStyle>(*document);
    return m_style.get();
}

CFrameServices* CVornView::GetFrame() {
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return nullptr;
    if (auto* own = dynamic_cast<CFrameServices*>(frame))
        return own;
    // A frame that offers no services of its own is wrapped in an adapter kept by the view,
    // renewed only when the parent frame has changed.
    if (m_frameServices.GetFrameWnd() != frame)
        m_frameServices = CChildFrameServices(frame);
    return &m_frameServices;
}

std::unique_ptr<CDC> CVornView::CreateClientDC() {
    // At least one pixel each way, since Qt cannot paint on an image without a size.
    return std::make_unique<CQtDC>(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1));
}

RECT CVornView::GetControlClientRect() const {
    return {0, 0, SaturateToShort(ClientWidth()), SaturateToShort(ClientHeight())};
}

void CVornView::OnControlCommand(UINT id) {
    SendMessage(GetSafeHwnd(), WM_COMMAND, id);
}

int CVornView::ClientWidth() const {
    const QWidget* widget = GetWidget();
    return widget ? widget->width() : 0;
}

int CVornView::ClientHeight() const {
    const QWidget* widget = GetWidget();
    return widget ? widget->height() : 0;
}

int CVornView::SystemScrollBarWidth() const {
    const QWidget* widget = GetWidget();
    // Before the widget exists the application's style gives the width.
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
}

// --- The class library's view operations -----------------------------------------------------

void CVornView::OnInitialUpdate() {
    CVornDoc* document = GetDocument();
    if (!document)
        return;
    // The steps below use the current document, which need not be this view's document when the
    // view is first updated.
    ScopedCurrentDocument current(document);
    // The remote view lays out its tool bar and box-input bar where the rulers would go, and
    // shows no ruler band: only the local view has rulers.
    if (!IsRemoteView()) {
        // Made once and kept: a second initial update runs Create on the same rulers.
        if (!m_horzRuler)
            m_horzRuler = new CHorzRuler;
        if (!m_vertRuler)
            m_vertRuler = new CVertRuler;
        m_horzRuler->Create(*this);
        m_vertRuler->Create(*this);
    }
    CreatePageArea();
    for (int element = 0; element < kSchemeElementCount; ++element)
        GetSchemeBrush(document->GetPageSetup().colorScheme, element);
    m_palette = std::make_unique<CPalette>();
    auto* app = dynamic_cast<CVornApp*>(CWinApp::Get());
    CopyPalette(app ? &app->m_palette : nullptr, *m_palette);
}

void CVornView::OnActivateView(BOOL active) {
    if (!active)
        return;
    // Activation is what switches the current document for good; elsewhere in this view it is set
    // only for a scope.
    if (CVornDoc* document = GetVornDoc())
        document->MakeCurrent();
    else if (auto* other = dynamic_cast<CModelDocument*>(CQtView::GetDocument()))
        CurrentDocument = other;
    RealizeViewPalette(FALSE);
    CWinApp* app = CWinApp::Get();
    // The message carries this view's handle, by which OnPaletteChanged recognises its own change
    // and leaves it alone.
    if (app && app->m_pMainWnd)
        SendMessage(app->m_pMainWnd->GetSafeHwnd(), WM_PALETTECHANGED, GetSafeHwnd().Value());
}

void CVornView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
    // Unwraps the general object of the class library into the typed argument; a call without an
    // object goes on with an empty argument.
    if (const auto* argument = dynamic_cast<const ViewHintArg*>(hintObject)) {
        OnUpdate(sender, hint, *argument);
        return;
    }
    ASSERT(!hintObject); // another kind of object is the sender's fault
    const ViewHintArg none;
    OnUpdate(sender, hint, none);
}

void CVornView::OnUpdate(CView*, LPARAM hint, const ViewHintArg& argument) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    // The low word is the hint code. The view-wide hints in the switch are obeyed only while the
    // high word is 0; the area hints after it do not look at the high word.
    const LPARAM code = LOWORD(hint);
    if (HIWORD(hint) == 0) {
        switch (code) {
        case HintFlushRemembered: {
            const HintValue* value = Argument<HintValue>(argument);
            const bool invalidate = value && value->value != 0;
            std::vector<RECT> remembered;
            // The list is emptied before it is used, so rectangles remembered from now on belong
            // to the next round. A missing argument or a value of 0 just forgets them.
            remembered.swap(m_invalidRects);
            m_invalidRects.reserve(10);
            if (invalidate)
                for (const RECT& rect : remembered)
                    InvalidateRect(rect, TRUE);
            return;
        }
        case HintNothing:
            return;
        case HintCancelPenHold:
            CancelTimer(PenTickTimer, 0);
            return;
        case HintStartPenHold:
            if (const HintTimer* timer = Argument<HintTimer>(argument))
                StartTimer(PenTickTimer, timer->periodMs, 0);
            return;
        case HintCursor:
            // Only the active view may set the cursor, or an inactive one would override it.
            if (AppServices().GetActiveVornView() == this)
                OnSetCursor();
            return;
        default:
            break;
        }
    }
    if (!IsAreaHint(code))
        return;
    // Handled before the loop over the areas, because it deletes what that loop would walk
    // through.
    if (code == HintDropPageAreas) {
        DeletePageAreas();
        return;
    }
    const auto eachArea = [&](CDC* dc) {
        for (POSITION position = m_pageAreas.GetHeadPosition(); position;) {
            auto* area = static_cast<CCoordMapper*>(m_pageAreas.GetNext(position));
            UpdateArea(code, argument, *area, dc);
        }
    };
    // The drawing hints share one device context for all the areas and are copied to the screen
    // once, after the last. The others get a null context, which UpdateArea tests for.
    if (IsDrawingHint(code))
        DrawOutsidePaint([&](CDC& dc) { eachArea(&dc); });
    else
        eachArea(nullptr);
    // Painted at once instead of waiting for the queue, so the content over the new lines does not
    // stay missing until a later paint.
    if (code == HintRuledLines)
        UpdateWindow();
}

void CVornView::UpdateArea(LPARAM code, const ViewHintArg& argument, CCoordMapper& area, CDC* dc) {
    switch (code) {
    case HintReset:
        // The mapping goes back to the origin before the ranges are worked out, and the caret is
        // made anew at the end, when the mapping it depends on is settled.
        UpdateMapping(0, 0, area);
        m_horzBar.SetScrollPos(0, TRUE);
        m_vertBar.SetScrollPos(0, TRUE);
        SetScrollBarRanges();
        InvalidateRect(area.GetDeviceRect(), TRUE);
        HideTextCaret();
        DestroyTextCaret();
        CreateTextCaret();
        ShowTextCaret();
        return;
    case HintObject:
    case HintRememberObject: {
        CRectObList* object = RequiredPointer<CRectObList*>(argument);
        RECT rect;
        if (!object || !ObjectDeviceRect(*object, area, rect))
            return;
        // One code repaints the object's place now; the other keeps the rectangle until
        // HintFlushRemembered decides whether to repaint it.
        if (code == HintObject)
            InvalidateRect(rect, TRUE);
        else
            m_invalidRects.push_back(rect);
        return;
    }
    case HintDeviceRect:
        if (const RECT* rect = Argument<RECT>(argument))
            InvalidateDeviceRect(*rect);
        else
            ASSERT(FALSE);
        return;
    case HintLogRect: {
        const LRect* logical = Argument<LRect>(argument);
        ASSERT(logical);
        RECT rect;
        if (logical && MapClipped(*logical, area, 0, rect))
            InvalidateRect(WithEdges(rect), TRUE);
        return;
    }
    case HintRect:
    case HintRectFeedback: {
        const RectHint* hint = RequiredPointer<const RectHint*>(argument);
        if (!hint)
            return;
        // Ten times the stored margin is in document units, which the area turns into pixels. The
        // same pixel margin is used for clipping and for widening, so ink just outside the area
        // still counts.
        const int margin = LengthPixels(area, std::int32_t{hint->m_margin} * 10);
        RECT rect;
        if (MapClipped(hint->m_rect, area, margin, rect))
            InvalidateRect(Inflated(rect, margin), TRUE);
        if (code == HintRectFeedback && dc) {
            // Drawing with this mode inverts, so the same frame drawn a second time restores the
            // pixels under it. The old mode is put back for whoever draws next.
            const int mode = dc->SetROP2(R2_NOTXORPEN);
            area.DrawLogRectFrame(*dc, hint->m_rect);
            dc->SetROP2(mode);
        }
        return;
    }
    case HintSelectionMarks:
        if (CRectObList* object = RequiredPointer<CRectObList*>(argument); object && dc)
            object->DrawSelection(dc, &area);
        return;
    case HintObjectXor:
        if (CRectObList* object = RequiredPointer<CRectObList*>(argument); object && dc) {
            // Inverting, as for the feedback frame: a second hint for an unchanged object takes
            // the first drawing away again.
            const int mode = dc->SetROP2(R2_NOTXORPEN);
            object->Draw(dc, &area);
            dc->SetROP2(mode);
        }
        return;
    case HintScrollRanges:
        SetScrollBarRanges();
        return;
    case HintRulers:
        // The view has one ruler band, so only the first page area serves it. A missing record
        // passes null on.
        if (&area == GetFirstPageArea()) {
            const auto* const* record = Argument<const RulerDescriptor*>(argument);
            ShowRulerBand(area, record ? *record : nullptr);
        }
        return;
    case HintRuledLines: {
        if (!dc)
            return;
        std::vector<LRect> lines;
        // The paper is drawn directly and reports the lines it drew; each line's rectangle is then
        // invalidated, so the objects crossing it are painted again on top.
        GetDocument()->DrawPaper(*dc, area, &lines);
        for (const LRect& line : lines) {
            RECT rect;
            if (MapClipped(line, area, 0, rect))
                InvalidateRect(WithEdges(rect), TRUE);
        }
        return;
    }
    default:
        return;
    }
}

bool CVornView::ObjectDeviceRect(CRectObList& object, const CCoordMapper& area, RECT& out) const {
    const LRect& bounds = object.GetBoundsRect();
    const LRect& frame = object.GetFrameRect();
    // A plain min/max union: EmptyLRect drops out, flat rectangles stay.
    const LRect united{std::min(bounds.left, frame.left), std::min(bounds.top, frame.top),
                       std::max(bounds.right, frame.right), std::max(bounds.bottom, frame.bottom)};
    // The larger of the two margins counts, never below 0: handles of 6 pixels and a redraw margin
    // of 2 give 6, which covers both the marks and the ink.
    const int margin =
        std::max<int>({object.GetHandleSize(),
                       LengthPixels(area, std::int32_t{object.GetRedrawMargin()} * 10), 0});
    RECT rect;
    if (!MapClipped(united, area, margin, rect))
        return false;
    out = Inflated(WithEdges(rect), margin);
    return true;
}

// Cuts the rectangle to what the area can show before mapping it, since device coordinates have 16
// bits. With an area from 0 to 8000 and a slack of 20, a line from -500000 to 500000 is mapped as
// -20 to 8020. False means nothing of it can be seen.
bool CVornView::MapClipped(const LRect& rect, const CCoordMapper& area, int margin, RECT& out) {
    LRect shown = area.DevToLogRect(area.GetDeviceRect(), FALSE);
    shown.NormalizeRect();
    LRect logical = area.GetLogicalRect();
    logical.NormalizeRect();
    // What the area can show: its device rectangle and its logical rectangle, with the margin
    // and a pixel or two of rounding around them.
    const std::int64_t slack =
        std::abs(std::int64_t{area.DevToLogLength32(SaturateToShort(margin + 2))});
    const std::int64_t left = std::min(shown.left, logical.left) - slack;
    const std::int64_t top = std::min(shown.top, logical.top) - slack;
    const std::int64_t right = std::max(shown.right, logical.right) + slack;
    const std::int64_t bottom = std::max(shown.bottom, logical.bottom) + slack;
    const std::int64_t l = std::max<std::int64_t>(rect.left, left);
    const std::int64_t t = std::max<std::int64_t>(rect.top, top);
    const std::int64_t r = std::min<std::int64_t>(rect.right, right);
    const std::int64_t b = std::min<std::int64_t>(rect.bottom, bottom);
    // Equal edges pass, so flat horizontal and vertical lines are kept; a rectangle outside the
    // range or turned inside out is refused.
    if (l > r || t > b)
        return false;
    const auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -0x7fffffff, 0x7fffffff));
    };
    out = area.LogToDevRect(LRect(narrow(l), narrow(t), narrow(r), narrow(b)), FALSE);
    return true;
}

void CVornView::OnDraw(CDC& dc) {
    CVornDoc* document = GetDocument();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    // Hidden while the page is drawn and shown again after the objects, so the caret is not caught
    // up in the drawing.
    HideTextCaret();
    ImagingKit().SetAutoColor(true);
    const BOOL created = EnsurePalette();
    CDisplay& display = ActiveDisplay();
    CPalette* previous = nullptr;
    const bool selected = m_palette && m_palette->HasHandle();
    if (selected) {
        previous = display.SelectPalette(m_palette.get(), true);
        display.RealizePalette();
        // A palette made only now changes the colours of parts outside this paint too, so the
        // whole view is queued for another one.
        if (created)
            InvalidateAll(FALSE);
    }
    for (POSITION position = m_pageAreas.GetHeadPosition(); position;) {
        auto* area = static_cast<CCoordMapper*>(m_pageAreas.GetNext(position));
        // The paper goes first in each area, since the objects lie on top of it.
        document->DrawPaper(dc, *area, nullptr);
        document->GetRootList().Draw(&dc, area);
    }
    // The correction boxes join here with their own work.
    ShowTextCaret();
    DrawCorrectionBoxes(dc);
    if (selected)
        display.SelectPalette(previous, false);
}

// --- Page areas ------------------------------------------------------------------------------

CCoordMapper* CVornView::AddPageArea() {
    // Starting values only; UpdateMapping replaces both rectangles with the fitted ones.
    const RECT device{0, 0, 1000, 1000};
    return m_pageAreas.Add(device, LRect(0, 0, 1000, 1000));
}

void CVornView::DeletePageAreas() {
    m_pageAreas.DeleteAll();
    m_printMappingSaved = false;
    // These two point into the list just emptied, so they have to be cleared with it.
    m_currentArea = nullptr;
    m_pressArea = nullptr;
}

BOOL CVornView::CreatePageArea() {
    DeletePageAreas();
    CCoordMapper* area = AddPageArea();
    if (!area)
        return FALSE;
    m_currentArea = area;
    // The remote view gets no vertical bar and no page buttons from this method.
    if (!IsRemoteView()) {
        m_vertBar.Create(*this, 1);
        m_prevPageButton.Create(*this, ID_PREV_PAGE);
        m_nextPageButton.Create(*this, ID_NEXT_PAGE);
    }
    // While a document is being created for a peer the ranges are left alone here.
    if (!AppServices().IsCreatingForPeer())
        UpdateScrollRanges(FALSE);
    return TRUE;
}

BOOL CVornView::UpdateMapping(std::int32_t x, std::int32_t y, CCoordMapper& area) {
    CVornDoc* document = GetVornDoc();
    ScopedCurrentDocument current(document);
    RECT drawArea;
    GetDrawArea(drawArea);
    // A zoomed area keeps the logical width it has; otherwise the page's full width is fitted to
    // the draw area.
    const std::int32_t width = m_zoomed ? area.GetLogicalRect().Width() : PageMetrics.width;
    const LRect extent = document ? document->GetExtent(FALSE) : EmptyLRect;
    const PageAreaFit fit = FitPageArea(drawArea, x, y, width, extent);
    area.SetDeviceRect(fit.device);
    area.SetLogicalRect(fit.logical);
    return TRUE;
}

void CVornView::GetDrawArea(RECT& out) const {
    // What the client area leaves after the rulers, the horizontal bar's height and the vertical
    // bar's width, so it changes whenever one of them does.
    out = DrawAreaOf(GetControlClientRect(), AreRulersShown(), m_horzBar.GetHeight(),
                     m_vertBar.GetWidth());
}

RECT CVornView::GetDrawArea() const {
    RECT area;
    GetDrawArea(area);
    return area;
}

CCoordMapper* CVornView::GetFirstPageArea() {
    return m_pageAreas.IsEmpty() ? nullptr : static_cast<CCoordMapper*>(m_pageAreas.GetHead());
}

// Width goes in as the present width and comes back as the needed one. On FALSE it is left
// untouched, whether because there is no document, no page area, or nothing to change.
BOOL CVornView::GetMinimumWidth(int& width, int height) const {
    CVornDoc* document = GetVornDoc();
    if (!document || m_pageAreas.IsEmpty())
        return FALSE;
    ScopedCurrentDocument current(document);
    const LRect extent = document->GetExtent(FALSE);
    // Subtracted in 64 bits: a top of -2000000000 and a bottom of 2000000000 are 4000000000 apart,
    // which the clamp below brings down to 0x7fffffff.
    const std::int64_t extentHeight =
        extent == EmptyLRect ? 0 : std::int64_t{extent.bottom} - extent.top;
    const int needed = MinimumClientWidth(
        width, height, PageMetrics.width,
        static_cast<std::int32_t>(std::clamp<std::int64_t>(extentHeight, -1, 0x7fffffff)),
        SystemScrollBarWidth());
    if (needed == 0)
        return FALSE;
    width = needed;
    return TRUE;
}

SIZE CVornView::GetMinimumWidth() const {
    int width = ClientWidth();
    const int height = ClientHeight();
    // An empty SIZE stands for no minimum, which OnSize of the frame receives as zeros.
    if (!GetMinimumWidth(width, height))
        return {};
    return {SaturateToShort(width), SaturateToShort(height)};
}

int CVornView::GetPageFitWidth(const RECT& client, BOOL whole) const {
    CVornDoc* document = GetVornDoc();
    if (!document || m_pageAreas.IsEmpty())
        return 0;
    ScopedCurrentDocument current(document);
    return PageFitWidth(client.bottom - client.top, PageMetrics.width, PageMetrics.height,
                        whole != FALSE, m_vertBar.GetWidth());
}

int CVornView::GetPageFitWidth(int clientHeight) const {
    // Only the height of the rectangle is used by the other form, so the remaining edges can be 0.
    return GetPageFitWidth(RECT{0, 0, 0, SaturateToShort(clientHeight)}, TRUE);
}

// --- Size ------------------------------------------------------------------------------------

void CVornView::RepositionControls() {
    m_horzBar.Reposition(*this);
    m_vertBar.Reposition(*this);
    m_prevPageButton.Reposition(*this);
    m_nextPageButton.Reposition(*this);
    // The ruler pointers are null in a remote view, so they may be used only after this test.
    if (AreRulersShown()) {
        m_horzRuler->Reposition(*this);
        m_vertRuler->Reposition(*this);
    }
}

void CVornView::OnSize(int, int) {
    ScopedCurrentDocument current(GetVornDoc());
    // A commit still waiting for its timer is carried out now, before the new size changes the
    // ranges and the layout.
    if (GetPendingTimers() & CommitTimer)
        OnTimer(CommitTimer);
    // The ranges come before the controls are placed, and the caret is made anew last, once the
    // new size has taken effect.
    SetScrollBarRanges();
    RepositionControls();
    InvalidateAll(TRUE);
    WidenPastShortHeight();
    HideTextCaret();
    DestroyTextCaret();
    CreateTextCaret();
    ShowTextCaret();
}

// A window so narrow for its height that the page area's logical height leaves the 16-bit
// range asks its frame for the width at which a whole page fits the height. A pane dragged
// below the splitter's smallest size is left alone: the end of the drag removes it.
void CVornView::WidenPastShortHeight() {
    const CCoordMapper* area = GetFirstPageArea();
    if (!area || area->GetLogicalRect().Height() <= 32766 || ClientWidth() < MinimumPaneSize)
        return;
    if (auto* frame = dynamic_cast<CVornFrame*>(GetParentFrame()))
        frame->SetLocalPaneWidth(GetPageFitWidth(ClientHeight()));
}

void CVornView::OnResizeEvent() {
    // The store has to have the new size before OnSize invalidates and draws against it.
    EnsureStore();
    OnSize(ClientWidth(), ClientHeight());
}

// --- Invalidation and painting ---------------------------------------------------------------

void CVornView::InvalidateDeviceRect(const RECT& rect) {
    InvalidateRect(WithEdges(rect), TRUE);
}

void CVornView::InvalidateInAllViews(const LRect& rect, int margin) {
    CVornDoc* document = GetDocument();
    if (!document)
        return;
    margin = std::max(margin, 0);
    for (POSITION position = m_pageAreas.GetHeadPosition(); position;) {
        const auto* area = static_cast<const CCoordMapper*>(m_pageAreas.GetNext(position));
        RECT device;
        if (!MapClipped(rect, *area, margin, device))
            continue;
        // The rectangle is worked out in this view's pixels and sent to the document's views as a
        // device rectangle, where InvalidateDeviceRect adds the edge pixel.
        ViewHintArg argument(Inflated(device, margin));
        document->UpdateAllViews(nullptr, HintDeviceRect, &argument);
    }
}

void CVornView::InvalidateRect(const RECT& rect, BOOL) {
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    const QRect target = ToQRect(rect).normalized() & client;
    // Empty or inverted rectangles and those outside the client area add nothing and start no
    // paint.
    if (rect.right <= rect.left || rect.bottom <= rect.top || target.isEmpty())
        return;
    m_invalid += target;
    SchedulePaint();
}

void CVornView::InvalidateAll(BOOL erase) {
    InvalidateRect(GetControlClientRect(), erase);
}

void CVornView::SchedulePaint() {
    auto* widget = dynamic_cast<VornViewWidget*>(GetWidget());
    // One queued paint serves all the invalidations made before it runs.
    if (!widget || m_paintScheduled)
        return;
    m_paintScheduled = true;
    // A paint comes when the queue has nothing else, as the window system's does.
    QTimer::singleShot(0, widget, [widget] {
        // Reached through the widget, which is also the timer's context: the timer dies with the
        // widget, and a view that has gone reads as null here.
        if (CVornView* view = widget->view) {
            // Cleared before painting, so that an invalidation made while painting can queue the
            // next one.
            view->m_paintScheduled = false;
            view->PaintInvalid();
        }
    });
}

void CVornView::UpdateWindow() {
    // Copied first, because PaintInvalid empties m_invalid and the region is still needed for the
    // immediate repaint.
    const QRegion region = m_invalid;
    PaintInvalid();
    QWidget* widget = GetWidget();
    if (widget && widget->isVisible() && !region.isEmpty())
        widget->repaint(region);
}

void CVornView::PaintInvalid() {
    EnsureStore();
    if (m_invalid.isEmpty())
        return;
    const QRegion region = m_invalid;
    // Emptied before the drawing starts: what OnDraw invalidates on its way is then kept for the
    // next paint instead of being wiped out.
    m_invalid = QRegion();
    CVornDoc* document = GetVornDoc();
    if (m_pageAreas.IsEmpty() || !document) {
        QPainter painter(&m_store);
        painter.setClipRegion(region);
        painter.fillRect(region.boundingRect(), ToQColor(kWindowColor));
    } else {
        ScopedCurrentDocument current(document);
        // Objects away from the repainted part are culled; the margin keeps the ink of wide
        // pens whose points lie just outside it.
        const QRect box = region.boundingRect();
        // QRect's right and bottom are the last pixels inside, so one is added: a box from 0, 100
        // wide, has right() 99 and gives an edge of 100.
        const RECT device{SaturateToShort(box.left()), SaturateToShort(box.top()),
                          SaturateToShort(box.right() + 1), SaturateToShort(box.bottom() + 1)};
        const std::int32_t margin = WidestRedrawMargin(document->GetRootList());
        for (POSITION position = m_pageAreas.GetHeadPosition(); position;) {
            auto* area = static_cast<CCoordMapper*>(m_pageAreas.GetNext(position));
            LRect cull = area->DevToLogRect(device, FALSE);
            cull.NormalizeRect();
            // Two pixels of rounding on top of the widest margin, in document units; abs covers a
            // mapping that gives negative lengths.
            const std::int32_t slack = margin + std::abs(area->DevToLogLength32(2));
            cull.InflateRect(slack, slack);
            area->SetCullRect(&cull);
        }
        {
            // The block ends the device context before the store is copied to the screen.
            CQtDC dc(m_store);
            dc.SetBrushOrg(m_brushOrigin.x, m_brushOrigin.y);
            dc.SetClipRegion(region);
            OnDraw(dc);
            // The repaint has wiped the inverted guide lines out of the clipped region, so they
            // are drawn again there; the clip keeps the rest of them from being inverted back.
            if (m_guides.shown) {
                const int mode = dc.SetROP2(R2_NOTXORPEN);
                DrawGuideLines(dc, m_guides);
                dc.SetROP2(mode);
            }
        }
        // The culling belongs to this paint only; left in place it would hide objects from later
        // drawing outside it.
        for (POSITION position = m_pageAreas.GetHeadPosition(); position;)
            static_cast<CCoordMapper*>(m_pageAreas.GetNext(position))->SetCullRect(nullptr);
        FollowRulers();
    }
    CopyToScreen(region);
}

void CVornView::CopyToScreen(const QRegion& region) {
    if (QWidget* widget = GetWidget())
        widget->update(region);
}

void CVornView::OnPaintEvent(const QRegion& region) {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    EnsureStore();
    QPainter painter(widget);
    painter.setClipRegion(region);
    const QRect box = region.boundingRect();
    // Copies the finished pixels only; the document is not drawn here, so uncovering the window
    // costs no redraw.
    painter.drawImage(box.topLeft(), m_store, box);
    // The caret over the copy, never into the store: the pixels under it inverted.
    const QRect caret = m_caretOnScreen & m_store.rect();
    if (m_caretPhaseOn && !caret.isEmpty() && region.intersects(caret)) {
        QImage under = m_store.copy(caret);
        under.invertPixels();
        painter.drawImage(caret.topLeft(), under);
    }
}

void CVornView::EnsureStore() {
    const int width = std::max(ClientWidth(), 1);
    const int height = std::max(ClientHeight(), 1);
    // A store of the right size is kept with its content, which makes this cheap enough to call
    // before every use.
    if (m_store.width() == width && m_store.height() == height)
        return;
    m_store = QImage(width, height, QImage::Format_RGB32);
    m_store.fill(ToQColor(kWindowColor));
    // The new image is blank, so everything has to be drawn again.
    InvalidateAll(TRUE);
}

const QImage& CVornView::GetStore() {
    EnsureStore();
    return m_store;
}

// Draws into the store without clipping and without touching m_invalid, then copies the whole
// widget at once, so feedback appears while the mouse is still moving.
void CVornView::DrawOutsidePaint(const std::function<void(CDC&)>& draw) {
    EnsureStore();
    {
        CQtDC dc(m_store);
        dc.SetBrushOrg(m_brushOrigin.x, m_brushOrigin.y);
        draw(dc);
    }
    QWidget* widget = GetWidget();
    if (widget && widget->isVisible())
        widget->repaint(); // the copy, at once
}

void CVornView::DrawOutsidePaint(const std::function<void(CDC&)>& draw, const RECT& copy) {
    EnsureStore();
    {
        CQtDC dc(m_store);
        dc.SetBrushOrg(m_brushOrigin.x, m_brushOrigin.y);
        draw(dc);
    }
    QWidget* widget = GetWidget();
    if (!widget || !widget->isVisible())
        return;
    // Only this part is copied now; drawing outside it stays in the store until a later copy
    // covers it.
    const QRect target = ToQRect(copy).normalized() & widget->rect();
    if (!target.isEmpty())
        widget->repaint(target); // the copy of that part, at once
}

// --- Palette ---------------------------------------------------------------------------------

BOOL CVornView::EnsurePalette() {
    // TRUE only when a palette was made by this call, from which OnDraw knows that the whole view
    // needs new colours.
    if (m_palette)
        return FALSE;
    m_palette = std::make_unique<CPalette>();
    auto* app = dynamic_cast<CVornApp*>(CWinApp::Get());
    CopyPalette(app ? &app->m_palette : nullptr, *m_palette);
    return TRUE;
}

int CVornView::RealizeViewPalette(BOOL background) {
    // Without a palette handle nothing is realized, and 0 tells the callers that no colours
    // changed.
    if (!m_palette || !m_palette->HasHandle())
        return 0;
    CDisplay& display = ActiveDisplay();
    CPalette* previous = display.SelectPalette(m_palette.get(), background != FALSE);
    const int count = static_cast<int>(display.RealizePalette());
    // The earlier palette is put back in the background, so this view's palette is selected only
    // for the moment of realizing it.
    display.SelectPalette(previous, true);
    display.RealizePalette();
    // Some entries were mapped anew, so the pixels already drawn may show other colours.
    if (count > 0)
        InvalidateAll(FALSE);
    return count;
}

BOOL CVornView::OnQueryNewPalette() {
    return RealizeViewPalette(FALSE) != 0 ? TRUE : FALSE;
}

void CVornView::OnPaletteChanged(HWND focus) {
    // A view that answered its own change would realize and announce it again; for a change made
    // elsewhere it takes what is left, as a background window.
    if (focus == GetSafeHwnd())
        return;
    RealizeViewPalette(TRUE);
}
