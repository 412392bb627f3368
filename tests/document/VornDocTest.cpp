/*
 * Checks how a document takes its tool settings, becomes and stops being the current one, closes,
 * and answers questions about tools. A document becomes current when it is made, and with it go
 * shared values that the tests read directly: CurrentDocument, PageMetrics, EraserWidth, the
 * default font and the journal. Settings are scripted in m_app before MakeDocument, because the
 * tool values are already in place when it returns. Recording parts write their calls into log,
 * which a test clears just before the step whose calls it compares. The later tests cover the
 * stroke collector and the wheel timers.
 */
#include "VornDocFixture.h"
#include "document/RecordingDocView.h"
#include "document/RecordingWordGroupCluster.h"
#include "document/ViewHints.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <functional>

namespace {

using CVornDocTest = VornDocFixture;

// Position of call in log, or -1.
int IndexOf(const std::vector<std::string>& log, const std::string& call) {
    // The whole text must match, arguments included, so "ShowToolInPenBar 2 0" is not found by its
    // call name alone. With repeated calls the first position is returned.
    const auto found = std::find(log.begin(), log.end(), call);
    return found == log.end() ? -1 : static_cast<int>(found - log.begin());
}

// The stroke is allocated here and deleted by no test; it goes away with the document that holds
// the list. The tests below add to a document's lists while that document is current.
CStroke* AddStroke(CRectObList& list) {
    auto* stroke = new CStroke;
    JournalAddTail(stroke, list);
    return stroke;
}

TEST_F(CVornDocTest, ANewDocumentWithoutSettingsHasTheBuiltInTools) {
    // A wrong value is planted in the shared width first, so the 2 expected below proves that
    // making a document without the setting writes the default rather than leaving what was there.
    EraserWidth = 9;
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());

    EXPECT_EQ(document->m_tool, ToolBrush);
    EXPECT_EQ(document->m_previousTool, ToolBrush);
    EXPECT_EQ(document->m_lastDrawingTool, ToolBrush);
    EXPECT_EQ(document->m_penWidth, 2);
    EXPECT_EQ(document->m_penColor, 0u);
    EXPECT_EQ(EraserWidth, 2);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(146));
    EXPECT_EQ(document->m_inkStroke.GetPenWidth(), 2);
    EXPECT_EQ(document->m_inkPen.GetLogPen().lopnStyle, PS_SOLID);
    EXPECT_EQ(document->m_acceptsPackets, 1);
    EXPECT_EQ(document->m_rulersShown, 1);

    const PageSetup& page = document->GetPageSetup();
    EXPECT_EQ(page.width, 8500);
    EXPECT_EQ(page.height, 11000);
    EXPECT_EQ(page.lineSpacing, 500);
    EXPECT_EQ(page.footer, 375);
    EXPECT_EQ(page.header, 375);
    // The height is negative, which in GDI asks for a character height rather than a cell height.
    // It is two thirds of the line spacing: 500 * 2 / 3 gives 333.
    EXPECT_EQ(DefaultFontHeight(*document), -333);
    EXPECT_EQ(m_fonts.GetDefaultFont(), document->GetDefaultFont());

    // Ready for its views: on the list, bars rebuilt, the first page as bounds.
    EXPECT_EQ(m_app.documents, std::vector<CVornDoc*>{document.get()});
    // These three checks ask whether the calls happened, not in which order. The numbers in the
    // pen bar call are the width and the colour.
    EXPECT_NE(IndexOf(log, "UpdateToolBar"), -1);
    EXPECT_NE(IndexOf(log, "ShowToolInPenBar 2 0"), -1);
    EXPECT_NE(IndexOf(log, "InitNetUserName"), -1);
    EXPECT_EQ(document->GetRootList().GetBoundsRect(), (LRect{0, 0, 8500, 11000}));
    EXPECT_EQ(CurrentDocument, document.get());
}

// Each row sets one value in its own CRecordingAppServices, so nothing carries over from the row
// before. The check then looks at the members that value must reach, which for a tool or a width
// is more than one.
TEST_F(CVornDocTest, FoundSettingsGiveTheirMembers) {
    const struct {
        const char* what;
        std::function<void(CRecordingAppServices&)> script;
        std::function<void(const CVornDoc&)> check;
    } cases[] = {
        {"the pen tool", [](CRecordingAppServices& app) { app.tool = ToolPen; },
         [](const CVornDoc& d) {
             // One setting fills the current, previous and last drawing tool, so toggling back
             // from a first command has a tool to return to.
             EXPECT_EQ(d.m_tool, ToolPen);
             EXPECT_EQ(d.m_previousTool, ToolPen);
             EXPECT_EQ(d.m_lastDrawingTool, ToolPen);
             EXPECT_EQ(d.m_cursor, HCURSOR::FromValue(142));
         }},
        {"a width of 20", [](CRecordingAppServices& app) { app.toolWidth = 20; },
         [](const CVornDoc& d) {
             EXPECT_EQ(d.m_penWidth, 20);
             EXPECT_EQ(d.m_inkStroke.GetPenWidth(), 20);
             EXPECT_EQ(d.m_inkPen.GetLogPen().lopnWidth, 20);
         }},
        {"a colour", [](CRecordingAppServices& app) { app.toolColor = RGB(10, 20, 30); },
         [](const CVornDoc& d) {
             EXPECT_EQ(d.m_penColor, RGB(10, 20, 30));
             EXPECT_EQ(d.m_inkStroke.GetColor(), RGB(10, 20, 30));
         }},
        {"an eraser width", [](CRecordingAppServices& app) { app.eraserWidth = 7; },
         [](const CVornDoc&) { EXPECT_EQ(EraserWidth, 7); }},
        {"tiled vertically, remote view first",
         [](CRecordingAppServices& app) { app.viewFlags = 2 | 4; },
         [](const CVornDoc& d) { EXPECT_EQ(d.m_viewFlags, 6); }},
        {"both option flags",
         [](CRecordingAppServices& app) {
             app.optionFlags = OptionImmediateRecognition | OptionRemoteWriting | 1;
         },
         [](const CVornDoc& d) {
             // The members hold 1, not the masked bit, and each is decided by its own bit: the
             // next row sets just one of the two options and leaves the other member 0.
             EXPECT_EQ(d.m_immediateRecognition, 1);
             EXPECT_EQ(d.m_remoteWriting, 1);
         }},
        {"remote writing only",
         [](CRecordingAppServices& app) { app.optionFlags = OptionRemoteWriting; },
         [](const CVornDoc& d) {
             EXPECT_EQ(d.m_immediateRecognition, 0);
             EXPECT_EQ(d.m_remoteWriting, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingAppServices app;
        c.script(app);
        // The replacement must be installed before MakeDocument. Being declared before the
        // document, it also outlives it: the document goes first at the end of the pass, then the
        // scope, then app.
        ScopedAppServices scope(app);
        auto document = MakeDocument();
        c.check(*document);
    }
}

TEST_F(CVornDocTest, TheEraserWidthIsSharedByAllDocuments) {
    // The three documents live at the same time, yet there is one width. It goes 7, then 2 for the
    // missing setting, then 12, so the document made last decides for the others too.
    m_app.eraserWidth = 7;
    auto first = MakeDocument();
    m_app.eraserWidth.reset();
    auto second = MakeDocument(); // a document without the setting starts from 2 again
    EXPECT_EQ(EraserWidth, 2);
    m_app.eraserWidth = 12;
    auto third = MakeDocument();
    EXPECT_EQ(EraserWidth, 12);
}

// Every setting is given a value that differs from the built-in default, so a single one that
// slipped through would show in the checks below.
TEST_F(CVornDocTest, ADocumentForAPeerSkipsTheSettings) {
    m_app.tool = ToolPen;
    m_app.toolWidth = 20;
    m_app.toolColor = RGB(1, 2, 3);
    m_app.eraserWidth = 9;
    m_app.viewFlags = 6;
    m_app.optionFlags = OptionImmediateRecognition | OptionRemoteWriting;
    m_app.page = PageSettingsRead{1, 11000, 8500, 1000, 1000, 1000, 150, 375, 375, 0, 700};
    m_app.creatingForPeer = TRUE;
    // The 5 differs from both the setting, 9, and the default, 2. That separates leaving the width
    // alone from reading the setting and from resetting it.
    EraserWidth = 5;

    auto document = MakeDocument();
    EXPECT_EQ(document->m_tool, ToolBrush);
    EXPECT_EQ(document->m_penWidth, 2);
    EXPECT_EQ(document->m_penColor, 0u);
    EXPECT_EQ(document->m_viewFlags, 0);
    EXPECT_EQ(document->m_immediateRecognition, 0);
    EXPECT_EQ(document->m_remoteWriting, 0);
    EXPECT_EQ(EraserWidth, 5); // shared: a peer's copy leaves it alone

    log.clear();
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(document->GetPageSetup(), PageSetup{}); // no page settings either
    // The list is exact. The toolbar and pen bar calls that an ordinary new document makes must be
    // absent here.
    EXPECT_EQ(log, (std::vector<std::string>{"AddDocument", "InitNetUserName"}));
}

TEST_F(CVornDocTest, AcceptedPageSettingsRefitTheFontAndNormalise) {
    m_app.page = PageSettingsRead{7, 11000, 8500, 1000, 1000, 1000, 150, 375, 375, 0, 700};
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    const PageSetup& page = document->GetPageSetup();
    // Neither 3 nor the 900 below is among the values read: the scheme 7 is brought down to 3 and
    // the bottom margin is recomputed. PageMetrics has to receive the recomputed margin, not the
    // one read.
    EXPECT_EQ(page.colorScheme, 3);
    EXPECT_EQ(page.lineSpacing, 700);
    EXPECT_EQ(page.bottom, 900);
    EXPECT_EQ(PageMetrics.bottom, 900);
    // The font follows the new spacing by the same two thirds: 700 * 2 / 3 is 466.7, rounded to
    // 467.
    EXPECT_EQ(DefaultFontHeight(*document), -467);

    m_app.page->left = 0; // refused as a whole
    auto refused = MakeDocument();
    ASSERT_TRUE(refused->OnNewDocument());
    // One bad margin discards the valid fields as well. The line spacing of 700 that was accepted
    // above is back at its default along with the rest.
    EXPECT_EQ(refused->GetPageSetup(), PageSetup{});
}

TEST_F(CVornDocTest, MakingADocumentCurrentSwitchesPageMetricsFontAndSnapping) {
    auto first = MakeDocument();
    auto second = MakeDocument();
    PageSetup tall;
    tall.height = 12000;
    tall.lineSpacing = 600;
    tall.halfLine = 300;
    second->SetPageSetup(tall);
    second->AdjustBottomMargin(); // current, bottom 1050
    EXPECT_EQ(CurrentDocument, second.get());
    EXPECT_EQ(PageMetrics.height, 12000);
    EXPECT_EQ(PageMetrics.halfLineSnap, 300);
    EXPECT_EQ(m_fonts.GetDefaultFont(), second->GetDefaultFont());
    // SnapDownToLine is static and works from the shared page values, so the same point gives a
    // different answer per current document. Here y 800 lands at 750 + 600 = 1350; after the
    // switch below it lands at 750 + 500 = 1250.
    EXPECT_EQ(CVornDoc::SnapDownToLine({0, 800}).y, 1350);

    first->MakeCurrent();
    EXPECT_EQ(CurrentDocument, first.get());
    EXPECT_EQ(PageMetrics.height, 11000);
    EXPECT_EQ(PageMetrics.lineSpacing, 500);
    EXPECT_EQ(m_fonts.GetDefaultFont(), first->GetDefaultFont());
    EXPECT_EQ(CVornDoc::SnapDownToLine({0, 800}).y, 1250);
    EXPECT_EQ(GetCurrentJournal(), first->GetJournal());
}

TEST_F(CVornDocTest, DestroyingTheCurrentDocumentLeavesNoneCurrent) {
    auto first = MakeDocument();
    auto second = MakeDocument();
    AddStroke(second->GetRootList());
    AddStroke(second->GetFloatingList());

    // Not current: the one current before stays so, with its page.
    first->MakeCurrent();
    // This document still holds strokes in two lists while another one is current. Clearing them
    // away must not leave the current document or its journal changed.
    second.reset();
    EXPECT_EQ(CurrentDocument, first.get());
    EXPECT_EQ(GetCurrentJournal(), first->GetJournal());

    AddStroke(first->GetRootList()); // destroyed without its close operation: nothing leaks
    first.reset();
    EXPECT_EQ(CurrentDocument, nullptr);
    EXPECT_EQ(GetCurrentJournal(), nullptr);
    EXPECT_TRUE(m_app.documents.empty());

    // The entry points that need a current document report it and still destroy.
    CDiagnosticCapture capture;
    DeleteWithUndo(new CStroke);
    EXPECT_EQ(capture.AssertionCount(), 1);
}

// A closed document is gone when OnCloseDocument returns, so it is made with plain new instead of
// being held by an owner, and closing must not be used afterwards until it is assigned again.
TEST_F(CVornDocTest, ClosingTheCurrentDocumentLeavesNoneCurrent) {
    auto other = MakeDocument();
    CVornDoc* closing = new CVornDoc; // auto-delete: the close operation destroys it
    AddStroke(closing->GetRootList());
    closing->OnCloseDocument();
    // The older document is still open but is not made current in its place. Code that runs after
    // a close has to expect null here.
    EXPECT_EQ(CurrentDocument, nullptr);

    // Closing a document that is not current keeps the current one.
    closing = new CVornDoc;
    other->MakeCurrent();
    closing->OnCloseDocument();
    EXPECT_EQ(CurrentDocument, other.get());
}

TEST_F(CVornDocTest, CloseStopsPacketsThenLeavesAndTellsTheViews) {
    CVornDoc* document = new CVornDoc;
    CRecordingDocFrame frame;
    CRecordingDocView local(document, &frame);
    CRecordingDocView remote(document, &frame, TRUE);
    ASSERT_TRUE(document->OnNewDocument());
    std::vector<int> acceptsAtCall;
    // The hook reads the flag during each network call, which is the one moment that shows whether
    // packets were already refused. Afterwards the document no longer exists to be asked.
    m_parts.nets.back()->onCall = [&](const char*) {
        acceptsAtCall.push_back(document->m_acceptsPackets);
    };
    log.clear();

    document->OnCloseDocument();
    // DisconnectAll and RemoveDocument appear twice: once for the close and once more when the
    // close destroys the document. Both therefore have to accept being repeated for the same
    // document.
    EXPECT_EQ(log, (std::vector<std::string>{"LeaveSession", "DisconnectAll", "RemoveDocument",
                                             "UpdateToolBar", "DisconnectAll", "RemoveDocument"}));
    EXPECT_EQ(acceptsAtCall.front(), 0);
    EXPECT_EQ(local.Hints(), std::vector<LPARAM>{HintDropPageAreas});
    EXPECT_EQ(remote.Hints(), std::vector<LPARAM>{HintDropPageAreas});
    EXPECT_TRUE(m_app.documents.empty());
    // Both views outlive the document here, and closing has already cleared their link, so this
    // test needs no SetDocument(nullptr) at its end.
    EXPECT_EQ(local.GetDocument(), nullptr);
}

TEST_F(CVornDocTest, PenButtonStatesGiveTheirCursorsAndHint) {
    auto document = MakeDocument();
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    // States 0 and 3 both end with no cursor, but 0 is a known state and tells the views while 3
    // does not. The call itself is logged for each row, known or not.
    const struct {
        int state;
        HCURSOR cursor;
        bool hint;
    } cases[] = {
        {1, HCURSOR::FromValue(149), true},
        {2, HCURSOR::FromValue(30982), true},
        {0, HCURSOR{}, true},
        {3, HCURSOR{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        view.updates.clear();
        log.clear();
        document->SetPenButtonState(c.state);
        EXPECT_EQ(document->m_penTokenCursor, c.cursor);
        EXPECT_EQ(view.Hints(), c.hint ? std::vector<LPARAM>{HintCursor} : std::vector<LPARAM>{});
        EXPECT_EQ(log, std::vector<std::string>{"SetPenButtonState " + std::to_string(c.state)});
    }
    // The view is destroyed before the document because it was declared later, so it is detached
    // by hand while both still exist.
    view.SetDocument(nullptr);
}

TEST_F(CVornDocTest, PendingInputRunsInThePaneThatTakesThePen) {
    auto document = MakeDocument();
    document->FlushPendingInput(); // no views: nothing
    CRecordingDocFrame frame;
    CRecordingDocView local(document.get(), &frame);
    document->FlushPendingInput();
    EXPECT_EQ(local.pendingActionsRun, 1);

    // With the flag set and just a local pane open, the flush does nothing instead of falling back
    // to that pane. The local count still being 1 at the end proves it.
    document->m_inkInRemoteView = 1;
    document->FlushPendingInput(); // no remote pane: nothing
    CRecordingDocView remote(document.get(), &frame, TRUE);
    document->FlushPendingInput();
    EXPECT_EQ(remote.pendingActionsRun, 1);
    EXPECT_EQ(local.pendingActionsRun, 1);
    remote.SetDocument(nullptr);
    local.SetDocument(nullptr);
}

TEST_F(CVornDocTest, FixingUpAfterALoadSetsCursorsAndScrollRanges) {
    auto document = MakeDocument();
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    // Members are set directly, as a load would leave them, so cursors and ink stroke are out of
    // step until FixUpAfterLoad derives them. The current cursor comes from m_tool, the saved one
    // from m_previousTool.
    document->m_tool = ToolEraser;
    document->m_previousTool = ToolRectangleSecond;
    document->m_penWidth = 7;
    // Cleared so that the check below can tell that FixUpAfterLoad makes the document current by
    // itself.
    CurrentDocument = nullptr;
    document->FixUpAfterLoad();
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(147));
    EXPECT_EQ(document->m_savedCursor, HCURSOR::FromValue(143));
    EXPECT_EQ(document->m_inkStroke.GetPenWidth(), 7);
    EXPECT_EQ(CurrentDocument, document.get());
    EXPECT_EQ(view.scrollRangeUpdates.size(), 1u);
    view.SetDocument(nullptr);
}

TEST_F(CVornDocTest, TheJournalEntryPointsReachTheCurrentDocument) {
    auto first = MakeDocument();
    auto second = MakeDocument();
    EXPECT_EQ(GetCurrentJournal(), second->GetJournal());
    first->MakeCurrent();
    EXPECT_EQ(GetCurrentJournal(), first->GetJournal());
    // The capture starts after a document is current. The same DeleteWithUndo call raises an
    // assertion when there is none, so a count of 0 shows that the document was found.
    CDiagnosticCapture capture;
    std::int32_t member = 0;
    RecordUndo(member);
    DeleteWithUndo(new CStroke);
    CStroke* made = NewStroke();
    ASSERT_NE(made, nullptr);
    DeleteWithUndo(made);
    EXPECT_EQ(capture.AssertionCount(), 0);

    // The answer follows the current document, not any open one: the first keeps its moving tool,
    // but the question turns false once the second is current.
    first->m_tool = ToolMoving;
    EXPECT_TRUE(IsCurrentDocMoving());
    second->MakeCurrent();
    EXPECT_FALSE(IsCurrentDocMoving());
}

// Covers codes 0 to 16. A command of 0 does not mean that the tool lacks a button: code 2 has the
// select cursor 148 and still gives 0. Codes 7 and 13 share command and cursor, and 10 and 14 have
// commands without being drawing tools. Several codes without a cursor of their own get 142, the
// pen's.
TEST_F(CVornDocTest, ToolLookups) {
    const struct {
        std::int16_t tool;
        UINT command;
        WORD cursor;
        BOOL drawing;
    } cases[] = {
        {0, 32830, 142, TRUE}, {1, 32790, 146, TRUE},   {2, 0, 148, FALSE},
        {3, 0, 142, FALSE},    {4, 0, 154, FALSE},      {5, 0, 142, FALSE},
        {6, 0, 142, FALSE},    {7, 32792, 143, TRUE},   {8, 32795, 145, TRUE},
        {9, 32793, 144, TRUE}, {10, 32794, 147, FALSE}, {11, 0, 159, FALSE},
        {12, 0, 142, FALSE},   {13, 32792, 143, TRUE},  {14, 32879, 165, FALSE},
        {15, 0, 142, FALSE},   {16, 0, 175, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(ToolCommand(c.tool), c.command);
        EXPECT_EQ(ToolCursor(c.tool), c.cursor);
        EXPECT_EQ(CVornDoc::IsDrawingTool(c.tool), c.drawing);
    }
}

// The rule has two steps. A drawing tool decides for itself, so the pen shows the lines and the
// others hide them; a tool that does not draw leaves the choice to the last drawing tool. Thus the
// eraser after the pen shows them, while the brush after the pen does not.
TEST_F(CVornDocTest, RuledLinesShowWithThePenAndAfterIt) {
    const struct {
        std::int16_t tool;
        std::int16_t lastDrawing;
        BOOL shows;
    } cases[] = {
        {ToolPen, ToolBrush, TRUE},
        {ToolSelect, ToolPen, TRUE},
        {ToolEraser, ToolPen, TRUE},
        {ToolSelect, ToolBrush, FALSE},
        {ToolBrush, ToolPen, FALSE},
        {ToolRectangle, ToolPen, FALSE},
        {ToolRectangleSecond, ToolPen, FALSE},
        {ToolLine, ToolPen, FALSE},
        {ToolEllipse, ToolPen, FALSE},
        {ToolSelect, ToolEllipse, FALSE},
    };
    auto document = MakeDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        document->m_tool = c.tool;
        document->m_lastDrawingTool = c.lastDrawing;
        EXPECT_EQ(document->ShowsRuledLines(), c.shows);
    }
}

} // namespace

namespace {

using CWordGroupClusterTest = VornDocFixture;

TEST_F(CWordGroupClusterTest, IsAClusterWhoseResetAlsoResetsTheGrouping) {
    auto document = MakeDocument();
    CWordGroupCluster& collector = document->GetCollector();
    EXPECT_EQ(RUNTIME_CLASS(CWordGroupCluster)->m_pBaseClass, RUNTIME_CLASS(CCluster));
    EXPECT_TRUE(collector.IsKindOf(RUNTIME_CLASS(CCluster)));

    CStroke stroke;
    // The same local stroke can be added twice because the cluster collects copies. That is also
    // why the collected strokes can be handed to DeleteWithUndo below, which a stack object could
    // not.
    EXPECT_EQ(collector.AddStroke(stroke, 0, 0, FALSE), 1);
    EXPECT_EQ(collector.AddStroke(stroke, 0, 0, TRUE), 1);
    EXPECT_EQ(collector.GetCount(), 2);
    // The cast relies on the fixture giving its documents the recording kind of collector.
    auto& recording = static_cast<CRecordingWordGroupCluster&>(collector);
    // Compared as a difference, since resets may already have been counted before this point.
    const int resets = recording.groupingResets;

    // The cluster's reset unlinks the strokes without deleting them; take them first.
    std::vector<CObject*> strokes;
    for (POSITION position = collector.GetHeadPosition(); position;)
        strokes.push_back(collector.GetNext(position));
    // Sets a flag so that the check over the full mask 0xFFFF has something to see cleared.
    collector.SetFlagsWord(CRectObList::FlagSelected);
    collector.Reset();
    EXPECT_EQ(collector.GetCount(), 0);
    EXPECT_EQ(collector.TestFlags(0xFFFF), 0);
    EXPECT_EQ(collector.GetBoundsRect(), EmptyLRect);
    EXPECT_EQ(recording.groupingResets, resets + 1);
    for (CObject* taken : strokes)
        DeleteWithUndo(taken);

    // Strokes still collected go with the document, through its journal.
    collector.AddStroke(stroke, 0, 0, FALSE);
    // With no current document a journalled delete would raise an assertion, so the document has
    // to supply its own journal while it is being destroyed.
    CurrentDocument = nullptr;
    CDiagnosticCapture capture;
    document.reset();
    EXPECT_EQ(capture.AssertionCount(), 0);
}

} // namespace

namespace {

TEST_F(CVornDocTest, ViewTimersGoToTheWheelThroughTheNetworkPart) {
    auto document = MakeDocument();
    ASSERT_EQ(m_parts.nets.size(), 1u);
    CRecordingNetDoc& net = *m_parts.nets.back();
    log.clear();
    // Success returns the timer's own id and failure 0, as the Windows SetTimer does for a window.
    // The recorder's answer decides which, and a refusal must reach the caller rather than be
    // hidden.
    EXPECT_EQ(document->SetWheelTimer(4, 100, nullptr), 4u);
    EXPECT_TRUE(document->KillWheelTimer(4, nullptr));
    net.wheelAnswer = FALSE;
    EXPECT_EQ(document->SetWheelTimer(16, 1000, nullptr), 0u);
    EXPECT_FALSE(document->KillWheelTimer(16, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"SetWheelTimer", "KillWheelTimer", "SetWheelTimer",
                                             "KillWheelTimer"}));
}

} // namespace
