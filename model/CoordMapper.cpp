/*
 * Maps between a 32-bit logical rectangle and a 16-bit device rectangle, and draws through that
 * mapping. Recalc turns the two rectangles into extents and origins; a conversion then scales by
 * the extents and adds the origin of its direction. Point and rectangle conversions narrow their
 * result at once, whereas drawing works on 64-bit positions and clips or saturates them before
 * narrowing. MoveTo and LineTo also share a remembered unclipped pen, which LineTo checks against
 * the context's own position.
 */
#include "model/CoordMapper.h"

#include "model/MulDiv32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using WidePoint = CCoordMapper::WidePoint;

// The device values ClampToShort lets through; drawing clips against this box.
constexpr std::int64_t kDeviceMin = -32766;
constexpr std::int64_t kDeviceMax = 32767;

// a * b / c rounded half away from zero, as MulDiv32 rounds, without its 32-bit limit.
// c is not 0.
std::int64_t MulDivWide(std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t divisor = c;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(product));
    const std::uint64_t divisorMagnitude = static_cast<std::uint64_t>(std::llabs(divisor));
    std::uint64_t quotient = magnitude / divisorMagnitude;
    // The threshold is half the divisor rounded up, so ties round away from zero: for -7 * 1 / 2
    // the quotient is 3, the remainder 1 and the threshold 1, which gives 4 and, with the sign put
    // back, -4.
    if (magnitude % divisorMagnitude >= (divisorMagnitude + 1) / 2)
        ++quotient;
    const auto value = static_cast<std::int64_t>(quotient);
    return (product < 0) != (divisor < 0) ? -value : value;
}

bool Inside(const WidePoint& p) {
    return p.x >= kDeviceMin && p.x <= kDeviceMax && p.y >= kDeviceMin && p.y <= kDeviceMax;
}

// p has to pass Inside first; the casts would wrap a farther value onto an unrelated pixel, 65546
// onto 10.
POINT Narrow(const WidePoint& p) {
    return {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
}

// Clips the segment a-b to the device box (Liang-Barsky). Answers false when no part of it
// lies in the box; ends inside the box are left exactly as they are.
bool ClipSegment(WidePoint& a, WidePoint& b) {
    if (Inside(a) && Inside(b))
        return true;
    const double dx = static_cast<double>(b.x - a.x);
    const double dy = static_cast<double>(b.y - a.y);
    double t0 = 0.0;
    double t1 = 1.0;
    // Cuts the range t0..t1 of the segment against one side of the box. q is the distance of a
    // from that side, negative when a lies beyond it. A negative p means the segment is coming in,
    // which can raise t0; a positive p means it is going out, which can lower t1. Once the two
    // would cross, nothing is left.
    auto edge = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const double ax = static_cast<double>(a.x);
    const double ay = static_cast<double>(a.y);
    // From (-40000, 0) to (40000, 0) the left side gives t0 = 7234 / 80000 and the right side t1 =
    // 72767 / 80000, so the ends become x = -32766 and x = 32767.
    if (!edge(-dx, ax - kDeviceMin) || !edge(dx, kDeviceMax - ax) || !edge(-dy, ay - kDeviceMin) ||
        !edge(dy, kDeviceMax - ay))
        return false;
    auto at = [&](double t) {
        const auto x = static_cast<std::int64_t>(std::llround(ax + t * dx));
        const auto y = static_cast<std::int64_t>(std::llround(ay + t * dy));
        // Floating-point rounding could land just past a side, and the callers narrow the result
        // without testing it again.
        return WidePoint{std::clamp(x, kDeviceMin, kDeviceMax),
                         std::clamp(y, kDeviceMin, kDeviceMax)};
    };
    const WidePoint start = t0 > 0.0 ? at(t0) : a;
    const WidePoint end = t1 < 1.0 ? at(t1) : b;
    a = start;
    b = end;
    return true;
}

// One pixel with the current pen and raster operation, leaving the current position alone.
void DrawDot(CDC& dc, POINT p) {
    const POINT position = dc.MoveTo(p);
    // LineTo leaves out its end pixel, so a line one pixel long paints p alone. At the right limit
    // it runs left, because x + 1 would not fit 16 bits.
    dc.LineTo(p.x == kDeviceMax ? p.x - 1 : p.x + 1, p.y);
    dc.MoveTo(position);
}

std::int32_t Centre(std::int32_t low, std::int32_t high) {
    return Wrap32Add(low, high) / 2;
}

} // namespace

CCoordMapper::CCoordMapper() : CCoordMapper(nullptr, nullptr) {}

// The default for m_logical reads m_device, which works because the class declares m_device first.
CCoordMapper::CCoordMapper(const RECT* device, const LRect* logical)
    : m_device(device ? *device : RECT{0, 0, 1000, 1000}),
      m_logical(logical ? *logical
                        : LRect(m_device.left, m_device.top, m_device.right, m_device.bottom)) {
    Recalc(FALSE);
}

CCoordMapper::CCoordMapper(const CWnd& window) {
    window.GetClientRect(m_device);
    m_logical = LRect(m_device.left, m_device.top, m_device.right, m_device.bottom);
    Recalc(FALSE);
}

// Scales the logical rectangle to the device rectangle and puts its centre on the device centre.
// Without stretch, logical 8500 by 11000 on device 850 by 1000, both from (0, 0), gives device
// extents 773 by 1000; the logical centre 4250 scales to 387, so m_deviceOrgX is 425 - 387 = 38.
WORD CCoordMapper::Recalc(BOOL stretch) {
    const std::int32_t logicalCentreX = Centre(m_logical.left, m_logical.right);
    const std::int32_t logicalCentreY = Centre(m_logical.top, m_logical.bottom);
    const std::int16_t deviceCentreX =
        static_cast<std::int16_t>(Wrap16Add(m_device.left, m_device.right) / 2);
    const std::int16_t deviceCentreY =
        static_cast<std::int16_t>(Wrap16Add(m_device.top, m_device.bottom) / 2);

    const std::int32_t logicalWidth = m_logical.Width();
    const std::int32_t logicalHeight = m_logical.Height();
    const std::int16_t deviceWidth = Wrap16Sub(m_device.right, m_device.left);
    const std::int16_t deviceHeight = Wrap16Sub(m_device.bottom, m_device.top);

    if (logicalWidth == 0 || logicalHeight == 0 || deviceWidth == 0 || deviceHeight == 0) {
        m_logicalExt = {1, 1};
        m_deviceExtX = m_deviceExtY = 1;
        return 0;
    }

    m_logicalExt = {logicalWidth, logicalHeight};
    if (stretch) {
        m_deviceExtX = deviceWidth;
        m_deviceExtY = deviceHeight;
    } else {
        // Widened products: 32-bit ones overflow for large documents.
        const std::int64_t wide = std::llabs(logicalWidth) * std::int64_t{std::abs(deviceHeight)};
        const std::int64_t tall = std::llabs(logicalHeight) * std::int64_t{std::abs(deviceWidth)};
        // Compares the ratios of logical to device size by cross-multiplying, so no precision is
        // lost. The axis with the larger ratio fills its device side and the other extent follows
        // from it; a tie goes to the height.
        if (wide > tall) {
            m_deviceExtX = deviceWidth;
            m_deviceExtY = Wrap16(MulDiv32(logicalHeight, deviceWidth, logicalWidth));
        } else {
            m_deviceExtY = deviceHeight;
            m_deviceExtX = Wrap16(MulDiv32(logicalWidth, deviceHeight, logicalHeight));
        }
    }

    // Subtracting the scaled centre makes the centres coincide when the origin is added back. The
    // logical origins serve the opposite direction and are rounded on their own, so a round trip
    // need not return the exact starting value.
    m_deviceOrgX =
        Wrap32Sub(deviceCentreX, MulDiv32(logicalCentreX, m_deviceExtX, m_logicalExt.cx));
    m_deviceOrgY =
        Wrap32Sub(deviceCentreY, MulDiv32(logicalCentreY, m_deviceExtY, m_logicalExt.cy));
    m_logicalOrgX =
        Wrap32Sub(logicalCentreX, MulDiv32(deviceCentreX, m_logicalExt.cx, m_deviceExtX));
    m_logicalOrgY =
        Wrap32Sub(logicalCentreY, MulDiv32(deviceCentreY, m_logicalExt.cy, m_deviceExtY));
    return 1;
}

// Like the other setters and ScrollBy, this ends in a uniform fit, so an earlier StretchToFit has
// to be repeated afterwards.
void CCoordMapper::SetDeviceRect(const RECT& device) {
    m_device = device;
    Recalc(FALSE);
}

void CCoordMapper::SetDeviceRect(const CWnd& window) {
    RECT client;
    window.GetClientRect(client);
    SetDeviceRect(client);
}

void CCoordMapper::SetDeviceFromDC(const CDC& dc) {
    SetDeviceRect({0, 0, Wrap16(dc.GetDeviceCaps(HORZRES)), Wrap16(dc.GetDeviceCaps(VERTRES))});
}

void CCoordMapper::SetLogicalRect(const LRect& logical) {
    m_logical = logical;
    Recalc(FALSE);
}

void CCoordMapper::ScrollBy(std::int32_t dx, std::int32_t dy, std::int16_t& outX,
                            std::int16_t& outY) {
    // The shift is the difference of two rounded origins, not dx scaled, so small scrolls add up
    // to what is drawn. At 10 units a pixel with the logical centre at 500, a first dx of 4
    // answers 0 and a second -1; scaling 4 would give 0 both times.
    const std::int32_t oldX = m_deviceOrgX;
    const std::int32_t oldY = m_deviceOrgY;
    m_logical.OffsetRect(dx, dy);
    Recalc(FALSE);
    outX = ClampToShort(Wrap32Sub(m_deviceOrgX, oldX));
    outY = ClampToShort(Wrap32Sub(m_deviceOrgY, oldY));
}

std::int16_t CCoordMapper::LogToDevLength(std::int32_t length) const {
    return ClampToShort(MulDiv32(length, m_deviceExtY, m_logicalExt.cy));
}

void CCoordMapper::LogToDev(std::int32_t x, std::int32_t y, std::int16_t& outX,
                            std::int16_t& outY) const {
    outX = ClampToShort(Wrap32Add(MulDiv32(x, m_deviceExtX, m_logicalExt.cx), m_deviceOrgX));
    outY = ClampToShort(Wrap32Add(MulDiv32(y, m_deviceExtY, m_logicalExt.cy), m_deviceOrgY));
}

POINT CCoordMapper::LogToDevPoint(LPoint point) const {
    POINT device;
    LogToDev(point.x, point.y, device.x, device.y);
    return device;
}

// Mapped corners let adjoining rectangles share an edge, while size mode gives equal sizes equal
// pixels at any position. At 10 units a pixel and origin 0, a width of 14 starting at 0 or at 4
// maps to 0..1 or 0..2, but is 1 pixel wide both times in size mode.
RECT CCoordMapper::LogToDevRect(const LRect& rect, BOOL sizeMode) const {
    RECT device;
    LogToDev(rect.left, rect.top, device.left, device.top);
    if (!sizeMode) {
        LogToDev(rect.right, rect.bottom, device.right, device.bottom);
        return device;
    }
    device.right =
        Wrap16Add(device.left, ClampToShort(MulDiv32(rect.Width(), m_deviceExtX, m_logicalExt.cx)));
    device.bottom =
        Wrap16Add(device.top, ClampToShort(MulDiv32(rect.Height(), m_deviceExtY, m_logicalExt.cy)));
    return device;
}

std::int16_t CCoordMapper::DevToLogLength(std::int16_t length) const {
    return ClampToShort(DevToLogLength32(length));
}

std::int32_t CCoordMapper::DevToLogLength32(std::int16_t length) const {
    return MulDiv32(length, m_logicalExt.cy, m_deviceExtY);
}

void CCoordMapper::DevToLog(std::int16_t x, std::int16_t y, std::int32_t& outX,
                            std::int32_t& outY) const {
    outX = Wrap32Add(MulDiv32(x, m_logicalExt.cx, m_deviceExtX), m_logicalOrgX);
    outY = Wrap32Add(MulDiv32(y, m_logicalExt.cy, m_deviceExtY), m_logicalOrgY);
}

LPoint CCoordMapper::DevToLogPoint(POINT point) const {
    LPoint logical;
    DevToLog(point.x, point.y, logical.x, logical.y);
    return logical;
}

LRect CCoordMapper::DevToLogRect(const RECT& rect, BOOL sizeMode) const {
    LRect logical;
    DevToLog(rect.left, rect.top, logical.left, logical.top);
    if (!sizeMode) {
        DevToLog(rect.right, rect.bottom, logical.right, logical.bottom);
        return logical;
    }
    logical.right = Wrap32Add(
        logical.left, MulDiv32(Wrap16Sub(rect.right, rect.left), m_logicalExt.cx, m_deviceExtX));
    logical.bottom = Wrap32Add(
        logical.top, MulDiv32(Wrap16Sub(rect.bottom, rect.top), m_logicalExt.cy, m_deviceExtY));
    return logical;
}

BOOL CCoordMapper::IsVisible(const LRect& rect) const {
    // Normalised, so that a mirrored mapping (a reversed logical rectangle) culls correctly.
    LRect visible = DevToLogRect(m_device, FALSE);
    visible.NormalizeRect();
    LRect target = rect;
    if (target.Width() == 0 || target.Height() == 0)
        target.InflateRect(1, 1);
    if (m_cull) {
        LRect cull = *m_cull;
        cull.NormalizeRect();
        // Shrinks visible to the common part, so rect has to meet the device and the cull
        // rectangle in the same place.
        if (!visible.IntersectRect(visible, cull))
            return FALSE;
    }
    LRect overlap;
    return overlap.IntersectRect(visible, target);
}

void CCoordMapper::SetCullRect(const LRect* cull) {
    m_cull = cull ? std::optional<LRect>(*cull) : std::nullopt;
}

// The formula of LogToDev in 64 bits, so a position far off the device keeps its true distance for
// clipping.
std::int64_t CCoordMapper::WideX(std::int32_t x) const {
    return MulDivWide(x, m_deviceExtX, m_logicalExt.cx) + m_deviceOrgX;
}

std::int64_t CCoordMapper::WideY(std::int32_t y) const {
    return MulDivWide(y, m_deviceExtY, m_logicalExt.cy) + m_deviceOrgY;
}

void CCoordMapper::DrawPolyline(CDC& dc, std::span<const POINT> points, std::int32_t originX,
                                std::int32_t originY) const {
    // One buffer for every call; when it cannot grow, nothing is drawn.
    thread_local std::vector<POINT> run;
    run.clear();
    try {
        // The buffer keeps its capacity between calls. A run holds no more entries than this
        // reserves, so the later push_back calls do not allocate.
        run.reserve(points.size() + 1);
    } catch (const std::bad_alloc&) {
        return;
    }

    // The last stored device point is remembered across gaps, as the window system would
    // see the same pixel twice.
    POINT lastStored{NoValue16, NoValue16};
    auto store = [&](POINT p) {
        if (p == lastStored)
            return;
        run.push_back(p);
        lastStored = p;
    };
    // Ends the current run. An empty run draws nothing, so repeated gap marks have no effect.
    auto flush = [&] {
        if (run.size() >= 2)
            dc.Polyline(run);
        else if (run.size() == 1)
            DrawDot(dc, run.front());
        run.clear();
    };

    WidePoint previous;
    bool inPiece = false;
    for (const POINT& point : points) {
        if (point == GapMark) {
            flush();
            inPiece = false;
            continue;
        }
        const WidePoint current = Wide(Wrap32Add(originX, point.x), Wrap32Add(originY, point.y));
        // The first point of a piece has no segment yet; if it lies outside, clipping the next
        // segment supplies the point of entry.
        if (!inPiece) {
            if (Inside(current))
                store(Narrow(current));
        } else if (Inside(previous) && Inside(current)) {
            store(Narrow(current));
        } else {
            // At least one end is outside. A segment going out stores its exit point and ends the
            // run, one coming in starts a run at its entry point, and one that crosses the box
            // from outside to outside does both.
            WidePoint from = previous;
            WidePoint to = current;
            if (ClipSegment(from, to)) {
                if (!Inside(previous)) {
                    flush(); // the piece comes back into the device range
                    store(Narrow(from));
                }
                store(Narrow(to));
                if (!Inside(current))
                    flush(); // the piece leaves the device range
            }
        }
        // Kept unclipped even when outside, since the next segment is clipped along its true
        // direction.
        previous = current;
        inPiece = true;
    }
    flush();
}

// FillRect leaves out the right and bottom sides, hence the + 1. It is added in 64 bits before
// saturating, so an edge at 32767 stays there instead of wrapping.
void CCoordMapper::FillLogRect(CDC& dc, const LRect& rect, const CBrush& brush) const {
    // Sides beyond the device range are held at its edge, so a rectangle running off the
    // device fills its visible part.
    const RECT device{SaturateToShort(WideX(rect.left)), SaturateToShort(WideY(rect.top)),
                      SaturateToShort(WideX(rect.right) + 1),
                      SaturateToShort(WideY(rect.bottom) + 1)};
    dc.FillRect(device, brush);
}

void CCoordMapper::DrawLogRectFrame(CDC& dc, const LRect& rect) const {
    MoveTo(dc, rect.left, rect.top);
    LineTo(dc, rect.right, rect.top);
    LineTo(dc, rect.right, rect.bottom);
    LineTo(dc, rect.left, rect.bottom);
    LineTo(dc, rect.left, rect.top);
}

void CCoordMapper::MoveTo(CDC& dc, std::int32_t x, std::int32_t y) const {
    // The context gets the saturated position while m_penWide keeps the true one. Reading the
    // position back gives LineTo the exact value to compare with.
    m_penWide = Wide(x, y);
    dc.MoveTo(SaturateToShort(m_penWide.x), SaturateToShort(m_penWide.y));
    m_penDevice = dc.GetCurrentPosition();
    m_hasPen = true;
}

void CCoordMapper::LineTo(CDC& dc, std::int32_t x, std::int32_t y) const {
    // If the context still stands where this mapper left it, the line starts at the unclipped pen;
    // otherwise the context's own position counts.
    const POINT position = dc.GetCurrentPosition();
    WidePoint from =
        m_hasPen && position == m_penDevice ? m_penWide : WidePoint{position.x, position.y};
    const WidePoint target = Wide(x, y);
    WidePoint to = target;
    if (ClipSegment(from, to)) {
        const POINT start = Narrow(from);
        if (start != dc.GetCurrentPosition())
            dc.MoveTo(start);
        dc.LineTo(Narrow(to));
    }
    // Recorded even when nothing was drawn: after a line from x = 40000 to 50000 the next one, to
    // 0, is clipped from 50000 and enters the device at the right height.
    m_penWide = target;
    m_penDevice = dc.GetCurrentPosition();
    m_hasPen = true;
}

// Text in logical units.

LSize CCoordMapper::GetTextExtent(const CDC* dc, std::string_view text) const {
    if (!dc)
        return {0, 0};
    const SIZE extent = dc->GetTextExtent(text);
    return {DevToLogLength32(extent.cx), DevToLogLength32(extent.cy)};
}

BOOL CCoordMapper::ExtTextOut(CDC* dc, LPoint point, UINT options, const LRect* clip,
                              std::string_view text) const {
    if (!dc)
        return FALSE;
    const POINT at = LogToDevPoint(point);
    RECT rect;
    if (clip)
        rect = LogToDevRect(*clip, FALSE);
    return dc->ExtTextOut(at.x, at.y, options, clip ? &rect : nullptr, text);
}

BOOL CCoordMapper::GetTextMetrics(const CDC* dc, TEXTMETRIC* out) const {
    if (!dc || !out)
        return FALSE;
    if (!dc->GetTextMetrics(*out))
        return FALSE;
    // Saturates, because DevToLogLength would replace a length that is too large with the
    // out-of-range marker.
    auto toLogical = [this](std::int16_t& length) {
        length = SaturateToShort(DevToLogLength32(length));
    };
    toLogical(out->tmHeight);
    toLogical(out->tmAscent);
    toLogical(out->tmDescent);
    toLogical(out->tmInternalLeading);
    toLogical(out->tmExternalLeading);
    toLogical(out->tmAveCharWidth);
    toLogical(out->tmMaxCharWidth);
    toLogical(out->tmOverhang);
    return TRUE;
}

std::unique_ptr<CFont> CCoordMapper::CreateDeviceFont(const LOGFONT& logFont) const {
    LOGFONT device = logFont;
    device.lfHeight = LogToDevLength(logFont.lfHeight);
    // A width of 0 lets the font mapper choose one to suit the height, so it has to stay 0.
    if (logFont.lfWidth != 0)
        device.lfWidth = LogToDevLength(logFont.lfWidth);
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&device))
        return nullptr;
    return font;
}
