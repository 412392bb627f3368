/*
 * Keeps an ink stroke as 16-bit offsets from an origin, with gap marks where the line is
 * interrupted, and beside them a compressed byte form of the same points. Points enter through the
 * adding and inserting methods, which store them by the encoder's rule. Storing compresses them
 * when no bytes exist yet, and loading decodes the bytes back over the origin read before them.
 * Erasing first adds points where the line crosses the eraser's border, then takes out what lies
 * inside and leaves gaps; splitting at the gaps afterwards makes a stroke of its own from each
 * run. Lasso selection combines the covered area with a winding sum around the object's centre.
 */
#include "model/Stroke.h"

#include "model/CoordMapper.h"
#include "model/MulDiv32.h"
#include "model/ObjectArchive.h"
#include "model/ObjectLifetime.h"
#include "model/PdfDrawing.h"
#include "model/StrokeDecoder.h"
#include "model/StrokeEncoder.h"
#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/ObList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

IMPLEMENT_DYNCREATE(CStroke, CObject)

static_assert(CStroke::kLowestOffset == CStrokeEncoder::kLowestOffset &&
                  CStroke::kHighestOffset == CStrokeEncoder::kHighestOffset,
              "a stroke stores the offsets its encoder can carry");
// POINT here is a pair of 16-bit coordinates, so a position means nothing without m_origin.
static_assert(sizeof(POINT) == sizeof(DWORD), "an entry takes four bytes");

namespace {

// Outcode bits of a point against the eraser.
constexpr int kLeftOf = 1;
constexpr int kRightOf = 2;
constexpr int kAbove = 4;
constexpr int kBelow = 8;
constexpr int kSides = kLeftOf | kRightOf | kAbove | kBelow;
constexpr int kOnBorder = 16;

// Returns 0 for a point strictly inside. kOnBorder alone means on the border itself, while
// kOnBorder with a side bit means on the extension of an edge: for an eraser from (0, 0) to (10,
// 10) the point (10, 12) gives kOnBorder | kBelow. RemoveInside relies on this by comparing with
// kOnBorder for equality.
int Outcode(LPoint point, const LRect& rect) {
    int code = 0;
    if (point.x < rect.left)
        code |= kLeftOf;
    else if (point.x > rect.right)
        code |= kRightOf;
    else if (point.x == rect.left || point.x == rect.right)
        code |= kOnBorder;
    if (point.y < rect.top)
        code |= kAbove;
    else if (point.y > rect.bottom)
        code |= kBelow;
    else if (point.y == rect.top || point.y == rect.bottom)
        code |= kOnBorder;
    return code;
}

bool StrictlyBetween(std::int32_t value, std::int32_t a, std::int32_t b) {
    return (a < value && value < b) || (b < value && value < a);
}

// Where the segment from `from` to `to` crosses the vertical line x = edge within low..high
// of y; the axes swapped for a horizontal line. The edge lies strictly between the ends, so
// every difference is smaller than the segment's own and fits in 32 bits.
std::optional<LPoint> CrossEdgeX(LPoint from, LPoint to, std::int32_t edge, std::int32_t low,
                                 std::int32_t high) {
    // An end that merely touches the edge is no crossing, which stops a crossing just found from
    // being found again. It also rules out from.x == to.x, so the division below never has a zero
    // divisor.
    if (!StrictlyBetween(edge, from.x, to.x))
        return std::nullopt;
    // Linear interpolation: from (0, 0) to (10, 4) with edge 5 gives 0 + 4 * 5 / 10 = 2, the
    // crossing (5, 2).
    const std::int32_t y =
        Wrap32Add(from.y, MulDiv32(Wrap32Sub(to.y, from.y), Wrap32Sub(edge, from.x),
                                   Wrap32Sub(to.x, from.x)));
    if (y < low || y > high)
        return std::nullopt;
    return LPoint{edge, y};
}

std::optional<LPoint> CrossEdgeY(LPoint from, LPoint to, std::int32_t edge, std::int32_t low,
                                 std::int32_t high) {
    const auto swapped = CrossEdgeX({from.y, from.x}, {to.y, to.x}, edge, low, high);
    if (!swapped)
        return std::nullopt;
    return LPoint{swapped->y, swapped->x};
}

// The first crossing of the eraser's border by the segment from p to c, with their outcodes,
// trying the left, right, top and bottom edge in turn.
std::optional<LPoint> FindCrossing(LPoint p, int pCode, LPoint c, int cCode, const LRect& r) {
    // Two ends on the border have no further crossing between them, and two ends beyond the same
    // side cannot reach the eraser.
    if (((pCode & kOnBorder) && (cCode & kOnBorder)) || (pCode & cCode & kSides))
        return std::nullopt;
    // A start within the eraser or on its border can leave through the edge it heads for, so the
    // direction selects the edges to try. A start outside can enter only through an edge that
    // faces it.
    const bool free = (pCode & kSides) == 0;
    std::optional<LPoint> crossing;
    if ((pCode & kLeftOf) || (free && c.x <= p.x))
        crossing = CrossEdgeX(p, c, r.left, r.top, r.bottom);
    if (!crossing && ((pCode & kRightOf) || (free && c.x >= p.x)))
        crossing = CrossEdgeX(p, c, r.right, r.top, r.bottom);
    if (!crossing && ((pCode & kAbove) || (free && c.y <= p.y)))
        crossing = CrossEdgeY(p, c, r.top, r.left, r.right);
    if (!crossing && ((pCode & kBelow) || (free && c.y >= p.y)))
        crossing = CrossEdgeY(p, c, r.bottom, r.left, r.right);
    return crossing;
}

// A segment crosses the border at most twice; rounding of the crossings may add a corner.
constexpr int kMaxCrossingsPerSegment = 4;

// value + delta kept within 32 bits: the square around a point at the edge of the coordinate
// range stops at the edge instead of wrapping to the other side.
std::int32_t Saturated(std::int32_t value, std::int32_t delta) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{value} + delta, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// The sum is taken in 64 bits, so large coordinates do not overflow. The shift rounds down for
// negative sums too: -3 and 0 give -2, not -1.
LPoint CentreOf(const LRect& rect) {
    return {static_cast<std::int32_t>((std::int64_t{rect.left} + rect.right) >> 1),
            static_cast<std::int32_t>((std::int64_t{rect.top} + rect.bottom) >> 1)};
}

} // namespace

CStroke::CStroke() {
    Reset();
}

// Origin, pen width and colour stay as they are; AddPoints takes a new origin with the first point
// it puts into an empty stroke.
void CStroke::Reset() {
    m_bounds = EmptyLRect;
    m_points.clear();
    m_codecBytes.Empty();
    m_journaled = 0;
}

// Origin and offsets must be copied together. The m_journaled state is not copied; this stroke
// keeps its own.
void CStroke::CopyFrom(const CStroke& other) {
    m_penWidth = other.m_penWidth;
    m_color = other.m_color;
    m_bounds = other.m_bounds;
    m_origin = other.m_origin;
    m_codecBytes = other.m_codecBytes;
    m_points = other.m_points;
}

POINT CStroke::GetOffsetAt(int index) const {
    ASSERT(index >= 0 && index < GetPointCount());
    return m_points[static_cast<std::size_t>(index)];
}

// Wraps the difference to 16 bits without regard to the encoder's range; entries for m_points are
// made by StoredOffset instead.
POINT CStroke::MakeOffset(LPoint point) const {
    return {Wrap16(Wrap32Sub(point.x, m_origin.x)), Wrap16(Wrap32Sub(point.y, m_origin.y))};
}

LPoint CStroke::OffsetToPoint(POINT offset) const {
    return {Wrap32Add(m_origin.x, offset.x), Wrap32Add(m_origin.y, offset.y)};
}

// SetPointAt, InsertPoints, AddPoints and InsertCrossings store through this, so the entries
// follow the encoder's own rule for offsets.
POINT CStroke::StoredOffset(LPoint point) const {
    return CStrokeEncoder::OffsetOf(point, m_origin);
}

// The bounds are not updated here, nor by InsertPoints, InsertGap or RemovePoints; after such
// edits RecalcBounds brings them up to date.
void CStroke::SetPointAt(int index, LPoint point) {
    ASSERT(index >= 0 && index < GetPointCount());
    m_points[static_cast<std::size_t>(index)] = StoredOffset(point);
}

// An index equal to the point count appends. The origin stays, even when the new points go in
// front.
void CStroke::InsertPoints(int index, std::span<const LPoint> points) {
    ASSERT(index >= 0 && index <= GetPointCount());
    std::vector<POINT> offsets;
    offsets.reserve(points.size());
    for (const LPoint& point : points)
        offsets.push_back(StoredOffset(point));
    m_points.insert(m_points.begin() + index, offsets.begin(), offsets.end());
}

void CStroke::InsertGap(int index) {
    ASSERT(index >= 0 && index <= GetPointCount());
    m_points.insert(m_points.begin() + index, GapMark);
}

void CStroke::Widen(LPoint point) {
    m_bounds.left = std::min(m_bounds.left, point.x);
    m_bounds.top = std::min(m_bounds.top, point.y);
    m_bounds.right = std::max(m_bounds.right, point.x);
    m_bounds.bottom = std::max(m_bounds.bottom, point.y);
}

void CStroke::AddPoints(std::span<const LPoint> points) {
    if (points.empty())
        return;
    // The first point becomes the origin, so the first entry is {0, 0}, as Compress requires.
    if (m_points.empty())
        m_origin = points.front();
    for (const LPoint& point : points) {
        const POINT offset = StoredOffset(point);
        // Repeats are compared as stored offsets, so two points that differ only before conversion
        // count as one. Only neighbours are compared; a stroke may return to an earlier point.
        if (!m_points.empty() && m_points.back() == offset)
            continue;
        m_points.push_back(offset);
        // Widened by the point as stored, not as given, so that the bounds agree with what Draw
        // and HitTest will use.
        Widen(OffsetToPoint(offset));
    }
}

// Returns the area to redraw, gathered before the entries go. The margin of one unit gives even a
// single point an extent: (10, 20) yields the rectangle (9, 19) to (11, 21). Gap marks have no
// position and add nothing.
LRect CStroke::RemovePoints(int index, int count) {
    ASSERT(index >= 0 && count >= 0 && index + count <= GetPointCount());
    LRect area;
    const auto first = m_points.begin() + index;
    for (auto it = first; it != first + count; ++it) {
        if (IsGapMark(*it))
            continue;
        const LPoint point = OffsetToPoint(*it);
        area.UnionRect(area, LRect(Saturated(point.x, -1), Saturated(point.y, -1),
                                   Saturated(point.x, 1), Saturated(point.y, 1)));
    }
    m_points.erase(first, first + count);
    return area;
}

// Gap marks are left out because, read as offsets, they would stretch the bounds to a place
// without ink. A stroke without points ends with EmptyLRect.
void CStroke::RecalcBounds() {
    m_bounds = EmptyLRect;
    for (const POINT& entry : m_points) {
        if (!IsGapMark(entry))
            Widen(OffsetToPoint(entry));
    }
}

// Moves the origin to the first real point without moving the ink. With origin (100, 100) and
// entries (5, -3) and (8, 0), the origin becomes (105, 97) and the entries (0, 0) and (3, 3).
// Leading gap marks stay in front, so the first entry need not be {0, 0} afterwards.
void CStroke::Rebase() {
    const auto first = std::find_if(m_points.begin(), m_points.end(),
                                    [](POINT entry) { return !IsGapMark(entry); });
    if (first == m_points.end() || *first == POINT{0, 0})
        return;
    const LPoint newOrigin = OffsetToPoint(*first);
    for (POINT& entry : m_points) {
        if (!IsGapMark(entry))
            entry = CStrokeEncoder::OffsetOf(OffsetToPoint(entry), newOrigin);
    }
    // Assigned last, because OffsetToPoint in the loop still needs the old origin.
    m_origin = newOrigin;
}

// FALSE means nothing was drawn: the bounds are not visible or no pen could be created.
BOOL CStroke::Draw(CDC& dc, const CCoordMapper& mapper, BOOL fullWidth) const {
    if (!mapper.IsVisible(m_bounds))
        return FALSE;
    int width = 1;
    // Feedback in NOT-XOR mode uses a thin line of one pixel unless fullWidth is set. Otherwise
    // the pen width is multiplied by 10 for the mapper, so 3 becomes 30, and at least one pixel is
    // used however small the scale.
    if (dc.GetROP2() != R2_NOTXORPEN || fullWidth) {
        const std::int32_t logical = std::int32_t{m_penWidth} * 10;
        width = std::max<int>(mapper.LogToDevLength(logical), 1);
    }
    CPen pen;
    if (!pen.CreatePen(PS_SOLID, width, m_color))
        return FALSE;
    CPen* old = dc.SelectObject(&pen);
    mapper.DrawPolyline(dc, m_points, m_origin.x, m_origin.y);
    // The old pen must be back in dc before pen is destroyed, since GDI does not delete a selected
    // pen properly.
    dc.SelectObject(old);
    return TRUE;
}

// Encodes the points one by one between two stroke ends and closes the stream with an end of data.
// Without an encoder the former bytes stay; if a call fails, the bytes produced so far are kept,
// the points remain and the result is FALSE.
BOOL CStroke::Compress(BOOL emptyPoints) {
    // The encoder takes the first point of a stream for the origin of its offsets.
    ASSERT(m_points.empty() || (m_points.front() == POINT{0, 0}));
    CStrokeEncoder encoder;
    encoder.Open();
    if (!encoder.IsOpen()) {
        TRACE("Stroke not compressed: no encoder\n");
        return FALSE;
    }
    bool whole = encoder.PutPoints(kInkEndStroke, 0, nullptr, m_origin) >= 0;
    for (const POINT& entry : m_points) {
        const LPoint point = OffsetToPoint(entry);
        // The call stands left of &&, so the remaining points are still offered to the encoder
        // after one has failed.
        whole = encoder.PutPoints(kInkAddPoints, 1, &point, m_origin) >= 0 && whole;
    }
    whole = encoder.PutPoints(kInkEndStroke, 0, nullptr, m_origin) >= 0 && whole;
    whole = encoder.PutPoints(kInkEndData, 0, nullptr, m_origin) >= 0 && whole;
    m_codecBytes = encoder.GetAllBytes();
    encoder.Close();
    if (!whole) {
        TRACE("Stroke of %d points cut short by the encoder: %d bytes kept\n", GetPointCount(),
              m_codecBytes.GetLength());
        return FALSE;
    }
    // Reached only when the encoder took everything, so points are not dropped while the bytes are
    // incomplete.
    if (emptyPoints)
        m_points.clear();
    return TRUE;
}

// Returns the number of entries decoded, or 0 when the points were left as they were. The decoded
// offsets are laid over the current m_origin, which must therefore be set beforehand, as
// SerializeIso does by reading it first.
int CStroke::Decompress(BOOL emptyBytes) {
    if (m_codecBytes.IsEmpty())
        return 0;
    CStrokeDecoder decoder;
    decoder.Open(kInkDecodePoints);
    // Decoding goes to a separate vector, so a refused stream leaves m_points untouched.
    std::vector<POINT> decoded;
    const int count = decoder.DecodePoints(decoded, m_codecBytes);
    if (count == 0 && decoder.HasReachedStrokeEnd())
        return 0; // a stream without points: nothing to replace them with
    if (count <= 0 || !decoder.HasReachedStrokeEnd()) {
        TRACE("Stroke codec bytes refused: %d bytes\n", m_codecBytes.GetLength());
        return 0;
    }
    m_points = std::move(decoded);
    // Must come before RecalcBounds, as it may shift the origin from which the bounds are
    // computed.
    if (KeepWithinCoordinateRange())
        TRACE("Stroke moved to keep its points within the coordinate range\n");
    RecalcBounds();
    if (emptyBytes)
        m_codecBytes.Empty();
    return count;
}

// Shifts the origin just far enough that origin plus offset fits in 32 bits for every point; the
// offsets and thus the figure stay unchanged. With origin x 2147483640 and offsets from 0 to 20,
// the origin may be at most 2147483627, so the stroke moves 13 to the left.
bool CStroke::KeepWithinCoordinateRange() {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const POINT& entry : m_points) {
        if (IsGapMark(entry))
            continue;
        // The first point sets the extremes itself; starting from 0 would count the origin as a
        // point even where no ink touches it.
        left = any ? std::min<std::int64_t>(left, entry.x) : entry.x;
        right = any ? std::max<std::int64_t>(right, entry.x) : entry.x;
        top = any ? std::min<std::int64_t>(top, entry.y) : entry.y;
        bottom = any ? std::max<std::int64_t>(bottom, entry.y) : entry.y;
        any = true;
    }
    if (!any)
        return false;
    // The offsets span less than 2^16, so one origin always fits them all.
    auto fit = [&](std::int32_t& base, std::int64_t low, std::int64_t high) {
        // A limit may itself lie outside 32 bits, hence the 64-bit arithmetic. The result fits
        // again, because the base is moved only inwards from the end of the range.
        const std::int64_t moved = std::clamp<std::int64_t>(base, lowest - low, highest - high);
        const bool changed = moved != base;
        base = static_cast<std::int32_t>(moved);
        return changed;
    };
    const bool movedX = fit(m_origin.x, left, right);
    // Evaluated apart from the return, because || would skip the y axis once x had moved.
    const bool movedY = fit(m_origin.y, top, bottom);
    return movedX || movedY;
}

void CStroke::SerializeIso(CObjectArchive& archive) {
    // Bytes that already exist are stored as they are. Compress gets FALSE so that the points
    // survive for further editing and for the PDF drawing below.
    if (archive.IsStoring() && m_codecBytes.IsEmpty() && !m_points.empty()) {
        Rebase();
        // Does not hold when a gap mark stands first, and Compress may then not be called.
        if (m_points.front() == POINT{0, 0})
            Compress(FALSE);
    }
    // A PDF archive receives a drawing of the stroke and no fields.
    if (CPdfDrawing* pdf = archive.GetPdfDrawing()) {
        pdf->DrawStroke(*this);
        return;
    }
    // The same calls store and load, so their order is the file layout and must not change.
    archive.BeginObject(ArchiveClass::Stroke, "STROKE");
    archive.XferPoint(m_origin);
    archive.XferByte(m_penWidth);
    archive.XferLong(m_color);
    archive.XferString(m_codecBytes);
    archive.EndObject();
    if (!archive.IsLoading())
        return;
    if (Decompress(FALSE) == 0)
        RecalcBounds(); // of the points kept; Decompress recomputes them for those it decodes
}

// Changes nothing. Besides points inside, it finds segments that pass through without a point
// there: with an eraser from (0, 0) to (10, 10), the line from (-5, 5) to (15, 5) hits at (0, 5).
BOOL CStroke::HitTest(const LRect& eraser) const {
    std::optional<LPoint> previous;
    int previousCode = 0;
    for (const POINT& entry : m_points) {
        if (IsGapMark(entry)) {
            // The pen was up across a gap, so no segment joins the points on either side of it.
            previous.reset();
            continue;
        }
        const LPoint point = OffsetToPoint(entry);
        if (eraser.PtInRect(point))
            return TRUE;
        const int code = Outcode(point, eraser);
        if (previous && FindCrossing(*previous, previousCode, point, code, eraser))
            return TRUE;
        previous = point;
        previousCode = code;
    }
    return FALSE;
}

// Puts a point wherever a segment crosses the border, so that RemoveInside can cut exactly there.
// For an eraser from (0, 0) to (10, 10), the segment from (-5, 5) to (15, 5) gains (0, 5) and then
// (10, 5).
bool CStroke::InsertCrossings(const LRect& eraser) {
    bool changed = false;
    std::optional<LPoint> previous;
    int previousCode = 0;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        if (IsGapMark(m_points[i])) {
            previous.reset();
            continue;
        }
        const LPoint point = OffsetToPoint(m_points[i]);
        const int code = Outcode(point, eraser);
        // Nothing is searched while both ends are strictly inside. Otherwise the search is
        // repeated from the last crossing, since a segment may both enter and leave.
        for (int n = 0; previous && (previousCode | code) != 0 && n < kMaxCrossingsPerSegment;
             ++n) {
            const auto crossing = FindCrossing(*previous, previousCode, point, code, eraser);
            if (!crossing)
                break;
            m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(i),
                            StoredOffset(*crossing));
            // The insertion moved the current point one place up, so i follows it and the outer
            // loop does not visit it twice.
            ++i;
            changed = true;
            previous = crossing;
            // Set rather than computed, since the crossing lies on the border by construction.
            previousCode = kOnBorder;
        }
        previous = point;
        previousCode = code;
    }
    return changed;
}

// Expects the border points of InsertCrossings. The run from runFirst to runLast collects inside
// points, and lastBorder is the index of the latest border point, -1 after a gap or kNone. With an
// eraser from (0, 0) to (10, 10), the x values -5, 0, 4, 6, 10, 15 at y = 5 become -5, 0, gap, 10,
// 15: the point at 4 turns into the gap and the one at 6 is removed.
bool CStroke::RemoveInside(const LRect& eraser, LRect& invalid, bool& anyOutside) {
    constexpr int kNone = -2;
    bool changed = false;
    int runFirst = kNone;
    int runLast = kNone;
    bool runAfterBorder = false;
    int lastBorder = kNone;
    auto removeRun = [&](int& index) {
        const int count = runLast - runFirst + 1;
        if (count > 0) {
            invalid.UnionRect(invalid, RemovePoints(runFirst, count));
            // Entries before the caller's position have gone, so its index moves down to stay on
            // the same point.
            index -= count;
            changed = true;
        }
        runFirst = runLast = kNone;
    };
    for (int i = 0; i < GetPointCount(); ++i) {
        const POINT entry = m_points[static_cast<std::size_t>(i)];
        if (IsGapMark(entry)) {
            // The value -1 matches no border point, so a border point right after a gap does not
            // get a second gap.
            lastBorder = -1;
            continue;
        }
        const int code = Outcode(OffsetToPoint(entry), eraser);
        if (code == 0) {
            if (runFirst == kNone) {
                runFirst = i;
                runAfterBorder = lastBorder >= 0 && lastBorder == i - 1;
                if (!runAfterBorder)
                    lastBorder = kNone;
            }
            runLast = i;
            continue;
        }
        // Border points count as outside too: they remain and keep the stroke alive.
        anyOutside = true;
        if (runFirst != kNone) {
            // The run lies between two border points, so its first entry is reused as the gap.
            // Without it, the two border points would be joined straight across the erased area.
            if (runAfterBorder && code == kOnBorder) {
                m_points[static_cast<std::size_t>(runFirst)] = GapMark;
                ++runFirst;
                changed = true;
            }
            removeRun(i);
        }
        if (code == kOnBorder) {
            const int before = i - 1;
            // Two neighbouring border points have no inside point between them that could become
            // the gap, so one is inserted. This also cuts a segment that runs along an edge.
            if (before >= 0 && lastBorder == before) {
                InsertGap(i);
                ++i;
                changed = true;
            }
            lastBorder = i;
        }
    }
    // The stroke ends inside the eraser: the rest goes without a gap, since no ink follows. The
    // index passed is not used afterwards.
    if (runFirst != kNone) {
        int end = GetPointCount();
        removeRun(end);
    }
    return changed;
}

// With erase FALSE this is a plain hit test and invalid is untouched. Otherwise TRUE means the
// entries changed, and the areas of removed points are added to invalid.
BOOL CStroke::EraseRect(const LRect& eraser, LRect& invalid, BOOL erase) {
    if (!erase)
        return HitTest(eraser);
    bool changed = InsertCrossings(eraser);
    bool anyOutside = false;
    // RemoveInside stands first so that it runs even when crossings were already inserted.
    changed = RemoveInside(eraser, invalid, anyOutside) || changed;
    // Nothing remains outside, so leftover gap marks are cleared as well and the stroke ends up
    // empty.
    if (!anyOutside) {
        changed = changed || !m_points.empty();
        m_points.clear();
    } else if (changed) {
        RecalcBounds();
    }
    return changed ? TRUE : FALSE;
}

// Makes a stroke of the entries from first up to but not including last, with this stroke's pen.
// The origin has to be set before Rebase, and Rebase has to precede Compress, which expects {0, 0}
// in front. The round trip through the codec gives the piece the points it would have after
// loading.
CStroke* CStroke::MakePiece(std::size_t first, std::size_t last) const {
    auto* piece = static_cast<CStroke*>(SafeCreateObject(RUNTIME_CLASS(CStroke)));
    if (!piece)
        return nullptr;
    piece->m_origin = m_origin;
    piece->m_points.assign(m_points.begin() + static_cast<std::ptrdiff_t>(first),
                           m_points.begin() + static_cast<std::ptrdiff_t>(last));
    piece->Rebase();
    piece->m_penWidth = m_penWidth;
    piece->m_color = m_color;
    // A run the encoder cannot hold whole keeps its own points.
    if (!piece->Compress(FALSE) || piece->Decompress(FALSE) == 0)
        piece->RecalcBounds();
    return piece;
}

// Returns FALSE and leaves out alone when there is no gap or a piece cannot be created. With gaps
// but no points, out is emptied and the result is still FALSE. This stroke itself is not changed.
BOOL CStroke::SplitAtGaps(CObList& out) const {
    if (std::none_of(m_points.begin(), m_points.end(), IsGapMark))
        return FALSE;
    std::vector<CStroke*> pieces;
    std::size_t first = 0;
    // The step at i == size closes the last run, which has no gap after it. Entries A, B, gap,
    // gap, C give the runs 0 to 2 and 4 to 5; the empty run between the gaps is skipped.
    for (std::size_t i = 0; i <= m_points.size(); ++i) {
        if (i < m_points.size() && !IsGapMark(m_points[i]))
            continue;
        if (i > first) {
            CStroke* piece = MakePiece(first, i);
            if (!piece) {
                for (CStroke* made : pieces)
                    DeleteWithUndo(made);
                return FALSE;
            }
            pieces.push_back(piece);
        }
        first = i + 1;
    }
    // Touched only after all pieces exist, so a failure halfway does not cost the caller the list.
    out.RemoveAll();
    if (pieces.empty())
        return FALSE;
    for (CStroke* piece : pieces)
        out.AddTail(piece);
    return TRUE;
}

// Two tests must hold: the stroke's bounds cover more than 70 percent of the object, and the
// stroke winds around its centre. For a 5 by 5 object, 17.5 is cut to 17, so at least 18 must be
// covered.
BOOL CStroke::IsLassoed(const LRect& objectRect) const {
    const LPoint centre = CentreOf(objectRect);
    LRect rect = objectRect;
    // A flat object such as a horizontal line has no area to compare; widened on all sides, one of
    // 20 by 0 counts as 22 by 2.
    if (rect.Width() == 0 || rect.Height() == 0)
        rect.InflateRect(1, 1);
    const double area = static_cast<double>(rect.Width()) * rect.Height();
    LRect overlap;
    overlap.IntersectRect(rect, m_bounds);
    const double covered = static_cast<double>(overlap.Width()) * overlap.Height();
    if (covered <= std::trunc(0.7 * area))
        return FALSE;
    return WindsAround(centre);
}

// Adds up the sines of the angles between successive directions from the centre, which come close
// to the angles when the points are dense. Steps of 10 degrees add about 0.174 each and pass the
// limit of about 5.03 at the 29th. Four right-angle steps reach only 4 and do not count as a turn.
// Either direction is accepted, and moving back subtracts.
BOOL CStroke::WindsAround(LPoint centre) const {
    if (m_points.size() < 2)
        return FALSE;
    // A centre of (0, 0) is taken as none given and replaced by the middle of the stroke's own
    // bounds.
    if (centre == LPoint{0, 0})
        centre = CentreOf(m_bounds);
    // Single precision, so that every station decides a replayed lasso alike.
    constexpr float kFullTurn = 6.283f;
    constexpr float kLimit = 0.8f * kFullTurn;
    struct Vector {
        double x, y;
        bool operator==(const Vector&) const = default;
    };
    std::optional<Vector> previous;
    float sum = 0.0f;
    for (const POINT& entry : m_points) {
        if (IsGapMark(entry)) {
            previous.reset();
            continue;
        }
        const LPoint point = OffsetToPoint(entry);
        // Differences and products in double: exact for every 32-bit difference.
        const Vector q{static_cast<double>(std::int64_t{point.x} - centre.x),
                       static_cast<double>(std::int64_t{point.y} - centre.y)};
        if (previous && !(q == *previous)) {
            const Vector& p = *previous;
            const double lengths =
                std::sqrt(p.x * p.x + p.y * p.y) * std::sqrt(q.x * q.x + q.y * q.y);
            // A point exactly on the centre has no direction, so the steps to and from it are left
            // out instead of dividing by zero.
            if (lengths != 0.0) {
                sum = static_cast<float>(sum + (p.x * q.y - p.y * q.x) / lengths);
                // Tested at each step, so a stroke that has gone round far enough still counts if
                // it later turns back.
                if (std::fabs(sum) >= kLimit)
                    return TRUE;
            }
        }
        previous = q;
    }
    return FALSE;
}
