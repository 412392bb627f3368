// Words on the Qt font back-end: positions against the context's own extents, and text drawn
// on a QImage at the mapped advances and on the mapped ruled line.
#include "model/CoordMapper.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtFontBackEnd.h"
#include "tests/model/WordFixture.h"
#include "tests/support/GuiApplication.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Uses real Qt fonts, so the tests compare measured values with each other and not with fixed
// widths.
class CLogosDrawTest : public WordFixture<CQtFontBackEnd> {
protected:
    // Qt needs its application object before any font work, so it is made once, ahead of the first
    // test of the suite.
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    CLogosDrawTest() : WordFixture(Face(-200, "Arial")) {}

    static std::unique_ptr<CLogos> TextWord(const CString& text, const LOGFONT& font,
                                            std::int32_t x, std::int32_t baseLine) {
        return WordFixture::TextWord(text, x, baseLine, &font);
    }
};

// Splits at mid grey, so the faint edge pixels of smoothed text do not count as ink.
bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// The leftmost dark column in [from, to) between rows top and bottom; none when there is none.
std::optional<int> FirstDarkColumn(const QImage& image, int from, int to, int top, int bottom) {
    // Columns are the outer loop, so the first hit is the leftmost; the range is cut to the image
    // because pixel() must not be asked outside it.
    for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            if (Dark(image, x, y))
                return x;
    return std::nullopt;
}

std::optional<int> LastDarkRow(const QImage& image) {
    // Goes upward from the last row, so the first hit is the lowest dark row.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (Dark(image, x, y))
                return y;
    return std::nullopt;
}

} // namespace

// The word computes all its positions in one go; here each is compared with a separate measurement
// of the first i characters, for codes 32 to 255 in nine fonts.
TEST_F(CLogosDrawTest, OnePassPositionsEqualTheExtentOfEveryPrefix) {
    CString text;
    for (int code = 32; code < 256; ++code)
        text += static_cast<char>(code);
    const LOGFONT fonts[] = {
        Face(-200, "Arial"),
        Face(-200, "Arial", 700),
        Face(-200, "Arial", 400, 1),
        Face(-333, "Times New Roman"),
        Face(-333, "Times New Roman", 700),
        Face(-333, "Times New Roman", 400, 1),
        Face(-150, "Courier New"),
        Face(-150, "Courier New", 700),
        Face(-150, "Courier New", 700, 1),
    };
    for (const LOGFONT& font : fonts) {
        SCOPED_TRACE(std::string(font.FaceName()) + " " + std::to_string(font.lfWeight) + " " +
                     std::to_string(font.lfItalic));
        std::unique_ptr<CLogos> word = TextWord(text, font, 1000, 1250);
        std::unique_ptr<CDC> dc = m_fonts.CreateMeasuringDC();
        CFont measuring;
        // The word creates the font itself, so the reference measurement uses the same height and
        // style as the layout.
        ASSERT_TRUE(word->CreateFontOfHeight(measuring));
        dc->SelectObject(&measuring);
        const auto& positions = word->GetPositions();
        // There is one more position than characters: entry i is the left edge of character i, and
        // the last is the right end of the word.
        ASSERT_EQ(positions.size(), static_cast<std::size_t>(text.GetLength()) + 1);
        for (int i = 0; i <= text.GetLength(); ++i)
            ASSERT_EQ(positions[static_cast<std::size_t>(i)],
                      dc->GetTextExtent(text.View().substr(0, static_cast<std::size_t>(i))).cx)
                << i;
        EXPECT_EQ(word->GetBoundsRect().Width(), positions.back());

        // A view's context lays the word out alike.
        const std::vector<std::int32_t> measured = positions;
        QImage image(64, 64, QImage::Format_RGB32);
        CQtDC view(image);
        ASSERT_EQ(word->RecalcLayout(&view, 0, 0), 1);
        EXPECT_EQ(word->GetPositions(), measured);
    }
}

TEST_F(CLogosDrawTest, GlyphsSitAtTheMappedAdvancesOnTheMappedLine) {
    const LRect page{0, 0, 8500, 11000};
    const std::int32_t baseLine = 750 + 3 * 500; // line 3
    std::unique_ptr<CLogos> word = TextWord("IIIIIIII", Face(-1000, "Arial"), 1000, baseLine);
    ASSERT_EQ(word->GetStoredLine(), 3);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        QImage image(850 * scale, 1100 * scale, QImage::Format_RGB32);
        image.fill(Qt::white);
        const RECT device{0, 0, static_cast<std::int16_t>(850 * scale),
                          static_cast<std::int16_t>(1100 * scale)};
        // At scale 1 one pixel covers 10 units, so the word starts at column 100 with its baseline
        // at row 225; at scale 2 both double.
        CCoordMapper mapper(&device, &page);
        {
            // The context is closed at the end of this block, before any pixel is read.
            CQtDC dc(image);
            EXPECT_EQ(word->Draw(&dc, &mapper), 1);
        }
        const POINT origin = mapper.LogToDevPoint({word->GetBoundsRect().left, baseLine});
        const int cellTop = mapper.LogToDevPoint(word->GetBoundsRect().TopLeft()).y;
        std::optional<int> first;
        for (int i = 0; i < 8; ++i) {
            // Each cell edge is mapped from its own stored position, so rounding cannot add up
            // along the word.
            const int from = origin.x + mapper.LogToDevLength(word->GetPosition(i));
            const int to = origin.x + mapper.LogToDevLength(word->GetPosition(i + 1));
            const std::optional<int> stem = FirstDarkColumn(image, from, to, cellTop, origin.y);
            ASSERT_TRUE(stem) << i;
            if (!first)
                first = *stem - from;
            EXPECT_NEAR(*stem - from, *first, 1) << i;
        }
        // The stems stand on the ruled line, and nothing lies below the cell.
        const std::optional<int> bottom = LastDarkRow(image);
        ASSERT_TRUE(bottom);
        // The baseline is the boundary below the stems, so their last dark row is the one just
        // above origin.y.
        EXPECT_NEAR(*bottom, origin.y - 1, 1);
    }
}

// R2_NOTXORPEN sets each pixel to NOT (pixel XOR pen), and applying that twice gives the pixel
// back. Feedback is removed by drawing it again.
TEST_F(CLogosDrawTest, FeedbackAndSelectionDrawnTwiceLeaveThePictureAsItWas) {
    const LRect page{0, 0, 8500, 11000};
    const RECT device{0, 0, 850, 1100};
    CCoordMapper mapper(&device, &page);
    std::unique_ptr<CLogos> word = TextWord("Words", Face(-300, "Times New Roman"), 1000, 1250);
    QImage image(850, 1100, QImage::Format_RGB32);
    // The varied background would show a change that a plain white one could hide.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) & 0xff));
    const QImage original = image;
    {
        CQtDC dc(image);
        dc.SetROP2(R2_NOTXORPEN);
        EXPECT_EQ(word->Draw(&dc, &mapper), 1);
    }
    // Without this check the comparison after the second drawing would also hold if nothing had
    // been drawn at all.
    EXPECT_NE(image, original);
    {
        CQtDC dc(image);
        dc.SetROP2(R2_NOTXORPEN);
        word->Draw(&dc, &mapper);
    }
    EXPECT_EQ(image, original);

    {
        // No drawing mode is set here: DrawSelection has to be its own inverse without the
        // caller's help.
        CQtDC dc(image);
        word->DrawSelection(&dc, &mapper);
    }
    EXPECT_NE(image, original);
    {
        CQtDC dc(image);
        word->DrawSelection(&dc, &mapper);
    }
    EXPECT_EQ(image, original);
}

TEST_F(CLogosDrawTest, FeedbackTooLargeForASurfaceSkipsTheWord) {
    std::unique_ptr<CLogos> word = TextWord("Words", Face(-300, "Arial"), 1000, 1250);
    // So far in that the word's cell is wider than any memory surface.
    const LRect logical{1000, 1000, 1010, 1010};
    const RECT device{0, 0, 1000, 1000};
    CCoordMapper mapper(&device, &logical);
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage original = image;
    {
        CQtDC dc(image);
        dc.SetROP2(R2_NOTXORPEN);
        word->Draw(&dc, &mapper);
    }
    // Skipping means that nothing is drawn; no part of the word may show up.
    EXPECT_EQ(image, original);
}
