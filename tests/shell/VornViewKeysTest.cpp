// The writing view's keys, caret, focus and scrolling on the real view offscreen: what each
// sends to the peers, what it changes in the document and what the store shows.
#include "document/DocumentPacket.h"
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/CoordMapper.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/KeyMessages.h"
#include "platform/MessageWindow.h"
#include "platform/SystemCaret.h"
#include "platform/VirtualKeys.h"
#include "shell/VornView.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TypedTextViewFixture.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Collects the typed words in list order, each followed by a space, so "Hi" comes out as "Hi " and
// a document without text as an empty string. Ink in the root list is passed over.
std::string Words(CVornDoc& document) {
    std::string text;
    for (CObject* object : document.GetRootList())
        if (auto* block = dynamic_cast<CAbzatz*>(object))
            for (CObject* child : *block)
                if (auto* word = dynamic_cast<CLogos*>(child))
                    text += std::string(word->Text().c_str()) + ' ';
    return text;
}

class CVornViewKeysTest : public ::testing::Test {
protected:
    // The document is made new, given its tool and made current before the view is attached and
    // shown. The caret is reset last, after showing the view has laid out the text.
    CVornViewKeysTest() {
        EnsureQApplication();
        document = std::make_unique<CVornDoc>();
        document->m_bAutoDelete = FALSE;
        document->OnNewDocument();
        document->m_tool = ToolPen;
        document->MakeCurrent();
        view = std::make_unique<CVornView>();
        view->SetDocument(document.get());
        widget = ShowAtPageScale(*view);
        document->GetCaret().Reset();
    }
    // Takes things down in the reverse order: the view before its document, its queued events in
    // between, and the globals last, so that no test inherits them.
    ~CVornViewKeysTest() override {
        view.reset();
        ProcessEvents();
        document.reset();
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    // The packets sent, but the commit steps (43) that sizes, focus changes and scrolls run.
    std::vector<WORD> SentTypes() {
        std::vector<WORD> types;
        for (const auto& packet : Net().broadcasts) {
            const WORD type = PacketWord(packet.bytes, PacketTypeOffset);
            if (type != NET_DOC_INK_RECTS)
                types.push_back(type);
        }
        return types;
    }
    // The packet at index of SentTypes: its word at offset.
    WORD SentWord(std::size_t index, std::size_t offset) {
        for (const auto& packet : Net().broadcasts) {
            if (PacketWord(packet.bytes, PacketTypeOffset) == NET_DOC_INK_RECTS)
                continue;
            if (index-- == 0)
                return PacketWord(packet.bytes, offset);
        }
        return 0;
    }
    // Repaints everything at once and returns a copy. It is the reference picture against which
    // partial updates are compared.
    QImage Render() {
        view->InvalidateAll(TRUE);
        view->UpdateWindow();
        return view->GetStore().copy();
    }
    // A stroke at the given depth, so that the document reaches below it.
    void AddInkAt(std::int32_t y) {
        // The ink goes into the list without passing through the layout, so the bounds, the frame
        // and the scroll ranges derived from them are brought up to date by hand. The stroke
        // reaches from y to y + 300.
        auto* stroke = new CStroke;
        stroke->SetPenWidth(2);
        stroke->AddPoints(std::vector<LPoint>{{2000, y}, {2600, y + 300}});
        auto* cluster = new CCluster;
        cluster->AddStroke(stroke);
        CRectObList& root = document->GetRootList();
        JournalAddTail(cluster, root);
        root.RecalcBounds();
        root.GetFrameRect() = root.GetBoundsRect();
        view->SetScrollBarRanges();
    }

    // Declared first, so the fonts are in place before the constructor's body lays out text, and
    // go only after the destructor's body has freed the document.
    ScopedTextFonts m_fonts;
    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<CVornView> view;
    QWidget* widget = nullptr;
};

// --- Keys ------------------------------------------------------------------------------------

TEST_F(CVornViewKeysTest, TypedKeysSendTheirPacketsAndTypeTheText) {
    QTest::keyClicks(widget, "Hi");
    EXPECT_EQ(Words(*document), "Hi ");
    EXPECT_EQ(SentTypes(), (std::vector<WORD>{NET_DOC_KEYDOWN, NET_DOC_CHAR, NET_DOC_KEYUP,
                                              NET_DOC_KEYDOWN, NET_DOC_CHAR, NET_DOC_KEYUP}));
    // The key-down of 'H' carries 'H', the character the byte of its text.
    EXPECT_EQ(SentWord(0, 10), WORD{'H'});
    EXPECT_EQ(SentWord(1, 10), WORD{'H'});
    // The key code of a letter is its capital whichever case was typed, so only the character
    // packet tells 'i' from 'I'.
    EXPECT_EQ(SentWord(3, 10), WORD{'I'});
    EXPECT_EQ(SentWord(4, 10), WORD{'i'});
}

TEST_F(CVornViewKeysTest, WithoutThePenKeysDoNothingAndSendNothing) {
    Net().hasPen = FALSE;
    QTest::keyClicks(widget, "ab");
    // Sent straight to the window, so that the character handler's own check is tested and not
    // only the one at the key-down.
    SendMessage(view->GetSafeHwnd(), WM_CHAR, 'c', MakeKeyParam(1, 0));
    EXPECT_EQ(Words(*document), "");
    EXPECT_TRUE(SentTypes().empty());
}

TEST_F(CVornViewKeysTest, AReplayedKeyEditsWithADrawingToolAndLeavesTheTool) {
    document->m_tool = ToolBrush;
    view->ProcessChar('o', 1, 0);
    view->ProcessChar('k', 1, 0);
    // Moves the caret between the two letters, so the 'x' that follows turns "ok" into "oxk".
    // Typing at the end would give "okx".
    view->ProcessKeyDown(VK_LEFT, 1, 0);
    view->ProcessChar('x', 1, 0);
    EXPECT_EQ(Words(*document), "oxk ");
    EXPECT_EQ(document->m_tool, ToolBrush);
    EXPECT_TRUE(SentTypes().empty()); // workers send nothing
}

// --- Caret and focus -------------------------------------------------------------------------

TEST_F(CVornViewKeysTest, TheCaretIsOnlyInTheFocusedViewAndNeverInTheStore) {
    // Showing the view may have given it the focus, so it is taken away first to start from a
    // known state.
    SendMessage(view->GetSafeHwnd(), WM_KILLFOCUS);
    const QImage before = Render();
    view->ShowTextCaret();
    EXPECT_FALSE(SystemCaret().GetOwner() == view->GetSafeHwnd()); // no focus, no caret
    SendMessage(view->GetSafeHwnd(), WM_SETFOCUS);
    EXPECT_TRUE(SystemCaret().GetOwner() == view->GetSafeHwnd());
    EXPECT_TRUE(SystemCaret().IsVisible());
    EXPECT_FALSE(view->SystemCaretRect().isEmpty());
    view->ProcessChar('a', 1, 0);
    view->UpdateWindow();
    // Rendered with the caret on. The store must look the same after the caret is hidden and shown
    // again, so neither step may leave a mark in it.
    const QImage typed = Render();
    view->HideTextCaret();
    EXPECT_TRUE(view->SystemCaretRect().isEmpty());
    view->ShowTextCaret();
    view->UpdateWindow();
    EXPECT_EQ(view->GetStore(), typed);
    SendMessage(view->GetSafeHwnd(), WM_KILLFOCUS);
    EXPECT_FALSE(SystemCaret().GetOwner() == view->GetSafeHwnd());
    // Shows that the pictures do react to a typed letter; without this the equality above could
    // hold for two blank stores.
    EXPECT_NE(before, typed);
}

TEST_F(CVornViewKeysTest, LosingTheFocusCommitsThePendingInk) {
    SendMessage(view->GetSafeHwnd(), WM_SETFOCUS);
    // Five seconds is far longer than the test should take, so if the timer is gone afterwards,
    // the loss of focus ended it and not its expiry.
    view->StartTimer(CVornView::CommitTimer, 5000, FALSE);
    ASSERT_TRUE(view->GetPendingTimers() & CVornView::CommitTimer);
    SendMessage(view->GetSafeHwnd(), WM_KILLFOCUS);
    EXPECT_FALSE(view->GetPendingTimers() & CVornView::CommitTimer);
}

// --- Scrolling -------------------------------------------------------------------------------

TEST_F(CVornViewKeysTest, ScrollCodesStepByLinesAndClamp) {
    AddInkAt(0);
    AddInkAt(30000); // three pages
    CCoordMapper& area = *view->GetFirstPageArea();
    const CVornView::ScrollLimits limits = view->GetScrollLimits(area);
    ASSERT_GT(limits.vertical, 10);
    // A line is 500 units and a page step four lines, so paging down from 500 gives 2500. Dragging
    // the thumb and code 7 change nothing, whatever the position. A released thumb goes to
    // position times 500: 3 gives 1500.
    const struct {
        UINT code;
        int position;
        std::int32_t top; // after the step
    } steps[] = {
        {SB_LINEDOWN, 0, 500}, {SB_PAGEDOWN, 0, 2500},
        {SB_LINEUP, 0, 2000},  {SB_THUMBTRACK, 9, 2000},
        {7, 9, 2000},          {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},     {SB_THUMBPOSITION, 3, 1500},
    };
    for (const auto& step : steps) {
        view->ScrollView(2, step.code, step.position);
        EXPECT_EQ(area.GetLogicalRect().top, step.top) << step.code << " " << step.position;
    }
    // Beyond the range: clamped, and the shown rectangle ends at the extent's bottom.
    view->ScrollView(2, SB_THUMBPOSITION, 30000);
    // The last position is the one at which the bottoms of the view and the document meet, so no
    // empty space is scrolled in below.
    EXPECT_EQ(area.GetLogicalRect().bottom, document->GetExtent(FALSE).bottom);
    view->ScrollView(5, SB_LINEDOWN, 0); // no such bar
    EXPECT_TRUE(SentTypes().empty());
}

// The ruled lines' hatch moves with the picture, and the page's right and bottom edge pixels too.
TEST_F(CVornViewKeysTest, ALineStepLeavesTheStoreAsAFullRepaint) {
    AddInkAt(0);
    AddInkAt(9000);
    AddInkAt(20000);
    Render();
    for (const UINT code : {SB_LINEDOWN, SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP}) {
        // This area is still waiting to be painted when the picture moves, so it has to move along
        // with it. Repainted at its old place, it would leave stale pixels at the new one.
        view->InvalidateRect(RECT{100, 100, 300, 200}, TRUE); // pending from before the step
        view->ScrollView(2, code, 0);
        view->UpdateWindow();
        // Copied before Render paints over the store. A step that only shifts pixels and fills the
        // uncovered band must give the same picture as painting everything.
        const QImage scrolled = view->GetStore().copy();
        EXPECT_EQ(scrolled, Render()) << code;
    }
}

TEST_F(CVornViewKeysTest, TheScrollBarsNeedThePenAndSendPacket50) {
    AddInkAt(0);
    AddInkAt(30000);
    Net().hasPen = FALSE;
    // The pen is checked in the scroll bar's handler, which also sends the packet; ScrollView
    // itself moves the view and sends nothing.
    view->OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(view->GetFirstPageArea()->GetLogicalRect().top, 0);
    EXPECT_TRUE(SentTypes().empty());
    Net().hasPen = TRUE;
    view->OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(view->GetFirstPageArea()->GetLogicalRect().top, 500);
    EXPECT_EQ(SentTypes(), (std::vector<WORD>{NET_DOC_SCROLL}));
}

TEST_F(CVornViewKeysTest, ARectangleOutOfViewScrollsAtLeastOneLine) {
    AddInkAt(0);
    AddInkAt(30000);
    CCoordMapper& area = *view->GetFirstPageArea();
    const std::int32_t bottom = area.GetLogicalRect().bottom;
    // The rectangle sticks out by only 10 units, but the view moves in whole lines, so its top
    // goes to 500. The second rectangle lies above that, and one line back brings the top to 0.
    view->ScrollRectIntoView(LRect(1000, bottom - 10, 1100, bottom + 10));
    EXPECT_EQ(area.GetLogicalRect().top, 500);
    view->ScrollRectIntoView(LRect(1000, 200, 1100, 300));
    EXPECT_EQ(area.GetLogicalRect().top, 0);
}

TEST_F(CVornViewKeysTest, TheSavedViewStateComesBackAtItsOriginAndZoom) {
    AddInkAt(0);
    AddInkAt(30000);
    CCoordMapper& area = *view->GetFirstPageArea();
    // What a transfer carries: the sender's origin and its zoomed view.
    document->m_viewOrigin = LSize{0, 5000};
    document->m_rulersShown |= CVornDoc::SavedZoomedBit;
    view->UpdateScrollRanges(TRUE);
    EXPECT_TRUE(view->IsZoomedIn());
    EXPECT_TRUE(view->m_horzBar.IsCreated());
    EXPECT_EQ(area.GetLogicalRect().top, 5000);
    EXPECT_EQ(view->m_vertBar.GetScrollPos(), 10);
    // The saved state is used up by the first call: its bit is cleared, and the second call below
    // therefore starts at the top without the zoom.
    EXPECT_EQ(document->m_rulersShown, 1); // taken, the rulers flag kept
    // A file: nothing saved, the top at the page width.
    view->UpdateScrollRanges(TRUE);
    EXPECT_FALSE(view->IsZoomedIn());
    EXPECT_FALSE(view->m_horzBar.IsCreated());
    EXPECT_EQ(area.GetLogicalRect().top, 0);
}

TEST_F(CVornViewKeysTest, TextTypedOnTheFirstPageCountsOnePage) {
    QTest::keyClicks(widget, "Hello world");
    // The layout keeps an empty page after the content; it is not counted.
    ASSERT_GT(document->GetRootList().GetFrameRect().bottom, PageMetrics.height);
    EXPECT_EQ(view->LastPageNumber(), 0); // "Page : 1 of 1"
    // Five lines move the view 2500 units down. The page count depends on the content and must not
    // follow the scrolling.
    for (int i = 0; i < 5; ++i)
        view->ScrollView(2, SB_LINEDOWN, 0);
    EXPECT_EQ(view->LastPageNumber(), 0);
}

TEST_F(CVornViewKeysTest, PagesCountFromOneAndNextPageStopsAtTheEnd) {
    EXPECT_EQ(view->LastPageNumber(), 0); // "Page : 1 of 1"
    AddInkAt(0);
    // This ink lies deep enough to need a second page. Page numbers count from zero, so the last
    // one becomes 1.
    AddInkAt(12000);
    EXPECT_EQ(view->LastPageNumber(), 1);
    CCoordMapper& area = *view->GetFirstPageArea();
    view->OnNextPage();
    const std::int32_t top = area.GetLogicalRect().top;
    EXPECT_GT(top, 0);
    EXPECT_EQ(SentTypes().size(), 1u);
    view->OnNextPage(); // the last band: nothing moves, nothing goes
    EXPECT_EQ(area.GetLogicalRect().top, top);
    EXPECT_EQ(SentTypes().size(), 1u);
    view->OnPrevPage();
    EXPECT_EQ(area.GetLogicalRect().top, 0);
    view->OnPrevPage();
    // One packet went for the step forward and one for the step back. The second step back,
    // already at the top, moves nothing and sends nothing.
    EXPECT_EQ(SentTypes().size(), 2u);
}

} // namespace
