// A device context that draws nothing and records every call as one line of text, for tests
// of drawing code. Lines read like "LineTo 10,20" or "Polyline 0,0 5,5 9,0"; brushes like
// "solid #ffff80", "hatch3 #808080", "pattern 8x8" or "hollow"; text and fonts like
//   Font -167,0,0,0,400,0,0,0,0,0,0,0,0x22,"Arial"   (the LOGFONT the font was made from)
//   TextColor #ff0000
//   ExtTextOut 10,20 clipped,opaque 0,0,50,30 "ab" advances 5,6
//   BitBlt 10,20 30x40 from 0,0 rop 0x00990066
//   InvertRect 0,0,50,30
//   DrawFocusRect 0,0,50,30
// A memory surface is a recording context of its own, with its size in its first line
// ("Surface 30x40").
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
    void OnInvertRect(const RECT& rect) override;
    void OnDrawFocusRect(const RECT& rect) override;
    void OnSelectFont(const CRealizedFont& font) override;
    void OnSetTextColor(COLORREF color) override;
    void OnExtTextOut(const TextRun& run) override;
    std::unique_ptr<CDC> OnCreateMonochromeSurface(int width, int height) override;
    BOOL OnBitBlt(POINT to, SIZE size, CDC& source, POINT from, DWORD rop) override;
    int DeviceCaps(int index) const override;
    void OnDrawBitmap(const CDeviceBitmap& bitmap, POINT at) override;
    void OnStretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) override;
    BOOL Printing() const override { return m_caps.printing; }

private:
    Capabilities m_caps;
    std::vector<std::string> m_calls;
};
