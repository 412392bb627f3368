// Lines of a solid pen wider than one pixel, drawn straight into the pixels of a 32-bit RGB
// image under a raster operation.
//
// Each segment is a capsule: the segment swept by a disc of the pen's diameter, which gives
// round ends and round joins. The capsules of one polyline are one shape, so every pixel it
// covers is combined with the pen once, whatever the raster operation (under NOT-XOR a
// polyline does not cancel itself where its segments overlap).
//
// Pixel rule: pixel (x, y) is covered when the point (x + c, y + c) lies in the closed capsule
// of radius width / 2 whose axis runs between the end points, with c = 0 for an odd width and
// c = 1/2 for an even one. So an odd-width line is centred on the pixels of its points and an
// even-width line puts its extra pixel above and to the left: a horizontal line at y of width
// 2 covers rows y - 1 and y, of width 3 rows y - 1 to y + 1. A straight line of width w
// covers w pixels across, and a line and its reverse cover the same pixels.
#pragma once

#include "platform/WinTypes.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <span>
#include <vector>

class CWideLineRaster {
public:
    // Combines `color` (0xRRGGBB; the top byte is ignored) by `rop2` (R2_BLACK to R2_WHITE;
    // another value copies) with every pixel of the polyline through `points` drawn with a
    // pen `width` pixels wide (2 or more). A lone point, or two equal ones, is a disc. Only
    // pixels inside the image and, when `clip` is not null, inside *clip are touched; the
    // work is kept to them, so points far outside the image cost next to nothing.
    // The image is in Format_RGB32.
    void Draw(QImage& image, std::span<const POINT> points, int width, QRgb color, int rop2,
              const QRegion* clip);

private:
    struct Span {
        int y;
        int left; // inclusive
        int right;
    };

    // Sets the rows the polyline may touch and the disc's chords; false when none.
    bool PrepareRows(std::span<const POINT> points);
    // The band from `from` to `to` with the disc at `from`; the disc alone when they are equal.
    void AddSegment(POINT from, POINT to);
    void AddSpan(int y, int left, int right);
    void MergeSpans();
    void ApplySpans(QImage& image, const QRect& rect, QRgb keep, QRgb flip) const;

    // Buffers reused from one polyline to the next.
    std::vector<Span> m_spans; // in rows from the top, merged, after MergeSpans
    std::vector<Span> m_sorted;
    std::vector<int> m_rowStarts;
    std::vector<int> m_lastInRow; // index in m_spans of each row's latest span, from m_top
    // A disc's pixels in a row, relative to its centre's x, by the row's distance from the
    // centre's row, from m_chordFirst; left > right when none.
    struct Chord {
        int left;
        int right;
    };
    std::vector<Chord> m_chords;
    int m_top = 0;
    int m_chordFirst = 0;
    QRect m_bounds; // the pixels that may be touched
    double m_radius = 0;
    double m_offset = 0; // c of the pixel rule
};
