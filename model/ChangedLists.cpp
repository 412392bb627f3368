/*
 * Collects list changes between two looks and hands them over with one swap; the note that finds
 * 256 entries held drops them all, so the next Take answers false.
 */
#include "model/ChangedLists.h"

void ChangedLists::Note(const CRectObList& list, const CObject* object) {
    if (m_unknown || m_disposing > 0)
        return;
    if (m_changes.size() >= Capacity) {
        m_unknown = true;
        m_changes.clear();
        return;
    }
    m_changes.push_back({&list, object});
}

bool ChangedLists::Take(const CRectObList& root, std::vector<ListChange>& changes) {
    // Worked out first, because both fields are overwritten below.
    const bool known = !m_unknown && m_root == &root;
    changes.swap(m_changes);
    m_changes.clear();
    m_root = &root;
    m_unknown = false;
    return known;
}

ChangedLists& JournalChangedLists() {
    // Never destroyed: documents destroyed at exit still report to it.
    static auto* record = new ChangedLists;
    return *record;
}
