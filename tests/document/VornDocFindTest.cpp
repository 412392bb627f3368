/*
 * Builds small documents from lines of words, runs find, replace and replace-all on them, and
 * compares the outcome with a one-line text dump of blocks, words, selection and caret. A test
 * loads a document, places the caret and perhaps a selection, calls one operation, then checks its
 * answer, the dump and the recorded beeps. Two document subclasses distort the replacement step to
 * show how Replace All ends. Later tests turn plain text into blocks, place them, compare shared
 * with local runs, and drive the find dialog and its bar through recording windows. The find
 * strings and options live in the application object, so they outlast a document and table-driven
 * tests reset them between rows.
 */
#include "TextCaretFixture.h"
#include "document/RecordingDocView.h"
#include "document/RecordingFindReplaceWindows.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBeep.h"
#include "platform/WaitCursor.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <sstream>

namespace {

// Documents of text blocks written as lines: words separated by blanks, each blank before a
// word one blank width of its leading space; "~" is an ink word.
class FindFixture : public TextCaretFixture {
protected:
    // A document whose replacement can be made to leave the caret before the inserted text.
    class StuckPasteDoc final : public CVornDoc {
    public:
        // The real replacement runs in full and only its answer is turned into FALSE. Replace All
        // takes that answer as its signal to stop, so the text changes once and no further.
        BOOL ReplaceSelectionWithText(const char* text, std::int16_t redraw) override {
            CVornDoc::ReplaceSelectionWithText(text, redraw);
            return FALSE;
        }
    };

    // One whose replacement claims success but sends the caret back to the document's start,
    // so that every search finds the inserted text again.
    class RewindingPasteDoc final : public CVornDoc {
    public:
        // Counting happens after the real replacement, so the count includes the round in which
        // Replace All gives up.
        BOOL ReplaceSelectionWithText(const char* text, std::int16_t redraw) override {
            CVornDoc::ReplaceSelectionWithText(text, redraw);
            // With the caret back at the start, replacing "ab" by "abab" leaves an "ab" ahead of
            // the caret after each round, so the search alone would never run dry.
            GetCaret().MoveToDocumentStart();
            ++replacements;
            return TRUE;
        }
        // Read by the test to prove at which round the loop was cut off.
        int replacements = 0;
    };
    // Chooses which document class Load creates; a test that casts the document to a subclass must
    // have loaded it with the matching value.
    enum class Paste { Real, Stuck, Rewinding };

    // Replaces the fixture's document by a new one with one block per line and leaves the caret at
    // index 0 of the first word. Pointers to words or blocks from an earlier Load are dead
    // afterwards.
    void Load(const std::vector<std::string>& lines, Paste paste = Paste::Real) {
        // The old document is destroyed before the new one is constructed, so the two never exist
        // side by side.
        document.reset();
        if (paste == Paste::Stuck)
            document = std::make_unique<StuckPasteDoc>();
        else if (paste == Paste::Rewinding)
            document = std::make_unique<RewindingPasteDoc>();
        else
            document = std::make_unique<CVornDoc>();
        // The fixture owns the document through a smart pointer. Without this, OnCloseDocument
        // would delete the object itself and the pointer would delete it a second time.
        document->m_bAutoDelete = FALSE;
        document->OnNewDocument();
        int line = 1;
        for (const std::string& text : lines) {
            std::vector<std::string> words;
            std::vector<std::int16_t> blanks;
            std::size_t i = 0;
            // Each round takes a run of blanks and then the word after it, so words and blanks
            // stay the same length. "xab  cdy" gives the words xab and cdy with the counts 0 and
            // 2.
            while (i < text.size()) {
                std::int16_t count = 0;
                for (; i < text.size() && text[i] == ' '; ++i)
                    ++count;
                std::size_t end = text.find(' ', i);
                if (end == std::string::npos)
                    end = text.size();
                words.push_back(text.substr(i, end - i));
                blanks.push_back(count);
                i = end;
            }
            // The rows hold bare character pointers into words, so they are filled only once words
            // has stopped growing; a later push_back could move the strings and leave the pointers
            // dangling.
            std::vector<WordRow> rows;
            for (std::size_t k = 0; k < words.size(); ++k)
                rows.push_back({words[k] == "~" ? nullptr : words[k].c_str(), blanks[k]});
            JournalAddTail(Block(2000, 6000, BaseLine(line), rows), document->GetRootList());
            line += 2;
        }
        caret().Reset();
    }

    // Word k of the document in reading order, and its block.
    CRectObList* Word(int k) {
        // k is counted down across block borders, so with "xx ab" and "cd yy" the index 2 is cd.
        // An index past the last word gives null, which the callers here do not expect.
        for (CObject* block : document->GetRootList())
            for (CObject* word : *CRectObList::AsList(block))
                if (k-- == 0)
                    return CRectObList::AsList(word);
        return nullptr;
    }
    // Sets block, word and index together, so that the caret never keeps the block of an earlier
    // position. The index counts characters: 0 is before the first, and the text's length is after
    // the last.
    void PutCaret(int k, std::int16_t index) {
        CRectObList* word = Word(k);
        caret().SetTextBlock(document->GetRootList().FindParent(word));
        caret().SetWord(word);
        caret().SetCharIndex(index);
    }
    void Select(int k) { document->SelectObject(Word(k), nullptr, 0); }

    // Blocks in brackets (^n: n empty lines above), words apart by "|", each with its leading
    // blanks but the block's first; "+" marks a word
    // whose leading space is fixed, <> the selected words; then the caret's word and index.
    std::string Dump() {
        // Two documents with equal dumps can still differ in positions or format, which the dump
        // leaves out; the peer test therefore compares saved bytes as well.
        std::ostringstream out;
        out << Blocks(document->GetRootList());
        out << " caret ";
        if (auto* word = static_cast<CLogos*>(caret().GetWord()))
            out << word->Text().c_str() << '@' << caret().GetCharIndex();
        return out.str();
    }
    // Works on any list of blocks, so tests also use it on lists that are not part of the
    // document; their words then show no selection marks.
    std::string Blocks(CRectObList& list) {
        std::ostringstream out;
        for (CObject* child : list) {
            CRectObList* block = CRectObList::AsList(child);
            out << '[';
            // An empty line counts 500 units of the block's leading space, so 1000 prints as ^2.
            // The unset value is no distance and prints nothing.
            if (block->GetLeadingSpace() > 0 && block->GetLeadingSpace() != Unset16)
                out << '^' << block->GetLeadingSpace() / 500;
            bool first = true;
            for (CObject* object : *block) {
                auto* word = static_cast<CLogos*>(object);
                if (!first)
                    out << '|';
                first = false;
                // The selection is asked word by word, so two selected neighbours print as <ab>|<
                // cd>, each in its own brackets.
                const bool selected = document->m_selection.Find(word) != nullptr;
                // A word counts as ink here when it has no text, whatever strokes it holds. Ink
                // also prints without its blanks, so "ab ~ cd" dumps as [ab|~| cd].
                const bool ink = word->Text().IsEmpty();
                // Blanks before the first word of a block are not the text's.
                const int blanks = ink || object == block->GetHead() ? 0 : word->GetLeadingBlanks();
                out << (selected ? "<" : "") << std::string(blanks, ' ')
                    << (ink ? "~" : word->Text().c_str())
                    << (word->TestFlags(CRectObList::FlagLeadingSpaceFixed) ? "+" : "")
                    << (selected ? ">" : "");
            }
            out << ']';
        }
        return out.str();
    }

    // Keeps the beeps that were asked for, so a test can check their number and kind. It gathers
    // them over the whole test unless cleared.
    CRecordingBeepPlayer beeper;
};

using CVornDocFindTest = FindFixture;

// One case of the search table: a starting state, one call, and what must hold afterwards.
struct SearchRow {
    const char* name;
    std::vector<std::string> lines;
    int caretWord;
    std::int16_t caretIndex;
    // An index in reading order, like caretWord, and independent of it; one row puts both on word
    // 0 to select something that is not an occurrence.
    int selectedWord; // -1: none
    std::function<BOOL(CVornDoc&)> operation;
    // For ReplaceText this tells whether a next occurrence was found, not whether anything was
    // replaced: replacing the last occurrence succeeds and still answers FALSE.
    BOOL answer;
    const char* dump;
    std::size_t beeps;
};

// Ignores case, as the third argument of FindText is the match-case flag. The table's rows mostly
// need just a direction or the whole-word flag.
BOOL Find(CVornDoc& d, const char* find, BOOL down = TRUE, BOOL wholeWord = FALSE) {
    return d.FindText(find, down, FALSE, wholeWord);
}

// A match in the middle of a word cuts the word, because selection works on whole words. Searching
// xabcx for abc leaves x, abc and x, and the two pieces cut off carry the fixed leading space that
// keeps them joined to what precedes them.
TEST_F(CVornDocFindTest, SearchesAndReplacesFromTheCaret) {
    // A downward search leaves the caret behind the match, an upward one in front of it. In
    // "abxab" with the caret at 4, an upward search for ab may use only "abxa", so the second ab
    // does not fit and the one at 0 is selected. Blanks must match in number, a block border
    // counts as one gap, and nothing wraps around.
    const SearchRow rows[] = {
        {"a substring inside a word cuts it in three",
         {"xabcx"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "abc"); },
         TRUE,
         "[x|<abc+>|x+] caret abc@3",
         0},
        {"two words with one blank between them",
         {"xab cdy"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab cd"); },
         TRUE,
         "[x|<ab+>|< cd>|y+] caret cd@2",
         0},
        {"two blanks do not match one",
         {"xab  cdy"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab cd"); },
         FALSE,
         "[xab|  cdy] caret xab@0",
         1},
        {"whole word ab is not abc",
         {"abc ab"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab", TRUE, TRUE); },
         TRUE,
         "[abc|< ab>] caret ab@2",
         0},
        {"whole words keep the gap count",
         {"ab cd ab  cd"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab  cd", TRUE, TRUE); },
         TRUE,
         "[ab| cd|< ab>|<  cd>] caret cd@2",
         0},
        {"down from a word's end starts at the next word",
         {"ab ab"},
         0,
         2,
         -1,
         [](CVornDoc& d) { return Find(d, "ab"); },
         TRUE,
         "[ab|< ab>] caret ab@2",
         0},
        {"up from index 0 starts at the previous word",
         {"ab ab"},
         1,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab", FALSE); },
         TRUE,
         "[<ab>| ab] caret ab@0",
         0},
        {"up inside a word finds before the caret",
         {"abxab"},
         0,
         4,
         -1,
         [](CVornDoc& d) { return Find(d, "ab", FALSE); },
         TRUE,
         "[<ab>|xab+] caret ab@0",
         0},
        {"across blocks",
         {"xx ab", "cd yy"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab cd"); },
         TRUE,
         "[xx|< ab>][<cd>| yy] caret cd@2",
         0},
        {"the last occurrence searched down finds nothing",
         {"ab cd"},
         0,
         2,
         -1,
         [](CVornDoc& d) { return Find(d, "ab"); },
         FALSE,
         "[ab| cd] caret ab@2",
         1},
        {"a first word that is the document's last",
         {"cd ab"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "ab cd"); },
         FALSE,
         "[cd| ab] caret cd@0",
         1},
        {"delimiters only find nothing",
         {"ab"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, " \t\r\n"); },
         FALSE,
         "[ab] caret ab@0",
         1},
        {"ink words add nothing to the text",
         {"ab ~ cd"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return Find(d, "b c"); },
         FALSE,
         "[ab|~| cd] caret ab@0",
         1},
        {"a selected occurrence in another case is replaced",
         {"x AB y ab"},
         1,
         2,
         1,
         [](CVornDoc& d) { return d.ReplaceText("ab", TRUE, FALSE, FALSE, "zz"); },
         TRUE,
         "[x| zz| y|< ab>] caret ab@2",
         0},
        {"replacing the last occurrence gives no beep",
         {"x AB y"},
         1,
         2,
         1,
         [](CVornDoc& d) { return d.ReplaceText("ab", TRUE, FALSE, FALSE, "zz"); },
         FALSE,
         "[x| zz| y] caret zz@2",
         0},
        {"another selection: the first Replace only selects",
         {"x ab y"},
         0,
         1,
         0,
         [](CVornDoc& d) { return d.ReplaceText("ab", TRUE, FALSE, FALSE, "zz"); },
         TRUE,
         "[x|< ab>| y] caret ab@2",
         0},
        {"Replace All leaves inserted text alone",
         {"ab x ab", "ab"},
         0,
         0,
         -1,
         [](CVornDoc& d) { return d.ReplaceAllText("ab", "abab", FALSE, FALSE); },
         TRUE,
         "[abab| x| abab][abab] caret abab@4",
         0},
        {"Replace All does not wrap around",
         {"ab x ab"},
         1,
         1,
         -1,
         [](CVornDoc& d) { return d.ReplaceAllText("ab", "y", FALSE, FALSE); },
         TRUE,
         "[ab| x| y] caret y@1",
         0},
        {"Replace All without an occurrence beeps",
         {"ab"},
         0,
         2,
         -1,
         [](CVornDoc& d) { return d.ReplaceAllText("ab", "y", FALSE, FALSE); },
         FALSE,
         "[ab] caret ab@2",
         1},
    };
    // Every row gets a fresh document, since a search may cut words and a replacement changes
    // them.
    for (const SearchRow& row : rows) {
        SCOPED_TRACE(row.name);
        Load(row.lines);
        PutCaret(row.caretWord, row.caretIndex);
        if (row.selectedWord >= 0)
            Select(row.selectedWord);
        // Cleared after the set-up, so that only the beeps of the operation itself are counted.
        beeper.beeps.clear();
        EXPECT_EQ(row.operation(*document), row.answer);
        EXPECT_EQ(Dump(), row.dump);
        EXPECT_EQ(beeper.beeps.size(), row.beeps);
        for (UINT beep : beeper.beeps)
            EXPECT_EQ(beep, MB_ICONASTERISK);
    }
}

// The pen decides two things: a local search without it still runs but stays silent, and a shared
// search does not run.
TEST_F(CVornDocFindTest, OnlyThePenHolderBeeps) {
    Load({"ab"});
    // This must follow Load, because it is the net at the end of the list, the one in use by the
    // document just loaded, that has to lose the pen.
    m_parts.nets.back()->hasPen = FALSE;
    EXPECT_FALSE(document->FindText("zz", TRUE, FALSE, FALSE));
    EXPECT_TRUE(beeper.beeps.empty());
    // Nor does a station without the pen start a shared search.
    EXPECT_FALSE(document->FindAndShare("ab", TRUE, FALSE, FALSE));
    // The text does contain ab, so a search that had run would have left it selected.
    EXPECT_TRUE(document->IsSelectionEmpty());
}

// Q does not occur in the document, so the first call shows that the strings and options are
// stored even when nothing is found.
TEST_F(CVornDocFindTest, EveryOperationStoresTheFindState) {
    Load({"ab"});
    document->ReplaceText("Q", FALSE, TRUE, TRUE, "R");
    EXPECT_STREQ(m_app.findText.c_str(), "Q");
    EXPECT_STREQ(m_app.replaceText.c_str(), "R");
    EXPECT_EQ(m_app.searchDown, 0);
    EXPECT_EQ(m_app.matchCase, 1);
    EXPECT_EQ(m_app.wholeWord, 1);
    // Replace All takes no direction and stores "down" itself, so the 0 left by the call before
    // must turn into 1.
    document->ReplaceAllText("ab", "c", FALSE, FALSE);
    EXPECT_EQ(m_app.searchDown, 1);
    EXPECT_EQ(m_app.matchCase, 0);
}

// The caret starts before AB, which a search ignoring case would select first. The second half
// repeats this with whole words, as both ways of matching must respect case.
TEST_F(CVornDocFindTest, MatchCaseComparesCase) {
    Load({"AB ab"});
    EXPECT_TRUE(document->FindText("ab", TRUE, TRUE, FALSE));
    EXPECT_EQ(Dump(), "[AB|< ab>] caret ab@2");
    Load({"AB ab"});
    EXPECT_TRUE(document->FindText("ab", TRUE, TRUE, TRUE));
    EXPECT_EQ(Dump(), "[AB|< ab>] caret ab@2");
}

// The answer is still TRUE, because one replacement was made before the stop; the second ab stays
// as it was.
TEST_F(CVornDocFindTest, ReplaceAllStopsWhenTheCaretIsNotAfterTheInsertedText) {
    Load({"ab x ab"}, Paste::Stuck);
    EXPECT_TRUE(document->ReplaceAllText("ab", "abab", FALSE, FALSE));
    EXPECT_EQ(Dump(), "[abab| x| ab] caret abab@4");
}

// The limit comes from the length of the text before the first replacement, blanks not counted:
// ab, x and ab make five. Each true replacement uses up at least one of those characters, so a
// sixth can only come from text that was inserted.
TEST_F(CVornDocFindTest, ReplaceAllThatMakesNoProgressStops) {
    Load({"ab x ab"}, Paste::Rewinding);
    CDiagnosticCapture capture;
    EXPECT_TRUE(document->ReplaceAllText("ab", "abab", FALSE, FALSE));
    // Five characters allow at most five replacements; the sixth shows the loop is stuck.
    EXPECT_EQ(static_cast<RewindingPasteDoc&>(*document).replacements, 6);
    EXPECT_NE(capture.TraceText().find("make no progress; stopped"), std::string::npos);
    // A true Replace All of the same text never meets the limit.
    Load({"ab x ab"});
    // A capture of its own, so that the message of the stuck run is not mistaken for one of this
    // run.
    CDiagnosticCapture quiet;
    EXPECT_TRUE(document->ReplaceAllText("ab", "abab", FALSE, FALSE));
    EXPECT_EQ(Dump(), "[abab| x| abab] caret abab@4");
    EXPECT_EQ(quiet.TraceText().find("no progress"), std::string::npos);
}

// One search succeeds and one fails. Both hide the caret first and show it last, but only the
// successful one scrolls, since a failed search leaves the caret where it was.
TEST_F(CVornDocFindTest, FindNextHidesTheCaretAndTheWaitCursorEnds) {
    Load({"ab"});
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    CCountingWaitCursor wait;
    EXPECT_TRUE(document->FindText("b", TRUE, FALSE, FALSE));
    EXPECT_FALSE(document->FindText("zz", TRUE, FALSE, FALSE));
    // Depth 0 means that the failed search ended its wait cursor too; the shown count of 2 is one
    // for each search.
    EXPECT_EQ(wait.Depth(), 0);
    EXPECT_EQ(wait.ShownCount(), 2);
    EXPECT_EQ(view.feedback,
              (std::vector<std::string>{"HideTextCaret", "ScrollCaretIntoView", "ShowTextCaret",
                                        "HideTextCaret", "ShowTextCaret"}));
}

// --- Plain text into text blocks ----------------------------------------------------------------

TEST_F(CVornDocFindTest, MakeTextObjects) {
    // A line break starts a block and each further one adds an empty line above it, so n breaks
    // before a block give n - 1 empty lines, also at the start of the text. "\r\n" is one break, a
    // tab counts as one blank, and blanks and breaks alone make no block.
    struct Row {
        const char* text;
        const char* blocks;
    } rows[] = {
        {"a b\nc", "[a| b][c]"},
        {"a\r\n\r\nb  c", "[a][^1b|  c]"},
        {"\n\n\na\tb", "[^2a| b]"},
        {"  \t\r\n ", ""},
        {"", ""},
    };
    Load({"xx"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CRectObList list;
        document->MakeTextObjects(row.text, list);
        EXPECT_EQ(Blocks(list), row.blocks);
        // Leading space must come in whole steps of 50 units, which the dump's blank counts alone
        // would not reveal.
        for (CObject* block : list)
            for (CObject* word : *CRectObList::AsList(block))
                EXPECT_EQ(CRectObList::AsList(word)->GetLeadingSpace() % 50, 0);
        // The blocks were never put into the document, so the test takes them out and deletes them
        // itself.
        while (!list.CObList::IsEmpty())
            DeleteWithUndo(JournalRemoveHead(list));
    }
}

// The selected word serves as the pattern for new words: they copy its colour and font but must
// not copy its strokes.
TEST_F(CVornDocFindTest, MadeWordsTakeTheFormatButNotTheInkOfARecognisedWord) {
    Load({"~"});
    auto* ink = static_cast<CLogos*>(Word(0));
    // The word was loaded as ink; giving it text makes it a recognised word that still holds its
    // strokes.
    ink->SetText("hi");
    ink->SetTextColor(0x0000ff);
    ink->RecalcLayout(nullptr, 0, 0);
    Select(0);
    CRectObList list;
    document->MakeTextObjects("one two", list);
    ASSERT_EQ(Blocks(list), "[one| two]");
    for (CObject* object : *CRectObList::AsList(list.GetHead())) {
        auto* word = static_cast<CLogos*>(object);
        // A word's children are its strokes, so a count of 0 shows that the new word is text only.
        EXPECT_EQ(word->GetCount(), 0);
        EXPECT_EQ(word->GetTextColor(), 0x0000ffu);
        EXPECT_EQ(word->GetFontIndex(), ink->GetFontIndex());
    }
    while (!list.CObList::IsEmpty())
        DeleteWithUndo(JournalRemoveHead(list));
}

// The split must not be readable as a gap: the first part keeps the token's one blank and is
// filled to the limit, and the second takes the rest with 0 blanks.
TEST_F(CVornDocFindTest, ATokenLongerThanAWordBecomesSeveralWords) {
    Load({"xx"});
    CRectObList list;
    document->MakeTextObjects((" " + std::string(40000, 'q')).c_str(), list);
    ASSERT_EQ(list.GetCount(), 1);
    auto* block = CRectObList::AsList(list.GetHead());
    ASSERT_EQ(block->GetCount(), 2);
    auto* first = static_cast<CLogos*>(block->GetHead());
    auto* second = static_cast<CLogos*>(block->GetTail());
    EXPECT_EQ(first->Text().GetLength(), CLogos::MaxTextLength);
    EXPECT_EQ(first->GetLeadingBlanks(), 1);
    EXPECT_EQ(second->Text().GetLength(), 40000 - CLogos::MaxTextLength);
    EXPECT_EQ(second->GetLeadingBlanks(), 0);
    while (!list.CObList::IsEmpty())
        DeleteWithUndo(JournalRemoveHead(list));
}

// --- Placing the text ----------------------------------------------------------------------------

TEST_F(CVornDocFindTest, PlacedTextPutsItsFirstBaselineAtThePointOrTheCaret) {
    Load({"ab cd"});
    // Text is placed by its baseline and not by the top of its box, so the checks compare the left
    // edge and the top plus the baseline offset of the first word.
    auto baselineStart = [](CRectObList& list) {
        auto* word = static_cast<CLogos*>(list.GetFirstLeaf());
        const LRect& bounds = word->GetBoundsRect();
        return LPoint{bounds.left, bounds.top + word->GetBaseLineOffset()};
    };
    auto discard = [](CRectObList& list) {
        while (!list.CObList::IsEmpty())
            DeleteWithUndo(JournalRemoveHead(list));
    };
    CRectObList list;
    // A point goes down onto the next ruled line.
    document->MakeTextObjects("xy z", list);
    document->PlaceFloating(list, LPoint{3000, BaseLine(3) - 10});
    EXPECT_EQ(baselineStart(list), (LPoint{3000, BaseLine(3)}));
    EXPECT_EQ(Dump(), "[ab| cd] caret ab@0"); // the document as it was
    discard(list);
    // Without a point the text takes the selection's place at the caret, keeping its fixed
    // leading space.
    PutCaret(1, 2);
    Select(1);
    // Set on the word about to be replaced, so that the check at the end can show the flag passing
    // to the first new word.
    Word(1)->SetFlags(CRectObList::FlagLeadingSpaceFixed);
    document->MakeTextObjects("xy z", list);
    document->PlaceFloating(list, CVornDoc::NoPoint);
    // Placing at the caret has removed the selected cd from the document, while the new text still
    // waits in the list and is not yet a part of it.
    EXPECT_TRUE(document->IsSelectionEmpty());
    EXPECT_EQ(Blocks(document->GetRootList()), "[ab]");
    EXPECT_EQ(baselineStart(list), (LPoint{caret().GetX(), caret().GetY()}));
    EXPECT_EQ(caret().GetY(), BaseLine(1));
    EXPECT_TRUE(list.GetFirstLeaf()->TestFlags(CRectObList::FlagLeadingSpaceFixed));
    discard(list);
}

// --- Peers ------------------------------------------------------------------------------------

TEST_F(CVornDocFindTest, PeersThatRepeatTheSearchesStayAlike) {
    // Mixed case, an occurrence inside a word and one in a second block make the repeated searches
    // cut words as well as select them.
    const std::vector<std::string> lines{"Ab xaby ab", "cd ab"};
    // Runs the same four operations on a fresh copy of the text, through the sharing calls or the
    // local ones, and returns the dump with the saved file's bytes.
    auto run = [&](bool shared) {
        Load(lines);
        if (shared) {
            document->FindAndShare("ab", TRUE, FALSE, FALSE);
            document->ReplaceAndShare("ab", TRUE, FALSE, FALSE, "Q");
            // The only cd is in the second block, below the caret, so this upward search finds
            // nothing; peers must agree after a failure too.
            document->FindAndShare("cd", FALSE, FALSE, TRUE);
            document->ReplaceAllAndShare("ab", "z ab", FALSE, FALSE);
        } else {
            document->FindText("ab", TRUE, FALSE, FALSE);
            document->ReplaceText("ab", TRUE, FALSE, FALSE, "Q");
            document->FindText("cd", FALSE, FALSE, TRUE);
            document->ReplaceAllText("ab", "z ab", FALSE, FALSE);
        }
        TempDir dir;
        const std::string path = dir.File("peer.qvx");
        EXPECT_TRUE(document->OnSaveDocument(path.c_str()));
        return std::make_pair(Dump(), ReadFileBytes(path));
    };
    const auto sender = run(true);
    const auto copy = run(false);
    // Guards against both runs agreeing merely because neither replaced anything.
    EXPECT_NE(sender.first.find("Q"), std::string::npos);
    EXPECT_EQ(sender.first, copy.first);
    EXPECT_EQ(sender.second, copy.second);
}

// --- The dialogs --------------------------------------------------------------------------------

class FindDialogFixture : public FindFixture {
protected:
    // The view goes first because Load destroys the document it was made for. The log is cleared
    // last, so it starts empty of set-up calls.
    void Open(const std::vector<std::string>& lines) {
        view.reset();
        Load(lines);
        view = std::make_unique<CRecordingDocView>(document.get(), &frame);
        log.clear();
    }
    // The log's calls of the find windows.
    std::vector<std::string> FindLog() const {
        std::vector<std::string> calls;
        for (const std::string& call : log)
            if (call.starts_with("Find"))
                calls.push_back(call);
        return calls;
    }
    CRecordingFindDialog* Dialog() { return static_cast<CRecordingFindDialog*>(m_app.findDialog); }
    // Fills in the open dialog's own record and then sends the button's flags, as a user's click
    // would. The assertion leaves only this function when no dialog is open; the calling test goes
    // on.
    void Press(DWORD what, const char* find, const char* replace = "") {
        ASSERT_NE(Dialog(), nullptr);
        Dialog()->record.findWhat = find;
        Dialog()->record.replaceWith = replace;
        Dialog()->Press(what);
    }
    ~FindDialogFixture() override {
        // A test may have destroyed the document already. Otherwise the dialogs are closed while
        // their parent view still exists.
        if (document)
            document->CloseFindReplaceDialogs();
        view.reset();
    }

    // Declared before the view, which holds its address, so that it is destroyed after the view.
    CRecordingDocFrame frame;
    std::unique_ptr<CRecordingDocView> view;
};

using CVornDocFindDialogTest = FindDialogFixture;

TEST_F(CVornDocFindDialogTest, TheDialogsStateMachine) {
    // Each row lists the exact window calls expected after the last clearing of the log. In a
    // Create entry the first number is 1 for Find and 0 for Replace, followed by the two strings
    // and the option flags. The bar uses template 165 for Find and 166 for Replace, and it is made
    // only after a search has succeeded.
    struct Row {
        const char* name;
        std::function<void()> steps;
        std::vector<std::string> log;
        bool dialogOpen;
        bool barOpen;
    } rows[] = {
        {"Find while Replace is open closes both and opens a find dialog",
         [this] {
             document->ShowReplaceDialog();
             Press(FR_FINDNEXT | FR_DOWN, "ab");
             log.clear();
             document->ShowFindDialog();
         },
         {"FindBar.Close", "FindDialog.Close", "FindDialog.Create 1 'ab' '' 1"},
         true,
         false},
        {"Find again behind its bar shows the dialog and keeps the bar",
         [this] {
             document->ShowFindDialog();
             Press(FR_FINDNEXT | FR_DOWN, "ab");
             log.clear();
             document->ShowFindDialog();
         },
         {"FindDialog.ShowAndActivate"},
         true,
         true},
        {"the first successful Find Next shows template 165, a second nothing",
         [this] {
             document->ShowFindDialog();
             log.clear();
             Press(FR_FINDNEXT | FR_DOWN, "ab");
             Press(FR_FINDNEXT | FR_DOWN, "ab");
         },
         {"FindBar.Create 165", "FindDialog.Hide"},
         true,
         true},
        {"a failed search keeps the dialog and makes no bar",
         [this] {
             document->ShowReplaceDialog();
             log.clear();
             Press(FR_FINDNEXT | FR_DOWN, "zz");
         },
         {},
         true,
         false},
        {"a bar that cannot be made leaves the dialog shown",
         [this] {
             m_app.barsFail = TRUE;
             document->ShowReplaceDialog();
             log.clear();
             Press(FR_REPLACE | FR_DOWN, "ab", "x");
         },
         {"FindBar.Create 166"},
         true,
         false},
        {"Replace All that replaces closes both windows",
         [this] {
             document->ShowReplaceDialog();
             Press(FR_FINDNEXT | FR_DOWN, "ab");
             log.clear();
             Press(FR_REPLACEALL | FR_DOWN, "ab", "x");
         },
         {"FindBar.Close", "FindDialog.Close"},
         false,
         false},
        {"Replace All that replaces nothing leaves them",
         [this] {
             document->ShowReplaceDialog();
             log.clear();
             Press(FR_REPLACEALL | FR_DOWN, "zz", "x");
         },
         {},
         true,
         false},
        {"Cancel empties the references",
         [this] {
             document->ShowFindDialog();
             log.clear();
             Dialog()->Close();
         },
         {"FindDialog.Close"},
         false,
         false},
        {"a dialog that cannot be made leaves none",
         [this] {
             m_app.dialogsFail = TRUE;
             document->ShowFindDialog();
         },
         {"FindDialog.Create 1 '' '' 1"},
         false,
         false},
    };
    // The application object outlives each document, so the failure switches and stored strings
    // are reset here; otherwise a row would inherit them from the one before.
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open({"ab ab cd"});
        m_app.barsFail = FALSE;
        m_app.dialogsFail = FALSE;
        m_app.findText.Empty();
        m_app.replaceText.Empty();
        row.steps();
        EXPECT_EQ(FindLog(), row.log);
        EXPECT_EQ(m_app.findDialog != nullptr, row.dialogOpen);
        EXPECT_EQ(m_app.findBar != nullptr, row.barOpen);
        // Also runs for rows that have closed their windows already, so closing must work with
        // nothing open.
        document->CloseFindReplaceDialogs();
        EXPECT_EQ(m_app.findDialog, nullptr);
        EXPECT_EQ(m_app.findBar, nullptr);
    }
}

// Selected text goes into the dialog without the first word's leading blank but with the gaps
// between words: ab and cd with two blanks give 'ab  cd'. The flags 5 are FR_DOWN (1) plus
// FR_MATCHCASE (4).
TEST_F(CVornDocFindDialogTest, TheDialogIsSeededFromTheSelection) {
    struct Row {
        const char* name;
        std::vector<int> selected;
        const char* created;
    } rows[] = {
        {"two text words with their blanks", {1, 2}, "FindDialog.Create 0 'ab  cd' 'old' 5"},
        {"ink words only: the last find string", {3}, "FindDialog.Create 0 'last' 'old' 5"},
        {"nothing selected: the last find string", {}, "FindDialog.Create 0 'last' 'old' 5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open({"ab ab  cd ~"});
        m_app.findText = "last";
        m_app.replaceText = "old";
        m_app.matchCase = 1;
        for (int k : row.selected)
            Select(k);
        document->ShowReplaceDialog();
        EXPECT_EQ(FindLog(), std::vector<std::string>{row.created});
        // The seed goes only to the dialog; the stored find string changes when a search is run,
        // not when the dialog opens.
        EXPECT_STREQ(m_app.findText.c_str(), "last");
        EXPECT_EQ(m_app.findOnly, 0);
        document->CloseFindReplaceDialogs();
    }
}

// The application holds one dialog for all documents, so asking from a second document closes the
// first one's dialog and creates another under its own view.
TEST_F(CVornDocFindDialogTest, ADialogOfAnotherDocumentIsNotReused) {
    Open({"ab"});
    document->ShowFindDialog();
    auto other = MakeDocument();
    other->OnNewDocument();
    CRecordingDocFrame otherFrame;
    CRecordingDocView otherView(other.get(), &otherFrame);
    log.clear();
    other->ShowFindDialog();
    EXPECT_EQ(FindLog(),
              (std::vector<std::string>{"FindDialog.Close", "FindDialog.Create 1 '' '' 1"}));
    EXPECT_EQ(Dialog()->GetParentView(), &otherView);
    // The second document and its view end with this test, while the application object keeps its
    // dialog pointer; the dialog is closed and the fixture's document made current before that.
    other->CloseFindReplaceDialogs();
    document->MakeCurrent();
}

TEST_F(CVornDocFindDialogTest, ClosingTheParentDocumentClosesItsDialogs) {
    Open({"ab"});
    document->ShowReplaceDialog();
    Press(FR_FINDNEXT | FR_DOWN, "ab");
    // Both windows must be open here, or the checks after closing would prove nothing.
    ASSERT_NE(m_app.findBar, nullptr);
    log.clear();
    document->OnCloseDocument();
    EXPECT_EQ(m_app.findDialog, nullptr);
    EXPECT_EQ(m_app.findBar, nullptr);
    // Exactly one close: the dialog's own closing must not lead the document to close it again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "FindDialog.Close"), 1);
    // The view is destroyed before its document; the fixture's destructor then finds a null
    // document and skips closing the dialogs.
    view.reset();
    document.reset();
}

TEST_F(CVornDocFindDialogTest, ANotificationOfAnotherDialogIsIgnored) {
    Open({"ab"});
    document->ShowFindDialog();
    // The record asks for a search that would succeed but is not the open dialog's own, so the
    // untouched selection shows that it was ignored. A null record is answered with 0 as well.
    FINDREPLACE stray;
    stray.Flags = FR_FINDNEXT | FR_DOWN;
    stray.findWhat = "ab";
    EXPECT_EQ(document->OnFindReplace(&stray), 0);
    EXPECT_EQ(document->OnFindReplace(nullptr), 0);
    EXPECT_TRUE(document->IsSelectionEmpty());
}

} // namespace

namespace {
// Writes the shell tests' document of words, tests/data/find-words.qvx, to FIND_FIXTURE_OUT:
// run by hand with --gtest_also_run_disabled_tests when the file format changes.
TEST_F(CVornDocFindTest, DISABLED_WriteFixture) {
    Load({"the quick brown fox", "a fox and another fox", "jumps over the lazy dog"});
    const char* out = std::getenv("FIND_FIXTURE_OUT");
    // Without the variable getenv returns null, and the test ends here before a file is written.
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(document->OnSaveDocument(out));
}
} // namespace
