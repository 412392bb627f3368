// The page colour schemes: the colour table, the brush cache and the double of the drawing
// code's tests.
#include "platform/SchemeBrushCache.h"

#include "platform/FakeImagingKit.h"
#include "platform/Resources.h"
#include "platform/SolidSchemeBrushes.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtImagingKit.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

TEST(SchemeColorTest, ClampsIntoTheTable) {
    const struct {
        int scheme;
        int element;
        COLORREF color;
    } cases[] = {
        {0, 0, RGB(255, 255, 128)},
        {1, 0, RGB(196, 196, 196)},
        {2, 0, RGB(128, 128, 255)},
        {3, 0, RGB(128, 255, 128)},
        {2, 1, kBlack},
        {1, 6, kBlack},
        {0, 7, kGrey},
        {3, 7, kGrey},
        {7, 0, RGB(128, 255, 128)},
        {-4, 0, RGB(255, 255, 128)},
        {9, 12, kGrey},
        {-1, -5, RGB(255, 255, 128)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SchemeColor(c.scheme, c.element), c.color) << c.scheme << "," << c.element;
}

// A BMP file image of an 8 x 8 picture, a red left half and a blue right half.
std::vector<BYTE> PatternBmp() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

class GetSchemeBrushTest : public ::testing::Test {
protected:
    // No bitmap of the table, whatever the program compiles in: every entry falls back.
    GetSchemeBrushTest() {
        for (WORD id = 156; id <= 198; ++id)
            m_resources.Remove(RT_BITMAP, id);
    }

    ScopedResourceOverride m_resources;
    ScopedResourceOverride m_registered; // the bitmaps a test gives the program
    CQtImagingKit m_kit;
    ScopedImagingKit m_installKit{m_kit};
    CSchemeBrushCache m_cache;
};

TEST_F(GetSchemeBrushTest, OutOfRangeNumbersAreClamped) {
    const struct {
        int scheme;
        int element;
        int sameAsScheme;
        int sameAsElement;
    } cases[] = {{9, 12, 3, 7}, {-1, -5, 0, 0}, {2, 99, 2, 7}, {-7, 3, 0, 3}, {4, 0, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m_cache.GetSchemeBrush(c.scheme, c.element),
                  m_cache.GetSchemeBrush(c.sameAsScheme, c.sameAsElement))
            << c.scheme << "," << c.element;
    EXPECT_EQ(m_cache.BrushCount(), 5);
}

TEST_F(GetSchemeBrushTest, MadeOnceAndKept) {
    EXPECT_EQ(m_cache.BrushCount(), 0);
    CBrush* first = m_cache.GetSchemeBrush(1, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_cache.GetSchemeBrush(1, 2), first);
    EXPECT_NE(m_cache.GetSchemeBrush(1, 3), first); // alike, but an entry of its own
    EXPECT_EQ(m_cache.BrushCount(), 2);
}

TEST_F(GetSchemeBrushTest, WithoutBitmapsTheEntryColourPaints) {
    const struct {
        int scheme;
        int element;
        LOGBRUSH brush;
    } cases[] = {
        {0, 0, {BS_SOLID, RGB(255, 255, 128), 0, nullptr}},
        {1, 0, {BS_SOLID, RGB(196, 196, 196), 0, nullptr}},
        {2, 0, {BS_SOLID, RGB(128, 128, 255), 0, nullptr}},
        {3, 0, {BS_SOLID, RGB(128, 255, 128), 0, nullptr}},
        {0, 1, {BS_SOLID, kBlack, 0, nullptr}},
        {3, 6, {BS_SOLID, kBlack, 0, nullptr}},
        {0, 7, {BS_HATCHED, kGrey, HS_BDIAGONAL, nullptr}},
        {2, 7, {BS_HATCHED, kGrey, HS_BDIAGONAL, nullptr}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_cache.GetSchemeBrush(c.scheme, c.element)->GetLogBrush(), c.brush)
            << c.scheme << "," << c.element;
}

// An entry whose bitmap loads gets a pattern of it; one whose bitmap is missing or does not
// decode gets the fallback, and the decoded picture is not kept.
TEST_F(GetSchemeBrushTest, ABitmapThatLoadsGivesAPattern) {
    m_registered.Replace(RT_BITMAP, 156, PatternBmp());        // scheme 0, element 1
    m_registered.Replace(RT_BITMAP, 192, PatternBmp());        // scheme 3, element 7
    m_registered.Replace(RT_BITMAP, 162, {'B', 'M', 0, 1, 2}); // scheme 0, element 0

    for (const auto& [scheme, element] : {std::pair{0, 1}, std::pair{9, 12}}) {
        const LOGBRUSH& brush = m_cache.GetSchemeBrush(scheme, element)->GetLogBrush();
        ASSERT_EQ(brush.lbStyle, BS_PATTERN) << scheme << "," << element;
        ASSERT_EQ(brush.lbPattern->width, 8);
        ASSERT_EQ(brush.lbPattern->height, 8);
        EXPECT_EQ(brush.lbPattern->pixels[0] & 0xffffff, 0xff0000u);
        EXPECT_EQ(brush.lbPattern->pixels[7] & 0xffffff, 0x0000ffu);
    }
    EXPECT_EQ(m_cache.GetSchemeBrush(0, 0)->GetLogBrush(),
              (LOGBRUSH{BS_SOLID, RGB(255, 255, 128), 0, nullptr}));
    EXPECT_EQ(m_cache.GetSchemeBrush(1, 7)->GetLogBrush().lbStyle, BS_HATCHED);
}

TEST_F(GetSchemeBrushTest, WithoutAnImagingKitABitmapFallsBack) {
    m_registered.Replace(RT_BITMAP, 157, PatternBmp()); // scheme 0, element 7
    SetImagingKit(nullptr);                             // the fixture puts the old kit back
    EXPECT_EQ(m_cache.GetSchemeBrush(0, 7)->GetLogBrush(),
              (LOGBRUSH{BS_HATCHED, kGrey, HS_BDIAGONAL, nullptr}));
}

// The picture decoded for a pattern is released whether or not the pattern is made.
TEST_F(GetSchemeBrushTest, TheDecodedPictureIsReleased) {
    CFakeImagingKit fake;
    ScopedImagingKit install(fake);
    m_registered.Replace(RT_BITMAP, 176, CFakeImagingKit::MakeRaw(IMAGE_BMP, 8, 4, 2, 0x40));
    m_registered.Replace(RT_BITMAP, 177, CFakeImagingKit::MakeRaw(IMAGE_BMP, 8, 4, 2, 0x40));

    const LOGBRUSH& pattern = m_cache.GetSchemeBrush(1, 1)->GetLogBrush();
    ASSERT_EQ(pattern.lbStyle, BS_PATTERN);
    EXPECT_EQ(pattern.lbPattern->width, 4);
    EXPECT_EQ(pattern.lbPattern->height, 2);
    EXPECT_EQ(pattern.lbPattern->pixels[0], 0xff404040u);
    fake.FailNext(CFakeImagingKit::Op::MakeBitmap);
    EXPECT_EQ(m_cache.GetSchemeBrush(1, 2)->GetLogBrush().lbStyle, BS_SOLID);
    EXPECT_EQ(fake.Calls(CFakeImagingKit::Op::DecodeMemory), 2);
    EXPECT_EQ(fake.LiveImages(), 0);
    EXPECT_EQ(fake.DecodesWithoutGamma(), 0);
}

// Every entry owns its brush: freeing destroys each one once (a second free of a shared one
// would be caught by the sanitizer build) and leaves the cache empty and usable.
TEST_F(GetSchemeBrushTest, FreeingDestroysEveryBrushOnce) {
    m_registered.Replace(RT_BITMAP, 198, PatternBmp()); // scheme 3, element 3
    for (int scheme = 0; scheme < kSchemeCount; ++scheme)
        for (int element = 0; element < kSchemeElementCount; ++element)
            ASSERT_NE(m_cache.GetSchemeBrush(scheme, element), nullptr);
    m_cache.GetSchemeBrush(9, 12);
    ASSERT_EQ(m_cache.BrushCount(), kSchemeEntryCount);
    const std::weak_ptr<const CDeviceBitmap> pattern =
        m_cache.GetSchemeBrush(3, 3)->GetLogBrush().lbPattern;
    ASSERT_FALSE(pattern.expired());

    m_cache.FreeAll();
    EXPECT_EQ(m_cache.BrushCount(), 0);
    EXPECT_TRUE(pattern.expired());
    m_cache.FreeAll();
    EXPECT_EQ(m_cache.BrushCount(), 0);
    EXPECT_EQ(m_cache.GetSchemeBrush(3, 3)->GetLogBrush().lbStyle, BS_PATTERN);
    EXPECT_EQ(m_cache.BrushCount(), 1);
}

// Start-up and exit work on the process cache, which GetSchemeBrush answers from unless a
// source of the test's own is installed.
TEST_F(GetSchemeBrushTest, TheProcessCacheAndAnInstalledSource) {
    InitSchemeBrushes();
    EXPECT_EQ(TheSchemeBrushCache().BrushCount(), 0);
    CBrush* grey = GetSchemeBrush(2, 7);
    EXPECT_EQ(grey, TheSchemeBrushCache().GetSchemeBrush(2, 7));
    {
        CSolidSchemeBrushes solid;
        ScopedSchemeBrushes install(solid);
        EXPECT_EQ(GetSchemeBrush(9, 12)->GetLogBrush(), (LOGBRUSH{BS_SOLID, kGrey, 0, nullptr}));
        EXPECT_EQ(GetSchemeBrush(-1, 0)->GetLogBrush(),
                  (LOGBRUSH{BS_SOLID, RGB(255, 255, 128), 0, nullptr}));
        EXPECT_EQ(solid.Requests(), (std::vector<std::pair<int, int>>{{9, 12}, {-1, 0}}));
    }
    EXPECT_EQ(GetSchemeBrush(2, 7), grey);
    FreeSchemeBrushes();
    EXPECT_EQ(TheSchemeBrushCache().BrushCount(), 0);
}

// Without bitmaps a page still looks right: paper of the scheme's colour, a black margin and
// a grey ruled line whose hatch leaves the paper between its dots. The paper code draws the
// ruled lines as one-pixel fills with element 7 in transparent mode.
TEST_F(GetSchemeBrushTest, FallbackBrushesPaintAPage) {
    for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
        SCOPED_TRACE(scheme);
        QImage image(32, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CQtDC dc(image);
            dc.SetBkMode(TRANSPARENT);
            dc.FillRect({0, 0, 32, 16}, *m_cache.GetSchemeBrush(scheme, kSchemePaper));
            dc.FillRect({0, 8, 32, 9}, *m_cache.GetSchemeBrush(scheme, kSchemeRuledLine));
            dc.FillRect({4, 0, 5, 16}, *m_cache.GetSchemeBrush(scheme, kSchemeLeftMargin));
        }
        const QRgb paper = ToQColor(SchemeColor(scheme, kSchemePaper)).rgb();
        int grey = 0;
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(image.pixel(x, 3), x == 4 ? qRgb(0, 0, 0) : paper) << x;
            const QRgb onLine = image.pixel(x, 8);
            if (x == 4)
                continue;
            EXPECT_TRUE(onLine == qRgb(128, 128, 128) || onLine == paper) << x;
            grey += onLine == qRgb(128, 128, 128);
        }
        EXPECT_EQ(grey, 4); // one dot in every 8 pixels
    }
}

} // namespace
