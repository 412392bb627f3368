// The children of a long object list in order, with how far down each one reaches and how far
// down the children up to each position reach. A walk from the tail for what can lie below a
// line stops where no child before can reach it, which the list order alone does not tell (an
// earlier child can reach lower than a later one).
//
// A list makes its index on the first indexed walk over it and keeps it up to date: the
// journal's list wrappers say where the list changed, any other change of the list shows in
// its change count (and the index is worked out again), and every write of a listed child's
// bounds or frame tells the index (CRectObList's mutable forms). Only what follows the first
// change is worked out again, on the next walk, so changes near the tail cost little.
#pragma once

#include "model/CurrentDocument.h"
#include "model/ExtentChunks.h"
#include "model/LRect.h"
#include "platform/ObList.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CRectObList;

class ExtentIndex {
public:
    struct Entry {
        CRectObList* object; // null for a child that is not an object list
        POSITION position;
        // The lowest bottom of the frame and the bounds of the children at this slot and
        // before (the largest y).
        std::int32_t reachUpTo;
        // The same over tops and bottoms, for rectangles taken either way up.
        std::int32_t spanUpTo;
        // A child at this slot or before has empty bounds; one has a frame of no height.
        bool emptyBoundsUpTo;
        bool flatFrameUpTo;

        // The frame cache, exact in the slots it has worked out: what CalcFrameRect and
        // FrameSpan answer for this child and the page starts of that frame's top and bottom
        // (GetPageStart, BottomPageStartOf); the block's head and tail whose writes tell this
        // slot; the lowest of the frames' bottoms up to here (the largest y), volatile children
        // left out. A volatile child's frame cannot be told from what the index hears of: it is
        // always visited.
        LRect frame{};
        std::int32_t spanLeft = 0;
        std::int32_t spanRight = 0;
        std::int32_t topPage = 0;
        std::int32_t bottomPage = 0;
        std::int32_t frameReachUpTo = 0;
        const CRectObList* head = nullptr;
        const CRectObList* tail = nullptr;
        bool frameVolatile = false;
        // The left and right of the child's bounds as GetBoundsCopy answers them.
        std::int32_t boundsLeft = 0;
        std::int32_t boundsRight = 0;
    };

    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);

    // list's index, up to date; null when list is too short for an index to pay (a plain walk
    // then costs less) or indexes are off.
    static const ExtentIndex* For(const CRectObList& list);

    explicit ExtentIndex(const CRectObList& list);
    ~ExtentIndex();
    ExtentIndex(const ExtentIndex&) = delete;
    ExtentIndex& operator=(const ExtentIndex&) = delete;

    std::size_t Size() const { return m_entries.size(); }
    const Entry& operator[](std::size_t slot) const { return m_entries[slot]; }
    // The slot of child in the list; NoSlot when it is not a child of it.
    std::size_t SlotOf(const CRectObList& child) const;
    // The position of the child at address child, found without looking at it (it may be
    // gone); null when the list does not hold it.
    POSITION PositionOf(const CObject* child) const;

    // Around one change of a list through the journal's wrappers: slot is the first slot whose
    // child the change replaces, removes or moves (the old count for an append).
    class Edit {
    public:
        Edit(const CRectObList& list, std::size_t slot);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        const CRectObList& m_list;
        ExtentIndex* m_index;
        unsigned long long m_before;
        std::size_t m_slot;
    };
    // For an Edit of list at position (after: just after it), the first slot it changes;
    // 0 when that is not known.
    static std::size_t EditSlotAt(const CRectObList& list, POSITION position, bool after = false);

    // While one lives, writes of bounds and frames are not told: for code that puts back what
    // it changed before anything else looks.
    class Restoring {
    public:
        Restoring() { ++restoring; }
        ~Restoring() { --restoring; }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;
    };

    // For tests: Off walks every child as if there were no index; Always indexes every list
    // walked, however short.
    enum class Mode { Off, Long, Always };
    static void SetMode(Mode mode);
    static Mode GetMode();

    // --- Looking children up by address ----------------------------------------------------

    // The slot of the child at address child, found without looking at it (it may be gone);
    // NoSlot when the list does not hold it.
    std::size_t SlotAt(const CObject* child) const;
    // --- Runs of slots by where their children lie from side to side --------------------------

    // Over the bounds' left and right (boundsLeft, boundsRight), up to date with the entries.
    const ExtentChunks& BoundsSides() const { return m_boundsSides; }

private:
    friend class CRectObList;

    // Called for a listed child whose bounds or frame is about to change.
    static void Touched(const CRectObList& child, bool evenWhileRestoring = false);
    static ExtentIndex* Find(std::uint32_t id);
    // Whether child is one of the exact slots of another index.
    bool ListedElsewhere(const CRectObList& child) const;
    void Refresh();

    const CRectObList& m_list;
    std::uint32_t m_id;
    std::vector<Entry> m_entries;
    // The slot of each object list in m_entries[0, m_valid), by address.
    std::unordered_map<const CObject*, std::size_t> m_slots;
    // m_entries[0, m_valid) are exact; the rest is worked out again on the next walk.
    std::size_t m_valid = 0;
    unsigned long long m_changes = 0;
    // A child is listed by another index, or twice: this list is walked without an index
    // until it is not.
    bool m_shared = false;

    static inline int restoring = 0;

    // --- The frame cache, for walks that measure the frames CalcFrameRect gives ---------------
public:
    // list's index with its frame cache up to date; null where For answers null.
    static const ExtentIndex* ForFrames(const CRectObList& list);
    // The first slot from which a child's cached frame reaches down to y or beyond: no
    // non-volatile child before it has its frame's bottom there.
    std::size_t FirstFrameReaching(std::int32_t y) const;
    // The volatile slots, in list order.
    const std::vector<std::size_t>& VolatileFrames() const { return m_volatile; }

private:
    // child's frame is about to change in a way its bounds and frame do not show (its cells,
    // its indents).
    static void FrameTouched(const CRectObList& child);
    // A head or tail child that a cached block frame was taken from changes; evenWhileRestoring
    // for a change that is not put back.
    static void LinkTouched(const CRectObList& child, bool evenWhileRestoring);
    void RefreshFrames();
    void TakeFrame(std::size_t slot);
    // Whether the frame that CalcFrameRect gives object follows from what the index hears of.
    bool FrameIsSteady(const CRectObList& object, std::size_t slot) const;
    // Whether child already tells another cached slot than (this index, slot).
    bool LinkedElsewhere(const CRectObList& child, std::size_t slot) const;

    std::size_t m_frameValid = 0;
    PageMetricsValues m_metrics{};
    std::vector<std::size_t> m_volatile;
    ExtentChunks m_boundsSides;
};
