// Typing, deleting, blanks, line breaks and joins through the text manager's key messages, on
// the caret fixture's document.
#include "TextCaretFixture.h"
#include "document/RecordingDocView.h"
#include "model/CoordMapper.h"
#include "platform/VirtualKeys.h"
#include "tests/support/ArchiveFuzzInput.h"

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A key: a character (OnChar) or a virtual key (OnKeyDown, then OnKeyUp).
struct Key {
    // Chooses the handler, since a code alone is ambiguous: Backspace is sent as the character
    // '\b', Delete as the virtual key VK_DELETE.
    bool character;
    UINT code;
};
// The step through unsigned char keeps codes above 127 in a byte. Where char is signed, '\xC4' is
// -60 and would widen to 0xFFFFFFC4; this way it stays 0xC4.
Key Ch(char c) {
    return {true, static_cast<UINT>(static_cast<unsigned char>(c))};
}
Key Vk(UINT key) {
    return {false, key};
}
// Control characters in the string become keys too, so "z\tw" types z, presses Tab and types w.
std::vector<Key> Text(const std::string& text) {
    std::vector<Key> keys;
    for (char c : text)
        keys.push_back(Ch(c));
    return keys;
}

class DocTextTypingTest : public TextCaretFixture {
protected:
    // The pen's colour is set to a known value because a word typed where there is no other word
    // to copy from takes it.
    DocTextTypingTest() {
        view.pageArea = &mapper;
        document->m_tool = ToolPen;
        document->m_penColor = RGB(0, 0, 200);
    }
    ~DocTextTypingTest() override { view.SetDocument(nullptr); }

    CDocTextManager& manager() { return document->GetTextManager(); }
    // The view is detached before the old document is replaced and attached to the new one
    // afterwards, so it doesn't hold a document that is gone. Tool and pen colour belong to the
    // document and must be set again.
    void Rebuild() {
        view.SetDocument(nullptr);
        BuildDocument();
        document->m_tool = ToolPen;
        document->m_penColor = RGB(0, 0, 200);
        view.SetDocument(document.get());
    }

    // A virtual key goes down and up at once, so a modifier can't be held across keys here. The
    // test that needs Shift held calls OnKeyDown and OnKeyUp itself.
    void Send(const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            if (key.character) {
                manager().OnChar(key.code, 1, 0, &view, &mapper);
            } else {
                manager().OnKeyDown(key.code, 1, 0, &view, &mapper);
                manager().OnKeyUp(key.code, 1, 0, &view, &mapper);
            }
        }
    }
    // y is a base line: BaseLine(1) is 1250 and each further line adds 500, so BaseLine(8) is
    // 4750.
    void PutFree(std::int32_t x, std::int32_t y) {
        caret().SetWord(nullptr);
        caret().SetDetached(1);
        caret().SetX(x);
        caret().SetY(y);
    }

    // Each root object: a text block as its words, a line's first word after '/', each word
    // its leading space in blanks ('_' each, '?' when not set), then its text ('#' for ink);
    // any other object as its class. Then the caret: the word's text and index, or free.
    std::string Dump() {
        // A whole document reads as one line, for example "{_gg __hh} hh:0" for a block of two
        // words, the second after two blanks, with the caret before its first letter.
        std::ostringstream out;
        for (CObject* object : document->GetRootList()) {
            auto* block = dynamic_cast<CAbzatz*>(object);
            if (!block) {
                out << '[' << object->GetRuntimeClass()->m_lpszClassName << "] ";
                continue;
            }
            out << '{';
            // The line of the previous word. A change of line prints " / " between words, and
            // firstWord keeps a separator from appearing before the first one.
            std::int16_t line = CRectObList::NoLine;
            bool firstWord = true;
            for (CObject* child : *block) {
                auto* word = dynamic_cast<CLogos*>(child);
                if (!word)
                    continue;
                if (!firstWord)
                    out << (word->GetLine() != line ? " / " : " ");
                firstWord = false;
                line = word->GetLine();
                // The unset mark is tested first, because the remainder below would treat it as a
                // real width. With blanks of 50, a space of 100 prints "__", while 44 is not a
                // multiple and prints "+44". Ink words print the plain number even when it divides
                // evenly, as in "+100#".
                if (word->GetLeadingSpace() == Unset16)
                    out << '?';
                else if (word->GetLeadingSpace() % word->GetSpaceWidth() != 0 ||
                         word->IsTextEmpty())
                    out << '+' << word->GetLeadingSpace();
                else
                    out << std::string(static_cast<std::size_t>(word->GetLeadingBlanks()), '_');
                out << (word->IsTextEmpty() ? "#" : word->Text().c_str());
            }
            out << "} ";
        }
        // A free caret is reported by its point alone; "no word" shows up only if the caret claims
        // to be attached but has no text or ink word.
        if (caret().IsDetached())
            out << "free " << caret().GetX() << ',' << caret().GetY();
        else if (auto* word = dynamic_cast<CLogos*>(caret().GetWord()))
            out << (word->IsTextEmpty() ? "#" : word->Text().c_str()) << ':'
                << caret().GetCharIndex();
        else
            out << "no word";
        return out.str();
    }

    // Types keys picked from alphabet by a generator seeded with seed, checking after each
    // that the caret is on a word of its block and that every block holds sound words.
    void TypeRandomKeys(const std::vector<Key>& alphabet, unsigned seed, int keys);

    CRecordingDocFrame frame;
    CRecordingDocView view{document.get(), &frame};
    CCoordMapper mapper;
};

// Word numbers start at 0, so -1 can't be mistaken for a word.
constexpr std::int32_t Free = -1;

// The fixture:
//   {_aaaa _bbbb __cc +100# _dddd / eeee _ffff} {_gg _hh} [CDiagram] {_ii _jj}
// at 100 units a character and 50 a blank; block A from 2000 to 3950, block B on line 6 from
// 2000 to 6000.
TEST_F(DocTextTypingTest, KeySequencesChangeTheWordsAtTheCaret) {
    // The expected texts are put together from these parts, so a row spells out just the block its
    // keys change.
    const std::string a = "{_aaaa _bbbb __cc +100# _dddd / eeee _ffff} ";
    const std::string rest = " [CDiagram] {_ii _jj} ";
    const std::string b = "{_gg _hh}";
    struct Row {
        const char* what;
        std::function<void()> setup;
        int word; // Free: free at (x, y)
        std::int16_t index;
        std::int32_t x, y;
        std::int16_t overwrite;
        std::vector<Key> keys;
        std::string expected;
    };
    // Lays out block B again from its first word. A setup that alters a word needs this, or the
    // words after it would stay at their old places.
    const auto relayB = [this] { blockB->Reflow(blockB->GetFirstItem(), nullptr, 1, 1, 0, 0); };
    // Layout goes from the inside out: the word measures its new text first, then the block places
    // its words by the new widths. Splitting at index 2 then gives the uneven pieces "gg" and
    // "ggg", which can't be confused.
    const auto fiveLetters = [this, relayB] {
        W(7)->SetText("ggggg");
        W(7)->RecalcLayout(nullptr, 0, 0);
        relayB();
    };
    // 150 units are three blanks of 50. A letter typed at index -1 leaves one blank behind it and
    // two before it, hence "__x _hh".
    const auto threeBlanks = [this, relayB] {
        W(8)->StoreLeadingSpace(150);
        relayB();
    };
    // An empty function tests as false, so rows that use it skip the setup.
    const std::function<void()> none;
    const Row rows[] = {
        {"a letter inside a word",
         none,
         7,
         1,
         0,
         0,
         0,
         {Ch('x')},
         a + "{_gxg _hh}" + rest + "gxg:2"},
        {"typing into leading blanks makes a new word",
         threeBlanks,
         8,
         -1,
         0,
         0,
         0,
         {Ch('x')},
         a + "{_gg __x _hh}" + rest + "x:1"},
        {"overwrite inside a word replaces the next letter",
         none,
         7,
         0,
         0,
         0,
         1,
         {Ch('x')},
         a + "{_xg _hh}" + rest + "xg:1"},
        {"overwrite at a word's end only inserts",
         none,
         7,
         2,
         0,
         0,
         1,
         {Ch('x')},
         a + "{_ggx _hh}" + rest + "ggx:3"},
        {"Tab inside a word",
         none,
         7,
         1,
         0,
         0,
         0,
         {Ch('\t')},
         a + "{_g ________g _hh}" + rest + "g:0"},
        {"Backspace after the only letter of a word",
         none,
         8,
         2,
         0,
         0,
         0,
         {Ch('\b'), Ch('\b')},
         a + "{_gg}" + rest + "gg:2"},
        {"Backspace right after an ink word",
         none,
         3,
         1,
         0,
         0,
         0,
         {Ch('\b')},
         "{_aaaa _bbbb __cc dddd eeee / ffff} " + b + rest + "cc:2"},
        {"Backspace free at the left limit of the first line",
         none,
         Free,
         0,
         1000,
         BaseLine(1),
         0,
         {Ch('\b')},
         a + b + rest + "free 1000,1250"},
        {"Backspace free at the left limit of a lower line",
         none,
         Free,
         0,
         1000,
         BaseLine(4),
         0,
         {Ch('\b')},
         a + b + rest + "free 1000,2250"},
        {"Backspace free onto a word above jumps to its block's end",
         none,
         Free,
         0,
         2000,
         BaseLine(3),
         0,
         {Ch('\b')},
         a + b + rest + "ffff:4"},
        {"Delete at the document's end",
         none,
         10,
         2,
         0,
         0,
         0,
         {Vk(VK_DELETE)},
         a + b + rest + "jj:2"},
        {"Delete inside a word",
         none,
         7,
         0,
         0,
         0,
         0,
         {Vk(VK_DELETE)},
         a + "{_g _hh}" + rest + "g:0"},
        {"Backspace on the only letter of the document's first word",
         [this] {
             // Shortened to one letter, so a single Backspace at index 1 empties the word. "bbbb"
             // then becomes the block's first word and takes the caret at index 0, and "eeee"
             // moves up to the first line.
             W(0)->SetText("a");
             W(0)->RecalcLayout(nullptr, 0, 0);
             blockA->Reflow(blockA->GetFirstItem(), nullptr, 1, 1, 0, 0);
         },
         0,
         1,
         0,
         0,
         0,
         {Ch('\b')},
         "{_bbbb _cc +65# _dddd _eeee / ffff} " + b + rest + "bbbb:0"},
        {"a blank at index 2 of a five-letter word",
         fiveLetters,
         7,
         2,
         0,
         0,
         0,
         {Ch(' ')},
         a + "{_gg _ggg _hh}" + rest + "ggg:0"},
        {"eight blanks",
         fiveLetters,
         7,
         2,
         0,
         0,
         0,
         {Ch('\t')},
         a + "{_gg ________ggg _hh}" + rest + "ggg:0"},
        {"a blank at index 0", none, 8, 0, 0, 0, 0, {Ch(' ')}, a + "{_gg __hh}" + rest + "hh:0"},
        {"a blank after a line's last word",
         none,
         6,
         4,
         0,
         0,
         0,
         {Ch(' ')},
         a + b + rest + "free 2900,1750"},
        {"a blank after a block's last word at its frame's right",
         none,
         8,
         2,
         0,
         0,
         0,
         {Ch(' ')},
         a + b + rest + "free 2450,3750"},
        {"a blank after a line's last word at the column's right",
         none,
         4,
         4,
         0,
         0,
         0,
         {Ch(' ')},
         a + b + rest + "free 3900,1250"},
        {"overwrite: a blank at a word's end compacts its three blanks to one",
         threeBlanks,
         8,
         2,
         0,
         0,
         1,
         {Ch(' ')},
         a + b + rest + "ii:0"},
        {"Enter at index 2 splits the block: the rest starts a block of its own",
         fiveLetters,
         7,
         2,
         0,
         0,
         0,
         {Ch('\r')},
         a + "{_gg} {_ggg _hh}" + rest + "ggg:0"},
        {"Enter at a block's last word leaves no lone blank: the caret starts the next line",
         none,
         8,
         2,
         0,
         0,
         0,
         {Ch('\r')},
         a + b + rest + "free 2000,4250"},
        {"Enter on a free caret goes down onto a word",
         none,
         Free,
         0,
         2000,
         BaseLine(5),
         0,
         {Ch('\r')},
         a + b + rest + "gg:0"},
        {"Enter on a free caret on empty paper",
         none,
         Free,
         0,
         2000,
         BaseLine(9),
         0,
         {Ch('\r')},
         a + b + rest + "free 2000,5750"},
        {"Backspace joins two text words",
         none,
         8,
         0,
         0,
         0,
         0,
         {Ch('\b')},
         a + "{_gghh}" + rest + "gghh:2"},
        {"Backspace after an ink word deletes it",
         none,
         4,
         0,
         0,
         0,
         0,
         {Ch('\b')},
         "{_aaaa _bbbb __cc dddd eeee / ffff} " + b + rest + "dddd:0"},
        {"Backspace at a block's start without leading space joins the blocks and the words",
         [this] { blockB->SetLeadingSpace(0); },
         7,
         0,
         0,
         0,
         0,
         {Ch('\b')},
         "{_aaaa _bbbb __cc +100# _dddd / eeee _ffffgg _hh}" + rest + "ffffgg:4"},
        {"Left on a free caret is Backspace",
         none,
         Free,
         0,
         3000,
         BaseLine(8),
         0,
         {Vk(VK_LEFT)},
         a + b + rest + "free 2750,4750"},
        {"Right on a free caret is a blank",
         none,
         Free,
         0,
         3000,
         BaseLine(8),
         0,
         {Vk(VK_RIGHT)},
         a + b + rest + "free 3250,4750"},
        {"Escape", none, 7, 1, 0, 0, 0, {Ch('\x1b')}, a + b + rest + "gg:1"},
    };
    // The keys change the document, so each row gets a fresh one. The setups reach words and
    // blocks through the captured fixture and so find the rebuilt ones, not those of the row
    // before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rebuild();
        if (row.setup)
            row.setup();
        // The caret is placed after the setup, since index 2 with three letters behind it exists
        // only once the word has been lengthened.
        manager().SetOverwrite(row.overwrite);
        if (row.word == Free)
            PutFree(row.x, row.y);
        else
            Put(row.word, row.index);
        Send(row.keys);
        EXPECT_EQ(Dump(), row.expected);
    }
}

TEST_F(DocTextTypingTest, ALetterInAnEmptyDocumentMakesAWordInANewBlockWithThePenColour) {
    // Emptied and started anew, so neither a word nor a block is left to copy a format from. Tool
    // and pen colour are set after that.
    document->DeleteContents();
    document->OnNewDocument();
    document->m_tool = ToolPen;
    document->m_penColor = RGB(0, 0, 200);
    // The caret may still refer to a word of the deleted contents, so it is reset before the first
    // key.
    caret().Reset();
    Send({Ch('a')});
    EXPECT_EQ(Dump(), "{_a} a:1");
    auto* word = dynamic_cast<CLogos*>(caret().GetWord());
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->GetTextColor(), RGB(0, 0, 200));
    // After one letter the index is 1, the word's end, so the caret's x must be the right edge of
    // the word.
    EXPECT_EQ(caret().GetX(), word->GetBoundsRect().right);
}

// A new block takes the page's text width, not the first word's: typed words after a blank
// stay on the line.
TEST_F(DocTextTypingTest, WordsTypedInANewDocumentShareOneLine) {
    document->DeleteContents();
    document->OnNewDocument();
    document->m_tool = ToolPen;
    caret().Reset();
    // Each blank ends a word and becomes the next word's leading space, so three words come out
    // with one blank before each and no word made of a blank.
    Send(Text("Hello world again"));
    EXPECT_EQ(Dump(), "{_Hello _world _again} again:5");
    auto* block = dynamic_cast<CAbzatz*>(document->GetRootList().GetHead());
    ASSERT_NE(block, nullptr);
    const PageSetup& page = document->GetPageSetup();
    EXPECT_EQ(block->GetLeftIndent(), page.left);
    // The page's text width, the right indent snapped to the grid.
    CAbzatz format;
    // The expected value passes through the same setter as the real one, so the test needs no
    // knowledge of the grid's step.
    format.SetRightIndent(page.width - page.right);
    EXPECT_EQ(block->GetRightIndent(), format.GetRightIndent());
    // Starts at 0 and then holds the previous word's right edge: each word must begin beyond it
    // and share the first word's top. A word wrapped to the next line would fail on both.
    std::int32_t right = 0;
    for (CObject* object : *block) {
        auto* word = dynamic_cast<CLogos*>(object);
        ASSERT_NE(word, nullptr);
        EXPECT_GT(word->GetBoundsRect().left, right) << word->Text().c_str();
        EXPECT_EQ(word->GetBoundsRect().top,
                  CRectObList::AsList(block->GetHead())->GetBoundsRect().top)
            << word->Text().c_str();
        right = word->GetBoundsRect().right;
    }
}

TEST_F(DocTextTypingTest, TypingOnEmptyPaperTakesTheFormatWordsColourAndFont) {
    LOGFONT large = Font();
    // A height and a colour unlike the fixture's, so that a match can only come from word 8, the
    // word the new one should copy.
    large.lfHeight = -400;
    W(8)->SetLogFont(large);
    W(8)->SetStrokeColor(RGB(200, 0, 0));
    W(8)->RecalcLayout(nullptr, 0, 0);
    PutFree(2000, BaseLine(9));
    Send({Ch('x')});
    auto* word = dynamic_cast<CLogos*>(caret().GetWord());
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->Text(), CString("x"));
    EXPECT_EQ(word->GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(word->GetFontIndex(), W(8)->GetFontIndex());
    // The same letter is 100 wide in the fixture's font, so the width shows that the font was used
    // for measuring and not merely stored.
    EXPECT_EQ(word->GetBoundsRect().Width(), 200); // measured in the larger font

    // An explicit colour and font win, once.
    const COLORREF green = RGB(0, 150, 0);
    // Both choices are spent on the word that "y" starts: its colour is green, not the red of word
    // 8, and afterwards the two flags are 0 again.
    manager().SetCurrentColor(1, &green);
    manager().SetCurrentFont(1, &large);
    PutFree(2000, BaseLine(12));
    Send({Ch('y')});
    // Fetched again because the second letter, typed three lines lower, starts another word.
    word = dynamic_cast<CLogos*>(caret().GetWord());
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->GetTextColor(), green);
    EXPECT_EQ(manager().GetColorFlag(), 0);
    EXPECT_EQ(manager().GetFlags(), 0);
}

TEST_F(DocTextTypingTest, AnExplicitColourColoursOnlyTheReceivingWord) {
    const COLORREF red = RGB(220, 0, 0);
    // Read before the choice is made, so that the neighbours on both sides can be compared with
    // their old colour.
    const COLORREF before = W(0)->GetTextColor();
    manager().SetCurrentColor(1, &red);
    Put(1, 2);
    // Both letters go in at index 2 of "bbbb". The first uses up the colour; the second joins a
    // word that is already red, so the word stays red although the flag is 0.
    Send({Ch('x'), Ch('y')});
    EXPECT_EQ(W(1)->Text(), CString("bbxybb"));
    EXPECT_EQ(W(1)->GetTextColor(), red);
    EXPECT_EQ(W(0)->GetTextColor(), before);
    EXPECT_EQ(W(2)->GetTextColor(), before);
    EXPECT_EQ(manager().GetColorFlag(), 0);
}

TEST_F(DocTextTypingTest, TypingOverASelectionDeletesItAndTypesABlankFirst) {
    // At the end of word 0, Shift+Right selects word 1 whole, so "x" has to take the place of
    // "bbbb".
    Put(0, 4);
    manager().OnKeyDown(VK_SHIFT, 1, 0, &view, &mapper);
    manager().OnKeyDown(VK_RIGHT, 1, 0, &view, &mapper);
    manager().OnKeyUp(VK_SHIFT, 1, 0, &view, &mapper);
    // If nothing were selected, "x" would simply be added to a word and the test would check
    // something else.
    ASSERT_FALSE(document->IsSelectionEmpty());
    Send({Ch('x')});
    // The spaces of 44 are no multiple of a blank's 50, so the dump prints them as numbers. With
    // "bbbb" gone there is room for "eeee" on the first line.
    EXPECT_EQ(Dump(),
              "{_aaaa +44x +44cc +73# +44dddd +45eeee / ffff} {_gg _hh} [CDiagram] {_ii _jj} x:1");
}

TEST_F(DocTextTypingTest, ControlCharactersChangeNothingTypedOrReplayed) {
    Put(1, 2);
    const std::string before = Dump();
    // The stored bytes are compared as well as the dump, because the dump leaves out colours,
    // fonts and most positions.
    const std::vector<BYTE> stored = StoreArchive(
        [&](CIsoArchive& archive) { document->SerializeIso(archive); }, document.get());
    // Codes below 32, then 127, then one that no longer fits a byte. Backspace, Tab, Enter and
    // Escape have rows of their own in the key table and are not in this list.
    for (UINT code : {0u, 1u, 10u, 26u, 31u, 127u, 0x100u}) {
        SCOPED_TRACE(code);
        manager().OnChar(code, 1, 0, &view, &mapper);                          // a local key
        // The answer 0 says that nothing was typed, and it has to come on this direct path too,
        // without OnChar in front.
        EXPECT_EQ(manager().TypeChar(code, 7, 0, &view, &mapper, nullptr), 0); // a peer's packet
    }
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(StoreArchive([&](CIsoArchive& archive) { document->SerializeIso(archive); },
                           document.get()),
              stored);
}

// Two stations: the same keys on two documents built alike give the same file.
TEST_F(DocTextTypingTest, TheSameKeysGiveByteIdenticalDocuments) {
    // The first Insert turns overwriting on and the second turns it off, so just the "o" between
    // them is typed in overwrite mode.
    const std::vector<Key> keys = [] {
        std::vector<Key> k = Text("xy z\tw");
        for (Key extra : {Ch('\r'), Ch('\b'), Vk(VK_DELETE), Ch('q'), Vk(VK_LEFT), Ch(' '),
                          Vk(VK_INSERT), Ch('o'), Vk(VK_INSERT), Ch('\b'), Ch('\b')})
            k.push_back(extra);
        return k;
    }();
    std::vector<std::vector<BYTE>> files;
    // Both rounds start from a rebuilt document with the caret at index 2 of word 1; a difference
    // in the files can then come only from how the keys were handled.
    for (int station = 0; station < 2; ++station) {
        Rebuild();
        Put(1, 2);
        Send(keys);
        files.push_back(StoreArchive([&](CIsoArchive& archive) { document->SerializeIso(archive); },
                                     document.get()));
    }
    EXPECT_EQ(files[0], files[1]);
}

// Random keys over the fixture: the document stays sound after every one.
TEST_F(DocTextTypingTest, RandomKeysKeepTheDocumentSound) {
    // Blank and Backspace stand here twice, so each comes up in 2 of 18 picks on average, one in
    // nine. They split and join words, which is where words and blocks are made and removed.
    const std::vector<Key> alphabet = {
        Ch('a'),      Ch('k'),   Ch('Z'),     Ch('.'),     Ch(' '),       Ch(' '),
        Ch('\t'),     Ch('\r'),  Ch('\b'),    Ch('\b'),    Vk(VK_DELETE), Vk(VK_LEFT),
        Vk(VK_RIGHT), Vk(VK_UP), Vk(VK_DOWN), Vk(VK_HOME), Vk(VK_END),    Vk(VK_INSERT)};
    struct Run {
        unsigned seed;
        int keys;
    };
    // Seeds that found faults: a caret index left below a word's first after a join that
    // merged its block elsewhere (18), a word piece used after a failed join freed it (28), a
    // split acting on an overlapping block (47), a lone blank left in a block that the split
    // block landed in (95). Then a run of others.
    std::vector<Run> runs = {{32, 3000}, {18, 3000}, {28, 3000}, {47, 1200}, {95, 500}};
    for (unsigned seed = 1; seed <= 6; ++seed)
        runs.push_back({seed, 800});
    // Each run starts from a rebuilt document, so a failing seed can be repeated alone.
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message() << "seed " << run.seed);
        Rebuild();
        TypeRandomKeys(alphabet, run.seed, run.keys);
        // A failed ASSERT leaves only the helper it stands in. This check stops the remaining
        // runs, which would otherwise go on after the failure.
        if (HasFatalFailure())
            return;
    }
}

// Returns void because the ASSERT macros leave with a plain return. After each key the checks go
// from the caret to its block and then through the words of each text block in the root list.
void DocTextTypingTest::TypeRandomKeys(const std::vector<Key>& alphabet, unsigned seed, int keys) {
    std::mt19937 random(seed);
    // Both bounds are included, hence the minus one. The generator's numbers are fixed by the
    // standard but the distribution's are not, so a seed repeats its keys only with the same
    // standard library.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    Put(1, 2);
    for (int step = 0; step < keys; ++step) {
        const Key key = alphabet[pick(random)];
        Send({key});
        SCOPED_TRACE(testing::Message() << "key " << step << " code " << key.code);
        // A free caret has no word to check. An attached one needs a word, a block, and that word
        // among the block's own children; a word left over from a join or split would fail here.
        if (!caret().IsDetached()) {
            ASSERT_NE(caret().GetWord(), nullptr);
            ASSERT_NE(caret().GetValidTextBlock(), nullptr);
            ASSERT_TRUE(caret().GetValidTextBlock()->Find(caret().GetWord()));
        }
        for (CObject* object : document->GetRootList()) {
            auto* block = dynamic_cast<CAbzatz*>(object);
            if (!block)
                continue;
            for (CObject* child : *block) {
                auto* word = dynamic_cast<CLogos*>(child);
                ASSERT_NE(word, nullptr);
                if (!word->IsTextEmpty()) {
                    // There is one position for each caret index from 0 to the length, so "hh" has
                    // three. Ink words have no text and are left out.
                    ASSERT_EQ(word->GetPositions().size(),
                              static_cast<std::size_t>(word->Text().GetLength()) + 1);
                }
                ASSERT_NE(word->Text(), CString(" ")) << "a lone blank remains";
                const std::int16_t space = word->GetLeadingSpace();
                // Either the unset mark or a width from 0 to the cap; other negative values are
                // not allowed.
                ASSERT_TRUE(space == Unset16 || (space >= 0 && space <= CLogos::MaxLeadingSpace));
            }
        }
    }
}

TEST_F(DocTextTypingTest, BackspaceOnTheOnlyLetterLeavesTheCaretFreeAtItsPlace) {
    document->DeleteContents();
    document->OnNewDocument();
    document->m_tool = ToolPen;
    caret().Reset();
    Send({Ch('a')});
    ASSERT_NE(caret().GetWord(), nullptr);
    // Read while the word exists: Backspace takes away its only letter and with it the word.
    const std::int32_t left = caret().GetWord()->GetBoundsRect().left;
    const std::int32_t baseline = caret().GetY();
    Send({Ch('\b')});
    // Nothing stands before "free", so the emptied block has gone from the root list together with
    // its word.
    EXPECT_EQ(Dump(), "free " + std::to_string(left) + ',' + std::to_string(baseline));
    EXPECT_EQ(caret().GetWord(), nullptr);
    Send({Ch('b')}); // the caret still works
    EXPECT_EQ(Dump(), "{_b} b:1");
}

TEST_F(DocTextTypingTest, OverwriteLeavesAWordWhoseLeadingSpaceIsNotSetInPlace) {
    // In overwrite mode a blank at a word's end reduces the blanks before the word to one. Here no
    // space is set that could be reduced, so the bounds and the unset mark must stay, and the
    // caret just moves on to "ii", past the drawing.
    W(8)->StoreLeadingSpace(Unset16);
    const LRect before = W(8)->GetBoundsRect();
    manager().SetOverwrite(1);
    Put(8, 2);
    Send({Ch(' ')});
    EXPECT_EQ(W(8)->GetBoundsRect(), before);
    EXPECT_EQ(W(8)->GetLeadingSpace(), Unset16);
    EXPECT_EQ(Dump(),
              "{_aaaa _bbbb __cc +100# _dddd / eeee _ffff} {_gg ?hh} [CDiagram] {_ii _jj} ii:0");
}

TEST_F(DocTextTypingTest, DeleteAtTheDocumentsEndAnswersZero) {
    Put(10, 2);
    const std::string before = Dump();
    // The answer tells whether something was deleted: 0 at the end of the last word, and 1 one
    // index earlier, where "jj" loses a letter.
    EXPECT_EQ(manager().DeleteForward(1, 0, &view, &mapper, nullptr), 0);
    EXPECT_EQ(Dump(), before);
    Put(10, 1);
    EXPECT_EQ(manager().DeleteForward(1, 0, &view, &mapper, nullptr), 1);
    EXPECT_EQ(W(10)->Text(), CString("j"));
}

TEST_F(DocTextTypingTest, BackspaceAtAStartOnALowerLinePullsTheBlockUpALine) {
    ASSERT_EQ(W(7)->GetLine(), 6);
    Put(7, 0);
    Send({Ch('\b')});
    EXPECT_EQ(W(7)->GetLine(), 5);
    EXPECT_EQ(W(7)->GetBoundsRect().bottom, BaseLine(5) + 50);
    // The caret travels with the word and keeps index 0, so the next Backspace would act at the
    // block's start again.
    EXPECT_EQ(caret().GetWord(), W(7));
    EXPECT_EQ(caret().GetCharIndex(), 0);
    EXPECT_TRUE(document->IsSelectionEmpty());
}

// Deleting the first word of the block being typed in: the next word takes its place on the
// same line, although the current block's frame reaches up to the start of its page.
TEST_F(DocTextTypingTest, DeleteOfACurrentBlocksFirstWordKeepsTheNextOnItsLine) {
    // Copied before the keys, because deleting "gg" lays the block out again and "hh" takes a new
    // place.
    const LRect hh = W(8)->GetBoundsRect();
    ASSERT_EQ(W(8)->GetLine(), 6);
    Put(7, 0);
    // One Delete for each letter of "gg"; the second empties the word and removes it from the
    // block.
    Send({Vk(VK_DELETE), Vk(VK_DELETE)});
    ASSERT_EQ(blockB->GetCount(), 1);
    // Looked up by its place in the block, since the check is about whichever word now comes
    // first.
    CLogos* first = WordAt(blockB, 0);
    ASSERT_EQ(first->Text(), CString("hh"));
    EXPECT_EQ(first->GetLine(), 6);
    EXPECT_EQ(first->GetBoundsRect().bottom, hh.bottom);
}

// A held space bar or a long paste of blanks: the leading space stays within its cap.
TEST_F(DocTextTypingTest, HeldBlanksStopAtTheLeadingSpaceCap) {
    Put(8, 0);
    // Each call adds eight blanks of 50 units, 400000 in all, far beyond the 32767 a 16-bit space
    // can hold. Without a limit on the way the sum would wrap around.
    for (int key = 0; key < 1000; ++key)
        manager().TypeChar(9, 1, 0, &view, &mapper, nullptr); // 8000 blanks
    const std::int16_t space = W(8)->GetLeadingSpace();
    EXPECT_GT(space, 0); // the column holds it to the line width
    EXPECT_LE(space, CLogos::MaxLeadingSpace);
    // However many blanks arrive, they are added before the word, which keeps the caret.
    EXPECT_EQ(caret().GetWord(), W(8));
}

} // namespace

// Enter inside a block: the words after the caret start a block of their own on the next
// line, at the block's left, and what follows keeps its distance below.
TEST_F(DocTextTypingTest, EnterStartsABlockOnTheNextLineAndPushesWhatFollows) {
    // Positions are copied before Enter moves anything. The gap between the blocks is kept as a
    // difference, because the blocks themselves may move.
    const LRect drawingBefore = drawing->GetBoundsRect();
    const LRect blockCBefore = blockC->GetBoundsRect();
    const std::int32_t gapBefore = blockB->GetBoundsRect().top - blockA->GetBoundsRect().bottom;
    // At index 0 the whole of "dddd" belongs to the part after the caret, so the split falls
    // between words and no word is cut.
    Put(4, 0);
    Send({Ch('\r')});
    EXPECT_EQ(Dump(), "{_aaaa _bbbb __cc +100#} {_dddd _eeee _ffff} {_gg _hh} [CDiagram] {_ii _jj} "
                      "dddd:0");
    CRectObList& root = document->GetRootList();
    // The new block must stand right after block A in the root list, at index 1, and before block
    // B, so that the list follows the order of reading.
    auto* made = CRectObList::AsList(root.GetAt(root.FindIndex(1)));
    ASSERT_NE(made, nullptr);
    const std::int32_t spacing = document->GetPageSetup().lineSpacing;
    CRectObList* dddd = made->GetFirstItem();
    EXPECT_EQ(dddd->GetBoundsRect().left, W(0)->GetBoundsRect().left);
    // The first line of the new block lies exactly one line spacing below block A's first line.
    EXPECT_EQ(dddd->GetFrameRect().bottom, W(0)->GetFrameRect().bottom + spacing);
    // The split-off words now fill one line where they took the end of one and a second.
    EXPECT_EQ(blockB->GetBoundsRect().top - made->GetBoundsRect().bottom, gapBefore);
    // The drawing and block C must not shift at all, so both are compared as whole rectangles.
    EXPECT_EQ(drawing->GetBoundsRect(), drawingBefore);
    EXPECT_EQ(blockC->GetBoundsRect(), blockCBefore);
}

TEST_F(DocTextTypingTest, EnterSplitsTheCaretsOwnBlockWhereAnotherOverlapsIt) {
    // A block right over block B's first word, later in the document: the split must not
    // take it for the one under the caret's word.
    CAbzatz* over = Block(2000, 6000, BaseLine(6), {{"xx", 0}});
    JournalAddTail(over, document->GetRootList());
    over->Reflow(over->GetFirstItem(), nullptr, 1, 1, 0, 0);
    // The two words are held by pointer, so they can still be found after the split has given one
    // of them a new parent.
    CLogos* const first = W(7);
    CLogos* const second = W(8);
    Put(7, 2);
    Send({Ch('\r')});
    // Only the pointer is looked up in the list, so a block that had been removed would fail here
    // before its words are read.
    ASSERT_NE(document->GetRootList().Find(over), nullptr);
    ASSERT_EQ(over->GetCount(), 1);
    EXPECT_EQ(WordAt(over, 0)->Text(), CString("xx"));
    CRectObList* root = &document->GetRootList();
    // Asks the root for the block that holds each word now. Enter after "gg" must leave that word
    // alone in its block and put "hh" in another.
    CRectObList* gg = root->FindParent(first);
    CRectObList* hh = root->FindParent(second);
    ASSERT_NE(gg, nullptr);
    ASSERT_NE(hh, nullptr);
    EXPECT_NE(gg, hh) << "the caret's block was not split";
    EXPECT_EQ(gg->GetCount(), 1);
}
