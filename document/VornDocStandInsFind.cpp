// Stand-ins for members that other work builds; each goes when the real one arrives.
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"

#include <vector>

void CVornDoc::SendFindPacket(WORD, const char*, BOOL, BOOL, BOOL, const char*) {}

// The words of list's blocks go into the block of the selection (or the caret's word), before
// its first selected word (after the caret's word), the selected words are deleted (a block
// they empty with them), the block flows again and the caret goes to the end of the last word.
BOOL CVornDoc::PasteList(CRectObList& list, std::int16_t hints, LPoint) {
    CRectObList* anchor =
        CRectObList::AsList(m_selection.CObList::IsEmpty() ? nullptr : m_selection.GetHead());
    const bool before = anchor != nullptr;
    if (!anchor)
        anchor = m_caret.CurWord();
    // The caret stands in the block of the selection it found: no search of the document.
    CRectObList* block = m_caret.CurBlock();
    if (anchor && (!block || !block->Find(anchor)))
        block = m_rootList.FindParent(anchor);
    POSITION at = block ? block->Find(anchor) : nullptr;
    if (!at) {
        JournalRemoveAll(list);
        return FALSE;
    }
    if (before)
        block->GetPrev(at);
    CRectObList* last = nullptr;
    while (!list.CObList::IsEmpty()) {
        auto* source = CRectObList::AsList(JournalRemoveHead(list));
        while (source && !source->CObList::IsEmpty()) {
            auto* word = CRectObList::AsList(JournalRemoveHead(*source));
            if (!last && before)
                static_cast<CLogos*>(word)->StoreLeadingSpace(anchor->GetLeadingSpace());
            at = at ? JournalInsertAfter(at, word, *block) : JournalAddHead(word, *block);
            last = word;
        }
        DeleteWithUndo(source);
    }
    if (before) {
        std::vector<CObject*> selected(m_selection.begin(), m_selection.end());
        ClearSelection(hints);
        for (CObject* object : selected) {
            CRectObList* parent = block->Find(object) ? block : m_rootList.FindParent(object);
            if (POSITION position = parent ? parent->Find(object) : nullptr) {
                JournalRemoveAt(position, *parent);
                DeleteWithUndo(object);
            }
            if (parent && parent != block && parent->CObList::IsEmpty()) {
                JournalRemoveAt(m_rootList.Find(parent), m_rootList);
                DeleteWithUndo(parent);
            }
        }
    }
    if (auto* text = dynamic_cast<CAbzatz*>(block)) {
        text->Reflow(text->GetFirstItem(), nullptr, 1, 1, 0, 0);
        text->RecalcBounds();
    }
    if (last && m_caret.MoveToWord(last))
        m_caret.MoveToWordEnd();
    return TRUE;
}

// The word splits in its block: the new word follows it there, with the flag and the text's
// own spacing (no blank between the pieces).
BOOL CVornDoc::SplitWord(CRectObList* word, std::int16_t index, CRectObList*& newWord, WORD flag,
                         std::int16_t) {
    newWord = nullptr;
    CRectObList* block = m_rootList.FindParent(word);
    POSITION at = block ? block->Find(word) : nullptr;
    if (!at || !word->SplitAtChar(index, newWord) || !newWord)
        return FALSE;
    newWord->SetFlags(flag);
    static_cast<CLogos*>(newWord)->StoreLeadingSpace(0);
    JournalInsertAfter(at, newWord, *block);
    return TRUE;
}

BOOL CVornDoc::NetHasPen() {
    return m_netDoc->HasPen();
}

BOOL CVornDoc::IsPenTokenOn() {
    return FALSE;
}

UINT CVornDoc::GetPenTick() {
    return m_netDoc->GetPenRequestPeriod();
}
