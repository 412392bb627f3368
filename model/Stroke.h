// An ink stroke: the leaf of the document tree. Points as 16-bit offsets from an origin, with
// the codec's byte form beside them, pen width and colour; drawing, erasing and the lasso.
#pragma once

#include "model/LRect.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <span>
#include <vector>

class CCoordMapper;
class CDC;
class CObList;

// A stroke is an object of the document with an identity: not copied or moved, but created by
// class and filled with CopyFrom.
//
// Each entry of the point array is a POINT, two signed 16-bit offsets from the origin, x first:
// the same four bytes as a 32-bit entry with x in the low half (PackOffset). GapMark entries
// split the stroke into runs that are drawn separately; no operation takes a gap mark for a
// point. A stored offset lies within kLowestOffset..kHighestOffset per axis, so it never reads
// as a gap mark.
class CStroke : public CObject {
    DECLARE_DYNCREATE(CStroke)

public:
    static constexpr std::int32_t kLowestOffset = -32766;
    static constexpr std::int32_t kHighestOffset = 32511;

    // Pen width 1, colour black, then Reset.
    CStroke();
    CStroke(const CStroke&) = delete;
    CStroke& operator=(const CStroke&) = delete;

    // Empties the points and the codec bytes; bounds EmptyLRect, journaled flag 0. Keeps the
    // origin, pen width and colour.
    void Reset();
    // Pen width, colour, bounds, origin, codec bytes and every entry, gap marks included; not
    // the journaled flag.
    void CopyFrom(const CStroke& other);

    // Hundredths of an inch. Signed: a collector negates it for a while as a mark, so a negative
    // or zero width is legal and draws one pixel wide.
    std::int16_t GetPenWidth() const { return m_penWidth; }
    void SetPenWidth(std::int16_t width) { m_penWidth = width; }
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color) { m_color = color; }

    // Inclusive: right is the largest x and bottom the largest y of a point. EmptyLRect while
    // the stroke has no points. SetBounds is for callers that move or scale the stroke and
    // know its new bounds.
    const LRect& GetBounds() const { return m_bounds; }
    void SetBounds(const LRect& bounds) { m_bounds = bounds; }
    // Document units; the first point of the stroke. Moving it moves every point.
    const LPoint& GetOrigin() const { return m_origin; }
    void SetOrigin(LPoint origin) { m_origin = origin; }

    // The stroke's ink stream (one stroke and the end of data), a length-counted byte string;
    // empty until Compress, or while a peer's stroke arrives piece by piece.
    const CString& GetCodecBytes() const { return m_codecBytes; }
    void SetCodecBytes(const CString& bytes) { m_codecBytes = bytes; }
    void AppendCodecBytes(const CString& bytes) { m_codecBytes += bytes; }

    // Nonzero while the stroke hangs in a list whose changes the undo journal records.
    std::int16_t GetJournaled() const { return m_journaled; }
    void SetJournaled(std::int16_t journaled) { m_journaled = journaled; }

    // Points. Indexes run from 0 to GetPointCount() - 1; gap marks count as entries.
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    // Every entry, for drawing and for the geometry of the stroke's holders.
    std::span<const POINT> GetOffsets() const { return m_points; }
    POINT GetOffsetAt(int index) const;
    // The differences from the origin, each kept to its low 16 bits (not capped).
    POINT MakeOffset(LPoint point) const;
    // The origin plus the sign-extended offset.
    LPoint OffsetToPoint(POINT offset) const;
    // OffsetToPoint(GetOffsetAt(index)); for a gap mark the origin - (32767, 32767).
    LPoint GetPointAt(int index) const { return OffsetToPoint(GetOffsetAt(index)); }
    // Stores point - origin capped to kLowestOffset..kHighestOffset per axis. Bounds untouched.
    void SetPointAt(int index, LPoint point);
    // Inserts the points as new entries at index, index + 1, ... (0 <= index <= count), each
    // stored as SetPointAt does. Bounds untouched.
    void InsertPoints(int index, std::span<const LPoint> points);
    // Inserts a gap mark as a new entry at index (0 <= index <= count). Bounds untouched.
    void InsertGap(int index);
    // Appends absolute points. On an empty stroke the first becomes the origin. A point whose
    // stored offset equals the last entry is skipped. Each appended point widens the bounds by
    // the point as stored, so the bounds agree with the entries past the cap.
    void AddPoints(std::span<const LPoint> points);
    // Removes count entries at index (the range must lie within the entries) and answers the
    // union of the squares (x - 1, y - 1, x + 1, y + 1) around the removed points, gap marks
    // left out; the null rectangle when none. Bounds untouched.
    LRect RemovePoints(int index, int count);
    // Bounds from every entry that is not a gap mark; EmptyLRect when there is none.
    void RecalcBounds();
    // Makes the first point the origin again (after points were removed at the start) without
    // moving any drawn point: each entry is recomputed in 32 bits from its absolute point,
    // capped as SetPointAt does. A leading gap mark stays; the first point after it becomes
    // the origin. Gap marks stay gap marks.
    void Rebase();

    // Draws the runs with a solid pen of the stroke's colour through mapper.DrawPolyline, and
    // puts the context's pen back. The pen is one pixel wide for NOT-XOR feedback unless
    // fullWidth; otherwise LogToDevLength(pen width * 10), at least 1. Answers 0, drawing
    // nothing, when the bounds are not visible or the pen cannot be created.
    BOOL Draw(CDC& dc, const CCoordMapper& mapper, BOOL fullWidth) const;

    // Encodes every entry into the codec bytes; the first entry must be (0, 0), an assertion.
    // Answers TRUE when the whole stroke was encoded; then, when asked, the points are
    // emptied. FALSE when the encoder cannot be opened (nothing changes) or its output ran
    // out: the codec bytes hold the stroke cut short (traced) and the points stay.
    BOOL Compress(BOOL emptyPoints);
    // Replaces the points with those decoded from the codec bytes and recomputes the bounds;
    // when asked, the codec bytes are emptied afterwards. Answers the number of points. 0,
    // changing nothing, when the bytes are empty, too long, corrupt or end before the stroke
    // does (traced).
    int Decompress(BOOL emptyBytes);
    // The archive's store-and-load operation (the STROKE record) comes with the document
    // archive.

    // erase FALSE: whether a point lies in the eraser (half-open, as LRect::PtInRect) or a
    // segment crosses its border; nothing changes. erase TRUE: cuts away the part inside the
    // eraser, leaving crossing points on its border and a gap mark between entry and exit,
    // adds the area of the removed points to invalid, and answers whether the stroke changed.
    // A stroke wholly inside loses every entry (its bounds stay).
    BOOL EraseRect(const LRect& eraser, LRect& invalid, BOOL erase);
    // When the stroke holds a gap mark: empties out and appends one new stroke per non-empty
    // run between gap marks (the run's entries rebased, the same pen, compressed and decoded
    // back when the whole run could be encoded). Answers TRUE when pieces were made. FALSE
    // when there is no gap mark (out untouched), only gap marks (out emptied), or a piece
    // cannot be created: the pieces made so far are disposed of, out is untouched.
    // This stroke itself never changes.
    BOOL SplitAtGaps(CObList& out) const;

    // Called on a lasso stroke: whether the object with rectangle objectRect is taken, that is
    // more than 70% of it lies in the lasso's bounds and the lasso winds around its centre.
    BOOL IsLassoed(const LRect& objectRect) const;
    // Whether the stroke turns at least 0.8 of a full turn around centre; (0, 0) stands for
    // the centre of the bounds. Decided in single precision alike at every station.
    BOOL WindsAround(LPoint centre) const;

    static bool IsGapMark(POINT entry) { return entry == GapMark; }
    // The entry as a 32-bit value, x in the low half, and back (sign-extending each half).
    static constexpr DWORD PackOffset(POINT offset) {
        return MAKELONG(static_cast<WORD>(offset.x), static_cast<WORD>(offset.y));
    }
    static constexpr POINT UnpackOffset(DWORD packed) {
        return POINT{static_cast<std::int16_t>(LOWORD(packed)),
                     static_cast<std::int16_t>(HIWORD(packed))};
    }

private:
    // The capped offset of point, as stored.
    POINT StoredOffset(LPoint point) const;
    void Widen(LPoint point);
    BOOL HitTest(const LRect& eraser) const;
    bool InsertCrossings(const LRect& eraser);
    bool RemoveInside(const LRect& eraser, LRect& invalid, bool& anyOutside);
    // A piece of the run [first, last) with this stroke's pen; null when it cannot be created.
    CStroke* MakePiece(std::size_t first, std::size_t last) const;

    LRect m_bounds = EmptyLRect;
    LPoint m_origin;
    CString m_codecBytes;
    std::vector<POINT> m_points;
    std::int16_t m_journaled = 0;
    std::int16_t m_penWidth = 1;
    COLORREF m_color = 0;
};
