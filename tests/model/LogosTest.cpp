// Words: fields and fonts, layout, characters and caret positions, lines, the ink guides and
// what files and peers may hand them, over the fake font back-end.
#include "model/Logos.h"

#include "model/CoordMapper.h"
#include "model/FontTable.h"
#include "platform/Diagnostics.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/RecordingDC.h"
#include "tests/model/ObjectTrees.h"
#include "tests/model/WordFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The default font of the fixture, at a stored height of -200: the fake back-end gives it an
// ascent of 200, a cell of 250, 100 units a character and 50 a blank.
constexpr std::int32_t kChar = 100;
constexpr std::int16_t kBlank = 50;
constexpr std::int16_t kAscent = 200;
constexpr std::int32_t kCell = 250;

using Word = std::unique_ptr<CLogos>;

class CLogosTest : public WordFixture<CFakeFontBackEnd> {
protected:
    CLogosTest() : WordFixture(Face(-200)) {}

    // Tests compare this count before and after, since the fixture and its table may hold
    // references of their own.
    int DefaultReferences() const {
        return static_cast<int>(m_table.GetElement(m_table.GetDefaultFont())->GetRefCount());
    }

    // An ink word of the given strokes.
    static Word InkWord(std::initializer_list<CStroke*> strokes) {
        // The word is returned without a layout. Tests that look at positions either call
        // RecalcLayout or rely on what the word answers without one.
        Word word = std::make_unique<CLogos>();
        for (CStroke* stroke : strokes)
            word->AddStroke(stroke);
        return word;
    }
};

// A braced list with commas would be split into several arguments by the EXPECT macros; this call
// keeps it in one.
std::vector<std::int32_t> Positions(std::initializer_list<std::int32_t> values) {
    return values;
}

} // namespace

// --- Construction and fonts ----------------------------------------------------------------------

TEST_F(CLogosTest, FreshWordHoldsOneReferenceOnTheDefault) {
    // The count is taken first because only the difference matters: one more while the word lives,
    // and back to the old value after it is gone.
    const int before = DefaultReferences();
    {
        CLogos word;
        EXPECT_EQ(DefaultReferences(), before + 1);
        EXPECT_EQ(word.GetFontIndex(), m_table.GetDefaultFont());
        EXPECT_EQ(word.GetStoredLine(), NoValue16);
        EXPECT_EQ(word.GetCachedSpaceWidth(), Unset16);
        EXPECT_EQ(word.GetLeadingSpace(), 0);
        EXPECT_EQ(word.GetTextColor(), RGB(0, 0, 0));
        EXPECT_TRUE(word.GetPositions().empty());
        EXPECT_STREQ(word.GetRuntimeClass()->m_lpszClassName, "CLogos");
        EXPECT_EQ(word.IsWord(), 1);
        EXPECT_EQ(word.IsInkCluster(), 0);
        // A word counts as content even with no text and no strokes; IsVoid and IsTextEmpty are
        // the calls that tell it is bare.
        EXPECT_EQ(word.HasContent(), 1);
        EXPECT_EQ(word.IsEmpty(), 0);
        EXPECT_EQ(word.IsVoid(), 1);
        EXPECT_EQ(word.IsTextEmpty(), 1);
        EXPECT_EQ(word.GetFirstLeaf(), &word);
        EXPECT_EQ(word.GetLastLeaf(), &word);
    }
    EXPECT_EQ(DefaultReferences(), before);
}

// Takes 100 words through five ways of changing fonts, with a copy of each. Once all are gone, the
// table must have its old number of fonts and the default its old count, so a reference kept or
// dropped too often would show.
TEST_F(CLogosTest, EveryWayOfChangingFontsGivesItsReferencesBack) {
    const int fonts = m_table.GetCount();
    const int references = DefaultReferences();
    {
        std::vector<Word> words;
        std::vector<std::unique_ptr<CRectObList>> made;
        for (int i = 0; i < 100; ++i) {
            Word word = TextWord(i % 2 ? "word" : "ab", 1000 + i * 10);
            word->AddStroke(MakeStroke({{1000, 1100}, {1050, 1200}}));
            switch (i % 5) {
            case 0:
                // Gives each of these words a height of its own, -100, -105 and so on, so each
                // takes a separate entry in the table.
                word->SetLogFont(Face(static_cast<std::int16_t>(-100 - i)));
                break;
            case 1:
                EXPECT_EQ(word->SetBold(700), 1);
                break;
            case 2:
                EXPECT_EQ(word->ChangeFontSize(2), 1);
                break;
            case 3: {
                CRectObList* right = nullptr;
                word->SplitAtChar(1, right);
                ASSERT_NE(right, nullptr);
                // The split hands its new word to the caller, who has to delete it; it holds a
                // font reference too.
                made.emplace_back(right);
                break;
            }
            default: {
                Word other = TextWord("cd", 3000);
                other->SetLogFont(Face(-300, "Courier New"));
                // The joined word is destroyed at the end of this case, so the reference to its
                // Courier New font has to go with it.
                EXPECT_EQ(word->JoinWord(other.get(), nullptr, 0, 0), 1);
                break;
            }
            }
            made.emplace_back(word->Clone());
            words.push_back(std::move(word));
        }
        // Makes sure that fonts really were added, as otherwise the check after the block would
        // prove nothing.
        EXPECT_GT(m_table.GetCount(), fonts);
    }
    EXPECT_EQ(m_table.GetCount(), fonts);
    EXPECT_EQ(DefaultReferences(), references);
}

// The sign of the height is kept and only its size changes: adding 2 points takes 167 to 223 and
// -167 to -223.
TEST_F(CLogosTest, ChangeFontSizeKeepsTheSignWithinItsLimits) {
    struct Case {
        std::int16_t stored;
        std::int16_t points;
        std::int16_t expected;
    };
    // The size is held between 1 and 0x4000, except that 0 stays 0. -32768 is listed because its
    // size does not fit in 16 bits, so it cannot simply be negated.
    const Case cases[] = {
        {-167, 2, -223},        {167, 2, 223}, {-100, -72, -1},      {100, -100, 1},
        {-16000, 100, -0x4000}, {0, 5, 0},     {-32768, 0, -0x4000}, {-32768, -2, -0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CLogos word;
        word.SetLogFont(Face(c.stored));
        EXPECT_EQ(word.ChangeFontSize(c.points), 1);
        EXPECT_EQ(m_table.GetLogFont(word.GetFontIndex())->lfHeight, c.expected);
    }
}

TEST_F(CLogosTest, StyleChangesGoThroughTheTable) {
    Word word = TextWord("ab");
    EXPECT_EQ(word->IsBold(), 0);
    EXPECT_EQ(word->SetBold(700), 1);
    EXPECT_EQ(word->SetItalic(1), 1);
    EXPECT_EQ(word->SetUnderline(1), 1);
    EXPECT_EQ(word->SetStrikeOut(1), 1);
    EXPECT_EQ(word->IsBold(), 1);
    EXPECT_EQ(word->IsItalic(), 1);
    EXPECT_EQ(word->IsUnderline(), 1);
    EXPECT_EQ(word->IsStrikeOut(), 1);
    EXPECT_EQ(word->SetBold(400), 1);
    EXPECT_EQ(word->IsBold(), 0);
    // Each style change moves the word to another font entry. The final one, still italic,
    // underlined and struck out, is held by this word alone.
    EXPECT_EQ(m_table.GetElement(word->GetFontIndex())->GetRefCount(), 1u);
}

// --- Layout
// ---------------------------------------------------------------------------------------

TEST_F(CLogosTest, LayoutPutsTextOnItsLine) {
    Word word = TextWord("ab");
    EXPECT_EQ(word->GetPositions(), Positions({0, kChar, 2 * kChar}));
    EXPECT_EQ(word->GetBoundsRect(), LRect(1000, 1250 - kAscent, 1200, 1250 - kAscent + kCell));
    EXPECT_EQ(word->GetBaseLineOffset(), kAscent);
    EXPECT_EQ(word->GetStoredLine(), 1);
    // The frame is the line's cell, from the baseline above to its own; it is not the box of the
    // glyphs, which reaches 50 units below it.
    EXPECT_EQ(word->GetFrameRect(), LRect(1000, 750, 1200, 1250));
    EXPECT_EQ(word->GetSpaceWidth(), kBlank);
    EXPECT_EQ(word->GetFirstLeafOnLine(1), word.get());
    EXPECT_EQ(word->GetLastLeafOnLine(2), nullptr);

    // Ink: (0, width) and a blank width of 1.
    Word ink = InkWord({MakeStroke({{100, 100}, {400, 300}})});
    EXPECT_EQ(ink->RecalcLayout(nullptr, 0, 0), 1);
    EXPECT_EQ(ink->GetPositions(), Positions({0, 300}));
    EXPECT_EQ(ink->GetSpaceWidth(), 1);
    EXPECT_EQ(ink->GetBoundsRect(), LRect(100, 100, 400, 300));
}

// The layout has to select the word's font to measure, and must put the caller's back. An ascent
// of 10 belongs to the caller's font; the word's would give 200.
TEST_F(CLogosTest, LayoutOnACallersContextRestoresItsFont) {
    CRecordingDC dc;
    CFont own;
    LOGFONT font = Face(-10);
    ASSERT_TRUE(own.CreateFontIndirect(&font));
    dc.SelectObject(&own);
    Word word = TextWord("ab");
    EXPECT_EQ(word->RecalcLayout(&dc, 0, 0), 1);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(metrics);
    EXPECT_EQ(metrics.tmAscent, 10);
    EXPECT_EQ(word->GetPositions(), Positions({0, kChar, 2 * kChar}));
}

// What is kept is the number of blanks, not the distance: two blanks of 50 become two of 100. The
// positions still begin at 0, so leading space is not part of them.
TEST_F(CLogosTest, LeadingBlanksSurviveAFontChange) {
    Word word = TextWord("ab");
    word->SetLeadingSpace(2 * kBlank);
    word->SetLogFont(Face(-400)); // blanks of 100
    EXPECT_EQ(word->GetLeadingSpace(), 200);
    EXPECT_EQ(word->GetLeadingBlanks(), 2);
    EXPECT_EQ(word->GetPositions(), Positions({0, 200, 400}));
}

TEST_F(CLogosTest, AppendText) {
    struct Case {
        const char* name;
        bool ink;
        std::int16_t leading;
        std::int16_t separator;
        std::int16_t placeholder;
        const char* expected;
    };
    // An ink word has a blank width of 1, so a leading space of 3 means three blanks. For text,
    // 100 / 50 gives two blanks, a space of 0 still gives one, and Unset16 gives none. An ink word
    // without a placeholder adds nothing, not even its blanks.
    const Case cases[] = {
        {"ink word with three blanks", true, 3, 1, 1, "   ..."},
        {"ink word without placeholder", true, 3, 1, 0, ""},
        {"text without separator", false, 100, 0, 0, "ab"},
        {"text with two blanks", false, 100, 1, 0, "  ab"},
        {"text with no space set", false, Unset16, 1, 0, "ab"},
        {"text with a zero space", false, 0, 1, 0, " ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Word word = c.ink ? InkWord({MakeStroke({{0, 0}, {10, 10}})}) : TextWord("ab");
        word->SetLeadingSpace(c.leading);
        CString text;
        EXPECT_EQ(word->AppendText(text, c.separator, c.placeholder), 1);
        EXPECT_EQ(text, CString(c.expected));
    }
    Word word = TextWord("ab");
    // There is room for one more character and the word has two, so the call is refused as a whole
    // and nothing is added.
    CString full(' ', CLogos::MaxTextLength - 1);
    EXPECT_EQ(word->AppendText(full, 0, 0), 0);
    EXPECT_EQ(full.GetLength(), CLogos::MaxTextLength - 1);
}

// --- Characters, lines and guides ---------------------------------------------------------------

TEST_F(CLogosTest, CharactersLinesAndGuides) {
    {
        SCOPED_TRACE("leading space rounds to whole blanks");
        Word word = TextWord("ab");
        // 70 / 50 = 1.4 rounds to one blank and 75 / 50 = 1.5 to two.
        word->SetLeadingSpace(70);
        EXPECT_EQ(word->GetLeadingSpace(), 50);
        word->SetLeadingSpace(75);
        EXPECT_EQ(word->GetLeadingSpace(), 100);
        // With this flag set, later calls to SetLeadingSpace leave the value as it is.
        word->SetFlags(CRectObList::FlagLeadingSpaceFixed);
        word->SetLeadingSpace(500);
        EXPECT_EQ(word->GetLeadingSpace(), 100);
    }
    {
        SCOPED_TRACE("first index -2 lies 100 left");
        Word word = TextWord("ab");
        word->SetLeadingSpace(150);
        // Three blanks lead to -2, not -3: the first index is 1 minus the number of blanks. The
        // caret then stands two blanks left of the text, at 1000 - 100 = 900.
        EXPECT_EQ(word->GetFirstCharIndex(), -2);
        EXPECT_EQ(word->GetLastCharIndex(), 2);
        LPoint caret;
        word->GetCaretPoint(caret, -2);
        // The caret point lies one unit above the lower edge of the frame, 1250 - 1.
        EXPECT_EQ(caret, LPoint(900, 1249));
        word->GetCaretPoint(caret, -9); // clamped to the first index
        EXPECT_EQ(caret.x, 900);
        LRect cell;
        // Index 1 gives the cell of the character that ends there, the first one, over the full
        // height of the line.
        word->GetCharRect(1, cell);
        EXPECT_EQ(cell, LRect(1000, 750, 1100, 1250));
    }
    {
        SCOPED_TRACE("a blank inserted at index 2");
        Word word = TextWord("word");
        // The typed blank does not enter the text. It adds one blank to the leading space, and the
        // letters stay together.
        EXPECT_EQ(word->InsertChar(2, ' ', nullptr, nullptr), 1);
        EXPECT_EQ(word->Text(), CString("word"));
        EXPECT_EQ(word->GetLeadingSpace(), kBlank);
    }
    {
        SCOPED_TRACE("characters inserted and deleted");
        Word word = TextWord("ac");
        EXPECT_EQ(word->InsertChar(1, 'b', nullptr, nullptr), 1);
        EXPECT_EQ(word->Text(), CString("abc"));
        EXPECT_EQ(word->GetPositions(), Positions({0, 100, 200, 300}));
        // Deleting works backwards from the index, so 3 removes the third character, "c".
        EXPECT_EQ(word->DeleteChar(3, nullptr, nullptr), 1);
        EXPECT_EQ(word->Text(), CString("ab"));
        EXPECT_EQ(word->GetBoundsRect().Width(), 2 * kChar);
    }
    {
        SCOPED_TRACE("DeleteChar empties \"a\"");
        Word word = TextWord("a");
        // An answer of 0 here does not mean that nothing happened: the character is gone, and the
        // word has no text left.
        EXPECT_EQ(word->DeleteChar(1, nullptr, nullptr), 0);
        EXPECT_TRUE(word->Text().IsEmpty());
    }
    {
        SCOPED_TRACE("SplitAtChar of \"word\" at 2");
        Word word = TextWord("word");
        CRectObList* made = nullptr;
        EXPECT_EQ(word->SplitAtChar(2, made), 1);
        // Takes ownership before the ASSERT below, which could leave the test early.
        std::unique_ptr<CRectObList> owned(made);
        auto* right = dynamic_cast<CLogos*>(made);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(word->Text(), CString("wo"));
        EXPECT_EQ(right->Text(), CString("rd"));
        // The right part stays where its letters stood, from 1200 to 1400, and gets one blank of
        // leading space to part it from the left.
        EXPECT_EQ(right->GetBoundsRect().left, 1000 + 2 * kChar);
        EXPECT_EQ(right->GetBoundsRect().right, 1000 + 4 * kChar);
        EXPECT_EQ(right->GetLeadingSpace(), kBlank);
        EXPECT_EQ(word->GetBoundsRect().right, 1000 + 2 * kChar);
    }
    {
        SCOPED_TRACE("SplitAtChar of \"word\" at 4 and at 0");
        Word word = TextWord("word");
        CRectObList* made = nullptr;
        // The answer is 0 and yet a new word is made, holding a single blank. A caller has to look
        // at the pointer, not just the answer, to know whether there is something to own.
        EXPECT_EQ(word->SplitAtChar(4, made), 0);
        std::unique_ptr<CRectObList> owned(made);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetText(), CString(" "));
        EXPECT_EQ(word->Text(), CString("word"));
        CRectObList* none = nullptr;
        // At index 0 there is nothing to the left to keep, so no word is made and the pointer
        // stays null.
        EXPECT_EQ(word->SplitAtChar(0, none), 0);
        EXPECT_EQ(none, nullptr);
    }
    {
        SCOPED_TRACE("JoinWord of text with ink, and of two texts");
        Word text = TextWord("ab");
        Word ink = InkWord({MakeStroke({{0, 0}, {10, 10}})});
        EXPECT_EQ(text->CanHoldChild(ink.get()), 0);
        // A refused join must leave both words as they were, so the stroke is still in the ink
        // word.
        EXPECT_EQ(text->JoinWord(ink.get(), nullptr, 0, 0), 0);
        EXPECT_EQ(text->Text(), CString("ab"));
        EXPECT_EQ(ink->GetCount(), 1);
        Word more = TextWord("cd", 2000);
        more->AddStroke(MakeStroke({{2000, 1100}, {2050, 1200}}));
        // Text and strokes both move over; the other word is left without children but is still
        // owned by the test.
        EXPECT_EQ(text->JoinWord(more.get(), nullptr, 0, 0), 1);
        EXPECT_EQ(text->Text(), CString("abcd"));
        EXPECT_EQ(text->GetCount(), 1);
        EXPECT_EQ(more->GetCount(), 0);
        EXPECT_EQ(text->GetPositions().back(), 4 * kChar);
    }
    {
        SCOPED_TRACE("a tie goes left");
        Word word = TextWord("ab");
        struct Case {
            std::int32_t x;
            std::int16_t index;
        };
        // Carets stand at 1000, 1100 and 1200. 1050 is halfway between the first two and goes to
        // 0, while 1051 goes to 1. Points beyond either end give the nearest index there is.
        const Case cases[] = {{1050, 0}, {1051, 1}, {1150, 1}, {1199, 2}, {1300, 2},
                              {1000, 0}, {976, 0},  {975, 0},  {974, 0},  {900, 0}};
        for (const Case& c : cases)
            EXPECT_EQ(word->CharIndexFromPoint({c.x, 1200}), c.index) << c.x;
        // Three blanks open up indices -1 at 950 and -2 at 900. 974 is 24 from the first and 26
        // from the text's start, so it gives -1.
        word->SetLeadingSpace(150);
        EXPECT_EQ(word->CharIndexFromPoint({974, 1200}), -1);
        EXPECT_EQ(word->CharIndexFromPoint({0, 1200}), -2);
    }
    {
        SCOPED_TRACE("1150: line 0 by default, 1300 when fitted");
        PageMetrics.lineSpacing = 300;
        PageMetrics.top = 1000;
        Word word = InkWord({MakeLine({0, 1075}, {300, 1075}, 50)});
        word->SetBaseLineOffset(75); // absolute baseline 1150
        std::int32_t pageStart = -1;
        // The default line takes the upper one in a tie, while the fit below takes the lower one,
        // so the two calls must not be exchanged.
        EXPECT_EQ(word->GetDefaultLine(&pageStart), 0);
        EXPECT_EQ(pageStart, 0);
        EXPECT_EQ(word->GetFrameRect(), LRect(0, 700, 300, 1000));
        word->FitBaselineToLines(0, nullptr); // the mean 1075 + 75
        // The strokes stay at 1075 and only the guide moves, to 1300 - 1075 = 225 below the top.
        EXPECT_EQ(word->GetBaseLineOffset(), 1300 - 1075);
        EXPECT_EQ(word->GetInkBaseLine(), 1300 - 1075);
        // PageMetrics is shared, so the usual values have to be back before the next block runs.
        PageMetrics = PageMetricsValues{};
    }
    {
        SCOPED_TRACE("CutAt left of every stroke, and between two");
        Word word =
            InkWord({MakeStroke({{100, 100}, {200, 200}}), MakeStroke({{400, 100}, {500, 200}})});
        // A cut that would leave one side without strokes makes no word. The same null answer
        // comes for a word without strokes and for text.
        EXPECT_EQ(word->CutAt(50), nullptr);
        EXPECT_EQ(word->CutAt(600), nullptr);
        // The strokes right of the cut move to a new word that the caller owns.
        std::unique_ptr<CRectObList> right(word->CutAt(300));
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(word->GetCount(), 1);
        EXPECT_EQ(right->GetCount(), 1);
        EXPECT_EQ(right->GetBoundsRect(), LRect(400, 100, 500, 200));
        EXPECT_EQ(CLogos().CutAt(0), nullptr);
        EXPECT_EQ(TextWord("ab")->CutAt(1100), nullptr);
    }
    {
        SCOPED_TRACE("SetBaseLine keeps the absolute baseline");
        Word word = InkWord({MakeStroke({{100, 1000}, {200, 1200}})});
        word->SetBaseLineOffset(150);
        // The absolute baseline is 1000 + 150 = 1150. With an offset of 100 the top has to move to
        // 1050 to keep it there.
        word->SetBaseLine(100);
        EXPECT_EQ(word->GetBoundsRect().top, 1050);
        EXPECT_EQ(word->GetBaseLineOffset(), 100);
        EXPECT_EQ(word->GetInkBaseLine(), 100);
        EXPECT_EQ(word->GetStoredLine(), NoValue16);
    }
    {
        SCOPED_TRACE("moves snap to whole lines, or not at all without a spacing");
        CLogos word;
        LSize out;
        // Only the vertical part snaps: 740 / 500 = 1.48 becomes one line, and -760 / 500 = -1.52
        // becomes two lines up.
        word.SnapMoveOffset(out, {13, 740});
        EXPECT_EQ(out, LSize(13, 500));
        word.SnapMoveOffset(out, {13, -760});
        EXPECT_EQ(out, LSize(13, -1000));
        // Without a spacing there is nothing to divide by, so the move passes unchanged. The value
        // stays 0 from here on, which is why this block comes last.
        PageMetrics.lineSpacing = 0;
        word.SnapMoveOffset(out, {13, 740});
        EXPECT_EQ(out, LSize(13, 740));
    }
}

// A word with both text and ink keeps the ink's baseline apart from the one that layout sets. That
// lets ClearText go from the font's ascent of 200 back to 180 and take bounds and positions from
// the stroke again.
TEST_F(CLogosTest, ClearTextGoesBackToTheInk) {
    Word word = InkWord({MakeStroke({{1000, 1000}, {1300, 1200}})});
    word->SetBaseLineOffset(180);
    CLogos bare;
    bare.SetText("x");
    bare.ClearText(); // refused without strokes
    EXPECT_EQ(bare.Text(), CString("x"));
    word->SetText("ab");
    EXPECT_EQ(word->GetInkBaseLine(), 180);
    EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 1);
    EXPECT_EQ(word->GetBaseLineOffset(), kAscent);
    word->ClearText();
    EXPECT_EQ(word->IsTextEmpty(), 1);
    EXPECT_EQ(word->GetBaseLineOffset(), 180);
    EXPECT_EQ(word->GetBoundsRect(), LRect(1000, 1000, 1300, 1200));
    EXPECT_EQ(word->GetPositions(), Positions({0, 300}));
}

TEST_F(CLogosTest, CopiesTakeTheFieldsAndTheFont) {
    Word word = TextWord("ab");
    word->SetLogFont(Face(-300, "Times New Roman"));
    word->SetTextColor(RGB(200, 0, 0));
    word->SetLeadingSpace(150);
    word->AddStroke(MakeStroke({{1000, 1100}, {1050, 1200}}));
    // Selection is copied as well, so a copy of a selected word is selected too.
    word->SetSelected(TRUE);
    std::unique_ptr<CRectObList> copy(word->Clone());
    auto* clone = dynamic_cast<CLogos*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Text(), word->Text());
    EXPECT_EQ(clone->GetFontIndex(), word->GetFontIndex());
    EXPECT_EQ(clone->GetLeadingSpace(), 150);
    EXPECT_EQ(clone->GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(clone->GetPositions(), word->GetPositions());
    EXPECT_EQ(clone->GetBoundsRect(), word->GetBoundsRect());
    EXPECT_EQ(clone->GetFrameRect(), word->GetFrameRect());
    EXPECT_EQ(clone->GetStoredLine(), word->GetStoredLine());
    EXPECT_EQ(clone->GetCount(), 1);
    EXPECT_TRUE(clone->IsSelected());
    // The word and its copy each hold a reference of their own to the font.
    EXPECT_EQ(m_table.GetElement(word->GetFontIndex())->GetRefCount(), 2u);

    // AdoptContents of a list: its children, bounds, frame and flags.
    CRectObList holder;
    JournalAddTail(MakeStroke({{0, 0}, {5, 5}}), holder);
    holder.GetBoundsRect() = LRect(0, 0, 5, 5);
    holder.SetFlagsWord(CRectObList::FlagTouched);
    CLogos adopter;
    adopter.AdoptContents(holder);
    EXPECT_EQ(adopter.GetCount(), 1);
    EXPECT_EQ(adopter.GetBoundsRect(), LRect(0, 0, 5, 5));
    EXPECT_EQ(adopter.GetFlags(), CRectObList::FlagTouched);
    JournalRemoveAll(holder);
}

// Hits are tested on the line's cell, 750 to 1250, and not on the glyphs. The point at 800 lies
// above the letters but hits; the one at 1260 is still within their box but 10 below the cell,
// more than the tolerance of 5.
TEST_F(CLogosTest, HitsAndCollectsOnItsLineCell) {
    Word word = TextWord("ab");
    std::int32_t distance = 0;
    EXPECT_EQ(word->HitTest({1100, 800}, distance, 5), CRectObList::HitBody);
    EXPECT_EQ(word->HitTest({1100, 1260}, distance, 5), CRectObList::HitMiss);
    EXPECT_EQ(word->HitSelectedBody({1100, 800}, 5), nullptr);
    word->SetSelected(TRUE);
    EXPECT_EQ(word->HitSelectedBody({1100, 800}, 5), word.get());

    Word other = TextWord("cd", 1300);
    // best is carried from word to word, so each call answers 1 only if it beats what came before,
    // and sets leaf only then.
    std::int32_t best = Largest32;
    CRectObList* leaf = nullptr;
    CRectObList* container = nullptr;
    EXPECT_EQ(word->FindContainerAt({1150, 1000}, -3, best, leaf, container), 1);
    // The distance is squared and runs to the centre of the cell: from (1150, 1000) to (1100,
    // 1000) is 50.
    EXPECT_EQ(best, 50 * 50);
    EXPECT_EQ(other->FindContainerAt({1150, 1000}, -3, best, leaf, container), 0);
    EXPECT_EQ(leaf, word.get());
    // The other word's centre is (1400, 1000), also 50 away, and an equal distance does not
    // replace the word found first.
    EXPECT_EQ(other->FindContainerAt({1350, 1000}, -3, best, leaf, container), 0); // a tie
    EXPECT_EQ(leaf, word.get());
    EXPECT_EQ(other->FindContainerAt({1400, 1000}, -3, best, leaf, container), 1);
    EXPECT_EQ(leaf, other.get());
}

// The point lies on a stroke of the first word and 1500 left of the second. The hit word is only
// marked: its strokes, bounds and erased flag stay as they were, and no hint is added to the list.
TEST_F(CLogosTest, TheEraserMarksWordsWholeAndErasesNoInk) {
    Word under = InkWord({MakeLine({0, 100}, {1000, 100}, 10), MakeStroke({{0, 50}, {900, 150}})});
    Word beside = InkWord({MakeLine({2000, 100}, {3000, 100}, 10)});
    CObList hints;
    for (CLogos* word : {under.get(), beside.get()})
        word->PruneEmpty({500, 100}, 20, &hints, 0, 0);
    EXPECT_TRUE(under->IsMarked(1));
    EXPECT_EQ(under->GetCount(), 2);
    EXPECT_EQ(under->GetBoundsRect(), LRect(0, 50, 1000, 150));
    EXPECT_FALSE(under->TestFlags(CRectObList::FlagErased));
    EXPECT_FALSE(beside->IsMarked(1));
    EXPECT_TRUE(hints.IsEmpty());
}

TEST_F(CLogosTest, RescaleMapsInkAndItsGuides) {
    Word word = InkWord({MakeStroke({{1000, 1000}, {1200, 1100}, {1400, 1200}})});
    word->SetBaseLineOffset(150);
    word->SetXHeight(100);
    word->SetLeadingSpace(40);
    // Width goes from 400 to 800 and height from 200 to 100, so x doubles and y halves. The middle
    // point (1200, 1100) becomes (2000 + 400, 3000 + 50), and the guides follow y while the
    // leading space follows x.
    EXPECT_EQ(word->Rescale(LRect(1000, 1000, 1400, 1200), LRect(2000, 3000, 2800, 3100)), 1);
    EXPECT_EQ(word->GetBoundsRect(), LRect(2000, 3000, 2800, 3100));
    EXPECT_EQ(word->GetFrameRect(), word->GetBoundsRect());
    const auto* stroke = static_cast<CStroke*>(word->GetHead());
    EXPECT_EQ(stroke->GetPointAt(1), LPoint(2400, 3050));
    EXPECT_EQ(stroke->GetBounds(), LRect(2000, 3000, 2800, 3100));
    EXPECT_EQ(word->GetBaseLineOffset(), 75);
    EXPECT_EQ(word->GetInkBaseLine(), 75);
    EXPECT_EQ(word->GetXHeight(), 50);
    EXPECT_EQ(word->GetLeadingSpace(), 80);

    Word text = TextWord("ab");
    const LRect before = text->GetBoundsRect();
    // Text takes its size from its font, so it cannot be stretched; the call answers 0 and changes
    // nothing.
    EXPECT_EQ(text->Rescale(before, LRect(0, 0, 10, 10)), 0);
    EXPECT_EQ(text->GetBoundsRect(), before);
}

// --- Faults
// ---------------------------------------------------------------------------------------

TEST_F(CLogosTest, AWordWithoutALineIsMeasuredOnItsOwnPage) {
    Word word = TextWord("ab", 1000, 1250);
    word->OffsetBy({0, 11000 + 500}); // page 2, line 2
    EXPECT_EQ(word->GetStoredLine(), NoValue16);
    EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 1);
    EXPECT_EQ(word->GetStoredLine(), 2);
    EXPECT_EQ(word->GetBoundsRect().top, 11000 + 1750 - kAscent);

    PageMetrics.lineSpacing = 30000;
    Word fresh = std::make_unique<CLogos>();
    fresh->SetText("ab");
    EXPECT_EQ(fresh->RecalcLayout(nullptr, 0, 0), 1);
    // With such a spacing and no position to start from, the exact place is left open; it only has
    // to stay near the first page.
    EXPECT_GE(fresh->GetBoundsRect().top, -30000);
    EXPECT_LE(fresh->GetBoundsRect().top, 11000);
    EXPECT_EQ(fresh->GetBoundsRect().left, 0);
}

// Unset16 means that no leading space was set, so it must not be counted, added to or scaled as if
// it were a width.
TEST_F(CLogosTest, TheNoLeadingSpaceValueIsNotADistance) {
    Word word = TextWord("word");
    word->SetLeadingSpace(Unset16);
    EXPECT_EQ(word->GetFirstCharIndex(), 0);
    EXPECT_EQ(word->DeleteChar(0, nullptr, nullptr), 1);
    EXPECT_EQ(word->GetLeadingSpace(), Unset16);
    // The first typed blank starts from nothing and gives 50, not the special value plus 50.
    EXPECT_EQ(word->InsertChar(0, ' ', nullptr, nullptr), 1);
    EXPECT_EQ(word->GetLeadingSpace(), kBlank);
    EXPECT_EQ(word->DeleteChar(0, nullptr, nullptr), 1);
    // One deletion more than there are blanks ends at 0, neither below it nor back at Unset16.
    EXPECT_EQ(word->DeleteChar(0, nullptr, nullptr), 1);
    EXPECT_EQ(word->GetLeadingSpace(), 0);

    Word ink = InkWord({MakeStroke({{0, 0}, {100, 100}})});
    ink->SetLeadingSpace(Unset16);
    // The width is tripled here, and a real distance would be tripled with it.
    EXPECT_EQ(ink->Rescale(LRect(0, 0, 100, 100), LRect(0, 0, 300, 300)), 1);
    EXPECT_EQ(ink->GetLeadingSpace(), Unset16);
    std::unique_ptr<CRectObList> reference(ink->Clone());
    ResizeDescription resize{LRect(0, 0, 300, 300), LRect(0, 0, 600, 300),
                             ResizeDescription::Horizontal};
    LSize correction;
    // ScaleTo works from an untouched copy of the word, so the copy has to carry the special value
    // too.
    EXPECT_EQ(ink->ScaleTo(resize, reference.get(), correction), 1);
    EXPECT_EQ(ink->GetLeadingSpace(), Unset16);
}

TEST_F(CLogosTest, TypedBlanksStopAtTheLargestWholeSpace) {
    CDiagnosticCapture capture;
    Word word = TextWord("word");
    word->SetLeadingSpace(32766);
    // 32766 / 50 is a little over 655, so the space is cut to 655 whole blanks. One more would
    // make 32800, past the 16-bit limit of 32767, and so the next typed blank is refused and
    // traced.
    EXPECT_EQ(word->GetLeadingSpace(), 32750); // 655 blanks of 50
    EXPECT_EQ(word->InsertChar(0, ' ', nullptr, nullptr), 0);
    EXPECT_EQ(word->GetLeadingSpace(), 32750);
    EXPECT_NE(capture.TraceText().find("leading space is full"), std::string::npos);
    word->SetLeadingSpace(32700);
    // 32700 is 654 blanks, so one more still fits, and the first index becomes 1 - 655 = -654.
    EXPECT_EQ(word->InsertChar(0, ' ', nullptr, nullptr), 1);
    EXPECT_EQ(word->GetLeadingSpace(), 32750);
    EXPECT_EQ(word->GetFirstCharIndex(), -654);
}

TEST_F(CLogosTest, PositionsStayWithinTheTextWhenNoLayoutIsPossible) {
    CDiagnosticCapture capture;
    Word word = TextWord("ab");
    const LRect bounds = word->GetBoundsRect();
    // From here on no font can be made, so the word cannot be measured again and has to live with
    // its last layout.
    m_fonts.FailCreations(true);
    EXPECT_EQ(word->InsertChar(2, 'c', nullptr, nullptr), 1);
    EXPECT_EQ(word->Text(), CString("abc"));
    // The new character has no measured width, so the last position is repeated. There is still
    // one entry more than characters, and indexing by any caret position stays within the list.
    EXPECT_EQ(word->GetPositions(), Positions({0, 100, 200, 200}));
    EXPECT_EQ(word->GetBoundsRect(), bounds);
    LPoint caret;
    word->GetCaretPoint(caret, 3);
    EXPECT_EQ(caret.x, 1200);
    LRect cell;
    word->GetCharRect(3, cell);
    EXPECT_EQ(cell.right, 1200);
    EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 0);
    EXPECT_NE(capture.TraceText().find("CreateFontOfHeight(): Logos failed to create font"),
              std::string::npos);
    // A font that cannot be made is reported in the trace but is not treated as a programming
    // error.
    EXPECT_EQ(capture.AssertionCount(), 0u);

    // An ink word straight from grouping has never been laid out.
    Word ink = InkWord({MakeStroke({{100, 100}, {400, 300}})});
    // Without a layout the ink answers with its width, 400 - 100 = 300. The point at 300 is past
    // the middle, 250, and so belongs to index 1.
    EXPECT_EQ(ink->GetPosition(1), 300);
    ink->GetCaretPoint(caret, 1);
    EXPECT_EQ(caret.x, 400);
    EXPECT_EQ(ink->CharIndexFromPoint({300, 200}), 1);
}

TEST_F(CLogosTest, AFailedBlankMeasureIsNotCached) {
    Word word = TextWord("ab");
    CDiagnosticCapture capture;
    m_fonts.FailCreations(true);
    EXPECT_EQ(word->GetSpaceWidth(), 1);
    EXPECT_EQ(word->GetCachedSpaceWidth(), Unset16);
    m_fonts.FailCreations(false);
    EXPECT_EQ(word->GetSpaceWidth(), kBlank);
}

// A dash has no height and a bar has no width, so a scale factor for that axis would need a
// division by zero. The axis is left as it is, and whatever follows it keeps its value.
TEST_F(CLogosTest, ScalingADashKeepsTheAxisWithoutExtent) {
    Word dash = InkWord({MakeLine({0, 100}, {1000, 100}, 10)});
    dash->SetBaseLineOffset(10);
    dash->SetLeadingSpace(40);
    EXPECT_EQ(dash->Rescale(LRect(0, 100, 1000, 100), LRect(0, 100, 2000, 200)), 1);
    EXPECT_EQ(dash->GetBaseLineOffset(), 10);
    // Only x has an extent, 1000 to 2000, so the leading space doubles while the baseline offset
    // stays at 10.
    EXPECT_EQ(dash->GetLeadingSpace(), 80);
    EXPECT_EQ(dash->GetBoundsRect(), LRect(0, 100, 2000, 100));

    Word bar = InkWord({MakeLine({0, 0}, {0, 1000}, 10)});
    bar->SetBaseLineOffset(500);
    bar->SetLeadingSpace(40);
    std::unique_ptr<CRectObList> reference(bar->Clone());
    ResizeDescription resize{LRect(0, 0, 0, 1000), LRect(0, 0, 0, 2000), 0};
    LSize correction;
    EXPECT_EQ(bar->ScaleTo(resize, reference.get(), correction), 1);
    // For the upright bar it is the other way round: the offset doubles with the height, and the
    // leading space stays at 40.
    EXPECT_EQ(bar->GetBaseLineOffset(), 1000);
    EXPECT_EQ(bar->GetLeadingSpace(), 40);
}

// Characters are counted by 16-bit indices, so a text is cut to 32766 and both typing and joining
// are refused once it is full.
TEST_F(CLogosTest, TextsAreHeldToTheirIndexRange) {
    CDiagnosticCapture capture;
    Word word = std::make_unique<CLogos>();
    word->SetText(CString('x', 40000));
    EXPECT_EQ(word->Text().GetLength(), CLogos::MaxTextLength);
    EXPECT_NE(capture.TraceText().find("cut to 32766"), std::string::npos);
    EXPECT_EQ(word->GetLastCharIndex(), CLogos::MaxTextLength);
    EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 1);
    EXPECT_EQ(word->GetPositions().size(), std::size_t{CLogos::MaxTextLength} + 1);
    // At 100 units each the true width would be 3276600, so the last positions all stand at the
    // limit.
    EXPECT_EQ(word->GetPositions().back(), 32767); // extents saturate at 16 bits
    EXPECT_EQ(word->InsertChar(5, 'y', nullptr, nullptr), 0);
    EXPECT_EQ(word->Text().GetLength(), CLogos::MaxTextLength);
    Word other = TextWord("ab");
    // The join is refused as a whole: the other word keeps its text, and no part of it is taken
    // over.
    EXPECT_EQ(word->JoinWord(other.get(), nullptr, 0, 0), 0);
    EXPECT_EQ(other->Text(), CString("ab"));
}

// Strokes go to the side where their centre lies, and the split stands at 1000 + 2 * 100 = 1200.
// Each stroke moves or stays whole, so the two counts always add up to the old one.
TEST_F(CLogosTest, ASplitLeavesEveryStrokeInOneWord) {
    Word word = TextWord("word");
    word->AddStroke(MakeStroke({{1000, 1100}, {1150, 1200}})); // centre 1075, left of 1200
    word->AddStroke(MakeStroke({{1250, 1100}, {1400, 1200}})); // centre 1325
    CRectObList* made = nullptr;
    EXPECT_EQ(word->SplitAtChar(2, made), 1);
    std::unique_ptr<CRectObList> right(made);
    EXPECT_EQ(word->GetCount(), 1);
    ASSERT_EQ(right->GetCount(), 1);
    EXPECT_EQ(static_cast<CStroke*>(right->GetHead())->GetBounds().left, 1250);
}

// Font numbers can come from files or peers, so a bad one has to be answered by a refusal and not
// by an assertion.
TEST_F(CLogosTest, FontNumbersFromOutsideFailWithoutAsserting) {
    CDiagnosticCapture capture;
    for (std::int16_t number : {std::int16_t{-1}, std::int16_t{77}}) {
        SCOPED_TRACE(number);
        Word word = TextWord("ab");
        word->SetFontIndex(number); // refused
        EXPECT_EQ(word->GetFontIndex(), m_table.GetDefaultFont());
    }
    // A word whose number went out of use (as read from a damaged record).
    Word word = TextWord("ab");
    const int number = m_table.AddLogFont(Face(-300, "Courier New"));
    word->SetFontIndex(static_cast<std::int16_t>(number));
    // One reference came from adding the font and one from the word. Giving both back removes the
    // entry while the word still has its number.
    m_table.Release(number);
    m_table.Release(number); // gone: the word's number is no longer in use
    const LRect bounds = word->GetBoundsRect();
    // Layout and style changes answer 0 and leave the word alone, whereas Draw answers 1 and
    // merely draws nothing.
    EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 0);
    EXPECT_EQ(word->GetBoundsRect(), bounds);
    EXPECT_EQ(word->SetBold(700), 0);
    EXPECT_EQ(word->IsBold(), 0);
    CRecordingDC dc;
    const RECT device{0, 0, 850, 1100};
    const LRect page{0, 0, 8500, 11000};
    CCoordMapper mapper(&device, &page);
    EXPECT_EQ(word->Draw(&dc, &mapper), 1);
    EXPECT_TRUE(dc.DrawingCalls().empty());
    EXPECT_EQ(capture.AssertionCount(), 0u);
}

// Calls nearly everything on words with fields at the ends of their ranges. Results are mostly not
// checked; what counts is that no call raises an assertion and that the positions keep their size.
TEST_F(CLogosTest, ExtremeFieldsNeitherOverflowNorReadOutside) {
    struct Case {
        const char* name;
        LRect bounds;
        std::int16_t baseLineOffset;
        std::int16_t line;
        std::int16_t lineSpacing;
        std::int16_t pageHeight;
    };
    const Case cases[] = {
        {"far right and down", LRect(0x7fffff00, 0x7fffff00, 0x7fffffff, 0x7fffffff), 32767, 32767,
         32767, 32767},
        {"far left and up", LRect(-0x7fffffff, -0x7fffffff, -0x7fffff00, -0x7fffff00), -32768,
         -32766, 32767, 1},
        {"no line spacing", LRect(1000, 1000, 1200, 1250), 200, NoValue16, 0, 11000},
        {"no page height", LRect(1000, 1000, 1200, 1250), -5, 3, 1, 0},
    };
    CDiagnosticCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageMetrics.lineSpacing = c.lineSpacing;
        PageMetrics.height = c.pageHeight;
        // The empty text leaves the word to its stroke, so every call runs once as text and once
        // as ink.
        for (const char* text : {"ab", ""}) {
            Word word = std::make_unique<CLogos>();
            word->AddStroke(
                MakeStroke({{c.bounds.left, c.bounds.top}, {c.bounds.right, c.bounds.bottom}}));
            word->SetText(text);
            // Written straight into the word so that the extreme values are there whatever the
            // stroke and the text would give.
            word->GetBoundsRect() = c.bounds;
            word->SetBaseLineOffset(c.baseLineOffset);
            word->SetLine(c.line);
            word->SetLeadingSpace(-5);
            word->RecalcLayout(nullptr, 0, 0);
            word->GetDefaultLine();
            word->FitBaselineToLines(0, nullptr);
            word->FitBaselineToLines(1, word.get());
            word->SetLeadingSpace(32767 - 1);
            // Starts one below the first index and ends one above the last, so the clamping is
            // tried on both sides. With a blank width of 1 the first index is 1 - 32766, and one
            // less still fits in 16 bits.
            for (std::int16_t index = word->GetFirstCharIndex() - 1;
                 index <= word->GetLastCharIndex() + 1; ++index) {
                LPoint caret;
                LRect cell;
                word->GetCaretPoint(caret, index);
                word->GetCharRect(index, cell);
            }
            word->CharIndexFromPoint({-0x7fffffff, 0});
            word->CharIndexFromPoint({0x7fffffff, 0});
            LSize snapped;
            word->SnapMoveOffset(snapped, {0x7fffffff, -0x7fffffff});
            CRecordingDC dc;
            const RECT device{0, 0, 850, 1100};
            CCoordMapper mapper(&device, &c.bounds);
            word->Draw(&dc, &mapper);
            word->DrawSelection(&dc, &mapper);
            // Draws once more as feedback, which takes another path than plain drawing.
            dc.SetROP2(R2_NOTXORPEN);
            word->Draw(&dc, &mapper);
            word->Rescale(c.bounds, LRect(-0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff));
            word->InsertChar(word->GetLastCharIndex(), 'x', nullptr, nullptr);
            word->DeleteChar(word->GetLastCharIndex(), nullptr, nullptr);
            word->InsertChar(0, ' ', nullptr, nullptr);
            CRectObList* right = nullptr;
            word->SplitAtChar(1, right);
            // The pointer is null if no word was made, and deleting null does nothing; the same
            // holds for the result of CutAt.
            delete right;
            delete word->CutAt(0);
            word->SetBaseLine(-32768);
            // Text has one position more than characters, but ink has two with no characters at
            // all, hence the 2.
            EXPECT_LE(word->GetPositions().size(),
                      static_cast<std::size_t>(word->Text().GetLength()) + 2);
        }
    }
    EXPECT_EQ(capture.AssertionCount(), 0u);
}
