/*
 * Holds one or two views in a single QSplitter, whose orientation is set at each split. The views
 * sit in two slots indexed by row plus column, which is unambiguous because rows and columns are
 * never both two. Create fills the first slot and a split puts a new writing view in the second.
 * Deletes, replacements and drags of the bar take a view out, calling onViewDestroying while it
 * still exists; onSplitRemoved follows a removed pane when m_guard is zero.
 */
#include "shell/FrameSplitter.h"

#include "shell/PaneView.h"
#include "shell/QtView.h"

#include <QSplitter>
#include <algorithm>

namespace {

constexpr int kBorderHeight = 1; // the border each side of the bar

// Takes a view's widget out of the splitter at once; the view deletes it later.
void Detach(CQtView& view) {
    if (QWidget* widget = view.GetWidget()) {
        // Hidden first, since a widget without a parent counts as a top-level window.
        widget->hide();
        widget->setParent(nullptr);
    }
}

} // namespace

CFrameSplitter::CFrameSplitter() = default;

CFrameSplitter::~CFrameSplitter() {
    // The views go before the splitter, because their widgets are its children and would otherwise
    // be deleted underneath them. If Qt has already deleted the splitter, the guarded pointer is
    // null and the delete does nothing.
    for (auto& view : m_views)
        view.reset();
    delete m_splitter.data();
}

QWidget* CFrameSplitter::Create(QWidget* parent, std::unique_ptr<CQtView> first) {
    if (m_splitter || !first)
        return nullptr;
    auto* splitter = new QSplitter(parent);
    m_splitter = splitter;
    splitter->setChildrenCollapsible(true);
    QObject::connect(splitter, &QSplitter::splitterMoved, [this] { OnBarMoved(); });
    QWidget* widget = first->CreateWidget(nullptr);
    if (!widget)
        return nullptr;
    splitter->addWidget(widget);
    m_views[0] = std::move(first);
    m_rows = m_columns = 1;
    return m_splitter;
}

QWidget* CFrameSplitter::GetWidget() const {
    return m_splitter;
}

CQtView* CFrameSplitter::GetPane(int row, int column) const {
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return nullptr;
    // (0, 0) gives slot 0, while (1, 0) and (0, 1) both give slot 1; the range check above lets
    // only the one that exists through.
    return m_views[static_cast<std::size_t>(row + column)].get();
}

bool CFrameSplitter::FindPane(const CQtView* view, int& row, int& column) const {
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if (view && GetPane(r, c) == view) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

bool CFrameSplitter::SplitRow(int position) {
    return Split(SplitKind::Row, position);
}

bool CFrameSplitter::SplitColumn(int position) {
    return Split(SplitKind::Column, position);
}

bool CFrameSplitter::Split(SplitKind kind, int position) {
    QSplitter* splitter = m_splitter;
    if (!splitter || PaneCount() != 1)
        return false;
    std::unique_ptr<CQtView> view = GetPaneFactory().CreateWritingView();
    QWidget* widget = view ? view->CreateWidget(nullptr) : nullptr;
    if (!widget)
        return false;
    const bool rows = kind == SplitKind::Row;
    const int total = rows ? splitter->height() : splitter->width();
    splitter->setOrientation(rows ? Qt::Vertical : Qt::Horizontal);
    splitter->addWidget(widget);
    // The frame and the document are passed on from the first pane, and must be in place before
    // OnInitialUpdate runs.
    view->SetParentFrame(m_views[0]->GetParentFrame());
    view->SetDocument(m_views[0]->GetDocument());
    view->OnInitialUpdate();
    m_views[1] = std::move(view);
    (rows ? m_rows : m_columns) = 2;
    // The first pane gets all the room, then SetPaneSize shares it out. With a height of 405 and a
    // handle of 5, the sizes start as 400 and 0; a position of 100, if not below the minimum, asks
    // for 100 and 300.
    splitter->setSizes({std::max(total - splitter->handleWidth(), 0), 0});
    SetPaneSize(0, position);
    return true;
}

bool CFrameSplitter::DeleteRow() {
    if (m_rows != 2 || !RemovePane(1))
        return false;
    if (!m_guard && onSplitRemoved)
        onSplitRemoved();
    return true;
}

bool CFrameSplitter::DeleteColumn() {
    if (m_columns != 2 || !RemovePane(1))
        return false;
    if (!m_guard && onSplitRemoved)
        onSplitRemoved();
    return true;
}

bool CFrameSplitter::RemovePane(int index) {
    if (PaneCount() != 2 || index < 0 || index > 1)
        return false;
    Detach(*m_views[static_cast<std::size_t>(index)]);
    if (onViewDestroying)
        onViewDestroying(m_views[static_cast<std::size_t>(index)].get());
    m_views[static_cast<std::size_t>(index)].reset();
    // The survivor moves to the first slot, so that a single pane is always (0, 0) and the second
    // slot is empty for the next split.
    if (index == 0)
        std::swap(m_views[0], m_views[1]);
    m_rows = m_columns = 1;
    return true;
}

bool CFrameSplitter::ReplaceView(int row, int column, std::unique_ptr<CQtView> view) {
    CQtView* old = GetPane(row, column);
    QSplitter* splitter = m_splitter;
    if (!old || !view || !splitter)
        return false;
    const auto index = static_cast<std::size_t>(row + column);
    const int at = splitter->indexOf(old->GetWidget());
    // Taken before the exchange and put back at the end, so the bar stays where it was.
    const QList<int> sizes = splitter->sizes();
    QWidget* widget = view->CreateWidget(nullptr);
    if (!widget || at < 0)
        return false;
    view->SetParentFrame(old->GetParentFrame());
    view->SetDocument(old->GetDocument());
    splitter->replaceWidget(at, widget); // takes the old widget out
    Detach(*old);
    if (onViewDestroying)
        onViewDestroying(old);
    // This assignment destroys the old view, so old must not be used from here on. The new view
    // gets its initial update once it can be found as a pane.
    m_views[index] = std::move(view);
    m_views[index]->OnInitialUpdate();
    splitter->setSizes(sizes);
    return true;
}

int CFrameSplitter::GetBarSize() const {
    const QSplitter* splitter = m_splitter;
    // A handle 5 pixels wide gives 7, with one border pixel on each side.
    return splitter ? 2 * kBorderHeight + splitter->handleWidth() : 0;
}

int CFrameSplitter::GetPaneSize(int index) const {
    const QSplitter* splitter = m_splitter;
    if (!splitter || index < 0 || index >= PaneCount())
        return 0;
    return splitter->sizes().value(index);
}

void CFrameSplitter::SetPaneSize(int index, int size) {
    QSplitter* splitter = m_splitter;
    if (!splitter || index < 0 || index >= PaneCount())
        return;
    QList<int> sizes = splitter->sizes();
    if (size < MinimumPaneSize)
        size = 0; // collapsed, not removed; a negative size counts as 0
    int total = 0;
    for (int each : sizes)
        total += each;
    // Sizes that are all zero would leave nothing to share out, so the splitter's own extent less
    // the handle stands in.
    if (total == 0) // not laid out yet
        total = (splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width()) -
                splitter->handleWidth();
    // The size is capped at the total and the other pane gets the rest: of 400, a request for 150
    // gives 150 and 250, and one for 500 gives 400 and 0.
    sizes[index] = std::min(size, total);
    if (sizes.size() == 2)
        sizes[1 - index] = total - sizes[index];
    splitter->setSizes(sizes);
}

// Reached from splitterMoved, which setSizes does not emit; a pane collapsed by SetPaneSize
// therefore stays until the user moves the bar.
void CFrameSplitter::OnBarMoved() {
    if (PaneCount() != 2)
        return;
    for (int index = 0; index < 2; ++index) {
        if (GetPaneSize(index) >= MinimumPaneSize)
            continue;
        RemovePane(index);
        if (!m_guard && onSplitRemoved)
            onSplitRemoved();
        // The loop must end after one removal, because the remaining view has become pane 0 and
        // the indexes no longer fit.
        return;
    }
}
