// Creating and destroying the objects of a document, and announcing changes of their members
// to the current document's undo journal.
#pragma once

#include "platform/Object.h"

#include <cstddef>

// A new object of runtimeClass. Out of memory shows "No heap memory !" with the stop icon and
// answers null; any other exception passes on. A class that cannot be created is a
// programming error and answers null.
CObject* SafeCreateObject(const CRuntimeClass* runtimeClass);
// SafeCreateObject with object's run-time class; null for no object.
CObject* CreateObjectLike(const CObject* object);

// Destroys an object taken out of a document, through the current document's journal; the
// one place where a document's objects are destroyed: the current document is told first
// (OnObjectDisposing). Nothing for null. Without a current
// document it fails an assertion and destroys the object all the same.
void DeleteWithUndo(CObject* object);

// Announces that the member of size bytes at member is about to change. Sizes 2, 4, 8 and 16
// are accepted (nothing is recorded); any other traces "%d is undefined size" and fails an
// assertion. Needs a current document.
void RecordUndo(const void* member, std::size_t size);

// The same for a member whose size is checked at compile time.
template <class Member>
void RecordUndo(const Member& member) {
    static_assert(sizeof(Member) == 2 || sizeof(Member) == 4 || sizeof(Member) == 8 ||
                      sizeof(Member) == 16,
                  "the journal records members of 2, 4, 8 or 16 bytes");
    RecordUndo(&member, sizeof(Member));
}
