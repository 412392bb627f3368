// The pen bar: the side bar's content, sixteen colour swatches in two columns over eight
// pen-width samples. A click on a swatch or a width row sets the active document's pen; the
// frame shows the document's pen in it whenever that changes.
#pragma once

#include "platform/WinTypes.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class CDC;

// The swatches' colours, swatch i in column i % 2 and row i / 2.
inline constexpr std::array<COLORREF, 16> kPenBarColors = {
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
    RGB(0, 0, 255),     RGB(255, 255, 0),   RGB(255, 0, 255), RGB(0, 255, 255),
    RGB(128, 128, 128), RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(0, 0, 128),
    RGB(128, 128, 0),   RGB(128, 0, 128),   RGB(0, 128, 128), RGB(192, 192, 192),
};
inline constexpr int kPenBarWidths = 8;
// The bar's width in dialog units of the dialog font.
inline constexpr int kPenBarWidthUnits = 18;

class CPenBar final : public QWidget {
public:
    // Whether the bar takes clicks now, and what a selection does: (colour, -1) for a swatch,
    // (colour, width) for a width row.
    struct Host {
        std::function<BOOL()> acceptsInput;
        std::function<void(COLORREF color, int width)> setActivePen;
    };

    // Width 2 and black; as wide as kPenBarWidthUnits of the dialog font, as high as its place.
    CPenBar(Host host, QWidget* parent = nullptr);

    // A width of -1 keeps the width; the highlights follow at once.
    void SetState(int width, COLORREF color);
    int GetPenWidth() const { return m_width; }
    COLORREF GetPenColor() const { return m_color; }

    // The client area drawn into dc: the swatches, the current one sunk, and the width samples
    // in the pen colour (black when that is the face colour), the current row raised. The first
    // paint of the bar records the bar's width in the application.
    void Paint(CDC& dc);
    // The width samples' area as the last paint laid it out.
    const RECT& GetWidthArea() const { return m_widthArea; }
    // The bar's width, and the height of the swatches and width samples.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The swatch size for the current client width.
    int SwatchSize() const;
    // The swatch index under point, or -1; the width (1 to 8) under point, or 0.
    int SwatchAt(POINT point) const;
    int WidthAt(POINT point) const;
    RECT SwatchRect(int index) const;
    RECT WidthRow(int width) const;
    RECT LayoutWidthArea() const;
    void OnButtonUp(POINT point);

    Host m_host;
    RECT m_widthArea{};
    std::int16_t m_margin = 2;
    std::int16_t m_spacing = 2;
    std::int16_t m_width = 2;
    COLORREF m_color = RGB(0, 0, 0);
    bool m_recordedWidth = false; // the first paint has told the application the bar's width
};
