// The Qt device context against the window system's pixel rules.
#include "platform/qt/QtDC.h"

#include "platform/RecordingDC.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Both colours carry full alpha because pixel() answers 0xff in the top byte for an RGB32 image.
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

QImage Blank(int width = 16, int height = 16, QRgb fill = kWhite) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Alpha is masked off on both sides, so only the colour counts. Each comparison adds 0 or 1.
int CountPixels(const QImage& image, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return count;
}

TEST(CQtDCTest, LinesLeaveOutTheirEndPoint) {
    QImage image = Blank();
    {
        // The context lives in its own block so that it is finished with the image before any
        // pixel is read.
        CQtDC dc(image);
        dc.MoveTo(2, 3);
        dc.LineTo(8, 3);
        // The position moves to the end point even though that pixel is not painted.
        EXPECT_EQ(dc.GetCurrentPosition(), (POINT{8, 3}));
        const POINT points[] = {{2, 6}, {6, 6}, {6, 10}};
        dc.Polyline(points);
    }
    for (int x = 2; x < 8; ++x)
        EXPECT_EQ(image.pixel(x, 3), kBlack) << x;
    EXPECT_EQ(image.pixel(8, 3), kWhite);
    EXPECT_EQ(image.pixel(6, 6), kBlack);
    EXPECT_EQ(image.pixel(6, 9), kBlack);
    EXPECT_EQ(image.pixel(6, 10), kWhite);
    // The line covers x from 2 to 7, six pixels. Each leg of the polyline adds four, with the
    // corner at 6,6 belonging to the second leg and the last point left out.
    EXPECT_EQ(CountPixels(image, kBlack), 6 + 4 + 4);
}

// A line keeps its start and leaves out its end whichever way it runs, and a polyline's
// vertices are touched once, so NOT-XOR leaves none of them inverted twice.
TEST(CQtDCTest, LinesLeaveOutTheirEndInEveryDirection) {
    struct Case {
        POINT from, to;
    };
    const Case cases[] = {
        {{1, 11}, {1, 1}}, {{11, 2}, {1, 2}}, {{10, 10}, {2, 2}},
        {{12, 3}, {2, 8}}, {{3, 12}, {6, 1}},
    };
    for (const Case& c : cases) {
        QImage image = Blank();
        {
            CQtDC dc(image);
            dc.MoveTo(c.from.x, c.from.y);
            dc.LineTo(c.to.x, c.to.y);
        }
        // A line paints one pixel for each step along its longer axis. From 12,3 to 2,8 the
        // distances are 10 and 5, so 10 pixels are expected, with the start included and the end
        // not.
        const int length = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        EXPECT_EQ(image.pixel(c.from.x, c.from.y), kBlack) << c.from.x << "," << c.from.y;
        EXPECT_EQ(image.pixel(c.to.x, c.to.y), kWhite) << c.to.x << "," << c.to.y;
        EXPECT_EQ(CountPixels(image, kBlack), length) << c.from.x << "," << c.from.y;
    }

    QImage image = Blank();
    {
        CQtDC dc(image);
        // With the black pen, NOT-XOR turns white into black and a second touch turns it back to
        // white. A vertex drawn by both of its legs would therefore show up as white.
        dc.SetROP2(R2_NOTXORPEN);
        const POINT points[] = {{12, 12}, {12, 4}, {4, 4}, {8, 10}, {2, 14}};
        dc.Polyline(points);
    }
    for (const POINT vertex : {POINT{12, 12}, POINT{12, 4}, POINT{4, 4}, POINT{8, 10}})
        EXPECT_EQ(image.pixel(vertex.x, vertex.y), kBlack) << vertex.x << "," << vertex.y;
    EXPECT_EQ(image.pixel(2, 14), kWhite);
    // The longer axis of each leg gives 8, 8, 6 and 6; the last leg, from 8,10 to 2,14, moves 6
    // across and 4 down. The legs meet only at their vertices, so nothing else can cancel out.
    EXPECT_EQ(CountPixels(image, kBlack), 8 + 8 + 6 + 6);
}

// The right and bottom edges lie outside the shape. A rectangle from 2,2 to 7,6 thus has its last
// outline pixel at 6,5 and a 3 by 2 inside.
TEST(CQtDCTest, RectanglesCoverLeftToRightExclusive) {
    QImage image = Blank();
    {
        CQtDC dc(image);
        CBrush red(RGB(255, 0, 0));
        dc.SelectObject(&red);
        dc.Rectangle(2, 2, 7, 6); // 5 x 4: black outline, red inside
        dc.FillRect({9, 9, 12, 11}, CBrush(RGB(0, 0, 255)));
        dc.FrameRect({0, 12, 4, 16}, CBrush(RGB(0, 255, 0)));
    }
    EXPECT_EQ(image.pixel(2, 2), kBlack);
    EXPECT_EQ(image.pixel(6, 5), kBlack);
    EXPECT_EQ(image.pixel(7, 5), kWhite);
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0)), 3 * 2);
    EXPECT_EQ(CountPixels(image, qRgb(0, 0, 255)), 3 * 2);
    // A frame one pixel thick round a 4 by 4 area has 12 pixels, and its inside keeps the old
    // colour.
    EXPECT_EQ(CountPixels(image, qRgb(0, 255, 0)), 12);
    EXPECT_EQ(image.pixel(1, 13), kWhite);
}

// Outline and inside are both black here, so a pixel painted by both would be inverted twice and
// come out white. The full count of black pixels shows that the two do not overlap.
TEST(CQtDCTest, ARectangleInvertsEachPixelOnceUnderNotXor) {
    QImage image = Blank();
    {
        CQtDC dc(image);
        dc.SelectStockObject(BLACK_BRUSH);
        dc.SetROP2(R2_NOTXORPEN);
        dc.Rectangle(2, 2, 8, 7); // 6 x 5, outline and inside both black
        // At 2 by 2 there is no inside left, and the four outline pixels must still be touched
        // once each.
        dc.Rectangle(10, 10, 12, 12);
    }
    EXPECT_EQ(CountPixels(image, kBlack), 6 * 5 + 2 * 2);
    EXPECT_EQ(image.pixel(2, 2), kBlack);
    EXPECT_EQ(image.pixel(4, 4), kBlack);
    EXPECT_EQ(image.pixel(8, 4), kWhite);
}

// Pairs a raster operation with the bitwise formula it must follow. Both arguments hold the colour
// in the low 24 bits, and the result may have higher bits set, which the caller masks off.
struct RopCase {
    int rop;
    std::uint32_t (*expected)(std::uint32_t pen, std::uint32_t dst);
};

TEST(CQtDCTest, EveryRasterOperationMixesPenAndDestination) {
    const RopCase cases[] = {
        {R2_BLACK, [](std::uint32_t, std::uint32_t) { return 0u; }},
        {R2_NOTMERGEPEN, [](std::uint32_t s, std::uint32_t d) { return ~(s | d); }},
        {R2_MASKNOTPEN, [](std::uint32_t s, std::uint32_t d) { return ~s & d; }},
        {R2_NOTCOPYPEN, [](std::uint32_t s, std::uint32_t) { return ~s; }},
        {R2_MASKPENNOT, [](std::uint32_t s, std::uint32_t d) { return s & ~d; }},
        {R2_NOT, [](std::uint32_t, std::uint32_t d) { return ~d; }},
        {R2_XORPEN, [](std::uint32_t s, std::uint32_t d) { return s ^ d; }},
        {R2_NOTMASKPEN, [](std::uint32_t s, std::uint32_t d) { return ~(s & d); }},
        {R2_MASKPEN, [](std::uint32_t s, std::uint32_t d) { return s & d; }},
        {R2_NOTXORPEN, [](std::uint32_t s, std::uint32_t d) { return ~(s ^ d); }},
        {R2_NOP, [](std::uint32_t, std::uint32_t d) { return d; }},
        {R2_MERGENOTPEN, [](std::uint32_t s, std::uint32_t d) { return ~s | d; }},
        {R2_COPYPEN, [](std::uint32_t s, std::uint32_t) { return s; }},
        {R2_MERGEPENNOT, [](std::uint32_t s, std::uint32_t d) { return s | ~d; }},
        {R2_MERGEPEN, [](std::uint32_t s, std::uint32_t d) { return s | d; }},
        {R2_WHITE, [](std::uint32_t, std::uint32_t) { return 0xffffffu; }},
    };
    // In the red channel, 0x35 against the pen's 0xc3 brings together all four pairings of a pen
    // bit and a destination bit, so no two of the sixteen operations can give the same result. For
    // R2_MASKPEN the expected colour is 0x010209. Changing either colour must keep this property.
    const QRgb destination = qRgb(0x35, 0xa6, 0x0f);
    const std::uint32_t pen = 0xc3'5a'99; // as 0xRRGGBB
    for (const RopCase& c : cases) {
        QImage image = Blank(4, 4, destination);
        {
            CQtDC dc(image);
            CPen qpen(PS_SOLID, 1, RGB(0xc3, 0x5a, 0x99));
            dc.SelectObject(&qpen);
            dc.SetROP2(c.rop);
            dc.MoveTo(0, 1);
            // The line covers x from 0 to 2, so the pixel at 1,1 shows the mix, and the one at 3,1
            // must keep the destination colour.
            dc.LineTo(3, 1);
        }
        // The formulas with a complement also set the top byte, which is no part of the colour.
        const std::uint32_t expected = c.expected(pen, destination & 0xffffff) & 0xffffff;
        EXPECT_EQ(image.pixel(1, 1) & 0xffffff, expected) << "ROP2 " << c.rop;
        EXPECT_EQ(image.pixel(3, 1) & 0xffffff, destination & 0xffffff) << "ROP2 " << c.rop;
    }
}

// Had XOR been applied, the red of the fill would be 200 ^ 10 = 194 instead of 200.
TEST(CQtDCTest, FillsAndPixelsIgnoreTheRasterOperation) {
    QImage image = Blank(8, 8, qRgb(10, 20, 30));
    {
        CQtDC dc(image);
        dc.SetROP2(R2_XORPEN);
        dc.FillRect({0, 0, 2, 2}, CBrush(RGB(200, 100, 50)));
        dc.SetPixel(5, 5, RGB(1, 2, 3));
    }
    EXPECT_EQ(image.pixel(1, 1), qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(5, 5), qRgb(1, 2, 3));
}

TEST(CDCTest, SelectingAnswersTheToolBefore) {
    CRecordingDC dc;
    CPen red(PS_DASH, 3, RGB(255, 0, 0));
    CPen* stockBlack = dc.SelectObject(&red);
    // Stock objects are compared by address, so selecting must hand back the very object that was
    // in use, not an equal copy.
    EXPECT_EQ(stockBlack, CGdiObject::FromStock(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentPen(), (LOGPEN{PS_DASH, 3, RGB(255, 0, 0)}));
    EXPECT_EQ(dc.SelectStockObject(NULL_BRUSH), CGdiObject::FromStock(WHITE_BRUSH));
    EXPECT_EQ(dc.GetCurrentBrush().lbStyle, BS_NULL);
    EXPECT_EQ(dc.SelectObject(stockBlack), &red);
    EXPECT_EQ(dc.SetROP2(R2_NOTXORPEN), R2_COPYPEN);
    // An unknown raster operation answers 0 and leaves the mode as it was. An unknown stock object
    // answers null in the same way, and neither adds an entry to the log checked at the end.
    EXPECT_EQ(dc.SetROP2(99), 0);
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);
    EXPECT_EQ(dc.SelectStockObject(42), nullptr);
    EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"Pen 1 3 #ff0000", "Brush hollow",
                                                    "Pen 0 0 #000000", "ROP2 10"}));
}

TEST(CDCTest, DeviceCapsOfAnImage) {
    QImage image = Blank(300, 200);
    // 3937 dots a metre is 99.9998 an inch, so the answer of 100 needs rounding, not truncation.
    // The width of 300 pixels comes to 76.2 millimetres, reported as 76.
    image.setDotsPerMeterX(3937); // 100 dots an inch
    image.setDotsPerMeterY(3937);
    // The second argument makes the context present itself as a printer, seen in both TECHNOLOGY
    // and IsPrinting.
    CQtDC dc(image, true);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 300);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 200);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 100);
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 76);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(dc.IsPrinting());
}

} // namespace

TEST(CQtDCTest, InvertRectInvertsEveryPixelAndTwiceRestoresThem) {
    const QImage original = PatternImage();
    QImage image = original;
    const RECT rect{3, 4, 40, 30};
    {
        CQtDC dc(image);
        dc.SetROP2(R2_NOTXORPEN); // inverting ignores the raster operation
        dc.InvertRect(rect);
        dc.InvertRect(RECT{10, 10, 10, 20}); // empty: nothing
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inside =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            // The complement flips alpha as well, so the comparison below looks at the colour bits
            // only.
            const QRgb expected = inside ? ~original.pixel(x, y) : original.pixel(x, y);
            ASSERT_EQ(image.pixel(x, y) & 0xffffff, expected & 0xffffff) << x << "," << y;
        }
    {
        CQtDC dc(image);
        dc.InvertRect(rect);
    }
    // Inverting the same area again must bring back the whole image, including the pixels outside
    // the rectangle.
    EXPECT_EQ(image, original);

    CRecordingDC recording;
    recording.InvertRect(rect);
    // The right edge lies left of the left edge, so this counts as empty and leaves no entry in
    // the log.
    recording.InvertRect(RECT{5, 5, 4, 9});
    recording.InvertRect(rect);
    EXPECT_EQ(recording.DrawingCalls(),
              (std::vector<std::string>{"InvertRect 3,4,40,30", "InvertRect 3,4,40,30"}));
}

TEST(CQtDCTest, FocusRectDotsTheBorderAndTwiceRestoresIt) {
    const QImage original = PatternImage();
    QImage image = original;
    const RECT rect{3, 4, 40, 30};
    {
        CQtDC dc(image);
        dc.DrawFocusRect(rect);
        dc.DrawFocusRect(RECT{10, 10, 10, 20}); // empty: nothing
    }
    int inverted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // True for the outermost ring of pixels inside the rectangle, with the right and
            // bottom edges exclusive.
            const bool border =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom &&
                (x == rect.left || x == rect.right - 1 || y == rect.top || y == rect.bottom - 1);
            const bool changed =
                (image.pixel(x, y) & 0xffffff) != (original.pixel(x, y) & 0xffffff);
            // A changed pixel must lie on the border, but a border pixel need not have changed,
            // because the dots leave gaps.
            ASSERT_TRUE(!changed || border) << x << "," << y;
            if (changed) {
                ASSERT_EQ(image.pixel(x, y) & 0xffffff, ~original.pixel(x, y) & 0xffffff);
            }
            inverted += changed ? 1 : 0;
        }
    // Every other pixel of the 37 by 26 border.
    EXPECT_EQ(inverted, (2 * 37 + 2 * 24) / 2);
    {
        CQtDC dc(image);
        // The second call must hit exactly the same dots; a pattern shifted by one pixel would
        // fill the gaps instead of restoring the image.
        dc.DrawFocusRect(rect);
    }
    EXPECT_EQ(image, original);

    CRecordingDC recording;
    recording.DrawFocusRect(rect);
    recording.DrawFocusRect(RECT{5, 5, 4, 9});
    EXPECT_EQ(recording.DrawingCalls(), (std::vector<std::string>{"DrawFocusRect 3,4,40,30"}));
}
