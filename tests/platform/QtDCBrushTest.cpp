// Solid, hatched, pattern and hollow brushes on the Qt surface and in the recording double.
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xffffffff;

QImage Blank(int width, int height, QRgb fill = kWhite) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A 2 x 2 checker of red and blue, red at its top-left.
CDeviceBitmap Checker() {
    CDeviceBitmap bitmap(2, 2, 0xffff0000);
    bitmap.pixels[1] = 0xff0000ff;
    bitmap.pixels[2] = 0xff0000ff;
    return bitmap;
}

CBrush CheckerBrush() {
    CBrush brush;
    EXPECT_TRUE(brush.CreatePatternBrush(Checker()));
    return brush;
}

TEST(CQtDCTest, SolidAndHollowBrushes) {
    QImage image = Blank(8, 8);
    {
        CQtDC dc(image);
        dc.FillRect({1, 1, 4, 3}, CBrush(RGB(10, 20, 30)));
        CBrush hollow;
        hollow.CreateBrushIndirect({BS_NULL, RGB(0, 0, 0), 0, nullptr});
        dc.FillRect({0, 4, 8, 8}, hollow);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(image.pixel(x, y), inside ? qRgb(10, 20, 30) : kWhite) << x << "," << y;
        }
}

// HS_BDIAGONAL: one line in every 8 x 8 cell, rising from left to right, from the device
// origin. Between the lines an opaque background shows its colour and a transparent one
// leaves the destination alone.
TEST(CQtDCTest, BackwardDiagonalHatchRisesFromLeftToRight) {
    constexpr QRgb kLine = qRgb(128, 128, 128);
    const struct {
        int bkMode;
        QRgb gap;
    } cases[] = {{TRANSPARENT, kWhite}, {OPAQUE, qRgb(0, 255, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bkMode == OPAQUE ? "opaque" : "transparent");
        QImage image = Blank(16, 16);
        {
            CQtDC dc(image);
            dc.SetBkMode(c.bkMode);
            dc.SetBkColor(RGB(0, 255, 0));
            CBrush hatch;
            ASSERT_TRUE(hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(128, 128, 128)));
            dc.FillRect({0, 0, 16, 16}, hatch);
        }
        for (int y = 0; y < 16; ++y) {
            int lineInRow = 0;
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = image.pixel(x, y);
                ASSERT_TRUE(pixel == kLine || pixel == c.gap) << x << "," << y;
                if (pixel != kLine)
                    continue;
                ++lineInRow;
                // The next pixel of the line is one to the right and one up.
                if (x + 1 < 16 && y > 0) {
                    EXPECT_EQ(image.pixel(x + 1, y - 1), kLine) << x << "," << y;
                }
            }
            EXPECT_EQ(lineInRow, 2) << "row " << y;
        }
    }
}

// The pattern tiles from the device origin, not from the rectangle's corner, so fills that
// meet line up; it is painted as it is, whatever the raster operation.
TEST(CQtDCTest, PatternBrushTilesFromTheDeviceOrigin) {
    QImage image = Blank(8, 8);
    {
        CQtDC dc(image);
        dc.SetROP2(R2_XORPEN);
        dc.FillRect({1, 1, 7, 7}, CheckerBrush());
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 7;
            const QRgb expected = !inside       ? kWhite
                                  : (x + y) % 2 ? qRgb(0, 0, 255)
                                                : qRgb(255, 0, 0);
            EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
}

// The context keeps the pattern of the selected brush alive after the brush is gone.
TEST(CQtDCTest, SelectedPatternOutlivesItsBrush) {
    QImage image = Blank(6, 6);
    {
        CQtDC dc(image);
        dc.SelectStockObject(NULL_PEN);
        {
            CBrush pattern = CheckerBrush();
            dc.SelectObject(&pattern);
            dc.SelectStockObject(WHITE_BRUSH);
            dc.SelectObject(&pattern);
        }
        dc.Rectangle(0, 0, 6, 6);
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 255));
}

TEST(CBrushTest, PatternNeedsPixelsOfItsSize) {
    CBrush brush(RGB(1, 2, 3));
    CDeviceBitmap torn(4, 4);
    torn.pixels.pop_back();
    EXPECT_FALSE(brush.CreatePatternBrush(CDeviceBitmap{}));
    EXPECT_FALSE(brush.CreatePatternBrush(torn));
    EXPECT_FALSE(brush.CreateBrushIndirect({BS_PATTERN, 0, 0, nullptr}));
    EXPECT_EQ(brush.GetLogBrush(), (LOGBRUSH{BS_SOLID, RGB(1, 2, 3), 0, nullptr}));

    ASSERT_TRUE(brush.CreatePatternBrush(Checker()));
    CBrush same;
    ASSERT_TRUE(same.CreateBrushIndirect(brush.GetLogBrush()));
    EXPECT_EQ(same.GetLogBrush(), brush.GetLogBrush()); // one shared bitmap
    EXPECT_EQ(same.GetLogBrush().lbPattern->pixels, Checker().pixels);
}

TEST(CRecordingDCTest, LogsEveryBrushKind) {
    CRecordingDC dc;
    CBrush hatch;
    hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(128, 128, 128));
    CBrush pattern = CheckerBrush();
    dc.SelectObject(&pattern);
    dc.FillRect({0, 0, 4, 1}, hatch);
    dc.FillRect({0, 1, 4, 2}, pattern);
    dc.FillRect({0, 2, 4, 3}, CBrush(RGB(255, 255, 128)));
    dc.SelectStockObject(HOLLOW_BRUSH);
    EXPECT_EQ(dc.Calls(),
              (std::vector<std::string>{"Brush pattern 2x2", "FillRect 0,0,4,1 hatch3 #808080",
                                        "FillRect 0,1,4,2 pattern 2x2",
                                        "FillRect 0,2,4,3 solid #ffff80", "Brush hollow"}));
}

} // namespace
