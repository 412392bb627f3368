// Solid pens wider than one pixel on a colour surface: capsules with round ends and joins,
// each pixel of a polyline touched once, kept to the clip region and the image.
#include "platform/qt/QtDC.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <QRegion>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

// The value carries a full alpha byte because pixel() answers 0xff for alpha on Format_RGB32, so
// whole pixels can be compared without masking.
constexpr QRgb kWhite = 0xffffffff;

// Whether pixel (x, y) lies in the capsule of the segment a-b drawn `width` wide, by the
// documented rule, in exact integer arithmetic on doubled coordinates (small coordinates).
bool InCapsule(int x, int y, POINT a, POINT b, int width) {
    // An even width has no middle pixel row, so the pixel's centre is taken half a pixel further
    // on, which is 1 in doubled coordinates. For width 2 and a line on y 20, row 19 gives py -1
    // and row 20 gives 1, both inside, while row 21 gives 3 and 9 exceeds 4. The extra row
    // therefore falls above the line.
    const std::int64_t offset = width % 2 == 0 ? 1 : 0;
    const std::int64_t px = 2 * x + offset - 2 * a.x;
    const std::int64_t py = 2 * y + offset - 2 * a.y;
    const std::int64_t dx = 2 * (b.x - a.x);
    const std::int64_t dy = 2 * (b.y - a.y);
    // Half the width is the radius, and doubling it like the coordinates gives the width itself,
    // so no fraction is lost for odd pens.
    const std::int64_t r2 = std::int64_t{width} * width;
    const std::int64_t along = px * dx + py * dy;
    const std::int64_t length2 = dx * dx + dy * dy;
    // Before the start of the segment the distance to a decides, which makes the round end. A lone
    // point has along 0 and lands here too, so it becomes a disc and the lines below never see a
    // zero length.
    if (along <= 0 || length2 == 0)
        return px * px + py * py <= r2;
    if (along >= length2)
        return (px - dx) * (px - dx) + (py - dy) * (py - dy) <= r2;
    // The distance from the line is cross divided by the length; squaring and multiplying out
    // avoids both the root and the division. For (10,20)-(40,20) at width 3, a pixel above the
    // middle on row 21 gives cross² 14400 against 9 * 3600 = 32400 and is inside; row 22 gives
    // 57600 and is not.
    const std::int64_t cross = px * dy - py * dx;
    return cross * cross <= r2 * length2;
}

// The union of the segments' capsules also yields the round joins, since neighbours share the disc
// at their common point. Fewer than two points cover nothing.
bool InPolyline(int x, int y, const std::vector<POINT>& points, int width) {
    for (std::size_t i = 1; i < points.size(); ++i)
        if (InCapsule(x, y, points[i - 1], points[i], width))
            return true;
    return false;
}

// The image comes by value, so the caller's copy keeps its pixels and can serve as the reference
// afterwards. A null clip leaves the DC without a region, whereas a pointer to an empty region
// shuts out every pixel.
QImage Draw(QImage image, const std::vector<POINT>& points, int width, int rop2 = R2_COPYPEN,
            const QRegion* clip = nullptr) {
    CQtDC dc(image);
    if (clip)
        dc.SetClipRegion(*clip);
    CPen pen(PS_SOLID, width, RGB(0, 0, 0));
    dc.SelectObject(&pen);
    dc.SetROP2(rop2);
    // Two points go through MoveTo and LineTo and longer lists through Polyline, so the tests
    // reach both ways of drawing with the same pen.
    if (points.size() == 2) {
        dc.MoveTo(points[0]);
        dc.LineTo(points[1]);
    } else {
        dc.Polyline(points);
    }
    return image;
}

// The default size is repeated as 64 and 48 in loops further down, which must change with it.
QImage White(int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

bool Inked(const QImage& image, int x, int y) {
    return image.pixel(x, y) != kWhite;
}

TEST(CWideLineRasterTest, LinesAreCapsulesOfThePensWidth) {
    struct Case {
        const char* name;
        POINT from, to;
        int width;
        QRect extent;   // the covered pixels' bounding rectangle
        int across = 0; // pixels across at the middle column (rows when vertical); 0: unchecked
    };
    // The extents can be checked by hand. In the first row, x 9 lies at (-1,-1) from the start in
    // doubled units and 2 <= 4, while x 8 gives 9 + 1 > 4; the far end stops at x 40, hence 32
    // columns from 9. The steep line's ends would pass the top and bottom of the image, so its
    // extent is cut to the full 48 rows.
    const Case cases[] = {
        {"horizontal, even: the extra row above", {10, 20}, {40, 20}, 2, {9, 19, 32, 2}, 2},
        {"horizontal, odd: centred", {10, 20}, {40, 20}, 3, {9, 19, 33, 3}, 3},
        {"horizontal, wide", {10, 20}, {40, 20}, 10, {5, 15, 40, 10}, 10},
        {"horizontal reversed", {40, 20}, {10, 20}, 10, {5, 15, 40, 10}, 10},
        {"vertical, even: the extra column left", {30, 5}, {30, 40}, 2, {29, 4, 2, 37}, 2},
        {"vertical, wide", {30, 40}, {30, 5}, 10, {25, 0, 10, 45}, 10},
        {"diagonal", {10, 10}, {40, 35}, 3, {9, 9, 33, 28}},
        {"diagonal reversed", {40, 35}, {10, 10}, 3, {9, 9, 33, 28}},
        {"steep", {20, 2}, {28, 44}, 10, {15, 0, 18, 48}},
        {"a lone point is a disc", {30, 20}, {30, 20}, 10, {25, 15, 10, 10}, 10},
        {"an odd disc", {30, 20}, {30, 20}, 3, {29, 19, 3, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<POINT> points{c.from, c.to};
        const QImage image = Draw(White(), points, c.width);
        // A default QRect is null and uniting it with a pixel gives just that pixel, so no
        // starting value is needed.
        QRect extent;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(Inked(image, x, y), InCapsule(x, y, c.from, c.to, c.width))
                    << x << "," << y;
                if (Inked(image, x, y))
                    extent |= QRect(x, y, 1, 1);
            }
        EXPECT_EQ(extent, c.extent);
        if (c.across == 0)
            continue;
        // A lone point has equal x but also equal y, and is measured down its column like the
        // horizontal lines.
        const bool vertical = c.from.x == c.to.x && c.from.y != c.to.y;
        int across = 0;
        // The loop runs over the larger side, 64; testing i < 48 first keeps a column scan from
        // reading below the image.
        for (int i = 0; i < 64; ++i)
            across += vertical ? Inked(image, i, (c.from.y + c.to.y) / 2)
                               : i < 48 && Inked(image, (c.from.x + c.to.x) / 2, i);
        EXPECT_EQ(across, c.across);
    }
}

// A sharp turn makes the capsules overlap far beyond the joint: the polyline is still one
// shape, inverted once everywhere, without holes, and drawn twice gives the image back.
TEST(CWideLineRasterTest, APolylineIsOneShapeUnderNotXor) {
    const std::vector<POINT> turn{{4, 6}, {56, 24}, {6, 40}, {8, 38}};
    for (const int width : {2, 3, 10}) {
        SCOPED_TRACE(width);
        const QImage original = PatternImage();
        const QImage once = Draw(original, turn, width, R2_NOTXORPEN);
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                // With a black pen, R2_NOTXORPEN is the plain inverse of the destination. A pixel
                // inverted once per segment would show its old colour where two capsules overlap,
                // so a joint drawn twice is caught here. The inverse clears the alpha byte, which
                // the or sets again.
                const QRgb expected = InPolyline(x, y, turn, width)
                                          ? ~original.pixel(x, y) | 0xff000000u
                                          : original.pixel(x, y);
                ASSERT_EQ(once.pixel(x, y), expected) << x << "," << y;
            }
        EXPECT_EQ(Draw(once, turn, width, R2_NOTXORPEN), original);
    }
}

TEST(CWideLineRasterTest, EveryRasterOperationIsAppliedOnce) {
    const QRgb destination = qRgb(0x35, 0xa6, 0x0f);
    const std::uint32_t s = 0xc3'5a'99; // the pen as 0xRRGGBB
    const std::uint32_t d = destination & 0xffffff;
    // The table is in the order of the R2 codes, which start at 1, hence the index rop - 1;
    // R2_COPYPEN, 13, finds s in place 12.
    const std::uint32_t expected[] = {
        0,     ~(s | d), ~s & d, ~s,     s & ~d, ~d,     s ^ d, ~(s & d),
        s & d, ~(s ^ d), d,      ~s | d, s,      s | ~d, s | d, 0xffffff,
    };
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(destination);
        {
            CQtDC dc(image);
            CPen pen(PS_SOLID, 4, RGB(0xc3, 0x5a, 0x99));
            dc.SelectObject(&pen);
            dc.SetROP2(rop);
            const POINT points[] = {{2, 2}, {9, 2}, {2, 3}}; // overlapping segments
            dc.Polyline(points);
        }
        // The complements also set bits above the colour, so the table value is masked before the
        // alpha is added. Pixel (5,2) lies under both segments: for R2_XORPEN one application
        // gives 0xf6fc96, while a second would bring back 0x35a60f.
        EXPECT_EQ(image.pixel(5, 2), (expected[rop - 1] & 0xffffff) | 0xff000000u) << rop;
        EXPECT_EQ(image.pixel(5, 2), image.pixel(3, 3)) << rop;
        EXPECT_EQ(image.pixel(5, 10), destination) << rop;
    }
}

TEST(CWideLineRasterTest, KeepsToTheClipRegionAndTheImage) {
    const std::vector<POINT> line{{2, 4}, {60, 44}};
    const QImage unclipped = Draw(White(), line, 10);
    // The second rectangle reaches down to row 55, past the image's 48, so the region and the
    // image edge both have to limit the drawing.
    const QRegion region = QRegion(0, 0, 20, 20) + QRegion(30, 25, 10, 30);
    const QImage clipped = Draw(White(), line, 10, R2_COPYPEN, &region);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(clipped.pixel(x, y),
                      region.contains(QPoint(x, y)) ? unclipped.pixel(x, y) : kWhite)
                << x << "," << y;
    const QRegion nothing;
    EXPECT_EQ(Draw(White(), line, 10, R2_COPYPEN, &nothing), White());

    // Far beyond the image on both sides, the same pixels as the part inside.
    struct Case {
        const char* name;
        std::vector<POINT> far;
        std::vector<POINT> near;
        int width;
    };
    // Each near list runs along the same lines as its far one and still ends outside the image, so
    // the visible pixels must agree even though the far ends sit at or near the 16-bit limits.
    const Case cases[] = {
        {"horizontal", {{-32768, 20}, {32767, 20}}, {{-20, 20}, {90, 20}}, 5},
        {"diagonal", {{-32000, -32000}, {32000, 32000}}, {{-20, -20}, {90, 90}}, 4},
        {"a polyline",
         {{-32768, -32768}, {10, 10}, {32767, 10}},
         {{-20, -20}, {10, 10}, {90, 10}},
         3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(White(), c.far, c.width), Draw(White(), c.near, c.width)) << c.name;
    // At width 60000 the radius of 30000 reaches over the whole image from the first segment, and
    // so does the disc at the origin. At width 10 the same path passes at least about 95 pixels
    // from the image and leaves it white.
    const std::vector<POINT> outside{{-32768, -32768}, {-100, 32767}, {32767, 32767}};
    EXPECT_EQ(Draw(White(), outside, 30000 * 2), Draw(White(), {{0, 0}, {0, 0}}, 60000)) << "huge";
    EXPECT_EQ(Draw(White(), outside, 10), White());
}

} // namespace
