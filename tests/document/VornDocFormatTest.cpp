// The Format, View and Options commands of a document, its ruler drags and page helpers, on the
// caret fixture's document with a recording frame and view and scripted dialogs.
#include "TextCaretFixture.h"
#include "document/DocumentPacket.h"
#include "document/FormatCommands.h"
#include "document/RecordingDocView.h"
#include "document/RecordingWordGroupCluster.h"
#include "document/ScriptedDocDialogs.h"
#include "document/ViewHints.h"
#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtDC.h"
#include "tests/support/PacketLoopback.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sends a CCmdUI for the command through the document's update routing and returns it by value. No
// command is run, so a test can look at the enabled state and the check mark apart from what the
// command does.
CCmdUI UpdateOf(CVornDoc& document, UINT id) {
    CCmdUI ui(id);
    ui.DoUpdate(document);
    return ui;
}

// Returns a copy, so a font read before a command stays comparable afterwards. The word holds only
// an index, and the index is resolved in whichever table FontTable points to at the time of the
// call.
LOGFONT FontOf(CRectObList* word) {
    return *FontTable->GetLogFont(word->GetFontIndex());
}

// The packets broadcast so far as "type" or "28:command", and the broadcasts cleared.
std::string TakePackets(CRecordingNetDoc& net) {
    std::string packets;
    // The type is the little-endian 16-bit number at offset 0. Type 28 also carries a command at
    // offset 8, so such a packet reads as "28:32869", while a packet of type 38 reads as plain
    // "38".
    for (const CRecordingNetDoc::Broadcast& broadcast : net.broadcasts) {
        const LittleEndianReader packet(broadcast.bytes);
        std::string text = std::to_string(packet.U16At(0));
        if (packet.U16At(0) == 28)
            text += ":" + std::to_string(packet.U16At(8));
        packets += (packets.empty() ? "" : " ") + text;
    }
    // Clearing makes each call report only what was sent since the one before. Some tests call
    // this and drop the result just to start from an empty list.
    net.broadcasts.clear();
    return packets;
}

// Adds a view, a frame and scripted dialogs to the caret fixture. The base class builds the
// document first and destroys it last, so the view can be attached in the constructor and detached
// in the destructor while the document still exists.
class CVornDocFormatTest : public TextCaretFixture {
protected:
    CVornDocFormatTest() {
        view = std::make_unique<CRecordingDocView>(document.get(), &frame);
        view->pageArea = &mapper;
        // Gives the tests a known starting tool, since several of them check which tool a command
        // leaves behind or returns to.
        document->m_tool = ToolPen;
    }
    ~CVornDocFormatTest() override {
        // The replay test drops the view itself, so it can be null here. Otherwise the view lets
        // go of the document before either of them is destroyed.
        if (view)
            view->SetDocument(nullptr);
    }

    // Goes straight to the command handler without asking the update rule first, so a command
    // whose rule would disable it can still run. The result is what OnCmdMsg returns.
    BOOL Run(UINT id) { return document->OnCmdMsg(id, CN_COMMAND, nullptr, false); }
    // The cast to a reference throws std::bad_cast if the document was built with another kind of
    // net part, so a wrong set-up fails at once.
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    // The font that new text would take. It is kept apart from the fonts of existing words, which
    // FontOf reads, and many tests check that a command changed one and not the other.
    LOGFONT TypingFont() {
        LOGFONT font;
        document->GetTextManager().GetCurrentFont(font);
        return font;
    }
    // Takes the caret off its word and places it at a position in document units, so that commands
    // find no word at the caret.
    void PutFree(std::int32_t x, std::int32_t y) {
        caret().SetWord(nullptr);
        caret().SetDetached(1);
        caret().SetX(x);
        caret().SetY(y);
    }
    // Adds to whatever is already selected. A test that needs exactly these words must clear the
    // selection first or know that the last command emptied it.
    void Select(std::initializer_list<int> words) {
        for (int k : words)
            document->AddToSelection(W(k), 1, 0);
    }

    // The scope below refers to this object, and members are destroyed in reverse order, so the
    // dialogs must stay declared before it. In the same way the frame and the mapper must stay
    // ahead of the view that points to them.
    CScriptedDocDialogs dialogs;
    ScopedDocDialogs dialogScope{dialogs};
    CRecordingDocFrame frame;
    CCoordMapper mapper;
    std::unique_ptr<CRecordingDocView> view;
};

// --- Update rules
// ----------------------------------------------------------------------------------

TEST_F(CVornDocFormatTest, UpdateRulesEnableAndCheckAsTheStateSays) {
    // Only its address matters: a non-null m_wordUnderCorrection is what the "no edit" rows depend
    // on.
    CRectangle held;            // stands for the word under correction
    auto* empty = new CDiagram; // a selection without content
    JournalAddTail(empty, document->GetRootList());
    // One row is one state and the answer expected for one command. A null setup means the base
    // state set in the loop. A check of 0 means the command was explicitly unchecked, which
    // differs from -1, where the rule set no check at all.
    struct Rule {
        const char* name;
        UINT id;
        std::function<void(CVornDoc&)> setup;
        bool enabled;
        int check; // -1: none set
    };
    const auto noEdit = [&held](CVornDoc& d) { d.m_wordUnderCorrection = &held; };
    const auto selectBold = [this](CVornDoc&) {
        W(0)->SetBold(700);
        W(1)->SetBold(700);
        Select({0, 1});
    };
    // In the rows on views, bit 0 of m_viewFlags means the remote view is shown and bit 1 that the
    // tiling is vertical. So with 1 only vertical tiling is on offer, with 3 only horizontal, and
    // with 0 vertical tiling is refused as well.
    const Rule rules[] = {
        {"bold, caret on a plain word", ID_BOLD, nullptr, true, 0},
        {"bold, caret on a bold word", ID_BOLD, [this](CVornDoc&) { W(0)->SetBold(700); }, true, 1},
        {"bold, bold selection", ID_BOLD, selectBold, true, 1},
        {"bold, mixed selection", ID_BOLD,
         [this](CVornDoc&) {
             // Word 1 keeps weight 400, so one plain word in the selection is enough to leave the
             // command unchecked.
             W(0)->SetBold(700);
             Select({0, 1});
         },
         true, 0},
        {"bold, selection without content, bold word at the caret", ID_BOLD,
         [&](CVornDoc& d) {
             // The selected drawing holds no words, so the rule falls back to the bold word at the
             // caret and shows the check.
             W(0)->SetBold(700);
             d.AddToSelection(empty, 1, 0);
         },
         true, 1},
        {"bold, caret free", ID_BOLD, [this](CVornDoc&) { PutFree(2000, BaseLine(12)); }, true, 0},
        {"bold, no edit", ID_BOLD, noEdit, false, 0},
        {"italic, italic word", ID_ITALIC, [this](CVornDoc&) { W(0)->SetItalic(1); }, true, 1},
        {"strike-out", ID_STRIKEOUT, nullptr, true, 0},
        {"underline, underlined word", ID_UNDERLINE, [this](CVornDoc&) { W(0)->SetUnderline(1); },
         true, 1},
        {"enlarge", ID_ENLARGE_FONT, nullptr, true, -1},
        {"reduce, no edit", ID_REDUCE_FONT, noEdit, false, -1},
        {"font, no edit", ID_FONT, noEdit, false, -1},
        {"left, left block", ID_ALIGN_LEFT, nullptr, true, 1},
        {"center, left block", ID_ALIGN_CENTER, nullptr, true, 0},
        {"center, no edit", ID_ALIGN_CENTER, noEdit, false, 0},
        {"right, right block", ID_ALIGN_RIGHT,
         [this](CVornDoc&) { blockA->SetAlignment(2, nullptr); }, true, 1},
        {"painter, a target", ID_FORMAT_PAINTER, nullptr, true, 0},
        {"painter, tool 14", ID_FORMAT_PAINTER, [](CVornDoc& d) { d.m_tool = ToolFormatPainter; },
         true, 1},
        {"painter, no edit", ID_FORMAT_PAINTER, noEdit, false, 0},
        {"paragraph", ID_PARAGRAPH, nullptr, false, -1},
        {"page, content", ID_PAGE_SETUP, nullptr, false, -1},
        {"face box", ID_FACE_NAME_BOX, nullptr, true, -1},
        {"face box, pen elsewhere", ID_FACE_NAME_BOX, [this](CVornDoc&) { Net().hasPen = FALSE; },
         false, -1},
        {"size box, no edit but the pen", ID_FONT_SIZE_BOX, noEdit, true, -1},
        {"remote view, hidden", ID_SHOW_REMOTE_VIEW, nullptr, true, 0},
        {"remote view, shown", ID_SHOW_REMOTE_VIEW, [](CVornDoc& d) { d.m_viewFlags = 1; }, true,
         1},
        {"tile vertically, hidden", ID_TILE_VERTICALLY, nullptr, false, -1},
        {"tile vertically, shown", ID_TILE_VERTICALLY, [](CVornDoc& d) { d.m_viewFlags = 1; }, true,
         -1},
        {"tile vertically, already", ID_TILE_VERTICALLY, [](CVornDoc& d) { d.m_viewFlags = 3; },
         false, -1},
        {"tile horizontally, vertical", ID_TILE_HORIZONTALLY,
         [](CVornDoc& d) { d.m_viewFlags = 3; }, true, -1},
        {"tile horizontally, horizontal", ID_TILE_HORIZONTALLY,
         [](CVornDoc& d) { d.m_viewFlags = 1; }, false, -1},
        {"toggle views, hidden", ID_TOGGLE_VIEWS, nullptr, false, -1},
        {"toggle views, shown", ID_TOGGLE_VIEWS, [](CVornDoc& d) { d.m_viewFlags = 5; }, true, -1},
        {"guides, hidden", ID_SHOW_GUIDES, nullptr, false, -1},
        {"guides, shown", ID_SHOW_GUIDES, [](CVornDoc& d) { d.m_viewFlags = 1; }, true, 0},
        {"remote writing, no edit", ID_REMOTE_WRITING,
         [&](CVornDoc& d) {
             // The correction is set together with the flag to show that this command stays
             // enabled where the font commands are refused.
             noEdit(d);
             d.m_remoteWriting = 1;
         },
         true, 1},
        {"word grouping, nothing selected", ID_WORD_GROUPING, nullptr, false, -1},
        {"word grouping, selection", ID_WORD_GROUPING, [this](CVornDoc&) { Select({3}); }, true,
         -1},
        {"zoom in", ID_ZOOM_IN, nullptr, true, 0},
        {"zoom in, tool 15", ID_ZOOM_IN, [](CVornDoc& d) { d.m_tool = ToolZoomRectangle; }, true,
         1},
        {"zoom out, not zoomed", ID_ZOOM_OUT, nullptr, false, -1},
        {"zoom out, zoomed", ID_ZOOM_OUT, [this](CVornDoc&) { view->zoomedIn = TRUE; }, true, -1},
        {"adjust window, no picture", ID_ADJUST_WINDOW, nullptr, false, -1},
        {"149, no edit", ID_EDIT_RULE, noEdit, false, -1},
        {"122", ID_NO_RULE, noEdit, true, -1},
    };
    // The rows share one document, so each pass first puts back every state that a setup may have
    // changed. A new row that changes something else needs its own reset here.
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.name);
        document->ClearSelection(0);
        // Two words are enough, because the setups change the fonts of words 0 and 1 only. Word 3
        // is selected in one row but not altered.
        for (int k = 0; k < 2; ++k) {
            W(k)->SetBold(400);
            W(k)->SetItalic(0);
            W(k)->SetUnderline(0);
        }
        // Alignment 1 is left, which the "left, left block" row relies on, and 2 is the right
        // alignment set by the row for the right block.
        blockA->SetAlignment(1, nullptr);
        document->m_wordUnderCorrection = nullptr;
        document->m_tool = ToolPen;
        document->m_viewFlags = 0;
        document->m_remoteWriting = 0;
        view->zoomedIn = FALSE;
        Net().hasPen = TRUE;
        // Puts the caret back on word 0, which also undoes PutFree. It has to come before the
        // setup, since a setup may move the caret again.
        Put(0, 1);
        if (rule.setup)
            rule.setup(*document);
        const CCmdUI ui = UpdateOf(*document, rule.id);
        EXPECT_EQ(ui.IsEnabled(), rule.enabled);
        // GetCheck is empty when the rule set no check, and value_or turns that into the -1 of the
        // table.
        EXPECT_EQ(ui.GetCheck().value_or(-1), rule.check);
    }
    // The pointer leads to a local object that ends with this test, while the document lives on
    // into the fixture's destructor, so it must not be left set.
    document->m_wordUnderCorrection = nullptr;
    document->ClearSelection(0);

    // The Page command wants an empty document that no peer shares.
    auto fresh = MakeDocument();
    ASSERT_TRUE(fresh->OnNewDocument());
    EXPECT_TRUE(UpdateOf(*fresh, ID_PAGE_SETUP).IsEnabled());
    // The rule needs only a non-null parentTalk to treat the document as shared. The frame is no
    // CTalk, so this pointer must never be followed, and it is cleared again below before the
    // document is destroyed.
    dynamic_cast<CRecordingNetDoc&>(fresh->GetNetDoc()).parentTalk =
        reinterpret_cast<CTalk*>(&frame);
    EXPECT_FALSE(UpdateOf(*fresh, ID_PAGE_SETUP).IsEnabled());
    dynamic_cast<CRecordingNetDoc&>(fresh->GetNetDoc()).parentTalk = nullptr;
}

TEST_F(CVornDocFormatTest, TheStyleBarShowsTheCurrentFont) {
    Put(0, 1);
    W(0)->SetLogFont([] {
        LOGFONT font = Font();
        // Heights are in thousandths of an inch and negative: 500 / 1000 x 72 = 36 points.
        font.lfHeight = -500; // 36 points
        font.SetFaceName("Times New Roman");
        return font;
    }());
    // The returned state is ignored on purpose. Updating these two boxes also passes the current
    // font name and size to the application, and that effect is what the test reads.
    UpdateOf(*document, ID_FACE_NAME_BOX);
    UpdateOf(*document, ID_FONT_SIZE_BOX);
    EXPECT_EQ(m_app.shownFontName, "Times New Roman");
    EXPECT_EQ(m_app.shownFontSize, 36);
}

// --- Font commands
// ---------------------------------------------------------------------------------

TEST_F(CVornDocFormatTest, BoldAtTheCaretSetsOnlyTheFontOfNewText) {
    Put(0, 2);
    ASSERT_TRUE(Run(ID_BOLD));
    EXPECT_EQ(FontOf(W(0)).lfWeight, 400);
    // Non-zero flags tell that a separate typing font is now in force. The tests where the command
    // goes to words expect 0 here.
    EXPECT_NE(document->GetTextManager().GetFlags(), 0);
    EXPECT_EQ(TypingFont().lfWeight, 700);
    EXPECT_EQ(TypingFont().lfHeight, -200); // the caret word's font, emboldened
    // The word is still at weight 400, so this check can come only from the typing font.
    EXPECT_EQ(UpdateOf(*document, ID_BOLD).GetCheck(), 1);
    EXPECT_TRUE(document->IsSelectionEmpty());
    ASSERT_TRUE(Run(ID_BOLD));
    EXPECT_EQ(TypingFont().lfWeight, 400);
    EXPECT_EQ(UpdateOf(*document, ID_BOLD).GetCheck(), 0);
    // Each press broadcasts the same command without saying on or off. A peer stays in step only
    // if it receives every press, so the number of packets matters as much as their content.
    EXPECT_EQ(TakePackets(Net()), "28:32869 28:32869");
}

TEST_F(CVornDocFormatTest, BoldOnAMixedSelectionMakesAllBold) {
    W(1)->SetBold(700);
    Select({0, 1, 2});
    ASSERT_TRUE(Run(ID_BOLD));
    for (int k : {0, 1, 2})
        EXPECT_EQ(FontOf(W(k)).lfWeight, 700) << k;
    // A word outside the selection, as the control.
    EXPECT_EQ(FontOf(W(5)).lfWeight, 400);
    // The command uses up the selection, and the line after shows that the typing font was left
    // alone because words took the change.
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(document->GetTextManager().GetFlags(), 0);
}

TEST_F(CVornDocFormatTest, EnlargeChangesTheWordInsideTheCaretOrElseTheFontOfNewText) {
    Put(0, 2);
    ASSERT_TRUE(Run(ID_ENLARGE_FONT));
    // Heights are negative, so enlarging subtracts: -200 - 28 = -228.
    EXPECT_EQ(FontOf(W(0)).lfHeight, -228); // two points: 2000 / 72, rounded
    EXPECT_EQ(document->GetTextManager().GetFlags(), 0);
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(caret().GetWord(), W(0));

    PutFree(2000, BaseLine(12));
    // The height is read rather than assumed, because with the caret off any word the typing font
    // need not match the word changed above.
    const std::int16_t before = TypingFont().lfHeight;
    ASSERT_TRUE(Run(ID_REDUCE_FONT));
    // Reducing moves the negative height towards zero, hence plus 28. The two checks after it show
    // that neither word was touched by the second command.
    EXPECT_EQ(TypingFont().lfHeight, before + 28);
    EXPECT_EQ(FontOf(W(0)).lfHeight, -228);
    EXPECT_EQ(FontOf(W(1)).lfHeight, -200);
    EXPECT_EQ(TakePackets(Net()), "28:32864 28:32865");
}

TEST_F(CVornDocFormatTest, SizeStepsStayWithinOneAnd16384Units) {
    struct Case {
        std::int16_t height;
        UINT command;
        std::int16_t expected;
    };
    // A step is 28 units. -28 + 28 would give 0 and -20 + 28 would give 8, and both are held at
    // -1, because zero and positive heights mean something else in a LOGFONT. -16370 - 28 = -16398
    // is held at -16384, while -500 + 28 = -472 needs no limit.
    const Case cases[] = {{-28, ID_REDUCE_FONT, -1},
                          {-20, ID_REDUCE_FONT, -1},
                          {-16384, ID_ENLARGE_FONT, -16384},
                          {-16370, ID_ENLARGE_FONT, -16384},
                          {-500, ID_REDUCE_FONT, -472}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        LOGFONT font = Font();
        font.lfHeight = c.height;
        W(1)->SetLogFont(font);
        // The caret goes inside word 1, so the command changes that word and not the typing font.
        Put(1, 1);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(FontOf(W(1)).lfHeight, c.expected);
    }
}

TEST_F(CVornDocFormatTest, TheFontDialogWorksInScreenPixels) {
    struct Case {
        int dpi;
        std::int16_t shownWord;    // -200 units
        std::int16_t shownDefault; // -333 units
        std::int16_t chosen;       // pixels
        std::int16_t applied;      // units
    };
    // Pixels are units x dpi / 1000, rounded. At 96 dpi 200 units give 19.2, so 19, and 333 give
    // 31.97, so 32; the 24 pixels chosen go back as 24 x 1000 / 96 = 250. At 120 dpi the same
    // heights give 24 and 39.96, so 40, and 30 pixels are 250 units again.
    const Case cases[] = {{96, -19, -32, -24, -250}, {120, -24, -40, -30, -250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        dialogs.pixelsPerInch = c.dpi;
        dialogs.fontRuns.clear();
        // Drops the typing font left by the previous pass. Otherwise the dialog would open with
        // that font instead of the one of the caret's word.
        document->GetTextManager().SetCurrentFont(0, nullptr);
        Put(0, 1);
        dialogs.fontAnswer = IDOK;
        // Plays the user's part by changing the values while the dialog runs. It is replaced
        // further down, before the default font is tried.
        dialogs.editFont = [&](FontDialogValues& values) {
            values.current.lfHeight = c.chosen;
            values.current.SetFaceName("Times New Roman");
            values.colour = RGB(1, 2, 3);
        };
        ASSERT_TRUE(Run(ID_FONT));
        ASSERT_EQ(dialogs.fontRuns.size(), 1u);
        // The record holds the values as the dialog opened, before editFont changed them, which is
        // why it shows the word's height and not the chosen one.
        const FontDialogValues& shown = dialogs.fontRuns[0];
        EXPECT_EQ(shown.current.lfHeight, c.shownWord);
        EXPECT_TRUE(shown.hasDefault);
        EXPECT_EQ(shown.defaultFont.lfHeight, c.shownDefault);
        EXPECT_EQ(shown.flags, 0x00400000u);
        // Nothing selected: the typing font takes the choice.
        EXPECT_EQ(TypingFont().lfHeight, c.applied);
        EXPECT_EQ(TypingFont().FaceName(), "Times New Roman");
        EXPECT_EQ(FontOf(W(0)).lfHeight, -200);
        // Only the font choice is sent. Packet 39, for the default font, appears once "Use as
        // Default Font" is set.
        EXPECT_EQ(TakePackets(Net()), "38");
    }

    // "Use as Default Font": the default as the dialog left it, converted back.
    dialogs.editFont = [](FontDialogValues& values) {
        values.useAsDefault = TRUE;
        // The screen is still at 120 dpi from the last row: 48 x 1000 / 120 = 400.
        values.defaultFont.lfHeight = -48; // at 120 dpi: 400 units
    };
    // Emptied so that the search for the saved settings can only find an entry made by this
    // command.
    log.clear();
    ASSERT_TRUE(Run(ID_FONT));
    EXPECT_EQ(DefaultFontHeight(*document), -400);
    EXPECT_EQ(m_app.savedDefaultFont.lfHeight, -400);
    EXPECT_EQ(TakePackets(Net()), "38 39");
    EXPECT_NE(std::find(log.begin(), log.end(), "SaveSettings 512"), log.end());

    // Cancel changes nothing.
    dialogs.fontAnswer = IDCANCEL;
    // Taken before the cancelled run, to compare with the font after it.
    const LOGFONT typing = TypingFont();
    ASSERT_TRUE(Run(ID_FONT));
    EXPECT_EQ(TypingFont().lfHeight, typing.lfHeight);
    EXPECT_EQ(TakePackets(Net()), "");
}

TEST_F(CVornDocFormatTest, AlignmentSetsTheTargetsAndTheTemplate) {
    // Nothing is selected, so the block at the caret is the only target, and block B has to stay
    // as it was.
    Put(0, 1);
    ASSERT_TRUE(Run(ID_ALIGN_CENTER));
    EXPECT_TRUE(blockA->IsCentered());
    EXPECT_FALSE(blockB->IsCentered());
    EXPECT_TRUE(document->GetAbzatzTemplate()->IsCentered());
    EXPECT_EQ(UpdateOf(*document, ID_ALIGN_CENTER).GetCheck(), 1);
    // Word 0 stands in block A and word 7 in block B, so the selection reaches two blocks and
    // leaves out block C.
    Select({0, 7});
    ASSERT_TRUE(Run(ID_ALIGN_RIGHT));
    EXPECT_TRUE(blockA->IsAlignedRight());
    EXPECT_TRUE(blockB->IsAlignedRight());
    EXPECT_FALSE(blockC->IsAlignedRight());
}

TEST_F(CVornDocFormatTest, TheFormatPainterArmsWithOneTargetAndLeavesToThePen) {
    Put(0, 1);
    // Starting from a tool other than the pen shows that the second press returns to the
    // remembered tool and not simply to a fixed one.
    document->m_tool = ToolSelect;
    ASSERT_TRUE(Run(ID_FORMAT_PAINTER));
    EXPECT_EQ(document->m_tool, ToolFormatPainter);
    EXPECT_EQ(document->m_previousTool, ToolSelect);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(165));
    ASSERT_TRUE(Run(ID_FORMAT_PAINTER));
    EXPECT_EQ(document->m_tool, ToolSelect);

    // With the painter also stored as the previous tool, going back would only arm it again. The
    // command then falls back to the pen.
    document->m_tool = ToolFormatPainter;
    document->m_previousTool = ToolFormatPainter;
    ASSERT_TRUE(Run(ID_FORMAT_PAINTER));
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(142));
    EXPECT_EQ(TakePackets(Net()), "28:32879 28:32879 28:32879");

    // Several targets take the first one's format at once.
    blockA->SetAlignment(4, nullptr);
    // Block A comes first and was centred just above with alignment 4, so block B should take that
    // format. The tool is still the pen and stays so, because with several targets nothing is
    // armed.
    Select({0, 7});
    ASSERT_TRUE(Run(ID_FORMAT_PAINTER));
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_TRUE(blockB->IsCentered());
}

TEST_F(CVornDocFormatTest, PeerFontPacketsChangeWhatTheSenderChangedAndSendNothingBack) {
    LOGFONT font = Font();
    font.SetFaceName("Times New Roman");
    // Gives the incoming packet a target: without a selection a font choice goes to the typing
    // font, as the dialog test shows.
    Select({0});
    // Real packet bytes are made by letting another document send them. They are copied out of the
    // lambda, because that document and its net part are gone when it returns.
    const std::vector<BYTE> face = [&] {
        auto other = MakeDocument();
        other->SendFontPacket(NET_DOC_FONT, font, RGB(200, 0, 0));
        return dynamic_cast<CRecordingNetDoc&>(other->GetNetDoc()).broadcasts.back().bytes;
    }();
    ASSERT_TRUE(document->ApplyPacket(face.data(), static_cast<DWORD>(face.size()), nullptr));
    EXPECT_EQ(FontOf(W(0)).FaceName(), "Times New Roman");
    EXPECT_EQ(document->GetTextManager().GetColorFlag(), 0); // the colour is not applied

    font.lfHeight = -600;
    const std::vector<BYTE> fallback = [&] {
        auto other = MakeDocument();
        other->SendFontPacket(NET_DOC_DEFAULT_FONT, font, 0);
        return dynamic_cast<CRecordingNetDoc&>(other->GetNetDoc()).broadcasts.back().bytes;
    }();
    log.clear();
    // The result is dropped; this only empties the list, so that the check below sees nothing but
    // what applying the packet would send.
    TakePackets(Net());
    ASSERT_TRUE(
        document->ApplyPacket(fallback.data(), static_cast<DWORD>(fallback.size()), nullptr));
    EXPECT_EQ(DefaultFontHeight(*document), -600);
    // Applying a peer's packet must not broadcast it again, or two stations could pass the same
    // change back and forth without end.
    EXPECT_EQ(TakePackets(Net()), "");
    // A default font set by a peer changes this document only. The user's own choice, in the
    // dialog test, does write this entry.
    EXPECT_EQ(std::find(log.begin(), log.end(), "SaveSettings 512"), log.end());
}

// --- Page setup
// --------------------------------------------------------------------------------------

TEST_F(CVornDocFormatTest, PageSetupTakesTheDialogsValues) {
    auto fresh = MakeDocument();
    ASSERT_TRUE(fresh->OnNewDocument());
    // Gives the document a picture without loading anything into it, which the second run of the
    // dialog needs.
    CDIB* picture = fresh->GetBackground().EnsurePicture();
    ASSERT_NE(picture, nullptr);
    dialogs.pageAnswer = IDOK;
    dialogs.editPage = [](PageDialogValues& values) {
        values.lengths[PageDialogValues::LineSpace] = 600;
        values.lengths[PageDialogValues::Top] = 700;
        values.useAsDefault = TRUE;
    };
    log.clear();
    ASSERT_TRUE(fresh->OnCmdMsg(ID_PAGE_SETUP, CN_COMMAND, nullptr, false));
    ASSERT_EQ(dialogs.pageRuns.size(), 1u);
    // The record shows the values before the edit: 11000 units, a page of 11 inches.
    EXPECT_EQ(dialogs.pageRuns[0].lengths[PageDialogValues::Height], 11000);
    const PageSetup& setup = fresh->GetPageSetup();
    EXPECT_EQ(setup.lineSpacing, 600);
    EXPECT_EQ(setup.halfLine, 300);
    EXPECT_EQ(setup.bottom, 700); // 11000 - 700 - 16 x 600 = 700
    // Page calculations read the shared PageMetrics, so a new setup has to arrive there as well as
    // in the document.
    EXPECT_EQ(PageMetrics.lineSpacing, 600);
    // The default font follows the line spacing: two thirds of 600 is 400.
    EXPECT_EQ(DefaultFontHeight(*fresh), -400);
    EXPECT_TRUE(fresh->IsModified());
    // The page is saved for later documents because useAsDefault was set in the dialog.
    EXPECT_EQ(m_app.savedPage, setup);
    EXPECT_EQ(m_app.savedPaperPicture, CString(""));

    // A picture without a size leaves the height; a tall one is held to 22 inches.
    dialogs.editPage = [](PageDialogValues& values) { values.adjustToBackground = TRUE; };
    ASSERT_TRUE(fresh->OnCmdMsg(ID_PAGE_SETUP, CN_COMMAND, nullptr, false));
    EXPECT_EQ(fresh->GetPageSetup().height, 11000);
    fresh->DeleteContents();
    fresh->MakeCurrent();
    // The fixture's document becomes the current one again before the fresh one goes out of scope.
    document->MakeCurrent();
}

TEST_F(CVornDocFormatTest, PageHelpersAsTables) {
    struct Bottom {
        std::int16_t height, top, bottom, spacing, expected;
    };
    // The space between the margins is counted in lines, rounded up, and the bottom margin takes
    // what is left. In the second row (11000 - 700 - 750) / 500 = 19.1 becomes 20 lines, so 11000
    // - 700 - 10000 = 300. A spacing or a height of zero leaves the margin as given, which also
    // avoids dividing by zero.
    const Bottom bottoms[] = {{11000, 750, 750, 500, 750},
                              {11000, 700, 750, 500, 300},
                              {11000, 750, 750, 0, 750},
                              {0, 750, 750, 500, 750}};
    for (const Bottom& b : bottoms) {
        PageSetup setup = document->GetPageSetup();
        setup.height = b.height;
        setup.top = b.top;
        setup.bottom = b.bottom;
        setup.lineSpacing = b.spacing;
        document->SetPageSetup(setup);
        document->AdjustBottomMargin();
        EXPECT_EQ(document->GetPageSetup().bottom, b.expected) << b.top << '/' << b.spacing;
    }
    // The last row left a page height of 0. A default setup has to be back in place and current
    // before the page floors below are checked.
    PageSetup setup;
    document->SetPageSetup(setup);
    document->MakeCurrent();

    // Positions round down towards minus infinity, not towards zero as integer division in C++
    // does: -1 belongs to the page that starts at -11000, and -11001 to the one at -22000. Exact
    // multiples stay where they are.
    const std::pair<std::int32_t, std::int32_t> floors[] = {
        {-1, -11000}, {11000, 11000}, {0, 0}, {10999, 0}, {-11000, -11000}, {-11001, -22000}};
    for (const auto& [y, expected] : floors)
        EXPECT_EQ(document->FloorToPage(y), expected) << y;

    auto fresh = MakeDocument();
    ASSERT_TRUE(fresh->OnNewDocument());
    EXPECT_EQ(fresh->GetPageCount(), 1);
    // A frame two pages high with content on the first page only.
    auto* content = new CDiagram;
    content->GetBoundsRect() = LRect(1000, 1000, 2000, 2000);
    content->GetFrameRect() = content->GetBoundsRect();
    JournalAddTail(content, fresh->GetRootList());
    // The frame is 2 x 11000 units high, but the content ends at 2000. The count follows the
    // content and not the frame.
    fresh->GetRootList().GetFrameRect() = LRect(0, 0, 8500, 22000);
    EXPECT_EQ(fresh->GetPageCount(), 1);
    // Content partway into the second page counts it; far down, the count holds at 32767.
    content->GetBoundsRect().bottom = 11500;
    EXPECT_EQ(fresh->GetPageCount(), 2);
    // 2000000000 / 11000 is about 181818 pages, far beyond a signed 16-bit number. Without the
    // limit the count could wrap, even to a negative value.
    fresh->GetRootList().GetFrameRect().bottom = 2000000000;
    content->GetBoundsRect().bottom = 2000000000;
    EXPECT_EQ(fresh->GetPageCount(), 32767);
    // A page height of zero would be a division by zero; the count is 1 instead.
    PageMetrics.height = 0;
    EXPECT_EQ(fresh->GetPageCount(), 1);
    fresh->DeleteContents();
    document->MakeCurrent();
}

TEST_F(CVornDocFormatTest, TheExtentTakesTheCaret) {
    auto fresh = MakeDocument();
    ASSERT_TRUE(fresh->OnNewDocument());
    // Without content and without a frame the extent is the caret's.
    fresh->GetRootList().GetFrameRect() = EmptyLRect;
    LRect caretRect;
    fresh->GetCaret().GetCaretRect(caretRect);
    EXPECT_EQ(fresh->GetExtent(FALSE), caretRect);
    EXPECT_EQ(fresh->GetPageCount(), 1);
    // A caret below the content moves the bottom down to its baseline.
    CDocTextCaret& free = fresh->GetCaret();
    free.SetWord(nullptr);
    free.SetDetached(1);
    free.SetX(1000);
    free.SetY(30000);
    const LRect extent = fresh->GetExtent(TRUE);
    EXPECT_EQ(extent.bottom, 30000);
    // The caret alone can add pages: 30000 / 11000 = 2.7, so it stands on the third.
    EXPECT_EQ(fresh->GetPageCount(), 3);
    document->MakeCurrent();
}

// --- View commands
// -----------------------------------------------------------------------------------

TEST_F(CVornDocFormatTest, ViewFlagsGoToTheProfileAndThePeers) {
    log.clear();
    document->SetViewFlags(2); // bit 0 unchanged
    EXPECT_EQ(document->GetViewFlags(), 2);
    // The flags went from an earlier state to 2 with bit 0 the same. Peers are told only when bit
    // 0 changes, while the profile is written here all the same.
    EXPECT_EQ(TakePackets(Net()), "");
    EXPECT_NE(std::find(log.begin(), log.end(), "SaveSettings 4 2"), log.end());
    document->SetViewFlags(0x103); // bit 0 set; only the low byte is kept
    EXPECT_EQ(document->GetViewFlags(), 3);
    EXPECT_EQ(TakePackets(Net()), "28:32845");
    log.clear();
    // Until the views are configured, SetViewFlags does nothing at all: the flags stay at 3, and
    // nothing is logged or sent.
    document->m_viewsConfigured = 0;
    document->SetViewFlags(0);
    EXPECT_EQ(document->GetViewFlags(), 3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(TakePackets(Net()), "");
}

TEST_F(CVornDocFormatTest, ShowRemoteViewSendsOnePacketAndLoadsTheLayoutOnce) {
    // The frame reports the layout it made, as the real one does.
    frame.onLayout = [this](int kind, int show) {
        if (kind == 1)
            document->SetViewFlags(static_cast<WORD>(show ? document->GetViewFlags() | 1
                                                          : document->GetViewFlags() & ~1));
    };
    // The command must load the saved flags and mark the views as configured before it asks for
    // the layout, because the callback above goes through SetViewFlags, which ignores calls until
    // then.
    document->m_viewsConfigured = 0;
    m_app.viewFlags = 4;
    ASSERT_TRUE(Run(ID_SHOW_REMOTE_VIEW));
    // The saved 4 was loaded and bit 0 added: 4 | 1 = 5. The second run clears only that bit and
    // leaves 4.
    EXPECT_EQ(document->GetViewFlags(), 5);
    EXPECT_EQ(document->m_viewsConfigured, 1);
    // A single packet, although both the command and the frame's report take part in the change.
    // Two would make a peer that toggles end up where it began.
    EXPECT_EQ(TakePackets(Net()), "28:32845");
    ASSERT_TRUE(Run(ID_SHOW_REMOTE_VIEW));
    EXPECT_EQ(document->GetViewFlags(), 4);
    EXPECT_EQ(TakePackets(Net()), "28:32845");
    EXPECT_EQ(frame.layouts, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
}

TEST_F(CVornDocFormatTest, TilingAndTogglingStayLocal) {
    ASSERT_TRUE(Run(ID_TILE_VERTICALLY)); // hidden: the rule refuses; the command changes bit 1
    document->m_viewFlags = 3;
    // Forgets the layout of the first command, so that the next check can tell that tiling in the
    // same direction asks for none.
    frame.layouts.clear();
    Run(ID_TILE_VERTICALLY); // already vertical: nothing
    EXPECT_TRUE(frame.layouts.empty());
    Run(ID_TILE_HORIZONTALLY);
    // Bit 1 is cleared and bit 0 kept: 3 becomes 1. Since bit 0 never changes in this test, no
    // packet goes out.
    EXPECT_EQ(document->GetViewFlags(), 1);
    Run(ID_TOGGLE_VIEWS);
    EXPECT_EQ(frame.layouts, (std::vector<std::pair<int, int>>{{2, 0}, {12, 1}}));
    EXPECT_EQ(TakePackets(Net()), "");
}

TEST_F(CVornDocFormatTest, ZoomInTwiceTellsThePeersBothTimes) {
    document->m_tool = ToolSelect;
    ASSERT_TRUE(Run(ID_ZOOM_IN));
    EXPECT_EQ(document->m_tool, ToolZoomRectangle);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(160));
    // The second press cancels the zoom and returns to the tool that was active before the first.
    ASSERT_TRUE(Run(ID_ZOOM_IN));
    EXPECT_EQ(document->m_tool, ToolSelect);
    EXPECT_EQ(TakePackets(Net()), "28:32784 28:32784");

    // The view's zoom rectangle: to the tracker's bounds, which are emptied; nothing is sent.
    Run(ID_ZOOM_IN);
    // Removes the packet of the press that armed the tool, so the last check covers only the zoom
    // itself and the zoom out.
    TakePackets(Net());
    document->GetTracker().GetBoundsRect() = LRect(100, 200, 3000, 4000);
    ASSERT_TRUE(Run(ID_ZOOM_TO_RECT));
    EXPECT_EQ(document->m_tool, ToolSelect);
    ASSERT_EQ(view->zooms.size(), 1u);
    EXPECT_EQ(view->zooms[0], LRect(100, 200, 3000, 4000));
    // The rectangle is used once. Left in the tracker, it could be taken for a new one by a later
    // command.
    EXPECT_EQ(document->GetTracker().GetBoundsRect(), EmptyLRect);
    ASSERT_TRUE(Run(ID_ZOOM_OUT));
    EXPECT_EQ(view->zoomOuts, 1);
    EXPECT_EQ(TakePackets(Net()), "28:32785");
}

// --- Word grouping
// -----------------------------------------------------------------------------------

// A drawing at x with a cluster of one stroke.
CCluster* AddInk(CVornDoc& document, std::int32_t x) {
    // The nesting is stroke, cluster, drawing, root list. The cluster is returned because that is
    // what a test selects; each call makes a new drawing, so two calls give ink in two separate
    // objects.
    auto* cluster = new CCluster;
    cluster->AddStroke(MakeStroke({{x, 9000}, {x + 300, 9300}}));
    auto* drawing = new CDiagram;
    JournalAddTail(cluster, *drawing);
    // The bounds come from the children, so this has to follow the adding of the cluster, and the
    // frame can be copied only after it.
    drawing->RecalcBounds();
    drawing->GetFrameRect() = drawing->GetBoundsRect();
    JournalAddTail(drawing, document.GetRootList());
    return cluster;
}

// Counts through all levels, so the total does not depend on whether the ink stands in clusters or
// in words. Objects that are neither strokes nor lists add nothing.
int CountStrokes(CObList& list) {
    int count = 0;
    for (CObject* object : list) {
        if (dynamic_cast<CStroke*>(object))
            ++count;
        else if (CRectObList* child = CRectObList::AsList(object))
            count += CountStrokes(*child);
    }
    return count;
}

TEST_F(CVornDocFormatTest, WordGroupingLeavesShapesSelected) {
    CRectObList* rectangle = CRectObList::AsList(drawing->GetHead());
    document->AddToSelection(rectangle, 1, 0);
    document->m_tool = ToolSelect;
    ASSERT_TRUE(Run(ID_WORD_GROUPING));
    // The rectangle holds no ink to group, so it stays selected and the collector gets no stroke.
    // The command still switches to the pen and still tells the peers.
    EXPECT_EQ(document->m_selection.GetCount(), 1);
    EXPECT_EQ(document->m_selection.GetHead(), rectangle);
    EXPECT_TRUE(rectangle->IsSelected());
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(142));
    auto& collector = dynamic_cast<CRecordingWordGroupCluster&>(document->GetCollector());
    EXPECT_EQ(collector.strokesAdded, 0);
    EXPECT_EQ(TakePackets(Net()), "28:32844");
}

TEST_F(CVornDocFormatTest, RegroupingASelectionOverTwoObjectsKeepsAllItsInk) {
    // Counted before the two drawings are added, so the expected result is this number plus their
    // two strokes. A lower count would mean lost ink, a higher one ink left behind as well as
    // regrouped.
    const int before = CountStrokes(document->GetRootList());
    auto& collector = dynamic_cast<CRecordingWordGroupCluster&>(document->GetCollector());
    // Scripts the collector to form two words of one stroke each, matching the two strokes that
    // are selected.
    collector.wordSizes = {1, 1};
    document->AddToSelection(AddInk(*document, 1000), 1, 0);
    document->AddToSelection(AddInk(*document, 4000), 1, 0);
    ASSERT_TRUE(Run(ID_WORD_GROUPING));
    EXPECT_EQ(collector.strokesAdded, 2);
    EXPECT_EQ(CountStrokes(document->GetRootList()), before + 2);
    // Looks at the children of the objects in the root list, the level at which AddInk put its
    // clusters.
    int clusters = 0;
    for (CObject* object : document->GetRootList())
        if (auto* list = CRectObList::AsList(object))
            for (CObject* child : *list)
                if (auto* inner = CRectObList::AsList(child); inner && inner->IsInkCluster())
                    ++clusters;
    EXPECT_EQ(clusters, 0); // all of it became words
}

// --- Ruler drags
// -------------------------------------------------------------------------------------

TEST_F(CVornDocFormatTest, AFirstLineDragBackToItsStartChangesNothing) {
    document->SetCurrentObject(blockA, 0);
    // The same two rectangles are used to begin and to end the drag, so the distance moved is
    // zero.
    const LRect marker(2000, 0, 2100, 100);
    const LRect second(2000, 100, 2100, 200);
    document->BeginRulerDrag(marker, second, CVornDoc::RulerFirstLine);
    EXPECT_EQ(document->m_rulerList.GetCount(), 5); // the first line's words
    // Drops the hints sent while the drag began, so the list afterwards holds just the one from
    // its end.
    view->hintValues.clear();
    document->EndRulerDrag(marker, second, CVornDoc::RulerFirstLine, nullptr, nullptr);
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(view->hintValues, std::vector<std::int32_t>{0});
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(PageMetrics.halfLineSnap, 0);
    EXPECT_EQ(document->m_duplicate, nullptr);
}

TEST_F(CVornDocFormatTest, ResizingABlockToNothingRemovesIt) {
    // A block without any words, so that shrinking it loses no text.
    auto* empty = new CAbzatz;
    empty->GetBoundsRect() = LRect(2000, 8000, 6000, 8500);
    empty->GetFrameRect() = empty->GetBoundsRect();
    JournalAddTail(empty, document->GetRootList());
    document->SetCurrentObject(empty, 0);
    const LRect marker(2000, 8000, 6000, 8500);
    document->BeginRulerDrag(marker, LRect(), CVornDoc::RulerOnlyBlock);
    // The drag works on a duplicate of the block, which has to be gone again once the drag ends.
    ASSERT_NE(document->m_duplicate, nullptr);
    document->EndRulerDrag(LRect(2000, 8000, 2000, 8000), LRect(), CVornDoc::RulerOnlyBlock,
                           nullptr, nullptr);
    // The block may no longer exist here. Its pointer serves only as a value to search for and
    // must not be followed.
    EXPECT_EQ(document->GetRootList().Find(empty), nullptr);
    // The document must also forget the block as its current one, or later commands would work on
    // a removed object.
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
    EXPECT_EQ(document->m_duplicate, nullptr);
}

TEST_F(CVornDocFormatTest, RulerOperationsNeedACurrentBlock) {
    document->SetCurrentObject(nullptr, 0);
    // Without a current block no duplicate is made, and the two calls after this must cope with a
    // drag that never began.
    document->BeginRulerDrag(LRect(0, 0, 10, 10), LRect(), 8);
    EXPECT_EQ(document->m_duplicate, nullptr);
    document->TrackRulerDrag(LRect(5, 0, 15, 10), LRect(), 8, nullptr, nullptr);
    document->EndRulerDrag(LRect(5, 0, 15, 10), LRect(), 8, nullptr, nullptr);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(CVornDocFormatTest, MovingABlockLeavesTheFeedbackGoneWhenDrawnBack) {
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    // copy() makes a deep copy, so drawing through the device context cannot change the picture
    // kept for comparison.
    const QImage before = image.copy();
    CQtDC dc(image);
    CCoordMapperList areas;
    // 400 pixels stand for 8000 units, 20 units to a pixel. The move of 600 by 1000 units below is
    // therefore 30 by 50 pixels, large enough to be seen in the image.
    areas.Add(RECT{0, 0, 400, 400}, LRect(0, 0, 8000, 8000));
    document->SetCurrentObject(blockB, 0);
    const LRect marker(2000, 3000, 2100, 3100);
    document->BeginRulerDrag(marker, LRect(), CVornDoc::RulerMoveBlock);
    EXPECT_EQ(document->m_rulerList.GetCount(), 2); // the drawing and block C follow
    LRect moved = marker;
    moved.OffsetRect(LSize{600, 1000});
    document->TrackRulerDrag(moved, LRect(), CVornDoc::RulerMoveBlock, &dc, &areas);
    // Proves that feedback was drawn at all. Without it the comparison after the way back would
    // pass even if tracking drew nothing.
    EXPECT_NE(dc.Image(), before);
    // Tracking back to the start has to remove the feedback of the previous step and leave none of
    // its own, down to the last pixel.
    document->TrackRulerDrag(marker, LRect(), CVornDoc::RulerMoveBlock, &dc, &areas);
    EXPECT_EQ(dc.Image(), before);
    document->EndRulerDrag(marker, LRect(), CVornDoc::RulerMoveBlock, nullptr, nullptr);
    EXPECT_EQ(document->m_currentTextBlock, blockB);
}

// --- Helpers
// ----------------------------------------------------------------------------------------

TEST_F(CVornDocFormatTest, WordGuidesGoOnlyToTheOneSelectedInkWord) {
    // Passed for a guide, this value means leave it as it is. With all three set to it, nothing
    // changes and no packet is sent.
    constexpr std::int32_t same = 0x7fffffff;
    struct Case {
        const char* name;
        int selected; // -1: nothing
        std::int32_t baseline;
        const char* packets;
    };
    const Case cases[] = {{"all unchanged", 3, same, ""},
                          {"the ink word", 3, 120, "51"},
                          {"a text word", 0, 120, ""},
                          {"nothing selected", -1, 120, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document->ClearSelection(0);
        if (c.selected >= 0)
            Select({c.selected});
        // With nothing selected the call still names word 3, the ink word, so the missing packet
        // in that row is due to the selection and not to the kind of word.
        document->SetWordGuides(W(c.selected >= 0 ? c.selected : 3), c.baseline, same, same);
        EXPECT_EQ(TakePackets(Net()), c.packets);
    }
}

TEST_F(CVornDocFormatTest, TheViewStateIsKeptForAPeerAndTakenOnce) {
    // The mapper is the view's page area. The top left corner of this rectangle is the origin that
    // the capture keeps.
    mapper.SetLogicalRect(LRect(-120, 7000, 8000, 18000));
    frame.windowSize = SIZE{800, 400};
    Select({0});
    document->SetCurrentObject(blockA, 0);
    document->CaptureViewState();
    // The ratio of width to height in thousandths: 800 x 1000 / 400 = 2000.
    EXPECT_EQ(document->m_windowAspect, 2000);
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(document->m_currentTextBlock, nullptr);
    // Taking the origin also resets it, so the second call gives (0, 0).
    EXPECT_EQ(document->TakeSavedOrigin(), LPoint(-120, 7000));
    EXPECT_EQ(document->TakeSavedOrigin(), LPoint(0, 0));
    // A frame without height has no aspect ratio.
    frame.windowSize = SIZE{800, 0};
    document->CaptureViewState();
    EXPECT_EQ(document->m_windowAspect, 0);
}

TEST_F(CVornDocFormatTest, TheChangedRangeIsSelectedWithItsNeighbours) {
    // Holds the children as they were before the change; SelectChangedRange finds the changed part
    // by comparing the block with it.
    CRectObList snapshot;
    blockA->CopyChildrenTo(snapshot, 0);
    // Word 2 goes: words 1 and 3 stand around the change.
    CObject* before = W(1);
    CObject* after = W(3);
    // The pointer is kept because the word is put back into the block further down.
    CObject* taken = blockA->GetAt(blockA->FindIndex(2));
    blockA->RemoveAt(blockA->FindIndex(2));
    document->SelectChangedRange(*blockA, snapshot);
    std::vector<CObject*> selected;
    for (CObject* object : document->m_selection)
        selected.push_back(object);
    // The removed word cannot be selected, so its neighbours mark the place of the change, in the
    // order of the text.
    EXPECT_EQ(selected, (std::vector<CObject*>{before, after}));
    document->ClearSelection(0);
    blockA->InsertAfter(blockA->FindIndex(1), taken);
    // A new snapshot is taken after the word is back, so block and snapshot agree and no range is
    // found.
    snapshot.RemoveAll();
    blockA->CopyChildrenTo(snapshot, 0);
    document->SelectChangedRange(*blockA, snapshot); // nothing changed
    EXPECT_TRUE(document->IsSelectionEmpty());
    snapshot.RemoveAll();
    EXPECT_EQ(document->FindClusterTarget(), nullptr); // nothing collected
}

// --- Replay between two stations
// ---------------------------------------------------------------------

// The document saved in file form.
std::vector<unsigned char> SavedBytes(CVornDoc& document, const std::filesystem::path& path) {
    // EXPECT and not ASSERT, because a fatal assertion in GoogleTest can only stand in a function
    // that returns void.
    EXPECT_TRUE(document.OnSaveDocument(path.string().c_str()));
    return ReadFileBytes(path);
}

TEST_F(CVornDocFormatTest, StationsConvergeAfterTheFormatCommands) {
    // The view belongs to the document that is about to become the first station. Each station
    // gets a view and a frame of its own below.
    view->SetDocument(nullptr);
    view.reset();
    std::unique_ptr<CVornDoc> a = std::move(document);
    // BuildDocument sets blockA anew for the second document, so the block of the first has to be
    // remembered before that call.
    CAbzatz* aBlock = blockA;
    BuildDocument();
    std::unique_ptr<CVornDoc>& b = document;
    b->SetConnectionId(2);
    CRecordingDocFrame frameA;
    CRecordingDocFrame frameB;
    CRecordingDocView viewA(a.get(), &frameA);
    CRecordingDocView viewB(b.get(), &frameB);
    // Caret and selection are set by hand on both stations here, so that a command which arrives
    // as a packet finds the same targets as the one that ran locally.
    const auto both = [&](const std::function<void(CVornDoc&, CAbzatz&)>& step) {
        step(*a, *aBlock);
        step(*b, *blockA);
    };
    PacketLoopback loopback(*a, *b);
    // Commands are run on the first station only. Whatever changes on the second has come through
    // the loopback.
    const auto run = [&](UINT id) { a->OnCmdMsg(id, CN_COMMAND, nullptr, false); };

    both([](CVornDoc& d, CAbzatz& block) {
        d.GetCaret().SetTextBlock(&block);
        d.GetCaret().SetWord(CRectObList::AsList(block.GetHead()));
        d.GetCaret().SetCharIndex(2);
    });
    run(ID_BOLD);
    run(ID_ENLARGE_FONT);
    run(ID_ALIGN_CENTER);
    run(ID_FORMAT_PAINTER);
    // The second press puts the painter away again, so both stations go on with the tool they had
    // before.
    run(ID_FORMAT_PAINTER);
    both([](CVornDoc& d, CAbzatz& block) {
        d.AddToSelection(CRectObList::AsList(block.GetAt(block.FindIndex(1))), 1, 0);
    });
    LOGFONT face = a->GetCurrentLogFont();
    face.SetFaceName("Times New Roman");
    a->SetFaceName(face);
    LOGFONT fallback = a->GetDefaultLogFont();
    fallback.lfHeight = -450;
    const int before = loopback.delivered;
    // Empties the second station's list, so that the check below can show that it sent nothing in
    // answer to the default font.
    TakePackets(dynamic_cast<CRecordingNetDoc&>(b->GetNetDoc()));
    a->SetDefaultFont(fallback);
    EXPECT_EQ(loopback.delivered, before + 1);
    EXPECT_EQ(TakePackets(dynamic_cast<CRecordingNetDoc&>(b->GetNetDoc())), "");
    // Zooming in is also pressed twice, which leaves the tool as it was on both sides while still
    // sending two packets.
    run(ID_ZOOM_IN);
    run(ID_ZOOM_IN);
    both([](CVornDoc& d, CAbzatz& block) {
        d.AddToSelection(CRectObList::AsList(block.GetAt(block.FindIndex(3))), 1, 0);
    });
    run(ID_WORD_GROUPING);
    // Every packet sent so far was accepted. The checks that follow look at single values, to make
    // a failure easier to place than a difference between the files would.
    EXPECT_EQ(loopback.refused, 0);
    EXPECT_EQ(DefaultFontHeight(*b), -450);
    EXPECT_EQ(FontOf(CRectObList::AsList(blockA->GetAt(blockA->FindIndex(1)))).FaceName(),
              "Times New Roman");
    EXPECT_TRUE(blockA->IsCentered());

    TempDir dir;
    const std::vector<unsigned char> savedA = SavedBytes(*a, dir.Path() / "a.qvx");
    const std::vector<unsigned char> savedB = SavedBytes(*b, dir.Path() / "b.qvx");
    // Two empty files would also be equal, so the comparison means something only if there is
    // content.
    EXPECT_FALSE(savedA.empty());
    // Compared inside EXPECT_TRUE, so a failure does not print both files byte by byte. The file
    // names differ, so a name written into the file would show up here.
    EXPECT_TRUE(savedA == savedB);
    // The views let go of their documents while both still exist; the first station's contents are
    // deleted only after that.
    viewA.SetDocument(nullptr);
    viewB.SetDocument(nullptr);
    a->DeleteContents();
}

} // namespace
