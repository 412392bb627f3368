#include "document/RootReflow.h"

#include "model/ChangedLists.h"

#include <algorithm>
#include <vector>

namespace {

bool fullRootReflow = false;
long shortWalks = 0;

// The root objects that can have changed since the last walk over root, sorted; false when
// that is not known, or a change reached below a root object's children.
bool ChangedRootObjects(CRectObList& root, std::vector<const CObject*>& changed) {
    static auto& changes = *new std::vector<ListChange>; // kept for its capacity
    changed.clear();
    const bool known = JournalChangedLists().Take(root, changes);
    if (!known || fullRootReflow)
        return false;
    std::vector<const CObject*> lists; // changed lists other than the root list
    for (const ListChange& change : changes) {
        if (change.list == &root)
            changed.push_back(change.object);
        else
            lists.push_back(change.list);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    // Each changed list must be a root object; one that is not may be a word in a block.
    std::size_t found = 0;
    if (!lists.empty())
        for (CObject* object : root)
            if (std::binary_search(lists.begin(), lists.end(), object))
                ++found;
    if (found != lists.size())
        return false;
    changed.insert(changed.end(), lists.begin(), lists.end());
    std::sort(changed.begin(), changed.end());
    return true;
}

} // namespace

void SetFullRootReflow(bool full) {
    fullRootReflow = full;
}

long ShortRootReflows() {
    return shortWalks;
}

RootReflowResult ReflowRootObjects(CRectObList& root, CObList& hints) {
    static auto& changed = *new std::vector<const CObject*>;
    const bool known = ChangedRootObjects(root, changed);
    if (known)
        ++shortWalks;
    RootReflowResult result;
    for (CObject* object : root) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        const bool runEnd = child->TestFlags(CRectObList::FlagRunEnd) != 0;
        if (known && !runEnd && !std::binary_search(changed.begin(), changed.end(), object))
            continue;
        const std::int16_t answer = child->Reflow(nullptr, &hints, 0, 0, 0, 0);
        if (result.changed)
            continue;
        if (answer || runEnd) {
            result.changed = child;
            result.ranThrough = runEnd;
            child->ClearFlags(CRectObList::FlagRunEnd);
        }
    }
    // What the reflow itself changed is up to date.
    std::vector<ListChange> none;
    JournalChangedLists().Take(root, none);
    return result;
}
