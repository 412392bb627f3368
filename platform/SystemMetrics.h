// The window system's sizes and colours that the program lays out and draws its own controls
// by: scroll-bar thickness and arrow sizes in pixels, and the button colours.
#pragma once

#include "platform/WinTypes.h"

// GetSystemMetrics indexes.
inline constexpr int SM_CXVSCROLL = 2;  // width of a vertical scroll bar
inline constexpr int SM_CYHSCROLL = 3;  // height of a horizontal scroll bar
inline constexpr int SM_CXICON = 11;    // width of an icon
inline constexpr int SM_CYCAPTION = 4;  // height of a window caption
inline constexpr int SM_CXBORDER = 5;   // width of a window border
inline constexpr int SM_CYSIZE = 31;    // height of a caption's size box
inline constexpr int SM_CYVSCROLL = 20; // height of a vertical scroll bar's arrow
inline constexpr int SM_CXHSCROLL = 21; // width of a horizontal scroll bar's arrow

// GetSysColor indexes.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

// The metric in pixels; SM_PENWINDOWS (PenExtension.h) answers the pen extension's module. 0 for an
// index the platform does not keep. Until the window layer sets them (SetSystemMetric), the
// scroll-bar sizes are 17, the icon width 32, the caption 20, the border 1 and the size box 18.
int GetSystemMetrics(int index);
// The window layer's value for a known index, taken from its style; an unknown index is
// ignored.
void SetSystemMetric(int index, int value);
// The colour of a display element; black for an index the platform does not keep.
COLORREF GetSysColor(int index);

// While it lives, GetSystemMetrics answers the values a test sets; the others pass through.
// Overrides nest; the innermost one that sets an index decides.
class ScopedSystemMetrics {
public:
    ScopedSystemMetrics();
    ~ScopedSystemMetrics();
    ScopedSystemMetrics(const ScopedSystemMetrics&) = delete;
    ScopedSystemMetrics& operator=(const ScopedSystemMetrics&) = delete;

    void Set(int index, int value); // a known index, a value of 0 or more
    // The value set for the index in this override or the ones outside it; -1 for none.
    int Lookup(int index) const;

private:
    ScopedSystemMetrics* m_outer;
    int m_values[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // by the index's slot; -1 not set here
};
