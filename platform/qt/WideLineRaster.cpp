#include "platform/qt/WideLineRaster.h"

#include "platform/DC.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kNoSpan = -1;

// Narrows [t0, t1] to the parameters t with p * t <= q; false when nothing is left.
bool ClipParameter(double p, double q, double& t0, double& t1) {
    if (p == 0)
        return q >= 0;
    const double t = q / p;
    if (p < 0)
        t0 = std::max(t0, t);
    else
        t1 = std::min(t1, t);
    return t0 <= t1;
}

// The raster operation as d' = (d & keep) ^ flip on 0xAARRGGBB pixels: with the pen fixed,
// each bit of the result is 0, 1, the destination's bit or its inverse. The code less one is
// the operation's truth table: bit 3 for pen 1 on destination 1, bit 2 for 1 on 0, bit 1 for
// 0 on 1, bit 0 for 0 on 0. The alpha byte ends at 0xff.
std::pair<QRgb, QRgb> KeepAndFlip(QRgb pen, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        rop2 = R2_COPYPEN;
    const unsigned table = static_cast<unsigned>(rop2 - 1);
    auto pick = [&](unsigned onePen, unsigned zeroPen) {
        return ((table >> onePen & 1u) ? pen : 0u) | ((table >> zeroPen & 1u) ? ~pen : 0u);
    };
    const QRgb onZero = pick(2, 0) & 0xffffffu;
    const QRgb onOne = pick(3, 1) & 0xffffffu;
    return {onZero ^ onOne, onZero | 0xff000000u};
}

} // namespace

void CWideLineRaster::Draw(QImage& image, std::span<const POINT> points, int width, QRgb color,
                           int rop2, const QRegion* clip) {
    if (points.empty() || width < 2 || image.format() != QImage::Format_RGB32)
        return;
    m_bounds = image.rect();
    if (clip)
        m_bounds &= clip->boundingRect();
    if (m_bounds.isEmpty())
        return;
    m_radius = width / 2.0;
    m_offset = width % 2 == 0 ? 0.5 : 0.0;
    if (!PrepareRows(points))
        return;

    // The shape is the union of a disc at every point and the band along every segment. Each
    // segment adds its band with the disc at its first point, which together are convex and
    // so cut each row in one span; the last point adds its disc alone.
    m_spans.clear();
    for (std::size_t i = 1; i < points.size(); ++i)
        AddSegment(points[i - 1], points[i]);
    AddSegment(points.back(), points.back());
    if (m_spans.empty())
        return;
    MergeSpans();

    const auto [keep, flip] = KeepAndFlip(color, rop2);
    if (!clip) {
        ApplySpans(image, m_bounds, keep, flip);
        return;
    }
    for (const QRect& rect : *clip) {
        const QRect part = rect & m_bounds;
        if (!part.isEmpty())
            ApplySpans(image, part, keep, flip);
    }
}

bool CWideLineRaster::PrepareRows(std::span<const POINT> points) {
    int minY = points.front().y;
    int maxY = minY;
    for (const POINT p : points) {
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    const double r = m_radius;
    const double c = m_offset;
    m_top = static_cast<int>(std::max(std::ceil(minY - r - c), double(m_bounds.top())));
    const auto bottom =
        static_cast<int>(std::min(std::floor(maxY + r - c), double(m_bounds.bottom())));
    if (m_top > bottom)
        return false;
    m_lastInRow.assign(static_cast<std::size_t>(bottom - m_top) + 1, kNoSpan);

    // The half-width of a disc's chord by the row's distance k from the centre's row, for the
    // distances that reach a row of the bounds: |k + c| <= r.
    const double reachAbove = std::max(std::ceil(-r - c), double(m_bounds.top() - maxY));
    const double reachBelow = std::min(std::floor(r - c), double(m_bounds.bottom() - minY));
    m_chordFirst = static_cast<int>(reachAbove);
    m_chords.clear();
    for (int k = m_chordFirst; k <= static_cast<int>(reachBelow); ++k) {
        const double dy = k + c;
        const double h = std::sqrt(std::max(0.0, r * r - dy * dy));
        m_chords.push_back(
            {static_cast<int>(std::ceil(-h - c)), static_cast<int>(std::floor(h - c))});
    }
    return true;
}

void CWideLineRaster::AddSegment(POINT from, POINT to) {
    const POINT disc = from;
    // One order for both directions, so a segment and its reverse give the same band.
    POINT a = from;
    POINT b = to;
    if (b.y < a.y || (b.y == a.y && b.x < a.x))
        std::swap(a, b);
    const double r = m_radius;
    const double c = m_offset;
    const double ax = a.x;
    const double ay = a.y;
    const double dx = double(b.x) - ax;
    const double dy = double(b.y) - ay; // 0 or more; dx > 0 when it is 0
    const double length2 = dx * dx + dy * dy;
    const bool band = length2 > 0;

    // Only the part of the segment within reach of the bounds' sample points matters.
    const double reach = r + 1;
    const double xMin = m_bounds.left() + c - reach;
    const double xMax = m_bounds.right() + c + reach;
    const double yMin = m_bounds.top() + c - reach;
    const double yMax = m_bounds.bottom() + c + reach;
    double t0 = 0;
    double t1 = 1;
    const bool inside = std::min(ax, ax + dx) >= xMin && std::max(ax, ax + dx) <= xMax &&
                        ay >= yMin && ay + dy <= yMax;
    if (!inside &&
        (!ClipParameter(-dx, ax - xMin, t0, t1) || !ClipParameter(dx, xMax - ax, t0, t1) ||
         !ClipParameter(-dy, ay - yMin, t0, t1) || !ClipParameter(dy, yMax - ay, t0, t1)))
        return;
    const double firstRow = std::max(std::ceil(ay + t0 * dy - r - c), double(m_top));
    const double lastRow = std::min(std::floor(ay + t1 * dy + r - c),
                                    double(m_top + static_cast<int>(m_lastInRow.size()) - 1));

    // Along the band, row by row: x within r of the axis, x - ax in [axisLow, axisHigh] +
    // ry * slope with ry the row's height above a; and the projection onto the segment
    // within it, x - ax in [projectionLow, projectionHigh] - ry * dy / dx.
    const double rl = r * std::sqrt(length2);
    const double slope = dy > 0 ? dx / dy : 0;
    const double halfWidth = dy > 0 ? rl / dy : kInfinity;
    const double cotangent = dx != 0 ? dy / dx : 0;
    const double projectionLow = dx > 0 ? 0 : dx < 0 ? length2 / dx : -kInfinity;
    const double projectionHigh = dx > 0 ? length2 / dx : dx < 0 ? 0 : kInfinity;
    // The band's rows, between its corners: exact for a horizontal or vertical segment, where
    // it has no other bound; one more each side of a slanted one, whose rows are bounded
    // again one by one.
    int bandFirst = 0;
    int bandLast = -1;
    if (band) {
        const double spread = r * std::abs(dx) / std::sqrt(length2);
        const double slack = dx != 0 && dy != 0 ? 1 : 0;
        bandFirst = static_cast<int>(std::max(std::ceil(ay - spread - c) - slack, firstRow));
        bandLast = static_cast<int>(std::min(std::floor(ay + dy + spread - c) + slack, lastRow));
    }
    const int chordLast = m_chordFirst + static_cast<int>(m_chords.size()) - 1;
    // Pixel ends are rounded relative to a base left of the bounds, where truncation is floor.
    const int boundsLeft = m_bounds.left();
    const int boundsRight = m_bounds.right();
    const int base = boundsLeft - 4;
    const double lowest = m_bounds.left() - 2 + c - ax;
    const double highest = m_bounds.right() + 2 + c - ax;
    const double fromBase = ax - c - base;

    for (int row = static_cast<int>(firstRow); row <= static_cast<int>(lastRow); ++row) {
        int left = std::numeric_limits<int>::max();
        int right = std::numeric_limits<int>::min();
        const int k = row - disc.y;
        if (k >= m_chordFirst && k <= chordLast) {
            const Chord& chord = m_chords[static_cast<std::size_t>(k - m_chordFirst)];
            left = disc.x + chord.left;
            right = disc.x + chord.right;
        }
        if (row >= bandFirst && row <= bandLast) {
            const double ry = row + c - ay;
            const double alongAxis = ry * slope;
            const double alongProjection = -ry * cotangent;
            const double rawLow = std::max(alongAxis - halfWidth, alongProjection + projectionLow);
            const double rawHigh =
                std::min(alongAxis + halfWidth, alongProjection + projectionHigh);
            // Relative to ax, kept a little beyond the bounds once known not to be empty.
            const double bandLow = std::clamp(rawLow, lowest, highest);
            const double bandHigh = std::clamp(rawHigh, lowest, highest);
            // Pixels x with bandLow <= x + c - ax <= bandHigh, none when the band misses the row
            // (without a branch, which would be taken at random).
            const double low = bandLow + fromBase;
            int ceiling = static_cast<int>(low);
            ceiling += ceiling < low;
            const bool hit = rawLow <= rawHigh;
            left = std::min(left, hit ? base + ceiling : left);
            right = std::max(right, hit ? base + static_cast<int>(bandHigh + fromBase) : right);
        }
        left = std::max(left, boundsLeft);
        right = std::min(right, boundsRight);
        if (left <= right)
            AddSpan(row, left, right);
    }
}

void CWideLineRaster::AddSpan(int y, int left, int right) {
    // Neighbouring segments mostly overlap: grow the row's last span when the new one meets
    // it, and keep the spans for MergeSpans few.
    int& last = m_lastInRow[static_cast<std::size_t>(y - m_top)];
    if (last != kNoSpan) {
        Span& span = m_spans[static_cast<std::size_t>(last)];
        if (left <= span.right + 1 && right + 1 >= span.left) {
            span.left = std::min(span.left, left);
            span.right = std::max(span.right, right);
            return;
        }
    }
    last = static_cast<int>(m_spans.size());
    m_spans.push_back({y, left, right});
}

void CWideLineRaster::MergeSpans() {
    // Spans come segment by segment; a counting sort puts them in rows, then each row's few
    // spans are sorted by their left end and merged.
    int top = m_spans.front().y;
    int bottom = top;
    for (const Span& span : m_spans) {
        top = std::min(top, span.y);
        bottom = std::max(bottom, span.y);
    }
    m_rowStarts.assign(static_cast<std::size_t>(bottom - top) + 2, 0);
    for (const Span& span : m_spans)
        ++m_rowStarts[static_cast<std::size_t>(span.y - top) + 1];
    for (std::size_t row = 1; row < m_rowStarts.size(); ++row)
        m_rowStarts[row] += m_rowStarts[row - 1];
    m_sorted.resize(m_spans.size());
    for (const Span& span : m_spans)
        m_sorted[m_rowStarts[static_cast<std::size_t>(span.y - top)]++] = span;

    // m_rowStarts[row] now holds the end of the row's spans.
    m_spans.clear();
    std::size_t begin = 0;
    for (std::size_t row = 0; row + 1 < m_rowStarts.size(); ++row) {
        const auto end = static_cast<std::size_t>(m_rowStarts[row]);
        Span* const first = m_sorted.data() + begin;
        Span* const last = m_sorted.data() + end;
        begin = end;
        if (first == last)
            continue;
        std::sort(first, last, [](const Span& p, const Span& q) { return p.left < q.left; });
        Span merged = *first;
        for (const Span* span = first + 1; span != last; ++span) {
            if (span->left <= merged.right + 1) {
                merged.right = std::max(merged.right, span->right);
            } else {
                m_spans.push_back(merged);
                merged = *span;
            }
        }
        m_spans.push_back(merged);
    }
}

void CWideLineRaster::ApplySpans(QImage& image, const QRect& rect, QRgb keep, QRgb flip) const {
    auto span = std::lower_bound(m_spans.begin(), m_spans.end(), rect.top(),
                                 [](const Span& s, int y) { return s.y < y; });
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (; span != m_spans.end() && span->y <= rect.bottom(); ++span) {
        const int left = std::max(span->left, rect.left());
        const int right = std::min(span->right, rect.right());
        auto* line = reinterpret_cast<QRgb*>(bits + span->y * stride);
        for (int x = left; x <= right; ++x)
            line[x] = (line[x] & keep) ^ flip;
    }
}
