#include "ClipboardFixture.h"
#include "document/RecordingNetDoc.h"
#include "platform/CmdTarget.h"
#include "tests/support/PacketLoopback.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <iterator>

namespace {

using CVornDocEditTest = ClipboardFixture;

CRecordingNetDoc& NetOf(CVornDoc& document) {
    return dynamic_cast<CRecordingNetDoc&>(document.GetNetDoc());
}

CCmdUI Update(CVornDoc& document, UINT id) {
    CCmdUI ui(id);
    ui.DoUpdate(document);
    return ui;
}

TEST_F(CVornDocEditTest, UpdateRulesFollowTheSelectionAndTheRightToEdit) {
    struct Row {
        int selected;
        BOOL hasPen;
        UINT breakButton; // the button after Break's rule
        UINT joinButton;  // after Join's rule
        int buttonState;
        bool breakItem, joinItem, cutCopyDelete;
    };
    for (const Row& row : {Row{0, TRUE, 32828, 32828, 1, true, false, false},
                           Row{1, TRUE, 32828, 32828, 1, true, false, true},
                           Row{2, TRUE, 32829, 32829, 1, false, true, true},
                           Row{0, FALSE, 32828, 32829, 0, false, false, false},
                           Row{2, FALSE, 32828, 32829, 0, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << row.selected << " selected, pen " << row.hasPen);
        document->ClearSelection(0);
        for (int k = 0; k < row.selected; ++k)
            document->SelectObject(W(k), nullptr, 0);
        NetOf(*document).hasPen = row.hasPen;
        EXPECT_EQ(Update(*document, 32828).IsEnabled(), row.breakItem);
        EXPECT_EQ(m_app.breakJoinCommand, row.breakButton);
        EXPECT_EQ(m_app.breakJoinState, row.buttonState);
        EXPECT_EQ(Update(*document, 32829).IsEnabled(), row.joinItem);
        EXPECT_EQ(m_app.breakJoinCommand, row.joinButton);
        for (UINT id : {57635u, 57634u, 32800u})
            EXPECT_EQ(Update(*document, id).IsEnabled(), row.cutCopyDelete) << id;
        EXPECT_FALSE(Update(*document, 57643).IsEnabled()); // Undo
    }
    NetOf(*document).hasPen = TRUE;
    // Paste by what the clipboard offers.
    EXPECT_FALSE(Update(*document, 57637).IsEnabled());
    clipboard.SetRawText("text");
    EXPECT_TRUE(Update(*document, 57637).IsEnabled());
    clipboard.Clear();
    clipboard.SetRaw(CVornDoc::PrivateClipFormat, {1});
    EXPECT_TRUE(Update(*document, 57637).IsEnabled());
    // Find Next and Find Prev want a find string.
    m_app.GetFindTextRef()->Empty();
    EXPECT_FALSE(Update(*document, 32856).IsEnabled());
    EXPECT_FALSE(Update(*document, 32855).IsEnabled());
    EXPECT_TRUE(Update(*document, 57636).IsEnabled());
    *m_app.GetFindTextRef() = CString("aaaa");
    EXPECT_TRUE(Update(*document, 32856).IsEnabled());
}

TEST_F(CVornDocEditTest, CopyLeavesTheDocumentAndTheSelectionAsTheyWere) {
    document->SelectObject(W(1), nullptr, 0);
    const std::string before = Tree();
    document->OnCmdMsg(57634, CN_COMMAND, nullptr, false);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    EXPECT_EQ(document->m_selection.GetHead(), W(1));
    EXPECT_TRUE(W(1)->IsSelected());
    EXPECT_FALSE(PrivateBlock().empty());
}

TEST_F(CVornDocEditTest, PasteTwiceEntersAndLeavesThePasteTool) {
    const std::vector<BYTE> block = CopiedBlock(drawing); // not text: it follows the pen
    document->OnPen();
    document->OnCmdMsg(57637, CN_COMMAND, nullptr, false);
    EXPECT_EQ(document->m_tool, ToolPaste);
    EXPECT_EQ(Update(*document, 57637).GetCheck(), 1);
    EXPECT_EQ(document->GetFloatingList().GetCount(), 1);
    document->OnCmdMsg(57637, CN_COMMAND, nullptr, false);
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_TRUE(document->GetFloatingList().IsEmpty());
    EXPECT_EQ(log.back(), "CheckToolBarControl 57637 0");
}

TEST_F(CVornDocEditTest, PastedTextReplacesTheSelectionOnTheCaretsBaseline) {
    clipboard.SetRawText(std::string("zz\0", 3));
    document->SelectObject(W(8), nullptr, 0); // "hh" of block B
    document->OnCmdMsg(57637, CN_COMMAND, nullptr, false);
    EXPECT_EQ(document->m_tool, ToolBrush); // dropped at once: the tool is back
    ASSERT_EQ(blockB->GetCount(), 2);
    auto* pasted = static_cast<CLogos*>(blockB->GetTail());
    EXPECT_EQ(pasted->Text(), CString("zz"));
    EXPECT_EQ(pasted->GetBoundsRect().top + pasted->GetBaseLineOffset(), BaseLine(6));
    EXPECT_GT(pasted->GetLeadingSpace(), 0);
    EXPECT_EQ(caret().GetWord(), pasted);
}

TEST_F(CVornDocEditTest, BreakAfterTheLastCharacterLeavesTheBlockWithoutANewOne) {
    Put(8, 2); // after "hh", the end of block B
    const std::size_t blocks = document->GetRootList().GetCount();
    document->SplitTextBlock();
    EXPECT_EQ(static_cast<std::size_t>(document->GetRootList().GetCount()), blocks);
    EXPECT_EQ(caret().GetTextBlock(), nullptr);
    EXPECT_EQ(caret().GetWord(), nullptr);
    // From the menu, Break types Enter in the local view.
    document->OnCmdMsg(32828, CN_COMMAND, nullptr, false);
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back().worker, "ProcessChar");
    EXPECT_EQ(view->calls.back().args.front(), 13);
}

TEST_F(CVornDocEditTest, DeleteFromTheMenuPressesTheDeleteKeyAndDeletesAcrossBlocks) {
    document->SelectObject(W(1), nullptr, 0);
    document->OnCmdMsg(32800, CN_COMMAND, nullptr, false);
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back().worker, "ProcessKeyDown");
    EXPECT_EQ(view->calls.back().args.front(), 0x2E);

    // The text editor's side: a selection from the end of A into the start of B joins them.
    document->ClearSelection(0);
    document->SelectObject(W(6), nullptr, 0);
    document->SelectObject(W(7), nullptr, 0);
    const int blocks = document->GetRootList().GetCount();
    document->DeleteSelection(1);
    EXPECT_EQ(document->GetRootList().GetCount(), blocks - 1);
    EXPECT_TRUE(document->IsSelectionEmpty());
}

TEST_F(CVornDocEditTest, CutThatTheClipboardRefusesChangesNothing) {
    clipboard.SetRawText("kept");
    clipboard.refusePut = true;
    document->SelectObject(W(1), nullptr, 0);
    const std::string before = Tree();
    document->OnCmdMsg(57635, CN_COMMAND, nullptr, false);
    EXPECT_EQ(Tree(), before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes().front().text.find("clipboard"), std::string::npos);
    ASSERT_NE(clipboard.Block(CF_TEXT), nullptr);
    EXPECT_EQ(clipboard.Block(CF_TEXT)->size(), 4u);

    clipboard.refusePut = false;
    document->OnCmdMsg(57635, CN_COMMAND, nullptr, false);
    EXPECT_NE(Tree(), before);
    EXPECT_EQ(blockA->GetCount(), 6);
    EXPECT_FALSE(PrivateBlock().empty());
}

// --- Replay at a peer ---------------------------------------------------------------------------

std::string SavedBytes(CVornDoc& document, const TempDir& dir, const char* name) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(document.OnSaveDocument(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CVornDocEditTest, CommandsReplayedAtAPeerLeaveTheSameFileAndThePeersClipboard) {
    // b is a copy of a, made the same way.
    std::unique_ptr<CVornDoc> a = std::move(document);
    BuildDocument();
    std::unique_ptr<CVornDoc> b = std::move(document);
    document = std::move(a);
    CRecordingDocFrame frameB;
    CRecordingDocView viewB(b.get(), &frameB);
    b->SetConnectionId(2);
    PacketLoopback loopback(*document, *b);
    TempDir dir;
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(SavedBytes(*document, dir, "a.qvx"), SavedBytes(*b, dir, "b.qvx"));
    };
    same("start");

    // Cut of the same selection at both; only a puts anything on the clipboard (the stations
    // share this process's clipboard, so a put by b's replay would count here).
    const auto selectBoth = [&](int k) {
        document->MakeCurrent();
        document->SelectObject(W(k), nullptr, 0);
        auto* first = CRectObList::AsList(b->GetRootList().GetHead());
        b->MakeCurrent();
        b->SelectObject(CRectObList::AsList(first->GetAt(first->FindIndex(k))), nullptr, 0);
        document->MakeCurrent();
    };
    selectBoth(1);
    document->OnCmdMsg(57635, CN_COMMAND, nullptr, false);
    EXPECT_EQ(clipboard.putCount, 1);
    EXPECT_FALSE(PrivateBlock().empty());
    same("cut");

    // Paste at a: b reads what a read and sent, not the clipboard.
    Put(0, 4);
    clipboard.getCount = 0;
    document->OnCmdMsg(57637, CN_COMMAND, nullptr, false);
    EXPECT_EQ(clipboard.getCount, 2); // a's packet and a's paste
    EXPECT_EQ(blockA->GetCount(), 7);
    same("paste");

    // Delete, Break and Join reach the text editor through the view at both stations.
    selectBoth(0);
    document->OnCmdMsg(32800, CN_COMMAND, nullptr, false);
    EXPECT_EQ(viewB.calls.back().worker, "ProcessKeyDown");
    document->ClearSelection(0);
    b->ClearSelection(0);
    document->OnCmdMsg(32828, CN_COMMAND, nullptr, false);
    EXPECT_EQ(viewB.calls.back().worker, "ProcessChar");
    selectBoth(2);
    document->OnCmdMsg(32829, CN_COMMAND, nullptr, false);
    same("delete, break and join");
    EXPECT_EQ(loopback.refused, 0);
    b->DeleteContents();
}

} // namespace
