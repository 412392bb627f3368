/*
 * Arranges a document's local and remote views in a splitter of one or two panes. Requests arrive
 * as layout kinds, window sizes or a finished drag; planning functions decide from m_model and
 * measured sizes, and the frame then splits, deletes or replaces panes to match. The view flags
 * live in the document: they are read into m_model before planning and written back after a
 * change. While panes are rearranged the splitter's guard is up, and GetRemoteView answers null.
 */
#include "shell/VornFrame.h"

#include "model/MulDiv32.h"
#include "platform/Diagnostics.h"
#include "platform/Document.h"
#include "platform/SystemMetrics.h"
#include "shell/MainFrame.h"
#include "shell/PaneView.h"
#include "shell/QtView.h"
#include "shell/WinApp.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

IMPLEMENT_DYNCREATE(CVornFrame, CMDIChildWnd)

namespace {

CMainFrame* MainFrame() {
    CWinApp* app = CWinApp::Get();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// With at most two panes, in one row or one column, the sum is the pane's index: (0, 0) gives 0,
// and both (1, 0) and (0, 1) give 1.
int PaneIndex(int row, int column) {
    return row + column;
}

// Sets a flag for the scope.
template <typename T>
class Scoped {
public:
    // The old value is kept rather than assumed, so nested scopes restore properly, and the
    // destructor restores it on early returns as well.
    Scoped(T& flag, T value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~Scoped() { m_flag = m_old; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    T& m_flag;
    T m_old;
};

} // namespace

CVornFrame::CVornFrame() {
    // Without an application, or with a main window of another type, the frame simply joins no
    // list.
    if (CMainFrame* main = MainFrame())
        main->AddDocumentFrame(this);
}

CVornFrame::~CVornFrame() {
    if (CMainFrame* main = MainFrame())
        main->RemoveDocumentFrame(this);
}

QWidget* CVornFrame::OnCreateClient(QWidget* window, CDocument& document,
                                    const CRuntimeClass* viewClass) {
    CObject* made = viewClass->CreateObject();
    if (!made)
        return nullptr;
    // The cast is unchecked: viewClass has to name a class derived from CQtView. The pointer owns
    // the view until the splitter takes it over.
    std::unique_ptr<CQtView> local(static_cast<CQtView*>(made));
    // The frame and the document are set before the splitter creates the pane, so the view already
    // knows both when its window is made.
    local->SetParentFrame(this);
    local->SetDocument(&document);
    QWidget* client = m_splitter.Create(window, std::move(local));
    if (!client)
        return nullptr;
    m_splitter.onSplitRemoved = [this] { RestoreSinglePane(); };
    // Drops the active view before it is destroyed, or the frame would go on pointing to a deleted
    // view.
    m_splitter.onViewDestroying = [this](CQtView* view) {
        if (GetActiveView() == view)
            SetActiveView(nullptr, false);
    };
    SetActiveView(m_splitter.GetPane(0, 0), false);
    // From here until the first showing, OnSize lets sizes pass without planning.
    m_firstSize = true;
    return client;
}

CQtView* CVornFrame::GetLocalView() const {
    if (m_splitter.GetRowCount() == 1 && m_splitter.GetColumnCount() == 1)
        return m_splitter.GetPane(0, 0);
    // -1 marks a position that is not set, for which there is no pane to ask.
    if (m_model.localRow == -1 || m_model.localColumn == -1)
        return nullptr;
    return m_splitter.GetPane(m_model.localRow, m_model.localColumn);
}

CQtView* CVornFrame::GetRemoteView() const {
    // The guard test keeps callers away from a remote pane that is half way through being made or
    // replaced.
    if (!m_model.HasRemote() || m_splitter.m_guard ||
        m_splitter.GetRowCount() * m_splitter.GetColumnCount() == 1)
        return nullptr;
    return m_splitter.GetPane(m_model.remoteRow, m_model.remoteColumn);
}

CViewLayoutDocument* CVornFrame::LayoutDocument() const {
    // The document is reached through the local view, so without one ReadFlags gives 0 and
    // WriteFlags does nothing.
    CQtView* local = GetLocalView();
    return local ? dynamic_cast<CViewLayoutDocument*>(local->GetDocument()) : nullptr;
}

void CVornFrame::ReadFlags() {
    const CViewLayoutDocument* document = LayoutDocument();
    m_model.flags = document ? document->GetViewFlags() : 0;
}

void CVornFrame::WriteFlags() {
    if (CViewLayoutDocument* document = LayoutDocument())
        document->SetViewFlags(m_model.flags);
}

QSize CVornFrame::ClientSize() const {
    const QWidget* client = m_splitter.GetWidget();
    return client ? client->size() : QSize();
}

CPaneSizes CVornFrame::Sizes() const {
    const QSize client = ClientSize();
    CPaneView* view = AsPaneView(GetLocalView());
    // The last member tells the planner whether a local pane view exists, so that a page-fit width
    // of 0 is not mistaken for a measurement.
    return CPaneSizes{client.width(), client.height(), m_splitter.GetBarSize(),
                      view ? view->GetPageFitWidth(client.height()) : 0, view != nullptr};
}

bool CVornFrame::Split(const CSplit& split) {
    return split.kind == SplitKind::Row ? m_splitter.SplitRow(split.position)
                                        : m_splitter.SplitColumn(split.position);
}

bool CVornFrame::DeleteLast(SplitKind kind) {
    return kind == SplitKind::Row ? m_splitter.DeleteRow() : m_splitter.DeleteColumn();
}

void CVornFrame::PutRemoteView(int row, int column) {
    m_splitter.ReplaceView(row, column, GetPaneFactory().CreateRemoteView());
}

void CVornFrame::ActivateLocalView() {
    CQtView* local = GetLocalView();
    // The caret is rebuilt from nothing after the activation, because the local view may be a new
    // object that ReplaceView has just put in.
    SetActiveView(local);
    if (CPaneView* pane = AsPaneView(local)) {
        pane->HideCaret();
        pane->DestroyCaret();
        pane->CreateCaret();
        pane->ShowCaret();
    }
}

void CVornFrame::MoveToOrigin(int width, int height) {
    if (QMdiSubWindow* window = GetSubWindow())
        window->setGeometry(0, 0, width, height);
}

void CVornFrame::ApplyViewLayout(int kind, int show) {
    if (kind != 1 && kind != 2 && kind != 12)
        return;
    // Stays up until the function returns, whichever branch runs, and then goes back to its old
    // value.
    Scoped<WORD> guard(m_splitter.m_guard, 1);
    // The planners work on these flags, so they are fetched from the document first; the branches
    // that change them write them back.
    ReadFlags();
    if (kind == 1 && show)
        ShowRemote();
    else if (kind == 1)
        HideRemote();
    else if (kind == 2)
        Retile();
    else
        Swap();
}

void CVornFrame::ShowRemote() {
    if (m_model.HasRemote())
        return;
    // One widening at most: a frame that cannot grow splits at the width it has.
    std::optional<CSplit> split;
    for (bool widened : {false, true}) {
        // The sizes are measured anew on each pass, so the second plan sees the width the window
        // really got, which may be less than was asked for.
        const CShowPlan plan = PlanShowRemote(m_model, Sizes(), widened);
        if (plan.split) {
            split = plan.split;
            break;
        }
        const QMdiSubWindow* window = GetSubWindow();
        MoveToOrigin(*plan.widenTo, window ? window->height() : 0);
    }
    // A split that was not possible leaves the model describing one pane: no remote position, and
    // the local view at (0, 0).
    if (!split || !Split(*split)) {
        m_model.remoteColumn = m_model.remoteRow = -1;
        m_model.localColumn = m_model.localRow = 0;
        return;
    }
    // Splitting gives the new pane the splitter's own kind of view, so the remote view still has
    // to be put at the position in the model.
    PutRemoteView(m_model.remoteRow, m_model.remoteColumn);
    ActivateLocalView();
}

void CVornFrame::HideRemote() {
    const CHidePlan plan = PlanHideRemote(m_model);
    if (plan.nothing)
        return;
    if (plan.swapFirst) // the local view goes to pane (0, 0) before the last pane goes
        m_splitter.ReplaceView(0, 0, GetPaneFactory().CreateWritingView());
    // The splitter can only drop its last row or column, so pane (0, 0) is the one that survives;
    // that is why the local view had to be there first.
    DeleteLast(plan.remove);
    if (plan.swapFirst)
        WriteFlags();
    ActivateLocalView();
}

void CVornFrame::Retile() {
    const bool toSideBySide = (m_model.flags & ViewSideBySide) != 0;
    // Two columns are side by side and two rows are one above the other. When the panes already
    // stand as wanted, or there is no remote pane, only the flags need storing.
    const bool arranged =
        toSideBySide ? m_splitter.GetColumnCount() == 2 : m_splitter.GetRowCount() == 2;
    if (!m_model.HasRemote() || arranged) {
        WriteFlags();
        return;
    }
    const std::optional<CRetilePlan> plan = PlanRetile(m_model, Sizes());
    if (!plan)
        return;
    // The old split has to go before the other direction is split, since the frame keeps to two
    // panes. Pane (0, 0) lives through both steps, and the remote view is put in again only if the
    // plan says it was lost.
    DeleteLast(plan->removeLast);
    Split(plan->split);
    if (plan->replaceRemoteView)
        PutRemoteView(m_model.remoteRow, m_model.remoteColumn);
    if (plan->remoteColumnWidth)
        m_splitter.SetPaneSize(PaneIndex(m_model.remoteRow, m_model.remoteColumn),
                               *plan->remoteColumnWidth);
    WriteFlags();
    ActivateLocalView();
}

void CVornFrame::Swap() {
    // Rows times columns is 2 for one row of two panes or one column of two, and 1 for a single
    // pane, where there is nothing to swap.
    if (m_splitter.GetRowCount() * m_splitter.GetColumnCount() != 2)
        return;
    const SplitKind kind = m_splitter.GetRowCount() == 2 ? SplitKind::Row : SplitKind::Column;
    // Both pane sizes have to be read before DeleteLast, after which one of them no longer exists.
    const std::optional<CSplit> split =
        PlanSwap(m_model, m_splitter.GetPaneSize(0), m_splitter.GetPaneSize(1));
    if (!split)
        return;
    DeleteLast(kind);
    // The model already holds the swapped places here, so this asks where the local view is to go,
    // not where it was.
    const bool localFirst = PaneIndex(m_model.localRow, m_model.localColumn) == 0;
    m_splitter.ReplaceView(0, 0,
                           localFirst ? GetPaneFactory().CreateWritingView()
                                      : GetPaneFactory().CreateRemoteView());
    Split(CSplit{kind, split->position});
    // When the local view is first, the pane just split off has to become the remote one;
    // otherwise the remote view already fills pane (0, 0) and the new pane serves as the local
    // one.
    if (localFirst)
        PutRemoteView(m_model.remoteRow, m_model.remoteColumn);
    WriteFlags();
    ActivateLocalView();
}

// The drag can leave either view behind. If the remaining one is the remote view, a writing view
// takes its place, so the frame does not end up without a local view.
void CVornFrame::RestoreSinglePane() {
    ReadFlags();
    CPaneView* remaining = AsPaneView(m_splitter.GetPane(0, 0));
    const CRestorePlan plan =
        PlanRestoreSinglePane(m_model, remaining && remaining->IsRemoteView());
    if (plan.replaceRemaining) {
        Scoped<WORD> guard(m_splitter.m_guard, 1);
        m_splitter.ReplaceView(0, 0, GetPaneFactory().CreateWritingView());
    }
    WriteFlags();
    ActivateLocalView();
}

void CVornFrame::SetLocalPaneWidth(int width) {
    width = std::max(width, 1);
    // The remembered width is a 16-bit value, so 40000 is remembered as 32767, while the pane
    // itself is still given 40000.
    m_model.rememberedLocalWidth = static_cast<short>(std::min(width, 0x7fff));
    m_splitter.SetPaneSize(PaneIndex(m_model.localRow, m_model.localColumn), width);
    // The remote pane gets what is left beside the splitter bar: with a client 1000 wide, a bar of
    // 5 and a local width of 600, it gets 395.
    if (m_model.HasRemote() && (m_model.flags & ViewRemoteShown))
        m_splitter.SetPaneSize(PaneIndex(m_model.remoteRow, m_model.remoteColumn),
                               ClientSize().width() - m_splitter.GetBarSize() - width);
}

void CVornFrame::OnSize() {
    if (m_firstSize) {
        // Qt sizes a window just before it shows it; that size and the first one after the
        // showing (or after a fit) pass through.
        const QMdiSubWindow* window = GetSubWindow();
        if (window && window->isVisible())
            m_firstSize = false;
        return;
    }
    ReadFlags();
    QMdiSubWindow* window = GetSubWindow();
    CMDIFrameWnd* parent = GetMDIFrame();
    const QMdiArea* area = parent ? parent->GetMdiArea() : nullptr;
    if (!window || !area)
        return;
    CPaneView* view = AsPaneView(GetLocalView());
    const QSize client = ClientSize();
    CFrameSizes sizes;
    sizes.clientWidth = client.width();
    sizes.clientHeight = client.height();
    sizes.frameWidth = window->width();
    sizes.frameHeight = window->height();
    // What the window adds around its client area: a window 620 wide with a client of 600 has 20.
    // The planner needs it to turn client sizes into window sizes.
    sizes.decorationWidth = window->width() - client.width();
    sizes.decorationHeight = window->height() - client.height();
    sizes.mdiWidth = area->viewport()->width();
    sizes.mdiHeight = area->viewport()->height();
    sizes.barSize = m_splitter.GetBarSize();
    if (view) {
        const SIZE minimum = view->GetMinimumWidth();
        sizes.minimumClientWidth = minimum.cx;
        sizes.minimumClientHeight = minimum.cy;
        sizes.pageFitWidth = view->GetPageFitWidth(client.height());
    }
    sizes.scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    sizes.moving = m_moving;
    // The plan may ask for pane widths, a window move, or neither; each part is applied only when
    // it is present.
    const CSizePlan plan = PlanOnSize(m_model, sizes);
    if (plan.localColumnWidth)
        m_splitter.SetPaneSize(PaneIndex(m_model.localRow, m_model.localColumn),
                               *plan.localColumnWidth);
    if (plan.remoteColumnWidth && m_model.HasRemote())
        m_splitter.SetPaneSize(PaneIndex(m_model.remoteRow, m_model.remoteColumn),
                               *plan.remoteColumnWidth);
    // Moving the window brings OnSize again. The flag lets that inner call adjust the panes but
    // keeps it from starting another move.
    if (plan.moveTo && !m_moving) {
        Scoped<bool> moving(m_moving, true);
        MoveToOrigin(plan.moveTo->cx, plan.moveTo->cy);
    }
}

void CVornFrame::OnShowWindow(bool show) {
    if (!show || !m_firstSize)
        return;
    ReadFlags();
    const CViewLayoutDocument* document = LayoutDocument();
    // A frame made for a peer's document does not open its remote pane here, even when the flag
    // asks for it.
    if ((m_model.flags & ViewRemoteShown) && !(document && document->IsCreatedForPeer()))
        ApplyViewLayout(1, 1);
    m_firstSize = false;
}

void CVornFrame::FitToBackground(const RECT& background) {
    CPaneView* view = AsPaneView(GetLocalView());
    QMdiSubWindow* window = GetSubWindow();
    if (!window)
        return;
    const QRect geometry = window->geometry();
    // The right and bottom edges are exclusive, so they are worked out from the width: left 10 and
    // width 100 give 110, where QRect::right() would give 109.
    const RECT frame{ClampToShort(geometry.left()), ClampToShort(geometry.top()),
                     ClampToShort(geometry.left() + geometry.width()),
                     ClampToShort(geometry.top() + geometry.height())};
    const RECT area = view ? view->GetDrawArea() : RECT{};
    const std::optional<RECT> moved =
        PlanFitToBackground(view != nullptr, background, area.right - area.left, frame);
    if (!moved)
        return;
    // Set before the geometry changes, so that the OnSize it causes passes through and does not
    // plan the fitted size away again.
    m_firstSize = true;
    window->setGeometry(moved->left, moved->top, moved->right - moved->left,
                        moved->bottom - moved->top);
    // A frame wider than the MDI area widens the main window by the excess, up to the screen.
    CMDIFrameWnd* parent = GetMDIFrame();
    QMdiArea* mdi = parent ? parent->GetMdiArea() : nullptr;
    QMainWindow* main = parent ? parent->GetMainWindow() : nullptr;
    if (!mdi || !main)
        return;
    const int excess = moved->right - mdi->viewport()->width();
    if (excess <= 0)
        return;
    const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : main->width() + excess;
    // The main window grows up to the screen's width and never shrinks. At width 1000 with an
    // excess of 300, a screen of 1200 gives 1200, and a screen of 900 leaves it at 1000.
    main->resize(std::min(main->width() + excess, std::max(screenWidth, main->width())),
                 main->height());
}

void CVornFrame::SetAspectRatio(int ratio) {
    QMdiSubWindow* window = GetSubWindow();
    CMDIFrameWnd* parent = GetMDIFrame();
    const QMdiArea* mdi = parent ? parent->GetMdiArea() : nullptr;
    if (!window || !mdi)
        return;
    const QRect g = window->geometry();
    const RECT frame{ClampToShort(g.left()), ClampToShort(g.top()),
                     ClampToShort(g.left() + g.width()), ClampToShort(g.top() + g.height())};
    // The planner may answer that nothing has to move, and the window then keeps its geometry.
    if (const std::optional<RECT> moved = PlanAspectRatio(ratio, frame, mdi->viewport()->height()))
        window->setGeometry(moved->left, moved->top, moved->right - moved->left,
                            moved->bottom - moved->top);
}
