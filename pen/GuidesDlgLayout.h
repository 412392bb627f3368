// The arithmetic of the word-guides dialog, apart from its window: where its buttons, drawing
// rectangle and markers lie in the client area, how a drag is held inside the drawing, which
// zone of the frame a point is in, and the results in document units.
#pragma once

#include "model/CoordMapper.h"
#include "model/LRect.h"
#include "platform/WinTypes.h"

#include <cstdint>

// Kinds of the three markers; bit 0 set: the marker moves vertically and stands for a
// horizontal line.
inline constexpr std::int16_t kGuideBaseLine = 5;
inline constexpr std::int16_t kGuideXHeight = 3;
inline constexpr std::int16_t kGuideCut = 8;
// A marker square's side, and the side of the saved images around it.
inline constexpr int kGuideSquare = 12;
inline constexpr int kGuideImage = 14;
// The results' value for "unchanged".
inline constexpr std::int32_t kGuideUnchanged = 0x7fffffff;
// The dialog's template size, in dialog units.
inline constexpr int kGuidesDlgWidthUnits = 207;
inline constexpr int kGuidesDlgHeightUnits = 166;
// The smallest drawing rectangle the dialog may be resized to: room beyond the 4-pixel margins
// that a drag keeps to, so that no rectangle of the dialog turns inside out.
inline constexpr int kGuidesMinDrawing = 32;

struct GuideMarker {
    std::int16_t kind = 0;
    const char* name = "";
    RECT square{};
    RECT track{};
    RECT strip{};
    POINT position{};
    POINT start{};

    bool MovesVertically() const { return (kind & 1) != 0; }
    bool Moved() const { return position.x != start.x || position.y != start.y; }
    // The 12 x 12 square centred on the position.
    void CentreSquare();
};

// The font figures the layout depends on.
struct GuidesFont {
    int charHeight = 0; // the dialog font's character height
    int widestChar = 0; // its widest character
    int stripSize() const { return charHeight + 2; }
};

struct GuidesDlgLayout {
    RECT cancel{};
    RECT ok{};
    RECT drawing{};
    GuideMarker baseLine{kGuideBaseLine, "baseLine"};
    GuideMarker xHeight{kGuideXHeight, "xHeight"};
    GuideMarker cut{kGuideCut, "Cut word"};
    bool hasCut = false;

    // Buttons, drawing rectangle, tracks and label strips of client; the cut marker's strip
    // and track only with hasCut (a word of more than one stroke), else empty. Marker
    // positions are left alone.
    void LayOut(const RECT& client, const GuidesFont& font, bool withCut);
    // The mapper's logical rectangle for the word's bounds: widened by a third of their width
    // on either side.
    static LRect WordArea(const LRect& bounds);
    // Places the markers from the word's top, baseline distance and x-height, and the cut at
    // the word's right edge, through mapper; each position becomes the marker's start.
    void PlaceMarkers(const CCoordMapper& mapper, const LRect& bounds, std::int16_t baseLine,
                      std::int16_t xHeightValue);
    // The point held for marker: a vertical marker's y within drawing top + 4 to bottom - 4,
    // the cut marker's x within drawing left + 4 to right - 4.
    POINT Clamp(const GuideMarker& marker, POINT point) const;
    // The marker whose square holds point (baseline, then x-height, then cut), or null.
    GuideMarker* MarkerAt(POINT point);

    // The three results in document units, each kGuideUnchanged unless its marker moved: the
    // baseline distance below the word's top, the x-height, the x of the cut.
    struct Results {
        std::int32_t baseLine = kGuideUnchanged;
        std::int32_t xHeight = kGuideUnchanged;
        std::int32_t cut = kGuideUnchanged;
    };
    Results Compute(const CCoordMapper& mapper, const LRect& wordBounds,
                    std::int16_t wordBaseLine) const;
};

// The smallest client size that keeps the drawing rectangle kGuidesMinDrawing wide and high.
SIZE GuidesMinimumClientSize(const GuidesFont& font);

// The zones of the dialog's frame, for its own hit test (the dialog has no caption or border
// of the window system).
enum class GuidesFrameZone {
    Client,
    Caption,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};
// point and window in client coordinates (window: the whole client rectangle). OK and Cancel
// are client area; the 2-pixel edges and corners resize; the band from 2 pixels inside the
// left and right edges and from top + 2 to top + 30 moves; the rest is client area.
GuidesFrameZone GuidesHitTest(POINT point, const RECT& window, const GuidesDlgLayout& layout);
