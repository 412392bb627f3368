#include "ClipboardFixture.h"
#include "document/RecordingNetDoc.h"
#include "platform/CmdTarget.h"
#include "tests/support/PacketLoopback.h"
#include "tests/support/TempDir.h"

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

// The Break/Join button sends its command in its grey state too: without the pen, neither
// command changes the document or reaches the peers.
TEST_F(CVornDocEditTest, BreakAndJoinWithoutThePenDoNothing) {
    NetOf(*document).hasPen = FALSE;
    const std::string before = Tree();
    document->SelectObject(W(0), nullptr, 0);
    document->SelectObject(W(1), nullptr, 0);
    const std::size_t calls = view->calls.size();
    document->OnCmdMsg(32829, CN_COMMAND, nullptr, false);
    document->ClearSelection(0);
    document->OnCmdMsg(32828, CN_COMMAND, nullptr, false);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(view->calls.size(), calls);
    EXPECT_TRUE(NetOf(*document).broadcasts.empty());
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

// The line break splits the block after a word: the words after it start a new block on
// the next line, at the block's left, and the caret starts that block.
TEST_F(CVornDocEditTest, BreakSplitsTheBlockAfterTheWordBeforeTheCaretOrTheSelection) {
    struct Row {
        const char* what;
        int select; // a word to select, or -1
        int caretWord;
        std::int16_t index;
        int firstMoved; // the word that starts the new block
        int kept;       // the last word that stays
    };
    const Row rows[] = {
        {"a selected word: the words after it", 1, -1, 0, 2, 1},
        {"the caret inside a word that is not the block's first", -1, 8, 1, 8, 7},
        {"the caret at the start of the block's first word", -1, 7, 0, 8, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        view.reset();
        BuildDocument();
        AttachView();
        Put(row.select >= 0 ? row.select : row.caretWord, row.index);
        if (row.select >= 0)
            document->SelectObject(W(row.select), nullptr, 0);
        CRectObList* moved = W(row.firstMoved);
        CRectObList* kept = W(row.kept);
        CRectObList& root = document->GetRootList();
        const int count = root.GetCount();
        document->SplitTextBlock();
        ASSERT_EQ(root.GetCount(), count + 1);
        CRectObList* block = root.FindParent(moved);
        ASSERT_NE(block, nullptr);
        EXPECT_NE(block, root.FindParent(kept));
        EXPECT_EQ(block->GetFirstItem(), moved);
        CRectObList* old = root.FindParent(kept);
        POSITION after = root.Find(old);
        ASSERT_NE(after, nullptr);
        root.GetNext(after);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(root.GetAt(after), block); // right after the block it came from
        EXPECT_EQ(moved->GetBoundsRect().left, old->GetFirstItem()->GetBoundsRect().left);
        EXPECT_EQ(moved->GetFrameRect().bottom,
                  kept->GetFrameRect().bottom + document->GetPageSetup().lineSpacing);
        EXPECT_EQ(caret().GetWord(), moved);
        EXPECT_EQ(caret().GetTextBlock(), block);
        EXPECT_EQ(caret().GetCharIndex(), 0);
    }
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

TEST_F(CVornDocEditTest, JoinOfObjectsNoObjectSpansMergesRunsOfOneClass) {
    document->SelectObject(blockA, nullptr, 0);
    document->SelectObject(blockB, nullptr, 0);
    document->OnCmdMsg(32829, CN_COMMAND, nullptr, false);
    ASSERT_EQ(document->GetRootList().GetCount(), 3); // A and B made one, the drawing, C
    EXPECT_EQ(document->GetRootList().GetHead(), blockA);
    EXPECT_EQ(blockA->GetCount(), 9);
    EXPECT_EQ(WordAt(blockA, 8)->Text(), CString("hh"));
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
    return ClipboardFixture::FileBytes(path);
}

TEST_F(CVornDocEditTest, CommandsReplayedAtAPeerLeaveTheSameFileAndThePeersClipboard) {
    // b is a copy of a, made the same way; W() and the blocks are a's.
    std::unique_ptr<CVornDoc> b = std::move(document);
    CRecordingDocFrame frameB;
    CRecordingDocView viewB(b.get(), &frameB);
    BuildDocument();
    AttachView();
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

namespace {

// A pasted word takes the place of the selected one at its distance from the word before: with
// blanks narrower than the gap at which two words count as the pieces of one, a replacement
// with no blank of its own was joined to its neighbour and Replace All stopped after it.
TEST_F(CVornDocEditTest, ReplaceAllWithNarrowBlanksReplacesEveryWord) {
    for (const std::int16_t height : {-60, -200}) {
        SCOPED_TRACE(height);
        document->DeleteContents();
        document->OnNewDocument();
        LOGFONT small = Font();
        small.lfHeight = height;
        auto* block = new CAbzatz;
        block->SetIndentsUnsnapped(2000, 9000);
        int x = 2000;
        for (const char* text : {"fox", "a", "fox", "b", "fox"}) {
            auto* word = new CLogos;
            word->SetLogFont(small);
            word->SetText(text);
            word->GetBoundsRect() = LRect(x, BaseLine(1) - 1, x + 1, BaseLine(1));
            word->SetBaseLineOffset(1);
            word->RecalcLayout(nullptr, 0, 0);
            word->SetLeadingSpace(x == 2000 ? 0 : word->GetSpaceWidth());
            block->AddTail(word);
            x += 400;
        }
        block->RecalcBounds();
        block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
        JournalAddTail(block, document->GetRootList());
        caret().Reset();
        EXPECT_TRUE(document->ReplaceAllText("fox", "cat", FALSE, TRUE));
        CString text;
        block->AppendText(text, 1);
        EXPECT_EQ(text, CString("cat a cat b cat\n"));
    }
}

} // namespace

namespace {

TEST(PasteContentsPacketTest, IsADocumentPacketWithAKnownKindAndSomeBytes) {
    const auto packet = [](std::vector<BYTE> body) {
        std::vector<BYTE> bytes(8 + body.size());
        InitPacketHeader(bytes, static_cast<WORD>(bytes.size()), NET_DOC_PASTE_CONTENTS, 1);
        std::copy(body.begin(), body.end(), bytes.begin() + 8);
        return bytes;
    };
    EXPECT_TRUE(IsDocumentPacket(packet({1, 0, 'x'})));
    EXPECT_TRUE(ValidateDocumentPacket(packet({1, 0, 'x'})).Ok());
    EXPECT_TRUE(ValidateDocumentPacket(packet({2, 0, 'a', 'b'})).Ok());
    EXPECT_FALSE(ValidateDocumentPacket(packet({3, 0, 'x'})).Ok()); // no such kind
    EXPECT_FALSE(ValidateDocumentPacket(packet({1, 0})).Ok());      // nothing to paste
}

} // namespace
