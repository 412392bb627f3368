// The undo journal of a document, the journaled marks of objects, and the wrappers through
// which every change of a document's object lists goes.
//
// The journal keeps no history: nothing announced to it is recorded, an object handed to it
// for disposal is destroyed at once, and it never has a step to undo. What it does do is keep
// the marks: every object in a journaled list is journaled, and so are its descendants. The
// wrappers mark what they put into a journaled list and check what they take out of it; a
// failed check is a programming error, reported as a failed assertion, and the operation
// carries on.
#pragma once

#include "platform/ObList.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

class CObject;
class CRectObList;

class UndoJournal {
public:
    UndoJournal() = default;
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    // Back to the empty state: current history 0, no step started, nothing recorded.
    void Clear();
    // Closes an editing step.
    void EndStep();
    // Undoes the last step; there never is one, so nothing changes.
    void Undo();
    // Whether Undo has a step to undo: never.
    BOOL CanUndo() const;
    // Destroys object at once through its virtual destructor; null is ignored.
    void DisposeObject(CObject* object);
    // Announces that size bytes at member are about to change; nothing is recorded.
    void Record(const void* member, std::size_t size);
    // Called by Record with each announcement, so that tests can see what is announced; an
    // empty hook removes it.
    using RecordHook = std::function<void(const void* member, std::size_t size)>;
    void SetRecordHook(RecordHook hook) { m_recordHook = std::move(hook); }

private:
    std::int16_t m_currentHistory = 0;
    std::int16_t m_stepStart = -1;
    std::int16_t m_historyLength = 0;
    std::int16_t m_recording = 0;
    std::int16_t m_undoing = 0;
    RecordHook m_recordHook;
};

// Sets the journaled flag of a stroke, or of a list and everything below it. Any other kind
// of object is a programming error.
void MarkJournaled(CObject* object);
// The journaled flag of a list or a stroke; TRUE for null, FALSE for any other kind.
BOOL IsJournaled(const CObject* object);

// The list operations of the class library on a document's lists. On a journaled list each
// marks what it puts in and checks that what it takes out or replaces is journaled. None of
// them deletes an object.
POSITION JournalAddHead(CObject* object, CRectObList& list);
// Every object of other at the head of list, keeping other's order; other is unchanged and
// must not be list.
void JournalAddHeadList(const CObList& other, CRectObList& list);
POSITION JournalAddTail(CObject* object, CRectObList& list);
void JournalAddTailList(const CObList& other, CRectObList& list);
POSITION JournalInsertAfter(POSITION position, CObject* object, CRectObList& list);
void JournalSetAt(POSITION position, CObject* object, CRectObList& list);
// The list must not be empty.
CObject* JournalRemoveHead(CRectObList& list);
CObject* JournalRemoveTail(CRectObList& list);
// Checks the object at position and the one after it, if any.
void JournalRemoveAt(POSITION position, CRectObList& list);
// Every position, head first, through JournalRemoveAt.
void JournalRemoveAll(CRectObList& list);
