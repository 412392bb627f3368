// Words split at a character and joined again, and selected ink broken into its strokes.
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"

namespace {

// A client context of the document's local view to measure text on; null without one.
std::unique_ptr<CDC> LocalClientDC(CVornDoc& document) {
    CFrameServices* frame = document.GetFrame();
    CViewServices* view = frame ? ViewServicesOf(frame->GetLocalView()) : nullptr;
    return view ? view->CreateClientDC() : nullptr;
}

void RedrawObject(CVornDoc& document, CRectObList* object) {
    ViewHintArg arg(object);
    document.UpdateAllViews(nullptr, HintObject, &arg);
}

} // namespace

// Cuts the word at index and places the cut-off piece as a word of its own through layout. If the
// block cannot be made or placed, the piece is joined back, so newWord is set only when the answer
// is TRUE.
BOOL CVornDoc::SplitWord(CRectObList* word, std::int16_t index, CRectObList*& newWord, WORD flags,
                         std::int16_t redraw) {
    newWord = nullptr;
    if (!word)
        return FALSE;
    const bool caretOnWord = m_caret.GetWord() == word;
    const LPoint caretPoint{m_caret.GetX(), m_caret.GetY()};
    CRectObList* piece = nullptr;
    if (!word->SplitAtChar(index, piece)) {
        DeleteWithUndo(piece);
        return FALSE;
    }
    // A split inside a word adds no blank: the piece follows the word directly.
    piece->SetLeadingSpace(0);
    piece->SetFlags(flags);
    if (redraw)
        RedrawObject(*this, word);
    // One prototype serves all calls; it only tells CreateObjectLike which kind of block to make.
    static const CAbzatz prototype;
    CRectObList* block = CRectObList::AsList(CreateObjectLike(&prototype));
    bool placed = false;
    if (block) {
        JournalAddTail(piece, *block);
        // The block takes the piece's frame before layout, so layout starts from where the ink
        // already lies.
        block->SetFrameRect(piece->GetFrameRect());
        CRectObList work;
        JournalAddTail(block, work);
        placed = LayoutObject(work, layout_flags::SplitWord.WithHints(redraw)) != FALSE;
        // A failed layout can leave the piece in the block or in a list under the root, so both
        // are searched. It must leave its holder before the join and disposal, or that list would
        // keep a stale pointer.
        if (!placed) {
            // The piece goes back into the word before it is disposed of: no text is lost.
            if (block->Find(piece))
                JournalRemoveAt(block->Find(piece), *block);
            else if (CRectObList* parent = m_rootList.FindParent(piece))
                JournalRemoveAt(parent->Find(piece), *parent);
            std::unique_ptr<CDC> dc = LocalClientDC(*this);
            word->JoinWord(piece, dc.get(), 0, 0);
            DisposeUnplaced(work, piece, block);
        }
    } else {
        std::unique_ptr<CDC> dc = LocalClientDC(*this);
        word->JoinWord(piece, dc.get(), 0, 0);
        DeleteWithUndo(piece);
    }
    if (placed)
        newWord = piece;
    // The caret is set again by its old point, since the text there may now belong to the piece.
    if (caretOnWord)
        m_caret.MoveToPoint(caretPoint, 1);
    return placed ? TRUE : FALSE;
}

// Merges other into word, then removes other from its parent and the selection. A null parent is
// looked up from the root list.
BOOL CVornDoc::JoinWords(CRectObList* word, CRectObList* other, CRectObList* parent,
                         std::int16_t redraw) {
    if (!word || !other || word == other)
        return FALSE;
    if (!parent)
        parent = m_rootList.FindParent(other);
    // The position is found before the join, so a missing parent ends the call with both words
    // untouched.
    POSITION at = parent ? parent->Find(other) : nullptr;
    if (!at)
        return FALSE;
    const bool caretOnOther = m_caret.GetWord() == other;
    const LPoint caretPoint{m_caret.GetX(), m_caret.GetY()};
    std::unique_ptr<CDC> dc = LocalClientDC(*this);
    if (!word->JoinWord(other, dc.get(), 0, 0))
        return FALSE;
    // Both redraws come before the removal, while other is still a live object in its parent.
    if (redraw) {
        RedrawObject(*this, word);
        RedrawObject(*this, other);
    }
    JournalRemoveAt(at, *parent);
    if (POSITION held = m_selection.Find(other))
        JournalRemoveAt(held, m_selection);
    DeleteWithUndo(other);
    // The caret's word is gone, so the caret is placed again by point, one unit less in y: 200
    // becomes 199.
    if (caretOnOther)
        m_caret.MoveToPoint({caretPoint.x, Wrap32Sub(caretPoint.y, 1)}, 1);
    return TRUE;
}

void CVornDoc::BreakSelectedWords() {
    CObList hints;
    // The loop walks a copy, because it removes words from m_selection as it goes.
    CRectObList selected;
    for (CObject* object : m_selection)
        selected.AddTail(object);
    for (CObject* member : selected) {
        CRectObList* object = CRectObList::AsList(member);
        CRectObList* parent = object ? m_rootList.FindParent(object) : nullptr;
        if (!parent)
            continue;
        // A recognised word keeps its ink and its text together: its strokes alone would lose
        // the text.
        if (!object->IsTextEmpty())
            continue;
        CRectObList pieces;
        if (!object->SplitToStrokes(&pieces))
            continue;
        if (POSITION held = m_selection.Find(object))
            JournalRemoveAt(held, m_selection);
        object->SetSelected(FALSE);
        object->SetEndMark(FALSE);
        POSITION at = parent->Find(object);
        // Each stroke goes in after the previous one: word, A, B, C. Removing the word afterwards
        // leaves A, B, C in its place and order.
        for (POSITION after = at; !pieces.IsEmpty();)
            after = JournalInsertAfter(after, JournalRemoveHead(pieces), *parent);
        JournalRemoveAt(at, *parent);
        // The bounds are taken before the word is disposed of; the views are updated once, after
        // the loop.
        hints.AddTail(new RectHint(object->GetBoundsRect(), object->GetRedrawMargin()));
        if (object == m_currentTextBlock)
            SetCurrentObject(nullptr, 0);
        DeleteWithUndo(object);
    }
    // The copy only borrowed its objects, and some are already disposed of, so it is emptied
    // first.
    selected.RemoveAll();
    UpdateViewsWithHints(hints);
}
