/*
 * Feeds virtual keys to the document's text manager and compares what follows with expected text:
 * where the caret stands, what is selected, and what the view was asked to do. Key events go
 * straight to the manager, which works on the document's caret and selection, while a recording
 * view keeps hints and scroll requests for later counting. The key table runs on one shared
 * document, so each row first resets the state it depends on. The remaining tests follow the
 * explicit font and colour, their release from the font table, and which document is current.
 */
#include "TextCaretFixture.h"
#include "document/RecordingDocView.h"
#include "document/ViewHints.h"
#include "model/CoordMapper.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keys on the caret fixture's document, through a recording view and a mapper. A key event is
// a virtual key pressed, or released when negated.
class CDocTextManagerTest : public TextCaretFixture {
protected:
    // The mapper is declared after the view, so its address is handed over here, once both exist,
    // and not in the view's own initializer. The rows that press Home on word 5 rely on the stored
    // space: 100 units at 50 a blank are the two blanks.
    CDocTextManagerTest() {
        view.pageArea = &mapper;
        W(5)->StoreLeadingSpace(100); // "eeee" starts its line after two blanks
    }
    // The body runs before the members and the base class go, so the view lets go of the document
    // while both are still alive.
    ~CDocTextManagerTest() override { view.SetDocument(nullptr); }

    CDocTextManager& manager() { return document->GetTextManager(); }

    // Nothing is released by itself: a modifier stays down until its negated code comes, as in
    // {Shift, VK_RIGHT, -Shift}. A row that left one down would change the meaning of the next
    // row's keys.
    void Press(const std::vector<int>& keys) {
        for (int key : keys) {
            if (key < 0)
                manager().OnKeyUp(static_cast<UINT>(-key), 1, 0, &view, &mapper);
            else
                manager().OnKeyDown(static_cast<UINT>(key), 1, 0, &view, &mapper);
        }
    }
    // Word and block are set to null so that a key cannot act on the word an earlier row left
    // under the caret. The y given is a base line, such as 1250 for the first line.
    void PutFree(std::int32_t x, std::int32_t y) {
        caret().SetWord(nullptr);
        caret().SetTextBlock(nullptr);
        caret().SetDetached(1);
        caret().SetX(x);
        caret().SetY(y);
    }

    // The caret (word number and index, or free with its point), the selection's words, the
    // anchor, the overwrite mode, the hints 8 and the scrolls the view was asked for.
    std::string Dump() {
        // Builds one line such as "w1:4 sel 1 anchor 1 ow 0 h8 1": caret in word 1 at index 4,
        // word 1 selected and also the anchor, insert mode, one hint. A null anchor prints as -1.
        std::ostringstream out;
        if (caret().IsDetached())
            out << "free " << caret().GetX() << ',' << caret().GetY();
        else
            out << 'w' << NumberOf(caret().GetWord()) << ':' << caret().GetCharIndex();
        out << " sel";
        for (CObject* object : document->m_selection)
            out << ' ' << NumberOf(CRectObList::AsList(object));
        out << " anchor " << NumberOf(CRectObList::AsList(document->m_selectionAnchor));
        out << " ow " << manager().GetOverwrite();
        // The hints are counted, not listed, so the order of the view's updates and hints of other
        // kinds do not affect a row.
        const std::vector<LPARAM> hints = view.Hints();
        out << " h8 " << std::count(hints.begin(), hints.end(), HintScrollRanges);
        for (const CRecordingDocView::Scroll& scroll : view.scrolls)
            out << " scroll " << scroll.bar << '/' << scroll.code;
        return out.str();
    }

    // The frame stands before the view because the view takes its address on construction; being
    // destroyed in reverse order, the frame also outlives the view.
    CRecordingDocFrame frame;
    CRecordingDocView view{document.get(), &frame};
    CCoordMapper mapper;
};

constexpr int Shift = VK_SHIFT;
constexpr int Ctrl = VK_CONTROL;

TEST_F(CDocTextManagerTest, KeySequencesMoveTheCaretAndTheSelection) {
    // x and y matter only when word is -1, and index only when it is not; the unused ones are
    // filled with 0.
    struct Row {
        const char* what;
        int word; // -1: free at (x, y)
        std::int16_t index;
        std::int32_t x, y;
        std::vector<int> keys;
        const char* expected;
    };
    // The sum is 11750, used as the y of a free caret on page 2's first line. Lines on a page lie
    // 500 apart, but the step over the page break is 1500, between 10250 and 11750.
    const std::int32_t page2Top = 11000 + 750;
    // Reading a row: from w0:4 the first Shift+Right takes in word 1 whole and leaves the caret at
    // its end, w1:4; the second adds word 2 and stops at its start, w2:0. h8 grows by one for each
    // arrow, Home or End pressed, even where the caret can't move, as on the document's first
    // line. Insert, Escape, the page keys and the modifiers add none.
    const Row rows[] = {
        {"Insert", 0, 1, 0, 0, {VK_INSERT}, "w0:1 sel anchor -1 ow 1 h8 0"},
        {"Insert twice", 0, 1, 0, 0, {VK_INSERT, VK_INSERT}, "w0:1 sel anchor -1 ow 0 h8 0"},
        {"Shift+Right at a word's end selects the next word whole",
         0,
         4,
         0,
         0,
         {Shift, VK_RIGHT, -Shift},
         "w1:4 sel 1 anchor 1 ow 0 h8 1"},
        {"Shift+Right twice",
         0,
         4,
         0,
         0,
         {Shift, VK_RIGHT, VK_RIGHT, -Shift},
         "w2:0 sel 1 2 anchor 1 ow 0 h8 2"},
        {"Shift+Right at the document's end",
         10,
         2,
         0,
         0,
         {Shift, VK_RIGHT, -Shift},
         "w10:2 sel anchor -1 ow 0 h8 1"},
        {"Shift+Left shrinks the selection by a word",
         0,
         4,
         0,
         0,
         {Shift, VK_RIGHT, VK_RIGHT, VK_LEFT, -Shift},
         "w1:0 sel 1 anchor 1 ow 0 h8 3"},
        {"Shift+Left clears it when the corners meet",
         0,
         4,
         0,
         0,
         {Shift, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, -Shift},
         "w0:0 sel anchor 1 ow 0 h8 4"},
        {"Ctrl+Home goes to the start of the text",
         8,
         1,
         0,
         0,
         {Ctrl, VK_HOME, -Ctrl},
         "w0:0 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Home at the start of the text frees the caret on the first line",
         0,
         0,
         0,
         0,
         {Ctrl, VK_HOME, -Ctrl},
         "free 1000,1250 sel anchor -1 ow 0 h8 1"},
        {"Home goes to the line start", 5, 2, 0, 0, {VK_HOME}, "w5:0 sel anchor -1 ow 0 h8 1"},
        {"Home twice at leading blanks",
         5,
         2,
         0,
         0,
         {VK_HOME, VK_HOME},
         "w5:-1 sel anchor -1 ow 0 h8 2"},
        {"Home three times toggles back",
         5,
         2,
         0,
         0,
         {VK_HOME, VK_HOME, VK_HOME},
         "w5:0 sel anchor -1 ow 0 h8 3"},
        {"free line up from page 2's first line lands on page 1's last",
         -1,
         0,
         1000,
         page2Top,
         {VK_UP},
         "free 1000,10250 sel anchor -1 ow 0 h8 1"},
        {"free line down from page 1's last line",
         -1,
         0,
         1000,
         10250,
         {VK_DOWN},
         "free 1000,11750 sel anchor -1 ow 0 h8 1"},
        {"free line up on the document's first line",
         -1,
         0,
         1000,
         1250,
         {VK_UP},
         "free 1000,1250 sel anchor -1 ow 0 h8 1"},
        {"free line up onto a word of the line above",
         -1,
         0,
         2100,
         BaseLine(7),
         {VK_UP},
         "w7:1 sel anchor -1 ow 0 h8 1"},
        {"Shift+Up on the first line selects to the document's start",
         1,
         2,
         0,
         0,
         {Shift, VK_UP, -Shift},
         "w0:0 sel 0 1 anchor 0 ow 0 h8 1"},
        {"End", 0, 1, 0, 0, {VK_END}, "w4:4 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+End", 0, 1, 0, 0, {Ctrl, VK_END, -Ctrl}, "w10:2 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Right", 0, 1, 0, 0, {Ctrl, VK_RIGHT, -Ctrl}, "w1:0 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Right on the last word",
         10,
         1,
         0,
         0,
         {Ctrl, VK_RIGHT, -Ctrl},
         "w10:2 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Left inside a word",
         1,
         2,
         0,
         0,
         {Ctrl, VK_LEFT, -Ctrl},
         "w1:0 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Left at a word's start",
         1,
         0,
         0,
         0,
         {Ctrl, VK_LEFT, -Ctrl},
         "w0:0 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Up", 6, 1, 0, 0, {Ctrl, VK_UP, -Ctrl}, "w0:0 sel anchor -1 ow 0 h8 1"},
        {"Ctrl+Down", 0, 1, 0, 0, {Ctrl, VK_DOWN, -Ctrl}, "w6:4 sel anchor -1 ow 0 h8 1"},
        {"Up", 6, 1, 0, 0, {VK_UP}, "w1:1 sel anchor -1 ow 0 h8 1"},
        {"Down across blocks", 6, 1, 0, 0, {VK_DOWN}, "w8:2 sel anchor -1 ow 0 h8 1"},
        {"Left and Right",
         1,
         2,
         0,
         0,
         {VK_LEFT, VK_LEFT, VK_RIGHT},
         "w1:1 sel anchor -1 ow 0 h8 3"},
        {"PageUp", 3, 0, 0, 0, {VK_PRIOR}, "w3:0 sel anchor -1 ow 0 h8 0 scroll 2/2"},
        {"PageDown", 3, 0, 0, 0, {VK_NEXT}, "w3:0 sel anchor -1 ow 0 h8 0 scroll 2/3"},
        {"Ctrl+PageUp",
         3,
         0,
         0,
         0,
         {Ctrl, VK_PRIOR, -Ctrl},
         "w3:0 sel anchor -1 ow 0 h8 0 scroll 1/2"},
        {"Escape clears the selection",
         0,
         4,
         0,
         0,
         {Shift, VK_RIGHT, -Shift, VK_ESCAPE},
         "w1:4 sel anchor 1 ow 0 h8 1"},
        {"Alt and a key the table does not name",
         0,
         1,
         0,
         0,
         {VK_MENU, 0x70},
         "w0:1 sel anchor -1 ow 0 h8 0"},
    };
    // The anchor needs its own reset, since an emptied selection can keep it: the Escape row ends
    // with no word selected and anchor 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        document->ClearSelection(0);
        document->m_selectionAnchor = nullptr;
        manager().SetOverwrite(0);
        if (row.word >= 0)
            Put(row.word, row.index);
        else
            PutFree(row.x, row.y);
        // Cleared after the caret is placed and just before the keys, so the counts in the dump
        // belong to this row's keys.
        view.updates.clear();
        view.scrolls.clear();
        Press(row.keys);
        EXPECT_EQ(Dump(), row.expected);
        // Modifiers must be up again after the row, or the next one would start with Shift or Ctrl
        // held.
        EXPECT_EQ(manager().GetShift(), 0);
        EXPECT_EQ(manager().GetCtrl(), 0);
    }
}

// Decided by the key code alone: the letter, the digit, 0xC4 and 0xBA scroll once, while the
// blank, 0xD7 and 0x100, which no longer fits a byte, do not.
TEST_F(CDocTextManagerTest, AnAlphanumericKeyScrollsTheCaretIntoView) {
    const struct {
        UINT key;
        int scrolls;
    } rows[] = {{'A', 1}, {'7', 1}, {0xC4, 1}, {' ', 0}, {0xBA, 1}, {0xD7, 0}, {0x100, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // The counter adds up over calls, so it starts from 0 for each key; otherwise the second
        // row would read 2.
        view.caretScrolls = 0;
        Press({static_cast<int>(row.key)});
        EXPECT_EQ(view.caretScrolls, row.scrolls);
    }
}

TEST_F(CDocTextManagerTest, NavigationDropsTheExplicitFontAndColourAndAnEarlyEndKeepsThem) {
    // The count is the measure of ownership here: an explicit font of a new height adds an entry,
    // and the entry must go when the choice is dropped.
    const int fontsBefore = m_fonts.GetCount();
    LOGFONT font = Font();
    font.lfHeight = -420;
    const COLORREF red = RGB(200, 0, 0);
    const auto chooseBoth = [&] {
        manager().SetCurrentFont(1, &font);
        manager().SetCurrentColor(1, &red);
    };

    // With the caret in a word, Right really moves it, and that drops both choices: the flags
    // return to 0 and the font number to -1.
    Put(0, 1);
    chooseBoth();
    Press({VK_RIGHT});
    EXPECT_EQ(manager().GetFlags(), 0);
    EXPECT_EQ(manager().GetColorFlag(), 0);
    EXPECT_EQ(manager().GetFontNumber(), -1);
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);

    // Shift on a free caret that stands on no word ends the key early.
    PutFree(1000, BaseLine(12));
    // Chosen again because the first half of the test dropped both. This time they must outlast
    // the key, since it ends before any move.
    chooseBoth();
    Press({Shift, VK_LEFT, -Shift});
    EXPECT_EQ(manager().GetFlags(), 1);
    EXPECT_EQ(manager().GetColorFlag(), 1);
    EXPECT_EQ(manager().GetCurrentColor(), red);
    EXPECT_TRUE(caret().IsDetached());
    // Gives the surviving font back by hand, so that the table's count can return to its start.
    manager().SetCurrentFont(0, nullptr);
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
}

TEST_F(CDocTextManagerTest, TheFontTablesCountsComeBackAfterFontsAndDestruction) {
    const int fontsBefore = m_fonts.GetCount();
    LOGFONT first = Font();
    first.lfHeight = -300;
    LOGFONT second = Font();
    second.lfHeight = -600;
    {
        // A second manager on the same document, in a scope of its own, so that its destructor has
        // run before the last count is checked.
        CDocTextManager own(document.get());
        own.SetCurrentFont(1, &first);
        EXPECT_EQ(m_fonts.GetCount(), fontsBefore + 1);
        own.SetCurrentFont(1, &second); // the new one first, then the old one released
        EXPECT_EQ(m_fonts.GetCount(), fontsBefore + 1);
        // Setting the font already in use must neither add an entry nor lose the one in use: the
        // count stays one above the start.
        own.SetCurrentFont(1, &second);
        EXPECT_EQ(m_fonts.GetCount(), fontsBefore + 1);
        own.SetCurrentFont(0, nullptr);
        EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
        // Left set on purpose, so that the destructor is what has to release it.
        own.SetCurrentFont(1, &first);
    }
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
}

// Takes the three sources in order of precedence, then removes them one at a time: an explicit
// height of -777 beats the word's font, and a document without words leaves only the default.
TEST_F(CDocTextManagerTest, TheCurrentFontIsTheExplicitOneElseTheFormatWordsElseTheDefault) {
    LOGFONT font;
    Put(1, 2);
    manager().GetCurrentFont(font);
    EXPECT_EQ(WriteLogFont(font), WriteLogFont(Font())); // the format word's

    LOGFONT chosen = Font();
    chosen.lfHeight = -777;
    manager().SetCurrentFont(1, &chosen);
    manager().GetCurrentFont(font);
    EXPECT_EQ(font.lfHeight, -777);
    manager().SetCurrentFont(0, nullptr);

    auto empty = MakeDocument();
    ASSERT_TRUE(empty->OnNewDocument());
    empty->GetTextManager().GetCurrentFont(font);
    EXPECT_EQ(WriteLogFont(font), WriteLogFont(empty->GetDefaultLogFont()));
    EXPECT_EQ(font.lfHeight, DefaultFontHeight(*empty));
    // The new document goes first, then the fixture's own is made current again, so that no later
    // step relies on a current document that is gone.
    empty.reset();
    document->MakeCurrent();
}

TEST_F(CDocTextManagerTest, KeysMakeTheirDocumentCurrentAndSyncTheCurrentBlock) {
    auto other = MakeDocument();
    ASSERT_TRUE(other->OnNewDocument());
    // Without this the later check would prove nothing: the key has to switch the current document
    // from the other one to this one.
    ASSERT_EQ(CVornDoc::GetCurrent(), other.get());
    // Word 7 is the first word of block B, so after the key the document's current text block must
    // be B.
    Put(7, 0);
    Press({VK_RIGHT});
    EXPECT_EQ(CVornDoc::GetCurrent(), document.get());
    EXPECT_EQ(document->m_currentTextBlock, blockB);
    other.reset();
    document->MakeCurrent();
}

} // namespace
