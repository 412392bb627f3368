#include "platform/qt/WideLineRaster.h"

#include "platform/DC.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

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

    m_spans.clear();
    if (points.size() == 1)
        AddCapsule(points[0], points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        AddCapsule(points[i - 1], points[i]);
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

void CWideLineRaster::AddCapsule(POINT a, POINT b) {
    // One order for both directions, so a line and its reverse give the same pixels.
    if (b.y < a.y || (b.y == a.y && b.x < a.x))
        std::swap(a, b);
    const double r = m_radius;
    const double c = m_offset;
    const double ax = a.x;
    const double ay = a.y;
    const double bx = b.x;
    const double by = b.y;
    const double dx = bx - ax;
    const double dy = by - ay; // 0 or more
    const double length2 = dx * dx + dy * dy;
    const double rl = r * std::sqrt(length2);

    // Only the part of the segment within reach of the bounds' sample points matters.
    const double reach = r + 1;
    const double xMin = m_bounds.left() + c - reach;
    const double xMax = m_bounds.right() + c + reach;
    const double yMin = m_bounds.top() + c - reach;
    const double yMax = m_bounds.bottom() + c + reach;
    double t0 = 0;
    double t1 = 1;
    if (!ClipParameter(-dx, ax - xMin, t0, t1) || !ClipParameter(dx, xMax - ax, t0, t1) ||
        !ClipParameter(-dy, ay - yMin, t0, t1) || !ClipParameter(dy, yMax - ay, t0, t1))
        return;
    const double top = std::max(std::ceil(ay + t0 * dy - r - c), double(m_bounds.top()));
    const double bottom = std::min(std::floor(ay + t1 * dy + r - c), double(m_bounds.bottom()));
    const double leftmost = m_bounds.left();
    const double rightmost = m_bounds.right();

    for (int row = static_cast<int>(top); row <= static_cast<int>(bottom); ++row) {
        const double y = row + c;
        const double ry = y - ay;
        double low = kInfinity;
        double high = -kInfinity;
        auto disc = [&](double px, double py) {
            const double h2 = r * r - (y - py) * (y - py);
            if (h2 < 0)
                return;
            const double h = std::sqrt(h2);
            low = std::min(low, px - h);
            high = std::max(high, px + h);
        };
        disc(ax, ay);
        if (length2 > 0) {
            disc(bx, by);
            // The band between the ends: within r of the axis, projecting inside the segment.
            double bandLow = -kInfinity;
            double bandHigh = kInfinity;
            bool inBand = true;
            if (dy > 0) {
                bandLow = ax + (ry * dx - rl) / dy;
                bandHigh = ax + (ry * dx + rl) / dy;
            } else {
                inBand = std::abs(ry) <= r;
            }
            if (dx > 0) {
                bandLow = std::max(bandLow, ax - ry * dy / dx);
                bandHigh = std::min(bandHigh, ax + (length2 - ry * dy) / dx);
            } else if (dx < 0) {
                bandLow = std::max(bandLow, ax + (length2 - ry * dy) / dx);
                bandHigh = std::min(bandHigh, ax - ry * dy / dx);
            } else {
                inBand = inBand && ry >= 0 && ry <= dy;
            }
            if (inBand && bandLow <= bandHigh) {
                low = std::min(low, bandLow);
                high = std::max(high, bandHigh);
            }
        }
        const double left = std::max(std::ceil(low - c), leftmost);
        const double right = std::min(std::floor(high - c), rightmost);
        if (left <= right)
            m_spans.push_back({row, static_cast<int>(left), static_cast<int>(right)});
    }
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
