// The context text is measured on: the client area of the desktop window in its default
// mapping, one pixel per unit. What is drawn on it is seen by no one and goes nowhere.
#pragma once

#include "platform/DC.h"

class CMeasuringDC final : public CDC {
public:
    CMeasuringDC() = default;

protected:
    void OnLine(POINT, POINT) override {}
    void OnPolyline(std::span<const POINT>) override {}
    void OnRectangle(const RECT&) override {}
    void OnEllipse(const RECT&) override {}
    void OnFillRect(const RECT&, const LOGBRUSH&) override {}
    void OnFrameRect(const RECT&, const LOGBRUSH&) override {}
    void OnSetPixel(POINT, COLORREF) override {}
    void OnExtTextOut(const TextRun&) override {}
    int DeviceCaps(int index) const override;
};
