// Find and replace in the text of the document's words, and plain text made into text blocks.
#include "document/AppServices.h"
#include "document/TextCaret.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBeep.h"
#include "platform/StringExt.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A token of a find string or a pasted text: a run without delimiters, and the number of
// delimiters that stood in front of it.
struct Token {
    CString text;
    // Kept beside its count because MakeTextObjects has to tell line breaks from blanks in it.
    CString lead;
    int gap = 0;
};

bool IsDelimiter(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Each run comes with its delimiters in front, and the loop splits it where they stop: two blanks
// and "ab" give the text "ab" and a gap of 2. The gap counts a tab or a line break as one, just
// like a blank.
std::vector<Token> MakeTokens(const CString& text) {
    CStringArray runs;
    CStringExt(text).TokenizeWithLeadingDelimiters(runs);
    std::vector<Token> tokens;
    tokens.reserve(static_cast<std::size_t>(runs.GetSize()));
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CString& run = runs[i];
        int lead = 0;
        // The length test comes first, so a run of nothing but delimiters ends the loop with an
        // empty text.
        while (lead < run.GetLength() && IsDelimiter(run[lead]))
            ++lead;
        tokens.push_back({run.Mid(lead), run.Left(lead), lead});
    }
    return tokens;
}

// Both sides of a comparison must go through this before a plain Find. Positions found in the
// folded copy are used as indexes into the word itself, so folding must not change the length.
CString Folded(const char* text, BOOL matchCase) {
    CString folded(text);
    if (!matchCase)
        folded.MakeLower();
    return folded;
}

// The two directions of a search.
struct Direction {
    bool down;
    // Goes to the neighbouring word; zero means there is none, which ends a search.
    std::int16_t (CTextCaret::*step)();
    // The edge a search starts from when the caret has no place of its own: the document's start
    // when searching down.
    std::int16_t (CTextCaret::*documentEdge)();
    std::int16_t (CTextCaret::*blockEdge)();
    // Leaves the selection behind, so that a match that is already selected is not found again.
    std::int16_t (CTextCaret::*beyondList)(CRectObList*);
    // Puts the whole selection ahead of the search, so that its text is searched too.
    std::int16_t (CTextCaret::*nearEdgeOfList)(CRectObList*);
    // True when nothing of the caret's word is left in this direction.
    BOOL (CTextCaret::*atEdge)() const;
};

// The order matters: DirectionOf takes entry 0 for up and entry 1 for down.
constexpr Direction Directions[2] = {
    {false, &CTextCaret::MoveToPrevWord, &CTextCaret::MoveToDocumentEnd,
     &CTextCaret::MoveToTextBlockEnd, &CTextCaret::MoveToStartOfList, &CTextCaret::MoveToEndOfList,
     &CTextCaret::IsAtIndexZero},
    {true, &CTextCaret::MoveToNextWord, &CTextCaret::MoveToDocumentStart,
     &CTextCaret::MoveToTextBlockStart, &CTextCaret::MoveToEndOfList,
     &CTextCaret::MoveToStartOfList, &CTextCaret::IsAtWordEnd},
};

const Direction& DirectionOf(BOOL down) {
    return Directions[down ? 1 : 0];
}

// The first (down) or last occurrence of what in text; -1 when there is none.
int Occurrence(const CString& text, const CString& what, bool down) {
    return down ? text.Find(what.View()) : CStringExt(text).ReverseFindString(what.View());
}

CString WordText(CRectObList* word) {
    // The cast is unchecked, so callers must pass a word and not a block.
    return static_cast<CLogos*>(word)->Text();
}

struct MatchWord {
    CRectObList* word;
    CRectObList* block;
};

// The n words from c's on, always forwards, across blocks; false when fewer remain.
bool CollectWords(const CTextCaret& c, std::size_t n, std::vector<MatchWord>& out) {
    // The walk uses a copy, so c stays on the candidate. The word under c is taken without a test,
    // so c must stand on one. After a false result, out holds just the words that were left.
    out.clear();
    CTextCaret walk(c);
    out.push_back({walk.CurWord(), walk.CurBlock()});
    while (out.size() < n) {
        if (!walk.MoveToNextWord())
            return false;
        out.push_back({walk.CurWord(), walk.CurBlock()});
    }
    return true;
}

// Null when the document has no frame; callers test for it and go on without a view.
CViewServices* LocalView(const CVornDoc& document) {
    CFrameServices* frame = document.GetFrame();
    return frame ? ViewServicesOf(frame->GetLocalView()) : nullptr;
}

void ScrollCaretIntoView(const CVornDoc& document) {
    if (CViewServices* view = LocalView(document))
        view->ScrollCaretIntoView();
}

} // namespace

// --- Searching ---------------------------------------------------------------------------------

namespace {

// Steps 2 to 5 of every search: c stands on the first candidate word; false when there is
// none.
bool StartSearch(CVornDoc& document, CTextCaret& c, const Direction& direction, const char* find,
                 BOOL matchCase) {
    // A selection equal to the find string is the last match, so the search goes on beyond it.
    // Another selection is searched from its near edge, so a match inside it can still be found.
    if (!document.IsSelectionEmpty()) {
        if (document.SelectionMatches(find, matchCase))
            (c.*direction.beyondList)(&document.m_selection);
        else
            (c.*direction.nearEdgeOfList)(&document.m_selection);
    }
    // A detached caret is first put back on its own word. If that fails, the search begins at the
    // edge of its text block, and without a valid block at the edge of the document.
    if (c.IsDetached() || !c.CurWord()) {
        if (!c.CurWord() || !c.MoveToWord(c.CurWord())) {
            if (c.GetValidTextBlock())
                (c.*direction.blockEdge)();
            else
                (c.*direction.documentEdge)();
        }
    }
    // A caret with nothing left in its word moves on one word: searching down from index 5 of
    // "hello" starts at the next word. Without a next word the search is over.
    if (c.IsOnWord() && (c.*direction.atEdge)() && !(c.*direction.step)())
        return false;
    return c.IsOnWord() != FALSE;
}

// The caret to the match's end (down) or start, the view follows it, and every word of the
// match is selected.
void SelectMatch(CVornDoc& document, const std::vector<MatchWord>& match, BOOL down,
                 std::int16_t redraw) {
    CDocTextCaret& caret = document.GetCaret();
    // The caret ends on the side the search was heading for, so the next search in the same
    // direction goes on from there.
    if (down) {
        caret.MoveToWord(match.back().word);
        caret.MoveToWordEnd();
    } else {
        caret.MoveToWord(match.front().word);
        caret.MoveToWordStart();
    }
    ScrollCaretIntoView(document);
    // Words are selected whole, so a match inside a word must have been split off before this
    // call.
    for (const MatchWord& pair : match)
        document.SelectObject(pair.word, pair.block, redraw);
}

} // namespace

// The selection's text must equal the find string as a whole, blanks included. A null find string
// counts as empty, so callers test for an empty selection first.
BOOL CVornDoc::SelectionMatches(const char* find, BOOL matchCase) {
    CString text;
    m_selection.AppendText(text, 1, 0);
    return (matchCase ? text.Compare(find ? find : "") : text.CompareNoCase(find ? find : "")) == 0;
}

namespace {

// Whether word, the candidate for the first of several tokens, ends with first.
bool EndsWith(const CString& text, const CString& first) {
    // The last occurrence must reach the end: in "foobar", "bar" is at 3 and 3 + 3 = 6, while
    // "foo" gives 0 + 3 and fails.
    const int at = CStringExt(text).ReverseFindString(first.View());
    return at >= 0 && at + first.GetLength() == text.GetLength();
}

// Whether caret's word is a word of block and block a block of the document: a caret that
// still names what it did before the selection was cleared.
bool StillStands(CVornDoc& document, const CTextCaret& caret) {
    CRectObList* block = caret.GetTextBlock();
    // The block is looked up by its pointer before it is used, since it may be gone after the
    // selection was cleared. Keep this order of tests.
    return block && document.GetRootList().Find(block) && block->Find(caret.GetWord());
}

} // namespace

// Candidates are picked by the first token alone, then the whole find string is looked for in the
// joined text of as many words as there are tokens. The parts of the outer words that lie outside
// the match are split off at the end, so that just the match gets selected.
BOOL CVornDoc::SearchSubstring(const char* find, BOOL down, BOOL matchCase, std::int16_t redraw) {
    std::optional<CWaitCursor> wait(std::in_place);
    const Direction& direction = DirectionOf(down);
    const CString folded = Folded(find, matchCase);
    const std::vector<Token> tokens = MakeTokens(folded);
    if (tokens.empty())
        return FALSE;
    const CString& first = tokens.front().text;
    // The search moves a copy, so the document's own caret stays put when nothing is found.
    CTextCaret c(m_caret);
    if (!StartSearch(*this, c, direction, find, matchCase))
        return FALSE;
    // With several tokens a match runs past the end of its first word. Searching up from inside a
    // word, such a match would reach beyond the caret, so the search begins one word earlier.
    if (tokens.size() > 1 && !down && !c.IsAtWordEnd() && !c.MoveToPrevWord())
        return FALSE;

    std::vector<MatchWord> match;
    int p = -1;
    int cutLength = 0;
    // The first pass tests the word StartSearch chose without stepping. Each continue below steps
    // on, and a step that fails ends the search.
    for (bool atCandidate = true;; atCandidate = (c.*direction.step)() != 0) {
        if (!atCandidate)
            return FALSE;
        const CString text = Folded(WordText(c.CurWord()).c_str(), matchCase);
        int at = -1;
        // With more tokens to come, the first must close its word, because delimiters follow it in
        // the find string.
        if (tokens.size() > 1) {
            if (!EndsWith(text, first))
                continue;
            at = CStringExt(text).ReverseFindString(first.View());
        } else if (down) {
            // Text before the caret index is skipped and the offset added back: "an" in "banana"
            // from index 2 is found at 1 in "nana", so at becomes 3. A negative index counts as 0.
            const int from = std::max<int>(c.CurCharIndex(), 0);
            at = Occurrence(text.Mid(from), first, true);
            if (at >= 0)
                at += from;
        } else if (c.CurCharIndex() > 0) {
            // Only text left of the caret counts when searching up: from index 4 of "banana", "an"
            // is looked for in "bana" and found at 1.
            at = Occurrence(text.Left(c.CurCharIndex()), first, false);
        }
        if (at < 0)
            continue;
        // Moves the caret to the occurrence, so that the cut taken below starts there. Searching
        // down, the index stays and p makes up the difference.
        if (!down)
            c.SetCharIndex(static_cast<std::int16_t>(at));
        if (c.CurCharIndex() < 0)
            c.SetCharIndex(0);
        // Too few words left here only rules out this candidate; searching up, an earlier one may
        // still fit.
        if (!CollectWords(c, tokens.size(), match))
            continue;
        // Comparing the joined text checks the delimiters between the tokens as well as the later
        // tokens, which the candidate test did not look at.
        CString joined;
        for (std::size_t i = 0; i < match.size(); ++i)
            match[i].word->AppendText(joined, i ? 1 : 0, 0);
        // The cut starts at the caret index, so p is counted from there and not from the start of
        // the word.
        const CString cut = Folded(joined.Mid(c.CurCharIndex()).c_str(), matchCase);
        p = cut.Find(folded.View());
        if (p < 0)
            continue;
        cutLength = cut.GetLength();
        break;
    }

    // The match ends in the last word at its length less what follows the match in the cut.
    CTextCaret end(c);
    end.MoveToWord(match.back().word);
    end.MoveToWordEnd();
    const int lastLength = WordText(match.back().word).GetLength();
    // For "lo wo" in "hello world" from index 0, p is 3 and the cut has 11 characters. 11 - 5 - 3
    // = 3 characters follow the match, so the end index is 5 - 3 = 2, just after "wo".
    end.SetCharIndex(static_cast<std::int16_t>(lastLength - (cutLength - folded.GetLength() - p)));
    // Both points are taken before the selection is cleared, while the carets still name existing
    // words.
    const LPoint startPoint{c.GetX(), c.GetY() - 1};
    const LPoint endPoint{end.GetX(), end.GetY() - 1};
    ClearSelection(1);
    // Clearing the selection joins split words again: a cursor whose word went is placed
    // again at its point.
    if (!StillStands(*this, c))
        c.MoveToPoint(startPoint, 0);
    if (!StillStands(*this, end))
        end.MoveToPoint(endPoint, 0);
    ASSERT(c.IsOnWord() && end.IsOnWord());
    // The words are collected again because joining may have replaced those found before. The
    // assertion above is for debug builds, so the same condition is tested here.
    if (!c.IsOnWord() || !end.IsOnWord() || !CollectWords(c, tokens.size(), match))
        return FALSE;
    // Only now is p added: c has kept the index the cut started at, or was given a new one by its
    // point.
    const std::int16_t startIndex = static_cast<std::int16_t>(c.CurCharIndex() + p);
    const std::int16_t endIndex = end.CurCharIndex();
    // The wait cursor covers the search alone and goes before words are split and selected.
    wait.reset();

    // The end is cut before the start, so that the start index stays valid in one word.
    CRectObList* rest = nullptr;
    // An end at 0 or at the full length needs no cut. After a split the word already in match
    // keeps the front part, which is the part that belongs to the match.
    if (endIndex > 0 && endIndex < WordText(match.back().word).GetLength())
        SplitWord(match.back().word, endIndex, rest, CRectObList::FlagLeadingSpaceFixed, redraw);
    // The length is read again because the cut above may have shortened this very word. With "an"
    // at 1 in "banana", the first cut leaves "ban", and this one splits it into "b" and "an".
    if (startIndex > 0 && startIndex < WordText(match.front().word).GetLength()) {
        CRectObList* begin = nullptr;
        if (SplitWord(match.front().word, startIndex, begin, CRectObList::FlagLeadingSpaceFixed,
                      redraw) &&
            begin) {
            // The match now starts with the new word, so its block is looked up; the former block
            // serves if no parent is found.
            CRectObList* block = m_rootList.FindParent(begin);
            ASSERT(block == match.front().block);
            match.front() = {begin, block ? block : match.front().block};
            // With a single token the first and last word are the same, so both entries must name
            // the part split off.
            if (match.size() == 1)
                match.back() = match.front();
        }
    }
    SelectMatch(*this, match, down, redraw);
    return TRUE;
}

// Compares complete words and so never splits any. Delimiters between the words must agree in
// number, but those in front of the first token are ignored.
BOOL CVornDoc::SearchWholeWords(const char* find, BOOL down, BOOL matchCase, std::int16_t redraw) {
    std::optional<CWaitCursor> wait(std::in_place);
    const Direction& direction = DirectionOf(down);
    const std::vector<Token> tokens = MakeTokens(Folded(find, matchCase));
    if (tokens.empty())
        return FALSE;
    CTextCaret c(m_caret);
    if (!StartSearch(*this, c, direction, find, matchCase))
        return FALSE;
    auto equal = [matchCase](const CString& text, const CString& token) {
        return (matchCase ? text.Compare(token.View()) : text.CompareNoCase(token.View())) == 0;
    };
    std::vector<MatchWord> match;
    for (bool atCandidate = true;; atCandidate = (c.*direction.step)() != 0) {
        if (!atCandidate)
            return FALSE;
        // The whole word under the caret is compared, whatever the caret's index in it.
        if (!equal(WordText(c.CurWord()), tokens.front().text))
            continue;
        if (!CollectWords(c, tokens.size(), match))
            continue;
        bool matches = true;
        for (std::size_t i = 1; i < tokens.size() && matches; ++i) {
            auto* word = static_cast<CLogos*>(match[i].word);
            // The gap is a plain count: "a  b" with two blanks matches only where the second word
            // has two leading blanks.
            matches =
                equal(word->Text(), tokens[i].text) && word->GetLeadingBlanks() == tokens[i].gap;
        }
        if (matches)
            break;
    }
    wait.reset();
    ClearSelection(1);
    SelectMatch(*this, match, down, redraw);
    return TRUE;
}

// TRUE means that the match is selected and the caret stands at its end, or at its start when
// searching up.
BOOL CVornDoc::SearchText(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                          std::int16_t redraw) {
    return wholeWord ? SearchWholeWords(find, down, matchCase, redraw)
                     : SearchSubstring(find, down, matchCase, redraw);
}

void CVornDoc::ReportTextNotFound(const char*) {
    // Only the holder of the pen hears the beep; for others a failed search stays silent.
    if (NetHasPen())
        MessageBeep(MB_ICONASTERISK);
}

// Tells two successes apart. With found FALSE the selection already was the find string and can be
// replaced; with found TRUE a match has just been selected. When the result is FALSE, found is
// left untouched.
BOOL CVornDoc::CheckSelectionOrFind(BOOL& found, std::int16_t redraw) {
    CAppServices& app = AppServices();
    const CString find = *app.GetFindTextRef();
    const BOOL matchCase = *app.GetMatchCaseRef();
    if (!IsSelectionEmpty() && SelectionMatches(find.c_str(), matchCase)) {
        found = FALSE;
        return TRUE;
    }
    if (SearchText(find.c_str(), *app.GetSearchDownRef(), matchCase, *app.GetWholeWordRef(),
                   redraw)) {
        found = TRUE;
        return TRUE;
    }
    ReportTextNotFound(find.c_str());
    return FALSE;
}

// The text and the options come from the application's stored find state, while the direction is
// the caller's. A new search must therefore store its state first, as FindText does.
BOOL CVornDoc::FindNext(BOOL down) {
    CAppServices& app = AppServices();
    const CString find = *app.GetFindTextRef();
    CViewServices* view = LocalView(*this);
    // The text caret is hidden while the search moves it. The same view shows it again below
    // whether or not there was a match, so the two calls stay paired.
    if (view)
        view->HideTextCaret();
    const BOOL found =
        SearchText(find.c_str(), down, *app.GetMatchCaseRef(), *app.GetWholeWordRef(), 1);
    if (!found)
        ReportTextNotFound(find.c_str());
    if (view)
        view->ShowTextCaret();
    return found;
}

namespace {

// This state belongs to the application and not to one document. CheckSelectionOrFind and FindNext
// read it back, and the next dialog is opened with it.
void StoreFindState(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord) {
    CAppServices& app = AppServices();
    *app.GetFindTextRef() = CString(find);
    *app.GetSearchDownRef() = down ? 1 : 0;
    *app.GetMatchCaseRef() = matchCase ? 1 : 0;
    *app.GetWholeWordRef() = wholeWord ? 1 : 0;
}

} // namespace

BOOL CVornDoc::FindText(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord) {
    MakeCurrent();
    StoreFindState(find, down, matchCase, wholeWord);
    return FindNext(down);
}

// --- Replacing ---------------------------------------------------------------------------------

BOOL CVornDoc::ReplaceText(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                           const char* replace) {
    MakeCurrent();
    StoreFindState(find, down, matchCase, wholeWord);
    *AppServices().GetReplaceTextRef() = CString(replace);
    // Replacing takes two rounds: the first call selects a match and returns, so the user sees it,
    // and the next call replaces it and looks for another.
    BOOL found = FALSE;
    if (!CheckSelectionOrFind(found, 1))
        return FALSE;
    if (found)
        return TRUE;
    ReplaceSelectionWithText(replace, 1);
    // The result tells whether a further match was selected, not whether text was replaced: after
    // the last replacement it is FALSE. No beep follows here.
    return SearchText(find, down, matchCase, wholeWord, 1);
}

BOOL CVornDoc::ReplaceAllText(const char* find, const char* replace, BOOL matchCase,
                              BOOL wholeWord) {
    MakeCurrent();
    StoreFindState(find, TRUE, matchCase, wholeWord);
    *AppServices().GetReplaceTextRef() = CString(replace);
    // The value of found does not matter here, as either way a match is selected and ready for the
    // first replacement. The run goes down from there and does not wrap around to the start.
    BOOL found = FALSE;
    if (!CheckSelectionOrFind(found, 0))
        return FALSE;
    {
        CWaitCursor wait;
        // Every replacement uses up at least one character of the text that was there before,
        // since inserted text is never searched: more replacements than that make no progress.
        std::int64_t budget = 1;
        // In a document holding just "aaa" the budget is 4, so three replacements of "a" pass and
        // a fourth stops the loop.
        for (CObject* block : m_rootList)
            if (CRectObList* list = CRectObList::AsList(block))
                for (CObject* object : *list)
                    if (auto* word = dynamic_cast<CLogos*>(object))
                        budget += word->Text().GetLength();
        do {
            // The loop relies on the caret being behind the new text, where the next search down
            // begins.
            if (!ReplaceSelectionWithText(replace, 0)) {
                // The next search would start before the inserted text and find it again.
                TRACE("CVornDoc::ReplaceAllText: the caret is not after the inserted text; "
                      "stopped\n");
                break;
            }
            if (--budget == 0) {
                TRACE("CVornDoc::ReplaceAllText: the replacements make no progress; stopped\n");
                break;
            }
        } while (SearchText(find, TRUE, matchCase, wholeWord, 0));
        // The loop ran with redraw 0, so the view, the current object and all views are brought up
        // to date once at the end.
        ScrollCaretIntoView(*this);
        SetCurrentObject(m_caret.CurBlock(), 1);
        UpdateAllViews(nullptr, HintReset);
    }
    return TRUE;
}

BOOL CVornDoc::ReplaceSelectionWithText(const char* text, std::int16_t redraw) {
    CRectObList list;
    MakeTextObjects(text, list);
    // Read before the paste, since the list may no longer hold its objects afterwards.
    CRectObList* last = list.GetLastLeaf();
    PasteList(list, redraw, NoPoint);
    // Without new words there is nothing a following search could find again, so the replacement
    // counts as complete.
    if (!last)
        return TRUE;
    return m_caret.GetWord() == last && m_caret.IsAtWordEnd();
}

// --- Sharing -----------------------------------------------------------------------------------

BOOL CVornDoc::FindAndShare(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord) {
    // Without the pen nothing is sent or searched, and the caller gets the same FALSE as for text
    // not found.
    if (!NetHasPen())
        return FALSE;
    SendFindPacket(40, find, down, matchCase, wholeWord, nullptr);
    return FindText(find, down, matchCase, wholeWord);
}

BOOL CVornDoc::ReplaceAndShare(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                               const char* replace) {
    if (!NetHasPen())
        return FALSE;
    SendFindPacket(41, find, down, matchCase, wholeWord, replace);
    return ReplaceText(find, down, matchCase, wholeWord, replace);
}

BOOL CVornDoc::ReplaceAllAndShare(const char* find, const char* replace, BOOL matchCase,
                                  BOOL wholeWord) {
    if (!NetHasPen())
        return FALSE;
    // The direction is sent as TRUE because ReplaceAllText searches down in every case.
    SendFindPacket(42, find, TRUE, matchCase, wholeWord, replace);
    return ReplaceAllText(find, replace, matchCase, wholeWord);
}

// --- Text into text blocks ---------------------------------------------------------------------

namespace {

// The format of new text: a word without strokes in the font, colour, baseline offset and
// height of the first word among the candidates; the document's default format otherwise.
CLogos* MakePrototype(std::initializer_list<CRectObList*> candidates) {
    auto* prototype = static_cast<CLogos*>(SafeCreateObject(RUNTIME_CLASS(CLogos)));
    if (!prototype)
        return nullptr;
    std::int32_t height = PageMetrics.lineSpacing;
    // The first candidate that is a word decides and the rest are not looked at, so callers list
    // them by priority. Null candidates and blocks are passed over.
    for (CRectObList* candidate : candidates) {
        if (!candidate || !candidate->IsWord())
            continue;
        auto* format = static_cast<CLogos*>(candidate);
        prototype->SetFontIndex(format->GetFontIndex());
        prototype->SetTextColor(format->GetTextColor());
        prototype->SetBaseLineOffset(format->GetBaseLineOffset());
        height = format->GetBoundsRect().Height();
        break;
    }
    // These bounds only give the clones a start: one unit wide and at least one high, even if the
    // copied height is 0.
    const std::int32_t top = std::int32_t{PageMetrics.top} - PageMetrics.height;
    prototype->GetBoundsRect() =
        LRect(PageMetrics.left, top, PageMetrics.left + 1, top + std::max<std::int32_t>(height, 1));
    // The clones inherit the prototype's state, so neither a fixed leading space nor a selected
    // mark may stay on it.
    prototype->ClearFlags(CRectObList::FlagLeadingSpaceFixed);
    prototype->SetSelected(FALSE);
    return prototype;
}

// A distance held to 0..0x7ffe.
std::int16_t Held16(std::int64_t value) {
    // The value is clamped while it still has 64 bits: 40000 becomes 32766 and does not turn
    // negative in the cast.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, 0, 0x7ffe));
}

// The runs of a token's text that fit a word: the first keeps the token's lead.
std::vector<CString> WordPieces(const CString& text) {
    std::vector<CString> pieces;
    // A text one character longer than twice the maximum gives three pieces, the last with a
    // single character; an empty text gives none.
    for (int from = 0; from < text.GetLength(); from += CLogos::MaxTextLength)
        pieces.push_back(text.Mid(from, CLogos::MaxTextLength));
    return pieces;
}

} // namespace

// Builds one block for each stretch of text between line breaks and adds it to out. Text without
// tokens, or a prototype that can't be created, leaves out as it was.
void CVornDoc::MakeTextObjects(const char* text, CRectObList& out) {
    const std::vector<Token> tokens = MakeTokens(CString(text));
    if (tokens.empty())
        return;
    CTextCaret saved(m_caret);
    std::unique_ptr<CDC> dc;
    // Without a view dc stays null, and the words are laid out with that.
    if (CViewServices* view = LocalView(*this))
        dc = view->CreateClientDC();
    CRectObList* selected = m_selection.GetFirstLeaf();
    // New text takes its format from the selected text it replaces, then from the word at the
    // caret, then from the document's first word.
    CLogos* prototype = MakePrototype({selected, m_caret.CurWord(), m_rootList.GetFirstLeaf()});
    if (!prototype)
        return;

    CRectObList* block = nullptr;
    int lineBreaks = 0;
    auto finishBlock = [&] {
        if (!block)
            return;
        // A block that got no words is dropped, and lineBreaks is kept, so its empty lines go to
        // the next block.
        if (block->CObList::IsEmpty()) {
            DeleteWithUndo(block);
        } else {
            block->SetLeadingSpace(Held16(std::int64_t{lineBreaks} * PageMetrics.lineSpacing));
            JournalAddTail(block, out);
            lineBreaks = 0;
        }
        block = nullptr;
    };
    bool newBlock = true;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        // A lead with line breaks starts a block: its blanks go, its breaks but one are
        // empty lines above the block.
        const int breaks =
            static_cast<int>(std::count(token.lead.View().begin(), token.lead.View().end(), '\n'));
        lineBreaks += breaks;
        int blanks = token.gap;
        if (breaks > 0) {
            blanks = 0;
            // For "a", three line breaks and "b", lineBreaks goes from 3 to 2, and b's block gets
            // two line spacings above it. Blanks next to the breaks are lost.
            --lineBreaks;
        }
        if (newBlock && !block)
            block = static_cast<CRectObList*>(SafeCreateObject(RUNTIME_CLASS(CAbzatz)));
        // Without a block there is nowhere to put words, so building stops; blocks finished
        // earlier stay in out.
        if (!block)
            break;
        for (const CString& piece : WordPieces(token.text)) {
            auto* word = static_cast<CLogos*>(prototype->Clone());
            if (!word)
                break;
            word->SetText(piece);
            LRect& bounds = word->GetBoundsRect();
            bounds.right = bounds.left + 1;
            word->SetBaseLineOffset(static_cast<std::int16_t>(bounds.Height()));
            word->SetLine(CRectObList::NoLine);
            // Has to come after SetText, since it lays out the text; the width of 1 set above is
            // only a start.
            word->RecalcLayout(dc.get(), 0, 0);
            word->SetLeadingSpace(Held16(std::int64_t{blanks} * word->GetSpaceWidth()));
            blanks = 0; // the later pieces of a long run follow without a blank
            JournalAddTail(word, *block);
        }
        const bool last = t + 1 == tokens.size();
        // Looks ahead so that the block is closed before the token that starts the next one. The
        // last token also closes it, or its block would never reach out.
        newBlock = !last && tokens[t + 1].lead.Find('\n') >= 0;
        if (newBlock || last)
            finishBlock();
    }
    // Only clones went into the blocks, so the prototype itself is still to be removed.
    DeleteWithUndo(prototype);
    // Puts the caret back where it stood before the objects were made.
    m_caret.AssignFrom(saved);
}
