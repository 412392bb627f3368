// Text and monochrome memory surfaces of the Qt device context, by their pixels.
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"
#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xffffffff;

// Members are built in declaration order, so the back-end exists before m_installed takes it, and
// m_font is destroyed before either of them. The font itself is made in SetUp, when the back-end
// is already installed.
class CQtDCTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    void SetUp() override {
        LOGFONT logFont;
        // A negative height asks for the em size, here 40 pixels; a positive one would ask for the
        // height of the whole cell.
        logFont.lfHeight = -40;
        logFont.lfWeight = 400;
        logFont.SetFaceName("Arial");
        ASSERT_TRUE(m_font.CreateFontIndirect(&logFont));
    }

    static QImage Blank(int width = 200, int height = 80) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(kWhite);
        return image;
    }

    CQtFontBackEnd m_backEnd;
    ScopedFontBackEnd m_installed{m_backEnd};
    CFont m_font;
};

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

TEST_F(CQtDCTextTest, OpaqueClippedTextStaysInsideItsRectangle) {
    QImage image = Blank();
    const RECT rect{30, 15, 90, 45};
    {
        CQtDC dc(image);
        dc.SelectObject(&m_font);
        dc.SetBkColor(RGB(255, 0, 0));
        dc.SetTextColor(RGB(0, 0, 255));
        // The text starts left of and above the rectangle, and four W of this size run far past
        // its right edge at 90, so clipping is tested on several sides at once.
        dc.ExtTextOut(10, 5, ETO_OPAQUE | ETO_CLIPPED, &rect, "WWWW");
    }
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!Inside(rect, x, y))
                ASSERT_EQ(image.pixel(x, y), kWhite) << x << "," << y;
            else if (image.pixel(x, y) == qRgb(0, 0, 255))
                ++blue;
        }
    EXPECT_GT(blue, 50);
    // The right and bottom edges are exclusive, so (89, 44) is the last pixel that the opaque
    // background fills.
    EXPECT_EQ(image.pixel(rect.right - 1, rect.bottom - 1), qRgb(255, 0, 0)); // below the baseline
}

TEST_F(CQtDCTextTest, AdvancesPlaceEachGlyphWhereItAlonePrints) {
    const std::string text = "Wave\xe9";
    // One advance per byte of text. Starting at x = 5, the glyphs fall at 5, 50, 70, 101 and 128;
    // the last advance moves only the position after the text.
    const std::int16_t advances[] = {45, 20, 31, 27, 25};
    QImage together = Blank();
    QImage alone = Blank();
    {
        CQtDC dc(together);
        dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        dc.ExtTextOut(5, 10, 0, nullptr, text, advances);
    }
    {
        CQtDC dc(alone);
        dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        int x = 5;
        for (std::size_t k = 0; k < text.size(); ++k) {
            dc.ExtTextOut(x, 10, 0, nullptr, text.substr(k, 1));
            x += advances[k];
        }
    }
    EXPECT_EQ(together, alone);
    // Two untouched images would also be equal, so this shows that something was drawn.
    EXPECT_NE(together, Blank());
}

TEST_F(CQtDCTextTest, TextIgnoresTheRasterOperation) {
    QImage copied = Blank();
    QImage notXor = Blank();
    // The same text is drawn once under each operation. Were the text combined with the white
    // background by R2_NOTXORPEN, the two images could differ.
    for (auto [image, rop] : {std::pair{&copied, R2_COPYPEN}, std::pair{&notXor, R2_NOTXORPEN}}) {
        CQtDC dc(*image);
        dc.SelectObject(&m_font);
        dc.SetROP2(rop);
        dc.SetTextColor(RGB(0, 128, 0));
        dc.ExtTextOut(5, 10, 0, nullptr, "Text");
    }
    EXPECT_EQ(copied, notXor);
    EXPECT_NE(copied, Blank());
}

TEST_F(CQtDCTextTest, MonochromeTextBlittedTwiceWithDSxnLeavesTheImage) {
    QImage image = Blank();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y * 3, (x + y) & 0xff));
    const QImage original = image.copy();
    {
        CQtDC dc(image);
        auto surface = dc.CreateMonochromeSurface(120, 50);
        ASSERT_TRUE(surface);
        surface->SelectObject(&m_font);
        surface->SetTextColor(RGB(255, 255, 255));
        surface->SetBkColor(RGB(0, 0, 0));
        const RECT all{0, 0, 120, 50};
        surface->ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, &all, "Drag");

        // The cast holds because a CQtDC made this surface; it gives access to the pixels behind
        // the general interface.
        const QImage& pixels = static_cast<CQtDC&>(*surface).Image();
        int white = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) {
                // The mask drops the alpha byte, leaving only the colour to compare.
                const QRgb p = pixels.pixel(x, y) & 0xffffff;
                ASSERT_TRUE(p == 0 || p == 0xffffff) << x << "," << y;
                white += p == 0xffffff;
            }
        EXPECT_GT(white, 100);

        // DSxn computes NOT (destination XOR source). White source pixels leave the destination
        // alone and black ones invert it: 0x30 becomes 0xCF, and the second blit turns it back to
        // 0x30.
        ASSERT_TRUE(dc.BitBlt(30, 20, 120, 50, *surface, 0, 0, DSXN));
        EXPECT_NE(image, original);
        ASSERT_TRUE(dc.BitBlt(30, 20, 120, 50, *surface, 0, 0, DSXN));
    }
    EXPECT_EQ(image, original);
}

TEST_F(CQtDCTextTest, SourceCopyBlitsTheSurfaceAsItIs) {
    QImage image = Blank(40, 40);
    {
        CQtDC dc(image);
        auto surface = dc.CreateMonochromeSurface(10, 10);
        ASSERT_TRUE(surface);
        surface->FillRect({0, 0, 10, 10}, CBrush(RGB(0, 0, 0)));
        EXPECT_TRUE(dc.BitBlt(5, 5, 10, 10, *surface, 0, 0, SRCCOPY));
        // A device context given as its own source is refused, and the pixels checked below stay
        // as the first blit left them.
        EXPECT_FALSE(dc.BitBlt(5, 5, 10, 10, dc, 0, 0, SRCCOPY));
    }
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(14, 14), qRgb(0, 0, 0));
    // The blit covers 5 to 14 in both directions, so (15, 15) is the first pixel beyond its
    // corner.
    EXPECT_EQ(image.pixel(15, 15), kWhite);
}
