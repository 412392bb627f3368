// A device context that draws nothing and records every call as one line of text, for tests
// of drawing code. Lines read like "LineTo 10,20" or "Polyline 0,0 5,5 9,0".
#pragma once

#include "platform/DC.h"

#include <string>
#include <vector>

class CRecordingDC final : public CDC {
public:
    struct Capabilities {
        int width = 640;
        int height = 480;
        int logPixels = 96;
        bool printing = false;
    };

    CRecordingDC() = default;
    explicit CRecordingDC(const Capabilities& capabilities) : m_caps(capabilities) {}

    const std::vector<std::string>& Calls() const { return m_calls; }
    // Only the calls that draw, without tool selections and state changes.
    std::vector<std::string> DrawingCalls() const;
    void Clear() { m_calls.clear(); }

protected:
    void OnSelectPen(const LOGPEN& pen) override;
    void OnSelectBrush(const LOGBRUSH& brush) override;
    void OnSetROP2(int mode) override;
    void OnSetBackground(int mode, COLORREF color) override;
    void OnMoveTo(POINT point) override;
    void OnLine(POINT from, POINT to) override;
    void OnPolyline(std::span<const POINT> points) override;
    void OnRectangle(const RECT& rect) override;
    void OnEllipse(const RECT& rect) override;
    void OnFillRect(const RECT& rect, const LOGBRUSH& brush) override;
    void OnFrameRect(const RECT& rect, const LOGBRUSH& brush) override;
    void OnSetPixel(POINT point, COLORREF color) override;
    int DeviceCaps(int index) const override;
    void OnDrawBitmap(const CDeviceBitmap& bitmap, POINT at) override;
    void OnStretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) override;
    BOOL Printing() const override { return m_caps.printing; }

private:
    Capabilities m_caps;
    std::vector<std::string> m_calls;
};
