/*
 * Changes a document's object lists while keeping the journaled marks, the changed-list notes and
 * the extent index in step. A single-object wrapper first marks or checks the object and notes the
 * change if the list is journaled, then holds an ExtentIndex::Edit for the affected slot while the
 * list itself changes. The list-wide wrappers are loops over these.
 */
#include "model/UndoJournal.h"

#include "model/ChangedLists.h"
#include "model/ExtentIndex.h"
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "platform/Diagnostics.h"

void UndoJournal::Clear() {
    JournalChangedLists().Forget();
    m_currentHistory = 0;
    m_stepStart = -1;
    m_historyLength = 0;
    m_recording = 0;
    m_undoing = 0;
}

void UndoJournal::EndStep() {
    m_stepStart = m_historyLength;
}

void UndoJournal::Undo() {}

BOOL UndoJournal::CanUndo() const {
    return m_historyLength != 0;
}

void UndoJournal::DisposeObject(CObject* object) {
    // The destructor runs between the two calls, so whatever it does to the lists falls inside the
    // disposal.
    JournalChangedLists().BeginDisposal();
    delete object;
    JournalChangedLists().EndDisposal();
}

void UndoJournal::Record(const void* member, std::size_t size) {
    if (m_recordHook)
        m_recordHook(member, size);
}

void MarkJournaled(CObject* object) {
    if (auto* stroke = dynamic_cast<CStroke*>(object)) {
        stroke->SetJournaled(1);
        return;
    }
    CRectObList* list = CRectObList::AsList(object);
    if (!list) {
        ASSERT(FALSE); // only lists and strokes hang in a document
        return;
    }
    list->SetJournaled(1);
    // Recursion reaches the whole subtree, so a list filled before it was hung in the document
    // gets its contents marked too.
    for (CObject* child : *list)
        MarkJournaled(child);
}

BOOL IsJournaled(const CObject* object) {
    // Null counts as journaled, so an empty entry passes the check in CheckLeaving.
    if (!object)
        return TRUE;
    if (const auto* stroke = dynamic_cast<const CStroke*>(object))
        return stroke->GetJournaled() != 0;
    if (const CRectObList* list = CRectObList::AsList(object))
        return list->GetJournaled() != 0;
    return FALSE;
}

namespace {

void MarkIfJournaledList(CObject* object, const CRectObList& list) {
    if (list.GetJournaled()) {
        MarkJournaled(object);
        JournalChangedLists().Note(list, object);
    }
}

// What leaves a journaled list must have been journaled.
void CheckLeaving(const CObject* object, const CRectObList& list) {
    if (list.GetJournaled()) {
        ASSERT(IsJournaled(object));
        JournalChangedLists().Note(list, object);
    }
}

} // namespace

POSITION JournalAddHead(CObject* object, CRectObList& list) {
    MarkIfJournaledList(object, list);
    const ExtentIndex::Edit edit(list, 0);
    return list.AddHead(object);
}

void JournalAddHeadList(const CObList& other, CRectObList& list) {
    if (&other == &list) {
        ASSERT(FALSE); // would walk into its own new cells
        return;
    }
    // Walks backwards because each object goes to the very front: adding A, B, C to a list holding
    // X puts in C, then B, then A, giving A, B, C, X.
    for (POSITION position = other.GetTailPosition(); position;)
        JournalAddHead(other.GetPrev(position), list);
}

POSITION JournalAddTail(CObject* object, CRectObList& list) {
    MarkIfJournaledList(object, list);
    // The count before the change is the new object's slot: 3 in a list of three, numbered from 0.
    // The edit lives until the list call has returned.
    const ExtentIndex::Edit edit(list, static_cast<std::size_t>(list.GetCount()));
    return list.AddTail(object);
}

void JournalAddTailList(const CObList& other, CRectObList& list) {
    if (&other == &list) {
        ASSERT(FALSE);
        return;
    }
    for (POSITION position = other.GetHeadPosition(); position;)
        JournalAddTail(other.GetNext(position), list);
}

POSITION JournalInsertAfter(POSITION position, CObject* object, CRectObList& list) {
    MarkIfJournaledList(object, list);
    // A null position takes the slot an appended object would get.
    const ExtentIndex::Edit edit(list, position ? ExtentIndex::EditSlotAt(list, position, true)
                                                : static_cast<std::size_t>(list.GetCount()));
    return list.InsertAfter(position, object);
}

void JournalSetAt(POSITION position, CObject* object, CRectObList& list) {
    // The old object is checked and noted while it is still in the list.
    CheckLeaving(list.GetAt(position), list);
    MarkIfJournaledList(object, list);
    const ExtentIndex::Edit edit(list, ExtentIndex::EditSlotAt(list, position));
    list.SetAt(position, object);
}

CObject* JournalRemoveHead(CRectObList& list) {
    CheckLeaving(list.GetHead(), list);
    const ExtentIndex::Edit edit(list, 0);
    return list.RemoveHead();
}

CObject* JournalRemoveTail(CRectObList& list) {
    CheckLeaving(list.GetTail(), list);
    const ExtentIndex::Edit edit(list, static_cast<std::size_t>(list.GetCount() - 1));
    return list.RemoveTail();
}

void JournalRemoveAt(POSITION position, CRectObList& list) {
    POSITION next = position;
    // GetNext answers the object at position and moves next on to its successor, which is checked
    // as well.
    CheckLeaving(list.GetNext(next), list);
    if (next)
        CheckLeaving(list.GetAt(next), list);
    const ExtentIndex::Edit edit(list, ExtentIndex::EditSlotAt(list, position));
    list.RemoveAt(position);
}

void JournalRemoveAll(CRectObList& list) {
    // The head is fetched anew each time, since its position dies with the removal. With A, B, C
    // the checks cover A and B, then B and C, then C.
    while (POSITION head = list.GetHeadPosition())
        JournalRemoveAt(head, list);
}
