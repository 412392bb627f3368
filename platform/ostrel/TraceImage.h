// A trace of the recognizer's points drawn as an 8-bit grey image, white paper and black ink, at
// the size the Tesseract engine reads well.
#pragma once

#include "platform/mirqual/RecPoint.h"

#include <cstdint>
#include <vector>

// The resolution the engine tells Tesseract the image has, in dots per inch.
inline constexpr int kTraceImageResolution = 300;

struct TraceImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows top down, one byte per pixel, 255 white
};

// Draws `count` points, in which a negative y ends a stroke (the first entry usually is such an
// end), scaled so that the ink is 48 pixels high (a short word at most 2400 pixels wide), with a
// round pen of a tenth of that height and a white margin of half of it. No anti-aliasing, so
// the same points always give the same pixels. An empty image when no point is ink.
TraceImage DrawTraceImage(const RecPoint* points, int count);
