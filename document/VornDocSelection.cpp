// The document's selection: a list of objects that are selected exactly while they are in it
// with their selected bit set, and the current text block that follows it.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/UndoJournal.h"

BOOL CVornDoc::IsSelectionEmpty() const {
    return m_selection.GetCount() == 0 ? TRUE : FALSE;
}

void CVornDoc::UpdateSelection(LPARAM hint) {
    for (CObject* object : m_selection) {
        ViewHintArg arg(CRectObList::AsList(object));
        UpdateAllViews(nullptr, hint, &arg);
    }
}

void CVornDoc::AddToSelection(CRectObList* object, std::int16_t mark, std::int16_t redraw) {
    if (!object)
        return;
    if (!m_selection.Find(object))
        JournalAddTail(object, m_selection);
    if (mark)
        object->SetSelected(TRUE);
    if (redraw) {
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintSelectionMarks, &arg);
    }
}

void CVornDoc::AddListToSelection(CRectObList& list, std::int16_t mark, std::int16_t redraw) {
    for (CObject* object : list)
        AddToSelection(CRectObList::AsList(object), mark, redraw);
}

void CVornDoc::ClearSelection(std::int16_t redraw) {
    const bool wasEmpty = IsSelectionEmpty() != FALSE;
    for (CObject* object : m_rootList)
        if (CRectObList* child = CRectObList::AsList(object))
            child->ClearRunMarks();
    while (POSITION position = m_selection.GetHeadPosition()) {
        CRectObList* object = CRectObList::AsList(m_selection.GetAt(position));
        JournalRemoveAt(position, m_selection);
        if (!object)
            continue;
        if (redraw) {
            ViewHintArg arg(object);
            UpdateAllViews(nullptr, HintSelectionMarks, &arg);
        }
        object->SetSelected(FALSE);
        object->SetEndMark(FALSE);
    }
    if (redraw && !wasEmpty)
        UpdateAllViews(nullptr, HintNothing);
}

void CVornDoc::SetCurrentFromSelection() {
    CRectObList* parent = nullptr;
    for (CObject* object : m_selection) {
        CRectObList* own = m_rootList.FindParent(object);
        if (!own || (parent && own != parent)) {
            parent = nullptr;
            break;
        }
        parent = own;
    }
    SetCurrentObject(parent, 0);
}

void CVornDoc::OnSelectionChanged() {
    if (IsSelectionEmpty())
        return;
    bool previousMarked = false;
    for (CObject* object : m_rootList) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        if (previousMarked)
            child->SetFlags(CRectObList::FlagTouched);
        previousMarked = child->MarkSelectedRuns() != 0;
    }
}

void CVornDoc::ShowSelection(std::int16_t redraw) {
    if (IsSelectionEmpty())
        return;
    SetCurrentFromSelection();
    for (CObject* object : m_selection) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        child->SetSelected(TRUE);
        if (redraw == 1) {
            ViewHintArg arg(child);
            UpdateAllViews(nullptr, HintSelectionMarks, &arg);
        }
    }
    if (redraw == 1)
        UpdateAllViews(nullptr, HintNothing);
    OnSelectionChanged();
}
