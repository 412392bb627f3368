// The document frame's client: a dynamic splitter of at most two rows or two columns on a
// QSplitter. Splits add a new last row or column holding a new writing view; deletes remove the
// last one with its views. The frame's arrangements hold two panes at most, so one QSplitter
// whose orientation follows the split is enough.
#pragma once

#include "platform/WinTypes.h"
#include "shell/PaneModel.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class CQtView;
class QSplitter;
class QWidget;

class CFrameSplitter {
public:
    CFrameSplitter();
    ~CFrameSplitter();
    CFrameSplitter(const CFrameSplitter&) = delete;
    CFrameSplitter& operator=(const CFrameSplitter&) = delete;

    // Makes the splitter's window inside parent with first in pane (0, 0).
    QWidget* Create(QWidget* parent, std::unique_ptr<CQtView> first);
    QWidget* GetWidget() const;

    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    // The view at (row, column), or null outside the panes.
    CQtView* GetPane(int row, int column) const;
    // Where view stands; false when it is in no pane.
    bool FindPane(const CQtView* view, int& row, int& column) const;

    // Only from a single pane: the first pane gets position pixels (collapsed below the minimum).
    bool SplitRow(int position);
    bool SplitColumn(int position);
    // Removes the last row or column and its view; then, unless guarded, the restore hook.
    bool DeleteRow();
    bool DeleteColumn();
    // Destroys the view at (row, column) and puts view there.
    bool ReplaceView(int row, int column, std::unique_ptr<CQtView> view);

    // 0 without a window, else both borders and the bar.
    int GetBarSize() const;
    // The size along the split of pane 0 or 1; the program's sizes below the minimum collapse it.
    int GetPaneSize(int index) const;
    void SetPaneSize(int index, int size);

    // 1 while the frame rearranges the panes.
    WORD m_guard = 0;
    // Called after a delete that the frame did not make itself (the user's drag).
    std::function<void()> onSplitRemoved;
    // Called before a pane's view is destroyed.
    std::function<void(CQtView*)> onViewDestroying;

    // A drag of the bar ended: a pane left below the minimum is removed, and the other one
    // becomes pane (0, 0).
    void OnBarMoved();

private:
    bool Split(SplitKind kind, int position);
    bool RemovePane(int index);
    int PaneCount() const { return m_rows * m_columns; }

    QPointer<QSplitter> m_splitter;
    std::array<std::unique_ptr<CQtView>, 2> m_views; // pane (0, 0), then (1, 0) or (0, 1)
    int m_rows = 0;
    int m_columns = 0;
};
