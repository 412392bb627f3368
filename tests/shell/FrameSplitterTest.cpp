// The document frame's splitter: splits and deletes on the last row or column, collapsed panes,
// and the user's drag that removes the split.
#include "shell/FrameSplitter.h"

#include "shell/PaneView.h"
#include "shell/QtView.h"
#include "tests/shell/ShellTestSupport.h"

#include <QSplitter>
#include <gtest/gtest.h>

namespace {

// Answers each size query with zero and is never remote, so the panes' sizes in these tests are
// not shaped by content. It needs both bases because the factory hands out a CQtView while the
// splitter's size questions belong to CPaneView.
class FixedView final : public CQtView, public CPaneView {
public:
    int GetPageFitWidth(int) const override { return 0; }
    SIZE GetMinimumWidth() const override { return {}; }
    RECT GetDrawArea() const override { return {}; }
    BOOL IsRemoteView() const override { return FALSE; }
};

// Only writing views are counted, so a count of 1 after a split also shows that the new pane was
// not a remote view.
class CountingFactory final : public CPaneFactory {
public:
    std::unique_ptr<CQtView> CreateWritingView() override {
        ++writing;
        return std::make_unique<FixedView>();
    }
    std::unique_ptr<CQtView> CreateRemoteView() override { return std::make_unique<FixedView>(); }
    int writing = 0;
};

class CFrameSplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQApplication();
        // The factory is set for the whole program, and the call returns the one before it.
        // TearDown must put that one back, or the program would keep a pointer to a member of a
        // destroyed fixture.
        m_previous = SetPaneFactory(&factory);
        auto first = std::make_unique<FixedView>();
        // Taken before the move, since first is empty once Create has the view.
        firstView = first.get();
        widget = splitter.Create(nullptr, std::move(first));
        ASSERT_NE(widget, nullptr);
        widget->resize(600, 400);
        splitter.onSplitRemoved = [this] { ++restored; };
    }
    void TearDown() override { SetPaneFactory(m_previous); }

    CountingFactory factory;
    CFrameSplitter splitter;
    QWidget* widget = nullptr;
    CQtView* firstView = nullptr;
    int restored = 0;

private:
    CPaneFactory* m_previous = nullptr;
};

TEST_F(CFrameSplitterTest, SplitsAddALastRowOrColumnWithAWritingView) {
    // The bar counts two units more than Qt's handle. The cast relies on Create returning the
    // QSplitter itself as a plain QWidget.
    EXPECT_EQ(splitter.GetBarSize(), 2 + static_cast<QSplitter*>(widget)->handleWidth());
    ASSERT_TRUE(splitter.SplitColumn(250));
    EXPECT_EQ(factory.writing, 1);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetPane(0, 0), firstView);
    EXPECT_NE(splitter.GetPane(0, 1), nullptr);
    EXPECT_EQ(splitter.GetPane(1, 0), nullptr);
    EXPECT_EQ(splitter.GetPaneSize(0), 250);
    EXPECT_FALSE(splitter.SplitRow(100)) << "two panes at most";
    EXPECT_FALSE(splitter.DeleteRow()) << "there is no second row";

    ASSERT_TRUE(splitter.DeleteColumn());
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    EXPECT_EQ(splitter.GetPane(0, 0), firstView);
    EXPECT_EQ(restored, 1);

    // A non-zero guard silences onSplitRemoved but not the removal: the row goes, while restored
    // stays at the 1 left by the column above.
    splitter.m_guard = 1;
    ASSERT_TRUE(splitter.SplitRow(150));
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_NE(splitter.GetPane(1, 0), nullptr);
    ASSERT_TRUE(splitter.DeleteRow());
    EXPECT_EQ(restored, 1) << "guarded";
}

TEST_F(CFrameSplitterTest, TheProgramsSmallSizesCollapseAPane) {
    ASSERT_TRUE(splitter.SplitColumn(300));
    // Sizes too small for a pane, negative ones included, all end as 0 and leave the column count
    // at 2.
    for (int size : {10, -5, 0}) {
        splitter.SetPaneSize(0, size);
        EXPECT_EQ(splitter.GetPaneSize(0), 0) << size;
        EXPECT_EQ(splitter.GetColumnCount(), 2) << "collapsed, not removed";
    }
}

TEST_F(CFrameSplitterTest, ReplacingAViewKeepsThePane) {
    ASSERT_TRUE(splitter.SplitRow(200));
    auto other = std::make_unique<FixedView>();
    CQtView* replacement = other.get();
    ASSERT_TRUE(splitter.ReplaceView(1, 0, std::move(other)));
    EXPECT_EQ(splitter.GetPane(1, 0), replacement);
    EXPECT_EQ(splitter.GetPane(0, 0), firstView);
    // The split is by rows, so there is no pane at row 0, column 1, and the replacement is
    // refused.
    EXPECT_FALSE(splitter.ReplaceView(0, 1, std::make_unique<FixedView>()));
}

TEST_F(CFrameSplitterTest, ADragBelowTheMinimumRemovesTheSplit) {
    struct Case {
        int dragged; // the pane the drag leaves too small
        WORD guard;
        int restores;
    };
    // Either pane can be the one that vanishes, and a guarded drag still removes it but reports
    // nothing. Each case splits again, so it needs the one before it to have ended with a single
    // column.
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        restored = 0;
        splitter.m_guard = c.guard;
        ASSERT_TRUE(splitter.SplitColumn(300));
        // Noted before the drag, because the survivor moves: when pane 0 is dragged away, the view
        // of column 1 must turn up at (0, 0).
        CQtView* survivor = splitter.GetPane(0, 1 - c.dragged);
        auto* qt = static_cast<QSplitter*>(widget);
        QList<int> sizes = qt->sizes();
        sizes[c.dragged] = 12;
        sizes[1 - c.dragged] = 580;
        qt->setSizes(sizes);
        // QSplitter does not emit splitterMoved for setSizes, so the handler a real drag would
        // reach is called by hand.
        splitter.OnBarMoved();
        EXPECT_EQ(splitter.GetColumnCount(), 1) << c.dragged;
        EXPECT_EQ(splitter.GetPane(0, 0), survivor) << c.dragged;
        EXPECT_EQ(restored, c.restores) << c.dragged;
    }
}

} // namespace
