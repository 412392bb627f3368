// The journaled lists whose children changed through the journal's list wrappers since the
// last look, for the reflow that asks only the root objects that can have changed.
#pragma once

#include <cstddef>
#include <vector>

class CObject;
class CRectObList;

struct ListChange {
    const CRectObList* list;
    const CObject* object; // what went in or out
};

class ChangedLists {
public:
    // Called by the wrappers for a change of a journaled list.
    void Note(const CRectObList& list, const CObject* object);
    // Nothing is known: the next look must take everything as changed.
    void Forget() { m_unknown = true; }
    // While an object that has left the document is destroyed, the lists it empties are its
    // own and are not noted.
    void BeginDisposal() { ++m_disposing; }
    void EndDisposal() { --m_disposing; }

    // The changes since the last look, for root; false when they are not all known (too many,
    // forgotten, or the last look was for another root list). The record starts anew for root.
    bool Take(const CRectObList& root, std::vector<ListChange>& changes);

private:
    static constexpr std::size_t Capacity = 256;
    std::vector<ListChange> m_changes;
    const CRectObList* m_root = nullptr;
    bool m_unknown = true;
    int m_disposing = 0;
};

// The one record, shared by every document.
ChangedLists& JournalChangedLists();
