// The keyboard editor's typing and deleting, and its blanks, line breaks and joins. There is no
// text buffer: every key changes the words at the caret through their character operations and
// lays their text block out again, the same at the station that typed and at every peer.
#include "document/DocTextManager.h"
#include "document/LayoutFlags.h"
#include "document/PageGrid.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace {

// The hints of one key, owned until they are sent.
class HintList : public CObList {
public:
    HintList() = default;
    HintList(const HintList&) = delete;
    HintList& operator=(const HintList&) = delete;
    ~HintList() override {
        // The list holds bare pointers, so hints still in it when a worker leaves early, before
        // ReflowAndUpdate sends them, are deleted here.
        while (!IsEmpty())
            delete RemoveHead();
    }
};

// rect with margin appended; left out when it cannot be allocated.
void AppendHint(CObList& hints, const LRect& rect, std::int16_t margin) {
    // A failed allocation costs one redraw rectangle, not the key: the words are changed either
    // way and nothing is thrown.
    if (auto* hint = new (std::nothrow) RectHint(rect, margin))
        hints.AddTail(hint);
}

CLogos* AsWord(CRectObList* object) {
    // Null for a null object and for one of another class, so callers test the result instead of
    // the class.
    return dynamic_cast<CLogos*>(object);
}

std::int16_t BlankWidth(CRectObList* word) {
    // The fallback 1 keeps a step over something other than a word from being zero wide.
    CLogos* logos = AsWord(word);
    return logos ? logos->GetSpaceWidth() : 1;
}

// A word whose whole text is one blank: what splitting a word at its end leaves.
bool IsLoneBlank(CRectObList* word) {
    const CLogos* logos = AsWord(word);
    return logos && logos->Text() == CString(" ");
}

std::int16_t LineOf(CRectObList* word) {
    CLogos* logos = AsWord(word);
    return logos ? logos->GetLine() : CRectObList::NoLine;
}

// A leading space in 32 bits, held to what the word's setter takes.
std::int16_t LeadingSpaceOf(std::int64_t space) {
    // Clamped in 64 bits before the narrowing cast, so a large product ends at MaxLeadingSpace
    // instead of wrapping to a negative space; a negative one becomes 0.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(space, 0, CLogos::MaxLeadingSpace));
}

std::int32_t Clamp32(std::int64_t value) {
    // Callers add and subtract coordinates in 64 bits and come back through here, so a position
    // near the edge of the 32-bit range sticks there instead of overflowing.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The probe of a free caret at (x, y - 1): true when it lands on a word.
bool ProbeOntoWord(const CTextCaret& caret, CTextCaret& probe) {
    // The probe is a copy, so the search leaves the real caret where it is; callers take the probe
    // over themselves when they accept the word. The caret's y is the bottom edge of its text, as
    // TypeAtFreeCaret shows, hence one unit higher to be inside the word.
    probe.CopyFrom(caret);
    probe.MoveToPoint({caret.GetX(), caret.GetY() - 1}, 0);
    return !probe.IsDetached() && probe.IsOnWord();
}

void SendIgnoredHint(CVornDoc& document) {
    ViewHintArg arg(HintValue{1});
    document.UpdateAllViews(nullptr, HintNothing, &arg);
}

} // namespace

// --- Typing and deleting ------------------------------------------------------------------------

std::int16_t CDocTextManager::TypeChar(UINT character, UINT repeat, UINT flags, CView* view,
                                       CCoordMapper* mapper, CDC* dc) {
    ASSERT(m_document);
    if (!m_document)
        return 0;
    // Control characters and DEL are never text: they would be measured, stored and sent on
    // like letters (and NUL separates the recognizer's words).
    if (character > 0xff || character == 127 ||
        (character < 32 && character != 8 && character != 9 && character != 13 && character != 27))
        return 0;
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    if (!caret.HasPosition())
        return 0;
    // Read before the key changes anything: TypeEnter compares it with the caret's block after the
    // break to see whether the caret went into another block.
    CRectObList* startBlock = caret.GetValidTextBlock();
    // Nonzero means the caret ended free, and the block is then not made current below. Backspace
    // leaves it untouched on some paths, so it has to start at 0.
    std::int16_t keep = 0;
    switch (character) {
    case 8:
        Backspace(mapper, dc, keep);
        break;
    case 9:
        // Each blank is a complete key of its own. At the end of a line's last word in insert mode
        // the first one sets the caret free, and the other seven then take the free-caret branch
        // of BreakAtCaret and change no word.
        for (int blank = 0; blank < 8; ++blank)
            TypeChar(32, repeat, flags, view, mapper, dc);
        keep = caret.IsDetached();
        break;
    case 13:
        keep = TypeEnter(startBlock, view, mapper, dc, flags, repeat);
        break;
    case 27:
        break;
    case 32: {
        if (!document.IsSelectionEmpty())
            document.DeleteSelection(1);
        HintList hints;
        // BreakAtCaret answers 0 when there is nothing to lay out, such as a step of a free caret;
        // FinishBreak is then left out.
        if (BreakAtCaret(0, hints, mapper, dc, view, flags, repeat))
            FinishBreak(hints, mapper, view, dc);
        keep = caret.IsDetached();
        break;
    }
    default:
        TypeCharacter(static_cast<char>(character), view, mapper, dc, keep);
        break;
    }
    document.UpdateAllViews(nullptr, HintScrollRanges);
    if (CViewServices* services = ViewServicesOf(view))
        services->ScrollCaretIntoView();
    if (!keep)
        SyncCurrentBlock();
    return 1;
}

void CDocTextManager::TypeCharacter(char character, CView* view, CCoordMapper* mapper, CDC* dc,
                                    std::int16_t& keep) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    if (!document.IsSelectionEmpty()) {
        // The typed character replaces the selection. The deletion can leave the caret free or on
        // a word, so its state is asked again after it.
        document.DeleteSelection(1);
        if (!caret.IsDetached()) {
            // The typed text stays apart from the text before the deleted selection.
            SyncCurrentBlock();
            TypeChar(32, 1, 0, view, mapper, dc);
        }
    }
    // Asked anew because the blank typed above may have set the caret free.
    if (!caret.IsDetached() && caret.GetCharIndex() < 0)
        caret.SetDetached(1); // in the leading blanks: a word of its own
    if (caret.IsDetached())
        TypeAtFreeCaret(character, mapper, dc);
    else
        TypeIntoWord(character, view, mapper, dc);
    keep = caret.IsDetached();
}

void CDocTextManager::TypeAtFreeCaret(char character, CCoordMapper*, CDC* dc) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    // The new word is a pattern: it is measured here, handed to InsertInkWord, which answers the
    // word that stays in the document, and deleted on every path after that.
    CObject* made = SafeCreateObject(RUNTIME_CLASS(CLogos));
    auto* fresh = dynamic_cast<CLogos*>(made);
    if (!fresh) {
        DeleteWithUndo(made);
        return;
    }
    // A free caret can still refer to a word; the new one then starts from that word's rectangles
    // and flags, and its bounds are replaced below.
    if (caret.IsOnWord()) {
        CRectObList* word = caret.GetWord();
        fresh->CopyRects(*word);
        fresh->GetBoundsRect() = word->GetBoundsRect();
        fresh->GetFrameRect() = word->GetFrameRect();
        fresh->SetFlagsWord(word->GetFlags());
    }
    fresh->SetText(CString(character, 1));
    const std::int32_t x = caret.GetX();
    const std::int32_t y = caret.GetY();
    // The bounds begin as a strip one unit wide standing on the caret's line, and RecalcLayout
    // measures from there. With y 1000 and height 200 the top is 800 and the base line offset 200,
    // which puts the base line at the caret's y.
    const std::int32_t top = Clamp32(std::int64_t{y} - caret.GetHeight());
    fresh->GetBoundsRect() = LRect(x, top, Clamp32(std::int64_t{x} + 1), y);
    fresh->SetBaseLineOffset(static_cast<std::int16_t>(std::clamp<std::int64_t>(
        std::int64_t{y} - top, 0, std::numeric_limits<std::int16_t>::max())));
    fresh->SetLine(static_cast<std::int16_t>(0x8001));
    fresh->RecalcLayout(dc, 0, 0);
    fresh->SetStrokeColor(document.m_penColor);
    // The font has to be set before the bounds are compared with the right indent below, and each
    // change of font is followed by a new measurement, because the width depends on it.
    if (m_fontFlag) {
        fresh->SetLogFont(m_font);
        fresh->RecalcLayout(dc, 0, 0);
    } else if (fresh->GetFontIndex() == CRectObList::NoFont) {
        // Nothing to copy the font from: the document's default font, so that the word can be
        // measured and drawn at all.
        fresh->SetLogFont(document.GetDefaultLogFont());
        fresh->RecalcLayout(dc, 0, 0);
    }
    // A word that reaches the block's right indent gets one blank of its own as leading space; for
    // any other the space stays unset and the layout works out the gap.
    const auto* block = dynamic_cast<CAbzatz*>(caret.GetValidTextBlock());
    if (block && block->GetRightIndent() <= fresh->GetBoundsRect().right)
        fresh->SetLeadingSpace(fresh->GetSpaceWidth());
    else
        fresh->SetLeadingSpace(Unset16);
    if (caret.GetCharIndex() < 0 && caret.GetWord())
        caret.GetWord()->SetLeadingSpace(Unset16); // the layout sets it again

    // The text is held in a string of its own, so the pointer passed on does not depend on the
    // pattern word's storage.
    const std::string text = fresh->Text().c_str();
    CRectObList* placed = document.InsertInkWord(*fresh, text.c_str(), nullptr, 0);
    if (!placed) {
        DeleteWithUndo(fresh);
        return;
    }
    placed->CopyRects(*fresh);
    placed->RecalcLayout(dc, 0, 0);
    DeleteWithUndo(fresh);
    // With the caret at the end of the new word, the next character goes through TypeIntoWord and
    // extends it, so a run of typing gives one word and not one per letter.
    caret.MoveToWord(placed);
    caret.MoveToWordEnd();

    CRectObList* word = caret.GetWord();
    if (!word)
        return;
    // The word that lends its format where no explicit colour or font is set; colour and font are
    // decided separately, so one can be explicit and the other borrowed.
    const auto* format = AsWord(caret.FindFormatWord());
    if (m_colorFlag) {
        word->SetStrokeColor(m_color);
        // The explicit colour is used up by one word. Later characters typed into that word share
        // its colour without the flag.
        SetCurrentColor(0, nullptr);
    } else if (format) {
        word->SetStrokeColor(format->GetTextColor());
    }
    // Remembered to tell whether the lines below change the font number; the word is measured
    // again only in that case.
    const std::int16_t font = word->GetFontIndex();
    if (m_fontFlag) {
        word->SetLogFont(m_font);
        SetCurrentFont(0, nullptr);
    } else if (format) {
        word->SetFontIndex(const_cast<CLogos*>(format)->GetFontIndex());
    }
    if (word->GetFontIndex() != font)
        word->RecalcLayout(dc, 0, 0); // measured in the font it now has
    HintList hints;
    CRectObList* caretBlock = caret.GetValidTextBlock();
    AddWordHint(hints, word, caretBlock);
    ReflowAndUpdate(hints, word, caretBlock);
}

void CDocTextManager::TypeIntoWord(char character, CView* view, CCoordMapper* mapper, CDC* dc) {
    CDocTextCaret& caret = m_document->GetCaret();
    CRectObList* word = caret.GetWord();
    CRectObList* block = caret.GetValidTextBlock();
    if (!word)
        return;
    HintList hints;
    // An explicit colour or font is set on the whole word, not on the new character alone, and its
    // flag goes down after this one use.
    if (m_colorFlag) {
        word->SetStrokeColor(m_color);
        SetCurrentColor(0, nullptr);
        AddWordHint(hints, word, block);
    }
    if (m_fontFlag) {
        word->SetLogFont(m_font);
        SetCurrentFont(0, nullptr);
        AddWordHint(hints, word, block);
    }
    // A word without text is an ink word; the hint takes its whole bounds before the insertion can
    // change them.
    if (word->IsTextEmpty())
        AddWordHint(hints, word, block);
    word->InsertChar(caret.GetCharIndex(), character, dc, mapper);
    LRect rect = word->GetBoundsRect();
    // The text left of the caret stays as it is, so the redraw starts at the caret. With bounds
    // from 100 to 180 after the insertion and the caret at 140, the hint covers 140 to 180.
    rect.left = caret.GetX();
    AppendHint(hints, rect, word->GetRedrawMargin());
    ReflowAndUpdate(hints, word, block);
    // The caret passes the new character only now, after the reflow, and not beyond the word's
    // last index.
    if (caret.GetCharIndex() < word->GetLastCharIndex())
        caret.StepRight();
    // Overwriting is an insertion followed by a deletion to the right. Typing x after the a of
    // "abc" gives "axbc" with the caret behind the x, and DeleteForward then takes the b. At the
    // word's end nothing is deleted, so the next word is left alone.
    if (m_overwrite == 1 && caret.GetWord() == word &&
        caret.GetCharIndex() < word->GetLastCharIndex())
        DeleteForward(1, 0, view, mapper, dc);
}

void CDocTextManager::AddWordHint(CObList& hints, CRectObList* word, CRectObList* block) {
    // The block serves the assertion alone; the hint is made from the word.
    ASSERT(word && block && block->Find(word));
    if (!word)
        return;
    AppendHint(hints, word->GetBoundsRect(), word->GetRedrawMargin());
}

void CDocTextManager::ReflowAndUpdate(CObList& hints, CRectObList* word, CRectObList* block) {
    CVornDoc& document = *m_document;
    if (block && block->Reflow(word, &hints, 1, 1, 0, 0)) {
        // The objects below keep their gaps to the block.
        CRectObList tail;
        // The objects below are taken out into the temporary list and placed again by ReflowTail,
        // which adds its hints to the same list; the two calls belong together.
        if (document.DetachTail(block, tail, 0))
            document.ReflowTail(tail, hints, 1);
    }
    // Sent after the tail has moved, so that one round of updates covers the word, its block and
    // everything shifted below.
    document.UpdateViewsWithHints(hints);
    CDocTextCaret& caret = document.GetCaret();
    // A deletion or a reflow can shorten the word under the caret. Index 5 in a word whose last
    // index is now 3 becomes 3, and an index before the first leading blank is raised to the
    // first.
    if (CRectObList* caretWord = caret.GetWord()) {
        const std::int16_t first = caretWord->GetFirstCharIndex();
        const std::int16_t last = caretWord->GetLastCharIndex();
        const std::int16_t index = caret.GetCharIndex();
        if (index < first)
            caret.SetCharIndex(first);
        else if (index >= last)
            caret.SetCharIndex(last);
    }
}

std::int16_t CDocTextManager::DeleteForward(UINT, UINT, CView* view, CCoordMapper* mapper,
                                            CDC* dc) {
    ASSERT(m_document);
    if (!m_document)
        return 0;
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    std::int16_t keep = 0;
    if (!document.IsSelectionEmpty() || document.m_tool != 0) {
        // Worked out before DeleteSelection, which changes both the selection and the caret that
        // it asks about.
        keep = !document.m_selection.HasContent() || caret.IsDetached() ? 1 : 0;
        document.DeleteSelection(1);
    } else {
        const CRectObList* before = caret.GetValidTextBlock();
        // Delete is a step right followed by Backspace, so both keys share one set of rules for
        // words, blanks and blocks. Where no step is possible nothing has been changed yet.
        if (!caret.MoveCharRight())
            return 0;
        // A step into the next block that Backspace could not undo by a join is taken back;
        // a step inside the block is not (the caret would leave it for the previous one).
        const bool crossed = caret.GetValidTextBlock() != before;
        document.SetCurrentObject(caret.GetValidTextBlock(), 0);
        // The flag is dropped: keep stays 0, so the view scrolls and the caret's block is made
        // current even when Backspace left the caret free.
        std::int16_t ignored = 0;
        Backspace(mapper, dc, ignored);
        if (crossed && caret.GetWord() && caret.IsAtBlockStart() && caret.IsAtFirstPosition())
            caret.MoveCharLeft();
    }
    if (!keep) {
        if (CViewServices* services = ViewServicesOf(view))
            services->ScrollCaretIntoView();
        SyncCurrentBlock();
    }
    return 1;
}

// The cases are tried in order: a selection, a free caret, the start of a block, the first
// position of a word, and last a character inside it. The answer is 1 on every path; keep is
// written where a selection was deleted, a free caret moved or BackspaceInWord ran, and elsewhere
// holds the caller's value.
std::int16_t CDocTextManager::Backspace(CCoordMapper* mapper, CDC* dc, std::int16_t& keep) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    if (!document.IsSelectionEmpty()) {
        document.DeleteSelection(1);
        keep = caret.IsDetached();
        return 1;
    }
    if (caret.IsDetached()) {
        BackspaceFree();
        keep = caret.IsDetached();
        return 1;
    }
    CRectObList* word = caret.GetWord();
    CRectObList* block = caret.GetValidTextBlock();
    if (!word)
        return 1;
    // An answer of 0 means the block was neither pulled up nor joined, and the key goes on as it
    // would at any other word.
    if (caret.IsAtBlockStart() && caret.IsAtFirstPosition() && BackspaceAtBlockStart(mapper, dc))
        return 1;
    if (caret.IsAtFirstPosition()) {
        // First index 0 means the word has no leading blanks, so there is nothing to remove before
        // it and the key reaches the previous word. JoinWithPreviousWord relies on the caret
        // having been moved there first.
        if (word->GetFirstCharIndex() == 0) {
            if (caret.MoveToPrevWord())
                JoinWithPreviousWord(word, block, mapper, dc);
            return 1;
        }
        // One of the leading blanks goes.
        caret.StepRight();
        // DeleteChar takes the index behind the character, as in BackspaceInWord, which is why the
        // caret steps over the blank first and goes back afterwards.
        word->DeleteChar(caret.GetCharIndex(), dc, mapper);
        caret.MoveCharLeft();
        HintList hints;
        ReflowAndUpdate(hints, word, block);
        return 1;
    }
    BackspaceInWord(mapper, dc);
    keep = caret.IsDetached();
    return 1;
}

void CDocTextManager::BackspaceFree() {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    const PageSetup& page = document.GetPageSetup();
    CRectObList* block = caret.GetValidTextBlock();
    // Without a block the page's left margin and half a line spacing apply; in a block its own
    // left limit, and the blank width of the caret's word if it has one.
    std::int64_t limit = page.left;
    std::int64_t step = page.lineSpacing / 2;
    if (block) {
        limit = LeftLimit(*block);
        if (caret.GetWord())
            step = BlankWidth(caret.GetWord());
    }
    std::int64_t x = caret.GetX();
    std::int64_t y = caret.GetY();
    // With limit 100 and step 30, a caret at 150 goes to 120, from there to 100 exactly, since 90
    // would pass the limit, and the next key takes it up a line.
    if (x - step >= limit) {
        x -= step;
    } else if (x > limit) {
        x = limit;
    } else {
        CTextCaret first(caret);
        first.MoveToDocStart();
        // A caret no lower than the start of the document has no line to go up to and stays where
        // it is.
        if (y > first.GetY()) {
            // On a page's first line the caret has to jump the margins instead of one line. With
            // top 100, bottom 80 and spacing 50, an offset of 150 from the page's start goes up by
            // 50, but an offset of 100 goes up by 180, to the bottom margin of the page before.
            const std::int64_t offset = y - document.FloorToPage(caret.GetY());
            y -= offset > page.top ? page.lineSpacing : std::int64_t{page.top} + page.bottom;
            const LPoint point = SnapToLine({Clamp32(x), Clamp32(y)});
            x = point.x;
            y = point.y;
        }
    }
    caret.SetX(Clamp32(x));
    caret.SetY(Clamp32(y));
    CTextCaret probe(caret);
    if (ProbeOntoWord(caret, probe)) {
        // The point lies just left of the caret while it is right of the limit. A word found in
        // the caret's own block is taken only if that block's bounds contain the point; a word of
        // another block is taken without this test.
        const LPoint inside{Clamp32(x > limit ? x - 1 : x), Clamp32(y - 1)};
        CRectObList* caretBlock = caret.GetTextBlock();
        if (probe.GetValidTextBlock() != caretBlock ||
            (caretBlock && caretBlock->GetBoundsRect().PtInRect(inside)))
            caret.AssignFrom(probe);
    }
    // Once attached, the caret goes to the end of the text block, whichever word the probe met.
    if (!caret.IsDetached())
        caret.MoveToTextBlockEnd();
}

std::int16_t CDocTextManager::BackspaceInWord(CCoordMapper* mapper, CDC* dc) {
    CDocTextCaret& caret = m_document->GetCaret();
    CRectObList* word = caret.GetWord();
    CRectObList* block = caret.GetValidTextBlock();
    if (!word)
        return 1;
    // Taken before the deletion, because the old, wider area has to be redrawn to remove what
    // stood at its right end.
    const LRect bounds = word->GetBoundsRect();
    // Zero tells that no text is left. The word is still reflowed and hinted below, and is deleted
    // after that.
    const std::int16_t kept = word->DeleteChar(caret.GetCharIndex(), dc, mapper);
    if (caret.GetCharIndex() > 0)
        caret.MoveCharLeft();
    HintList hints;
    LRect rect = bounds;
    // The caret has already moved left here. With old bounds from 100 to 180 and the caret gone
    // from 140 to 130, the hint covers 130 to 180.
    rect.left = caret.GetX();
    AppendHint(hints, rect, word->GetRedrawMargin());
    ReflowAndUpdate(hints, word, block);
    if (!kept) {
        // The word lost its last character, or it is an ink word: it goes.
        caret.MoveToPrevWord();
        // If the caret found no previous word and still stands on this one, DeleteWord sets it
        // free at the word's left edge.
        DeleteWord(word, block);
    }
    return 1;
}

void CDocTextManager::FreeCaretFrom(CRectObList* word) {
    CDocTextCaret& caret = m_document->GetCaret();
    // Without this the caret would go on pointing to a word that is about to be deleted.
    if (caret.GetWord() != word)
        return;
    // Saved before the caret is detached and loses its word, and put back last, so the free caret
    // keeps its line and size whatever those setters do.
    const std::int32_t y = caret.GetY();
    const std::int32_t height = caret.GetHeight();
    caret.SetDetached(1);
    caret.SetWord(nullptr);
    caret.SetX(word->GetBoundsRect().left);
    caret.SetY(y);
    caret.SetHeight(height);
}

void CDocTextManager::DeleteWord(CRectObList* word, CRectObList* block) {
    CVornDoc& document = *m_document;
    // Single words are deleted through the document's selection, the same way as a range the user
    // marked.
    if (block)
        block->SelectRange(word, word, &document.m_selection, 1, 1);
    SendIgnoredHint(document);
    // Has to come before the deletion, while the word can still be asked for its bounds.
    FreeCaretFrom(word);
    document.DeleteSelection(1);
}

// --- Blanks, line breaks and joins
// ----------------------------------------------------------------

std::int16_t CDocTextManager::BreakAtCaret(std::int16_t enter, CObList&, CCoordMapper* mapper,
                                           CDC* dc, CView* view, UINT flags, UINT repeat) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    // A free caret steps right and no word changes, so the answer is 0. In a block it steps while
    // it is left of the right indent: with indent 500 and blank 30 it goes from 480 to 510 and
    // then stays.
    if (caret.IsDetached()) {
        std::int64_t x = caret.GetX();
        if (caret.IsOnWord()) {
            const auto* block = dynamic_cast<CAbzatz*>(caret.GetValidTextBlock());
            if (block && block->GetRightIndent() > x)
                x += BlankWidth(caret.GetWord());
        } else {
            x += document.GetPageSetup().lineSpacing / 2;
        }
        caret.SetX(Clamp32(x));
        caret.SetY(caret.GetY());
        CTextCaret probe(caret);
        // The caret attaches to a word it runs into if that word belongs to another block; over
        // its own block it stays free.
        if (ProbeOntoWord(caret, probe) && probe.GetValidTextBlock() != caret.GetTextBlock())
            caret.AssignFrom(probe);
        return 0;
    }
    CRectObList* word = caret.GetWord();
    CRectObList* block = caret.GetValidTextBlock();
    if (!word)
        return 0;
    const std::int16_t index = caret.GetCharIndex();
    // Index 0 is in front of the first character and a negative index is inside the leading
    // blanks; a blank typed at either widens the leading space.
    if (index <= 0) {
        word->InsertChar(index, ' ', dc, mapper);
        if (m_overwrite == 1)
            DeleteForward(repeat, flags, view, mapper, dc);
        return 1;
    }
    if (index >= word->GetLastCharIndex()) {
        if (m_overwrite == 0) {
            // The move is tried on a copy, so the real caret is still at the word's end when the
            // next word turns out to be on another line or in another block.
            CTextCaret next(caret);
            if (next.MoveToNextWordFirstPosition() && next.GetValidTextBlock() == block &&
                LineOf(next.GetWord()) == LineOf(word)) {
                caret.MoveToNextWordFirstPosition();
                // The gap between two words is the leading space of the second, so a blank typed
                // after a word goes into the next one.
                caret.GetWord()->InsertChar(caret.GetCharIndex(), ' ', dc, mapper);
                caret.MoveCharLeft();
                return 1;
            }
            // Enter does not stop here: it goes on to the split below, which produces the lone
            // blank that carries the break.
            if (!enter) {
                StepFreeRight(word, block);
                return 1;
            }
        } else if (m_overwrite == 1) {
            // The word's own leading space shrinks to one blank; one not set is left alone
            // (the layout computes that gap without storing it).
            const std::int16_t space = word->GetLeadingSpace();
            const std::int16_t blank = BlankWidth(word);
            if (space != Unset16 && space > blank) {
                const LRect before = word->GetBoundsRect();
                // The line number is read before the move and set again after it, so the word
                // stays on its line whatever the move does to the number.
                const std::int16_t line = LineOf(word);
                // The difference is negative here: a space of 60 and a blank of 20 move the word
                // 40 to the left.
                word->OffsetBy({blank - space, 0});
                if (CLogos* logos = AsWord(word))
                    logos->SetLine(line);
                word->SetLeadingSpace(blank);
                const RectHint oldArea(before, word->GetRedrawMargin());
                const RectHint newArea(word->GetBoundsRect(), word->GetRedrawMargin());
                // Both areas are redrawn: the old one to clear the word there, the new one to show
                // it.
                for (const RectHint* area : {&oldArea, &newArea}) {
                    ViewHintArg arg(area);
                    document.UpdateAllViews(nullptr, HintRect, &arg);
                }
            }
            // Overwriting a blank between words only moves the caret on to the next word; no
            // character goes in, and the answer 0 leaves out FinishBreak.
            if (caret.MoveToNextWordFirstPosition()) {
                caret.MoveToWordStart();
                return 0;
            }
            if (!enter) {
                StepFreeRight(word, block);
                return 1;
            }
        }
    }

    // The split: the right part becomes the next word of the flow.
    CRectObList* split = nullptr;
    // The left part stays in the word and the right part comes back in split, owned here until it
    // is put into a block or deleted.
    word->SplitAtChar(index, split);
    auto* right = dynamic_cast<CLogos*>(split);
    if (!right) {
        DeleteWithUndo(split);
        return 0;
    }
    // Enter at a word's end: the lone blank that carries the break goes right after the word
    // in its own block. Placed by its position it could land in a neighbour that the word
    // reaches into, and the break would split that one.
    if (enter && index >= word->GetLastCharIndex() && block) {
        if (const POSITION at = block->Find(word)) {
            // From here the block holds the new word, so this path does not delete it as the one
            // below does.
            JournalInsertAfter(at, right, *block);
            block->Reflow(word, nullptr, 1, 0, 0, 0);
            // The caret is set back to the old word and index before it steps, since laying out
            // may have moved it; the step then takes it into the part after the break.
            caret.SetWord(word);
            caret.SetTextBlock(block);
            caret.SetCharIndex(index);
            caret.StepRight();
            return 1;
        }
    }
    const std::string text = right->Text().c_str();
    CRectObList* placed = document.InsertInkWord(*right, text.c_str(), nullptr, 0);
    if (!placed) {
        DeleteWithUndo(right);
        return 0;
    }
    // Font and colour are carried over before the split-off part is deleted, so both halves of the
    // word look alike.
    placed->SetFontIndex(right->GetFontIndex());
    placed->SetStrokeColor(right->GetTextColor());
    DeleteWithUndo(right);
    caret.SetWord(word);
    caret.SetTextBlock(block);
    caret.SetCharIndex(index);
    caret.StepRight();
    // In overwrite mode the blank takes the place of the character after the break. A lone blank
    // has no such character and is left for FinishBreak.
    if (m_overwrite && !IsLoneBlank(caret.GetWord()))
        DeleteForward(repeat, flags, view, mapper, dc);
    return 1;
}

void CDocTextManager::StepFreeRight(CRectObList* word, CRectObList* block) {
    CDocTextCaret& caret = m_document->GetCaret();
    // Read while the caret is still attached, and set again after it has been detached.
    const std::int32_t x = caret.GetX();
    const std::int32_t y = caret.GetY();
    const std::int32_t height = caret.GetHeight();
    const std::int16_t blank = BlankWidth(word);
    caret.SetDetached(1);
    caret.SetX(x);
    caret.SetY(y);
    caret.SetHeight(height);
    // The step is taken only if it ends short of the frame's right edge: with the edge at 500 and
    // a blank of 20, a caret at 470 goes to 490 and one at 480 stays. The 64-bit comparison also
    // ensures that the 32-bit sum in the next line cannot overflow.
    if (block && block->GetFrameRect().right > std::int64_t{x} + blank)
        caret.SetX(x + blank);
}

std::int16_t CDocTextManager::FinishBreak(CObList& hints, CCoordMapper*, CView* view, CDC*) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    // A free caret has no new word under it, so there is nothing to lay out or remove.
    if (caret.IsDetached() || !caret.GetWord())
        return 1;
    CRectObList* word = caret.GetWord();
    CRectObList* block = caret.GetValidTextBlock();
    if (!IsLoneBlank(word)) {
        AddWordHint(hints, word, block);
        ReflowAndUpdate(hints, word, block);
        return 1;
    }
    // The lone blank goes again; the caret stays free where it stood.
    const std::int32_t x = caret.GetX();
    const std::int32_t y = caret.GetY();
    const std::int32_t height = caret.GetHeight();
    // The word is selected before the caret leaves it, and the caret leaves before the word is
    // deleted. For a word with none before it, FreeCaretFrom takes the caret off.
    if (block)
        block->SelectRange(word, word, &document.m_selection, 1, 1);
    caret.MoveToPrevWord();
    SendIgnoredHint(document);
    FreeCaretFrom(word);
    document.DeleteSelection(1);
    // The caret went to the previous word for the deletion; it is now set free again at the saved
    // place, where the next character will start a word.
    caret.SetDetached(1);
    caret.SetX(x);
    caret.SetY(y);
    caret.SetHeight(height);
    if (CViewServices* services = ViewServicesOf(view)) {
        services->HideTextCaret();
        services->ShowTextCaret();
    }
    return 1;
}

std::int16_t CDocTextManager::TypeEnter(CRectObList* startBlock, CView* view, CCoordMapper* mapper,
                                        CDC* dc, UINT flags, UINT repeat) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    if (caret.IsDetached()) {
        CRectObList* word = caret.GetWord();
        // A free caret standing on the bottom of its word's frame counts as being on that word,
        // and Enter breaks there. Anywhere else Enter just moves the caret one line down and
        // changes no word.
        if (caret.GetValidTextBlock() && word && word->GetFrameRect().bottom == caret.GetY()) {
            caret.MoveToWord(word);
        } else {
            const LPoint point =
                SnapToLine({caret.GetX(), Clamp32(std::int64_t{caret.GetY()} +
                                                  document.GetPageSetup().lineSpacing)});
            caret.SetX(point.x);
            caret.SetY(point.y);
            CTextCaret probe(caret);
            if (ProbeOntoWord(caret, probe))
                caret.AssignFrom(probe);
            return caret.IsDetached();
        }
    }
    CRectObList* word = caret.GetWord();
    if (!word)
        return caret.IsDetached();
    document.SetCurrentObject(caret.GetValidTextBlock(), 1);
    const std::int16_t overwrite = m_overwrite;
    // In the middle of a word, overwrite mode would make BreakAtCaret delete the character after
    // the break. It is switched off for this one key and put back at the end.
    if (m_overwrite && caret.GetCharIndex() < word->GetLastCharIndex())
        m_overwrite = 0;
    std::int16_t lone = 0;
    HintList hints;
    if (BreakAtCaret(1, hints, mapper, dc, view, flags, repeat)) {
        // Remembered before the block is split, since the caret may stand on another word
        // afterwards.
        CRectObList* blank = IsLoneBlank(caret.GetWord()) ? caret.GetWord() : nullptr;
        CRectObList* block = caret.GetValidTextBlock();
        // Cleared for the split and put back below, so the space above the block does not
        // influence how it is divided.
        const std::int16_t blockSpace = block ? block->GetLeadingSpace() : Unset16;
        if (block)
            block->SetLeadingSpace(Unset16);
        if (caret.GetCharIndex() <= 0 && caret.GetWord()) {
            CRectObList* first = caret.GetWord();
            // The blanks from the caret to the text, plus one, become the word's leading space:
            // index -2 with a blank width of 6 gives (2 + 1) * 6 = 18.
            first->SetLeadingSpace(LeadingSpaceOf(
                (std::int64_t{std::abs(caret.GetCharIndex())} + 1) * BlankWidth(first)));
        }
        document.SplitTextBlock();
        // The split may take the block out of the document, so its place in the tree is checked
        // before it is read. A space that the split has set itself is kept.
        if (block && document.GetRootList().FindParent(block) &&
            block->GetLeadingSpace() == Unset16)
            block->SetLeadingSpace(blockSpace);
        // The split block's lone blank can land in a block that it overlaps, and the caret
        // then starts that one: the blank goes there too.
        if (blank && caret.GetWord() != blank)
            if (CRectObList* holder = document.GetRootList().FindParent(blank))
                DeleteWord(blank, holder);
        // Asked before FinishBreak, which deletes the lone blank. The result becomes TypeChar's
        // keep flag, so the free caret on the new line does not change the current block.
        if (caret.GetValidTextBlock() != startBlock)
            lone = IsLoneBlank(caret.GetWord()) ? 1 : 0;
        FinishBreak(hints, mapper, view, dc);
        if (lone) {
            // If another block already lies at the free caret's place, the caret moves into it and
            // the flag is dropped, so that block becomes the current one.
            CTextCaret probe(caret);
            probe.MoveToPoint({caret.GetX(), caret.GetY() - 1}, 0);
            if (probe.GetValidTextBlock() != caret.GetTextBlock()) {
                caret.AssignFrom(probe);
                lone = 0;
            }
        }
    }
    m_overwrite = overwrite;
    return lone;
}

std::int16_t CDocTextManager::JoinWithPreviousWord(CRectObList* word, CRectObList* block,
                                                   CCoordMapper* mapper, CDC* dc) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    // The caller has already moved the caret here, so this is the left word of the join; the
    // caret's index marks the joint.
    CRectObList* previous = caret.GetWord();
    if (!previous || !word)
        return 1;
    HintList hints;
    // Taken before the join, while the word still has the bounds to be cleared.
    AddWordHint(hints, word, block);
    const bool joined =
        !previous->IsTextEmpty() && !word->IsTextEmpty() && previous->JoinWord(word, dc, 0, 0) != 0;
    (void)mapper;
    AddWordHint(hints, previous, caret.GetValidTextBlock());
    if (joined) {
        // Kept over the deletion, so that the caret stays at the joint: behind the third letter
        // when "foo" and "bar" become "foobar".
        const std::int16_t index = caret.GetCharIndex();
        DeleteWord(word, block);
        caret.SetCharIndex(index);
    } else {
        // An ink word on either side: the previous word goes whole.
        CRectObList* previousBlock = caret.GetValidTextBlock();
        // The caret leaves the previous word before that is deleted, and the saved copy brings it
        // back to the right-hand word afterwards.
        caret.MoveToNextWord();
        const CTextCaret onWord(caret);
        if (previousBlock)
            previousBlock->SelectRange(previous, previous, &document.m_selection, 1, 1);
        document.DeleteSelection(1);
        caret.AssignFrom(onWord);
    }
    ReflowAndUpdate(hints, caret.GetWord(), caret.GetValidTextBlock());
    return 1;
}

std::int16_t CDocTextManager::BackspaceAtBlockStart(CCoordMapper* mapper, CDC* dc) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    CRectObList* block = caret.GetValidTextBlock();
    if (!block || !caret.GetWord())
        return 0;
    const PageSetup& page = document.GetPageSetup();
    const std::int16_t line = LineOf(block->GetFirstItem());
    if (line <= 1) {
        // Up across a page only when the previous block's page has room for one more line.
        CTextCaret left(caret);
        // The spacing test protects the division below, and the step left on a copy finds the
        // previous block without moving the real caret.
        if (page.lineSpacing > 0 && left.MoveCharLeft()) {
            CRectObList* previous = left.GetValidTextBlock();
            if (previous && previous != block &&
                previous->GetTopPageStart() < block->GetTopPageStart()) {
                const std::int64_t linesPerPage =
                    (std::int64_t{page.height} - page.top - page.bottom) / page.lineSpacing;
                CRectObList* last =
                    previous->GetCount() == 0 ? nullptr : CRectObList::AsList(previous->GetTail());
                if (last && LineOf(last) < linesPerPage) {
                    PullUpBlock(block);
                    return 1;
                }
            }
        }
    } else if (block->GetLeadingSpace() > 0) {
        PullUpBlock(block);
        return 1;
    }

    // The blocks join.
    if (!caret.IsAtFirstPosition())
        return 0;
    // The position to return to when the join turns out to be impossible.
    const CTextCaret start(caret);
    const std::int16_t index = caret.GetCharIndex();
    CRectObList* word = caret.GetWord();
    if (!caret.MoveToPrevWord())
        return 0;
    CRectObList* previousBlock = caret.GetValidTextBlock();
    // The previous word is in the same block, so there are no two blocks to join; the caret is put
    // back and Backspace treats the key as one inside a block.
    if (previousBlock == block) {
        caret.AssignFrom(start);
        return 0;
    }
    // The two words on either side of the border are selected, one in each block, to tell
    // JoinSelection which blocks to join.
    block->SelectRange(word, word, &document.m_selection, 1, 1);
    if (previousBlock)
        previousBlock->SelectRange(caret.GetWord(), caret.GetWord(), &document.m_selection, 1, 1);
    document.JoinSelection();
    document.ClearSelection(1);
    CRectObList* previous = caret.GetWord();
    // The success test: after a join, the word following the previous block's last one lies in
    // that same block.
    caret.MoveToNextWord();
    if (caret.GetValidTextBlock() != previousBlock || !caret.GetWord()) {
        // The blocks did not join: nothing more happens. The caret's block may have been
        // merged into another one all the same: the caret then stays on its word there.
        // Its word may have lost leading blanks in the reflow: the index keeps to the word.
        caret.AssignFrom(start);
        if (!caret.GetValidTextBlock())
            caret.MoveToWord(word);
        if (caret.GetWord() == word)
            caret.SetCharIndex(
                std::clamp(index, word->GetFirstCharIndex(), word->GetLastCharIndex()));
        return 1;
    }
    CRectObList* next = caret.GetWord();
    // The reflow can change the number of leading blanks, so the old index is held to the word's
    // present range.
    caret.SetCharIndex(std::clamp(index, next->GetFirstCharIndex(), next->GetLastCharIndex()));
    const bool bothInk = previous && previous->IsTextEmpty() && next->IsTextEmpty();
    // Joining the blocks is enough when the words cannot merge; one more Backspace would delete an
    // ink word whole. Otherwise the key goes on to join the two words or to take a leading blank.
    if (caret.IsAtFirstPosition() && next->GetFirstCharIndex() == 0 &&
        (!previous || !previous->CanHoldChild(next) || bothInk))
        return 1;
    std::int16_t keep = 0;
    Backspace(mapper, dc, keep);
    return 1;
}

void CDocTextManager::PullUpBlock(CRectObList* block) {
    CVornDoc& document = *m_document;
    // A negative height moves the block up by exactly one line.
    LSize offset{0, -document.GetPageSetup().lineSpacing};
    document.ClearSelection(1);
    block->SelectInto(&document.m_selection);
    document.UpdateSelection(HintObject);
    CRectObList taken;
    // The block is lifted out through the selection, moved while it is out, and then laid out anew
    // at the higher place.
    document.ExtractSelection(taken, 0, 1, 1, 1, 1);
    HintList hints;
    block->OffsetWithHints(offset, &hints, nullptr, 0, &document.GetRootList());
    document.UpdateViewsWithHints(hints);
    // The list is local, so whatever the layout could not place has to be disposed of before it
    // goes out of scope.
    if (!document.LayoutObject(taken, layout_flags::PullUp))
        document.DisposeLeftOver(taken);
    // The selection was just the means of moving the block and is not left standing for the user.
    document.ClearSelection(1);
}
