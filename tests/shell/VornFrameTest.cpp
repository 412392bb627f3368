// A real document frame in the main frame, offscreen: the remote pane stacked and side by side,
// swapped, re-tiled, hidden, and removed by the user's drag.
#include "shell/VornFrame.h"

#include "document/VornDoc.h"
#include "shell/PaneView.h"
#include "shell/QtView.h"
#include "shell/VornView.h"
#include "tests/shell/VornAppFixture.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QSplitter>
#include <algorithm>

namespace {

// Starts the application with one new document and holds on to its frame and document. Both
// pointers are plain: a test that closes the frame may compare them afterwards but not follow
// them.
class CVornFrameWindowTest : public VornAppFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Start(""));
        ProcessEvents();
        frame = dynamic_cast<CVornFrame*>(Frame().MDIGetActive());
        ASSERT_NE(frame, nullptr);
        document = dynamic_cast<CVornDoc*>(frame->GetActiveDocument());
        ASSERT_NE(document, nullptr);
        // Fixed sizes leave room for two panes either way; in a small offscreen window a pane
        // could be too small to be kept.
        Frame().GetMainWindow()->resize(1000, 800);
        frame->GetWidget()->setGeometry(0, 0, 700, 500);
        ProcessEvents();
    }

    // The views the frame names are those in its panes, the local one is active, and the
    // document holds the frame's flags.
    void ExpectConsistent(WORD flags, int rows, int columns) {
        const CPaneModel& m = frame->GetPaneModel();
        CFrameSplitter& splitter = frame->GetSplitter();
        EXPECT_EQ(splitter.GetRowCount(), rows);
        EXPECT_EQ(splitter.GetColumnCount(), columns);
        CQtView* local = frame->GetLocalView();
        ASSERT_NE(local, nullptr);
        EXPECT_FALSE(AsPaneView(local)->IsRemoteView());
        EXPECT_EQ(frame->GetActiveView(), local);
        EXPECT_EQ(document->GetViewFlags(), flags);
        // With one pane the model's rows and columns are not consulted: the local view must be in
        // the single pane, and the frame must name no remote view.
        if (rows * columns == 1) {
            EXPECT_EQ(local, splitter.GetPane(0, 0));
            EXPECT_EQ(frame->GetRemoteView(), nullptr);
            return;
        }
        EXPECT_EQ(local, splitter.GetPane(m.localRow, m.localColumn));
        CQtView* remote = frame->GetRemoteView();
        ASSERT_NE(remote, nullptr);
        EXPECT_EQ(remote, splitter.GetPane(m.remoteRow, m.remoteColumn));
        EXPECT_TRUE(AsPaneView(remote)->IsRemoteView());
        // First means the top or left pane, which is position 0, 0 in both tilings. That must
        // agree with the document's flag, so a swap that moves the panes and forgets the flag
        // fails here.
        const bool remoteFirst = m.remoteRow == 0 && m.remoteColumn == 0;
        EXPECT_EQ(remoteFirst, (flags & ViewRemoteFirst) != 0);
    }

    CVornFrame* frame = nullptr;
    CVornDoc* document = nullptr;
};

TEST_F(CVornFrameWindowTest, TheRemotePaneIsShownSwappedRetiledAndHidden) {
    EXPECT_NE(
        std::find(Frame().GetDocumentFrames().begin(), Frame().GetDocumentFrames().end(), frame),
        Frame().GetDocumentFrames().end());
    ExpectConsistent(0, 1, 1);

    document->SetViewFlags(ViewRemoteShown); // as the view command does before it calls
    frame->ApplyViewLayout(1, 1);
    ExpectConsistent(ViewRemoteShown, 2, 1);

    ASSERT_GT(frame->GetSplitter().GetPaneSize(0), 0);
    ASSERT_GT(frame->GetSplitter().GetPaneSize(1), 0);
    // Kind 12 swaps the panes and needs no flag set beforehand: the frame turns ViewRemoteFirst
    // over in the document itself. It is called again below to turn it back.
    frame->ApplyViewLayout(12, 0);
    ExpectConsistent(ViewRemoteShown | ViewRemoteFirst, 2, 1);

    // Kind 2 tiles afresh from the flags, so the caller changes ViewSideBySide first. The order of
    // the panes is kept, and two rows become two columns.
    document->SetViewFlags(ViewRemoteShown | ViewRemoteFirst | ViewSideBySide);
    frame->ApplyViewLayout(2, 0);
    ExpectConsistent(ViewRemoteShown | ViewRemoteFirst | ViewSideBySide, 1, 2);

    frame->ApplyViewLayout(12, 0);
    ExpectConsistent(ViewRemoteShown | ViewSideBySide, 1, 2);

    document->SetViewFlags(ViewRemoteShown);
    frame->ApplyViewLayout(2, 0);
    ExpectConsistent(ViewRemoteShown, 2, 1);

    frame->ApplyViewLayout(12, 0);
    // The caller drops the shown bit and leaves the other. Hiding clears ViewRemoteFirst too,
    // since no flags are expected to remain.
    document->SetViewFlags(ViewRemoteFirst); // hiding while the remote view is first
    frame->ApplyViewLayout(1, 0);
    ExpectConsistent(0, 1, 1);

    frame->ApplyViewLayout(7, 0); // other kinds only return
    ExpectConsistent(0, 1, 1);
}

TEST_F(CVornFrameWindowTest, ADragThatRemovesTheLocalPaneLeavesTheLocalViewAlone) {
    document->SetViewFlags(ViewRemoteShown | ViewSideBySide | ViewRemoteFirst);
    frame->ApplyViewLayout(1, 1);
    ExpectConsistent(ViewRemoteShown | ViewSideBySide | ViewRemoteFirst, 1, 2);

    auto* qt = static_cast<QSplitter*>(frame->GetSplitter().GetWidget());
    const QList<int> sizes = qt->sizes();
    // Takes the local pane down to 5 pixels while the sum stays the same. The remote view is
    // first, so the local pane is the second entry. Setting sizes in code is not a user's drag, so
    // OnBarMoved is called by hand.
    qt->setSizes({sizes[0] + sizes[1] - 5, 5}); // the local pane, last, dragged away
    frame->GetSplitter().OnBarMoved();
    // The pane dragged away was the local one, yet the local view is the one that stays. Only the
    // shown bit is cleared: unlike the hide command, a drag keeps the tiling and order bits.
    ExpectConsistent(ViewSideBySide | ViewRemoteFirst, 1, 1);
}

TEST_F(CVornFrameWindowTest, AViewTooNarrowForItsHeightAsksForTheWidthOfAWholePage) {
    document->SetViewFlags(ViewRemoteShown | ViewSideBySide);
    frame->ApplyViewLayout(1, 1);
    auto* view = dynamic_cast<CVornView*>(AsPaneView(frame->GetLocalView()));
    ASSERT_NE(view, nullptr);
    auto* qt = static_cast<QSplitter*>(frame->GetSplitter().GetWidget());
    const QList<int> sizes = qt->sizes();
    // Without ViewRemoteFirst the local pane is the first entry, the opposite of the test above.
    qt->setSizes({60, sizes[0] + sizes[1] - 60}); // the local pane, first, dragged narrow
    frame->GetSplitter().OnBarMoved();
    ProcessEvents();
    // Sixty pixels across would show a logical height far past the 16-bit range.
    const QWidget* pane = view->GetWidget();
    EXPECT_LE(view->GetFirstPageArea()->GetLogicalRect().Height(), 32766);
    EXPECT_GE(pane->width(), view->GetPageFitWidth(pane->height()));
    // Checks the splitter's own record as well as the widget, so that the widening is a change of
    // layout and not of the view alone.
    EXPECT_GE(frame->GetSplitter().GetPaneSize(0), view->GetPageFitWidth(pane->height()));
}

TEST_F(CVornFrameWindowTest, ClosingTheFrameTakesItOffTheList) {
    ASSERT_EQ(Frame().GetDocumentFrames().size(), 1U);
    app->OnFileNew();
    ProcessEvents();
    EXPECT_EQ(Frame().GetDocumentFrames().size(), 2U);
    // The frame is gone after this, so the last check uses its address for comparison alone. The
    // frame left on the list is the one OnFileNew made.
    frame->DestroyWindow();
    ProcessEvents();
    ASSERT_EQ(Frame().GetDocumentFrames().size(), 1U);
    EXPECT_NE(Frame().GetDocumentFrames().front(), frame);
}

} // namespace

namespace {

TEST_F(CVornFrameWindowTest, ADocumentWithTheRemoteBitOpensWithTheRemotePane) {
    // A plain pointer on purpose: the document deletes itself when it is closed at the end, so the
    // test must neither own nor delete it.
    auto* saved = new CVornDoc;
    ASSERT_TRUE(saved->OnNewDocument());
    // The flags have to be in place before LoadFrame, which has no layout argument; no
    // ApplyViewLayout call follows to bring the remote pane up.
    saved->SetViewFlags(ViewRemoteShown | ViewSideBySide); // as read from its file
    auto* opened = new CVornFrame;
    ASSERT_TRUE(opened->LoadFrame(Frame(), *saved, RUNTIME_CLASS(CVornView), frame->GetMenu()));
    opened->InitialUpdateFrame();
    ProcessEvents();
    EXPECT_EQ(opened->GetSplitter().GetColumnCount(), 2);
    EXPECT_NE(opened->GetRemoteView(), nullptr);
    // Opening the frame must not alter the flags; otherwise looking at a document would change
    // what it stores.
    EXPECT_EQ(saved->GetViewFlags(), ViewRemoteShown | ViewSideBySide);
    saved->OnCloseDocument();
    ProcessEvents();
}

} // namespace
