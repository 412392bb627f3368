// The class library's list of object pointers: a doubly linked list whose positions stay
// valid until their own cell is removed. The list holds pointers only; it never deletes the
// objects. Cells are allocated in blocks of the size given at construction.
#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <iterator>

// A cell of a list; null is the position before the head and after the tail.
struct ListPosition {
    ListPosition* next;
    ListPosition* prev;
    CObject* object;
};
using POSITION = ListPosition*;

class CObList : public CObject {
    DECLARE_DYNAMIC(CObList)

public:
    explicit CObList(int blockSize = 10);
    ~CObList() override;

    int GetCount() const { return m_count; }
    // Counts the changes of the list's cells: every add, removal and SetAt. While it stays the
    // same, a position taken earlier is still a cell of this list holding what it held (writes
    // through the references of GetAt, GetNext and GetPrev are not counted).
    unsigned long long GetChangeCount() const { return m_changes; }
    bool IsEmpty() const { return m_count == 0; }

    // Head and tail: the list must not be empty.
    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    CObject* RemoveHead();
    CObject* RemoveTail();

    POSITION AddHead(CObject* object);
    POSITION AddTail(CObject* object);
    // Splices a copy of other's pointers in at the head or the tail; other is unchanged.
    void AddHead(const CObList& other);
    void AddTail(const CObList& other);
    // Releases every cell; the objects stay alive.
    void RemoveAll();

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }
    // Answers the object at position and advances position (to null past the end).
    CObject*& GetNext(POSITION& position);
    CObject* GetNext(POSITION& position) const;
    CObject*& GetPrev(POSITION& position);
    CObject* GetPrev(POSITION& position) const;

    CObject*& GetAt(POSITION position);
    CObject* GetAt(POSITION position) const;
    void SetAt(POSITION position, CObject* object);
    void RemoveAt(POSITION position);
    // A null position inserts at the head (before) or at the tail (after).
    POSITION InsertBefore(POSITION position, CObject* object);
    POSITION InsertAfter(POSITION position, CObject* object);

    // The first cell holding object after startAfter (from the head when null); null if none.
    POSITION Find(const CObject* object, POSITION startAfter = nullptr) const;
    // The cell at a 0-based index; null when out of range.
    POSITION FindIndex(int index) const;

    // Range-for over the objects in list order. The list must not change during the loop.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = CObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = CObject* const*;
        using reference = CObject*;

        const_iterator() = default;
        CObject* operator*() const { return m_position->object; }
        const_iterator& operator++() {
            m_position = m_position->next;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class CObList;
        explicit const_iterator(POSITION position) : m_position(position) {}
        POSITION m_position = nullptr;
    };
    const_iterator begin() const { return const_iterator(GetHeadPosition()); }
    const_iterator end() const { return const_iterator(); }

protected:
    // Called after every change that the change count counts.
    virtual void OnCellsChanged() {}

private:
    struct Block;

    ListPosition* NewCell(ListPosition* prev, ListPosition* next, CObject* object);
    void FreeCell(ListPosition* cell);

    ListPosition* m_head = nullptr;
    ListPosition* m_tail = nullptr;
    ListPosition* m_free = nullptr;
    Block* m_blocks = nullptr;
    int m_count = 0;
    int m_blockSize;
    unsigned long long m_changes = 0;
};
