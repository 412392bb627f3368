// Converts between document units (32-bit) and device pixels (16-bit): a logical rectangle
// of the document shown in a device rectangle, at one scale for both axes that fits the whole
// logical rectangle, centred (or at separate scales, stretched to fit). Also draws the few
// primitives the object family draws in document units.
//
// Mapped device values outside -32766..32767 become 0x8001 (ClampToShort). The drawing
// operations instead clip in wide arithmetic against the 16-bit range, so that a line with
// an end far off the device is drawn where its visible part lies.
#pragma once

#include "model/LRect.h"
#include "platform/DC.h"
#include "platform/Object.h"
#include "platform/Wnd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

class CCoordMapper : public CObject {
public:
    // Device and logical rectangle (0, 0, 1000, 1000).
    CCoordMapper();
    // A missing device rectangle is (0, 0, 1000, 1000); a missing logical one takes the
    // device rectangle's numbers.
    CCoordMapper(const RECT* device, const LRect* logical);
    // The window's client rectangle, as device and as logical rectangle.
    explicit CCoordMapper(const CWnd& window);

    // Recomputes the scales and origins; stretch gives each axis its own scale. Answers 0
    // when a rectangle has no width or height: the scales are then 1 and the origins stay.
    WORD Recalc(BOOL stretch);
    void StretchToFit() { Recalc(TRUE); }

    void SetDeviceRect(const RECT& device);
    void SetDeviceRect(const CWnd& window);
    // (0, 0, horizontal resolution, vertical resolution) of the context, for printing.
    void SetDeviceFromDC(const CDC& dc);
    const RECT& GetDeviceRect() const { return m_device; }
    void SetLogicalRect(const LRect& logical);
    const LRect& GetLogicalRect() const { return m_logical; }

    // Moves the logical rectangle by (dx, dy) and answers in (outX, outY) how far the picture
    // moves on the device (new device origin minus old), ready for a window scroll.
    void ScrollBy(std::int32_t dx, std::int32_t dy, std::int16_t& outX, std::int16_t& outY);
    void ScrollBy(LSize offset, std::int16_t& outX, std::int16_t& outY) {
        ScrollBy(offset.cx, offset.cy, outX, outY);
    }

    // Lengths use the y scale: pen widths and font heights.
    std::int16_t LogToDevLength(std::int32_t length) const;
    void LogToDev(std::int32_t x, std::int32_t y, std::int16_t& outX, std::int16_t& outY) const;
    POINT LogToDevPoint(LPoint point) const;
    // sizeMode 0 maps both corners; 1 maps the top-left corner and adds the mapped width
    // and height (16-bit sums).
    RECT LogToDevRect(const LRect& rect, BOOL sizeMode) const;

    std::int16_t DevToLogLength(std::int16_t length) const;
    std::int32_t DevToLogLength32(std::int16_t length) const;
    void DevToLog(std::int16_t x, std::int16_t y, std::int32_t& outX, std::int32_t& outY) const;
    LPoint DevToLogPoint(POINT point) const;
    LRect DevToLogRect(const RECT& rect, BOOL sizeMode) const;

    // Whether any of rect lies in the device rectangle; a rectangle of no width or height
    // counts as widened by 1 on every side, so points and lines are not culled.
    BOOL IsVisible(const LRect& rect) const;
    // While a cull rectangle (logical units) is set, IsVisible also asks that rect meet it: a
    // view that repaints part of its page area leaves out what lies away from that part. Null
    // clears it.
    void SetCullRect(const LRect* cull);

    // Draws packed stroke points, offsets from (originX, originY), with the current pen:
    // one polyline per piece between GapMark entries, points that land on
    // the pixel stored last left out, and a piece of one pixel drawn as a dot.
    void DrawPolyline(CDC& dc, std::span<const POINT> points, std::int32_t originX,
                      std::int32_t originY) const;
    // Fills the mapped rectangle including its right and bottom edge.
    void FillLogRect(CDC& dc, const LRect& rect, const CBrush& brush) const;
    void DrawLogRectFrame(CDC& dc, const LRect& rect) const;
    void MoveTo(CDC& dc, std::int32_t x, std::int32_t y) const;
    void MoveTo(CDC& dc, LPoint point) const { MoveTo(dc, point.x, point.y); }
    void LineTo(CDC& dc, std::int32_t x, std::int32_t y) const;
    void LineTo(CDC& dc, LPoint point) const { LineTo(dc, point.x, point.y); }

    // Text in logical units, on a context whose font is in device pixels.
    // The context's extent of the text, both numbers in logical units; (0, 0) without a
    // context.
    LSize GetTextExtent(const CDC* dc, std::string_view text) const;
    // ExtTextOut at the mapped point, with the clip rectangle mapped corner by corner and no
    // spacing array; FALSE without a context.
    BOOL ExtTextOut(CDC* dc, LPoint point, UINT options, const LRect* clip,
                    std::string_view text) const;
    // The context's metrics with every length in logical units (saturated to 16 bits); FALSE
    // when either argument is missing.
    BOOL GetTextMetrics(const CDC* dc, TEXTMETRIC* out) const;
    // A font for the device: the LOGFONT with its height mapped by LogToDevLength and its
    // width likewise unless it is 0. The caller owns it; null when it cannot be created.
    std::unique_ptr<CFont> CreateDeviceFont(const LOGFONT& logFont) const;

    // A device position in wide arithmetic, before narrowing.
    struct WidePoint {
        std::int64_t x = 0;
        std::int64_t y = 0;
        friend bool operator==(const WidePoint&, const WidePoint&) = default;
    };

    // The device position of point before narrowing to 16 bits.
    WidePoint LogToDevWide(LPoint point) const { return Wide(point.x, point.y); }

private:
    std::int64_t WideX(std::int32_t x) const;
    std::int64_t WideY(std::int32_t y) const;
    WidePoint Wide(std::int32_t x, std::int32_t y) const { return {WideX(x), WideY(y)}; }

    RECT m_device;
    LRect m_logical;
    std::int16_t m_deviceExtX = 1;
    std::int16_t m_deviceExtY = 1;
    LSize m_logicalExt{1, 1};
    std::int32_t m_deviceOrgX = 0;
    std::int32_t m_deviceOrgY = 0;
    std::int32_t m_logicalOrgX = 0;
    std::int32_t m_logicalOrgY = 0;
    std::optional<LRect> m_cull;

    // Where MoveTo and LineTo left the pen, unclipped, and where they left the context; a
    // context moved by someone else since is drawn from its own position.
    mutable WidePoint m_penWide;
    mutable POINT m_penDevice{NoValue16, NoValue16};
    mutable bool m_hasPen = false;
};
