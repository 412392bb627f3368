/*
 * Implements the list on cells carved from blocks. An insertion takes a cell from the free list
 * through NewCell, a single removal puts it back through FreeCell, and the blocks are released
 * only all together, in RemoveAll. Adding at either end reduces to InsertBefore or InsertAfter,
 * and removing there to RemoveAt. An empty list has a null head and tail, and the end cells have a
 * null outer link, which the conditional link updates rely on.
 */
#include "platform/ObList.h"

#include "platform/Diagnostics.h"

// A block is not freed alone, since its cells may be scattered over the list and the free list.
struct CObList::Block {
    Block* next;
    ListPosition* cells; // blockSize cells
};

IMPLEMENT_DYNAMIC(CObList, CObject)

CObList::CObList(int blockSize) : m_blockSize(blockSize > 0 ? blockSize : 10) {}

// The hook that RemoveAll calls from here is the base one, because any derived part is already
// destroyed.
CObList::~CObList() {
    RemoveAll();
}

CObject*& CObList::GetHead() {
    ASSERT(m_head);
    return m_head->object;
}
CObject* CObList::GetHead() const {
    ASSERT(m_head);
    return m_head->object;
}
CObject*& CObList::GetTail() {
    ASSERT(m_tail);
    return m_tail->object;
}
CObject* CObList::GetTail() const {
    ASSERT(m_tail);
    return m_tail->object;
}

CObject* CObList::RemoveHead() {
    ASSERT(m_head);
    // Read first, because RemoveAt releases the cell's memory when this was the last cell.
    CObject* object = m_head->object;
    RemoveAt(m_head);
    return object;
}

CObject* CObList::RemoveTail() {
    ASSERT(m_tail);
    CObject* object = m_tail->object;
    RemoveAt(m_tail);
    return object;
}

POSITION CObList::AddHead(CObject* object) {
    return InsertBefore(m_head, object);
}

POSITION CObList::AddTail(CObject* object) {
    return InsertAfter(m_tail, object);
}

void CObList::AddHead(const CObList& other) {
    // Walk from the tail so that other's order is kept; a list added to itself is safe
    // because the walk starts at the old tail and new cells go in front of the old head.
    POSITION position = other.GetTailPosition();
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
        AddHead(other.GetPrev(position));
}

void CObList::AddTail(const CObList& other) {
    POSITION position = other.GetHeadPosition();
    // Fixed before the loop, since adding a list to itself lengthens the list being walked: {a, b}
    // becomes {a, b, a, b} and the walk stops.
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
        AddTail(other.GetNext(position));
}

void CObList::RemoveAll() {
    while (m_blocks) {
        Block* next = m_blocks->next;
        delete[] m_blocks->cells;
        delete m_blocks;
        m_blocks = next;
    }
    m_head = m_tail = m_free = nullptr;
    m_count = 0;
    ++m_changes;
    OnCellsChanged();
}

CObject*& CObList::GetNext(POSITION& position) {
    ListPosition* cell = position;
    ASSERT(cell);
    position = cell->next;
    return cell->object;
}
CObject* CObList::GetNext(POSITION& position) const {
    ListPosition* cell = position;
    ASSERT(cell);
    position = cell->next;
    return cell->object;
}
CObject*& CObList::GetPrev(POSITION& position) {
    ListPosition* cell = position;
    ASSERT(cell);
    position = cell->prev;
    return cell->object;
}
CObject* CObList::GetPrev(POSITION& position) const {
    ListPosition* cell = position;
    ASSERT(cell);
    position = cell->prev;
    return cell->object;
}

CObject*& CObList::GetAt(POSITION position) {
    ASSERT(position);
    return position->object;
}
CObject* CObList::GetAt(POSITION position) const {
    ASSERT(position);
    return position->object;
}
void CObList::SetAt(POSITION position, CObject* object) {
    ASSERT(position);
    position->object = object;
    ++m_changes;
    OnCellsChanged();
}

// Unlinks the cell by redirecting its neighbours, or the list's own ends where it has none. The
// position is dead afterwards and its next link is reused, so a loop must call GetNext before
// removing.
void CObList::RemoveAt(POSITION position) {
    ASSERT(position);
    ListPosition* cell = position;
    (cell->prev ? cell->prev->next : m_head) = cell->next;
    (cell->next ? cell->next->prev : m_tail) = cell->prev;
    FreeCell(cell);
}

POSITION CObList::InsertBefore(POSITION position, CObject* object) {
    if (!position) {
        // NewCell runs before any link is changed, because its allocation may throw. In an empty
        // list the new cell becomes both head and tail.
        ListPosition* cell = NewCell(nullptr, m_head, object);
        (m_head ? m_head->prev : m_tail) = cell;
        m_head = cell;
        return cell;
    }
    ListPosition* cell = NewCell(position->prev, position, object);
    (position->prev ? position->prev->next : m_head) = cell;
    position->prev = cell;
    return cell;
}

POSITION CObList::InsertAfter(POSITION position, CObject* object) {
    if (!position) {
        ListPosition* cell = NewCell(m_tail, nullptr, object);
        (m_tail ? m_tail->next : m_head) = cell;
        m_tail = cell;
        return cell;
    }
    ListPosition* cell = NewCell(position, position->next, object);
    (position->next ? position->next->prev : m_tail) = cell;
    position->next = cell;
    return cell;
}

POSITION CObList::Find(const CObject* object, POSITION startAfter) const {
    // Compares pointers, not contents. The cell startAfter is itself skipped, so passing the last
    // result finds the next duplicate.
    for (ListPosition* cell = startAfter ? startAfter->next : m_head; cell; cell = cell->next)
        if (cell->object == object)
            return cell;
    return nullptr;
}

POSITION CObList::FindIndex(int index) const {
    if (index < 0 || index >= m_count)
        return nullptr;
    ListPosition* cell = m_head;
    while (index-- > 0)
        cell = cell->next;
    return cell;
}

ListPosition* CObList::NewCell(ListPosition* prev, ListPosition* next, CObject* object) {
    if (!m_free) {
        // Allocate both parts before linking either, so a failure leaves the list unchanged.
        auto* cells = new ListPosition[static_cast<std::size_t>(m_blockSize)];
        Block* block;
        try {
            block = new Block{m_blocks, cells};
        } catch (...) {
            delete[] cells;
            throw;
        }
        m_blocks = block;
        // Threaded from the last cell down, so that a fresh block is handed out in ascending
        // order: with three cells, 0, 1, then 2.
        for (int i = m_blockSize - 1; i >= 0; --i) {
            cells[i].next = m_free;
            m_free = &cells[i];
        }
    }
    ListPosition* cell = m_free;
    m_free = cell->next;
    *cell = {next, prev, object};
    ++m_count;
    ++m_changes;
    OnCellsChanged();
    return cell;
}

void CObList::FreeCell(ListPosition* cell) {
    cell->next = m_free;
    m_free = cell;
    ++m_changes;
    OnCellsChanged();
    // Removing the last cell therefore counts as two changes, one above and one in RemoveAll.
    if (--m_count == 0)
        RemoveAll(); // give the blocks back once the list is empty
}
