// The coordinate mapper's text operations at 10 document units per pixel, over the fake font
// back-end.
#include "model/CoordMapper.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

class CCoordMapperTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        LOGFONT logFont;
        logFont.lfHeight = -20; // fake: ascent 20, descent 5, cell 25, 10 a byte, blank 5
        logFont.SetFaceName("Arial");
        ASSERT_TRUE(m_font.CreateFontIndirect(&logFont));
        m_dc.SelectObject(&m_font);
        // Selecting the font comes first and the record is cleared after it, so each test starts
        // with an empty list of calls.
        m_dc.Clear();
    }

    // The order of the members matters. The back-end is built before it is installed and before
    // the font, and goes last. The two rectangles precede the mapper, whose initializer takes
    // their addresses.
    CFakeFontBackEnd m_fonts;
    ScopedFontBackEnd m_installed{m_fonts};
    CFont m_font;
    CRecordingDC m_dc;
    const RECT m_device{0, 0, 100, 100};
    const LRect m_logical{0, 0, 1000, 1000};
    CCoordMapper m_mapper{&m_device, &m_logical};
};

} // namespace

TEST_F(CCoordMapperTextTest, ExtentInLogicalUnits) {
    struct Case {
        const char* text;
        LSize expected;
    };
    // "ab" is 2 x 10 pixels wide, so 200 units; the blank adds only 5 pixels, or 50 units. Empty
    // text has no width but keeps the line height of 25 x 10.
    const Case cases[] = {{"ab", {200, 250}}, {"a b", {250, 250}}, {"", {0, 250}}};
    for (const Case& c : cases)
        EXPECT_EQ(m_mapper.GetTextExtent(&m_dc, c.text), c.expected) << c.text;
    EXPECT_EQ(m_mapper.GetTextExtent(nullptr, "ab"), (LSize{0, 0}));
}

TEST_F(CCoordMapperTextTest, TextOutputAtTheMappedPoint) {
    const LRect clip{100, 100, 600, 404};
    // The clip rectangle is mapped like the text position: its bottom, 404, gives 40.4 and so 40.
    EXPECT_TRUE(m_mapper.ExtTextOut(&m_dc, {500, 300}, ETO_CLIPPED, &clip, "ab"));
    // Halves round away from zero on both sides: -1.5 becomes -2 and 0.5 becomes 1.
    EXPECT_TRUE(m_mapper.ExtTextOut(&m_dc, {-15, 5}, 0, nullptr, "c"));
    EXPECT_EQ(m_dc.DrawingCalls(),
              (std::vector<std::string>{"ExtTextOut 50,30 clipped 10,10,60,40 \"ab\"",
                                        "ExtTextOut -2,1 \"c\""}));
    EXPECT_FALSE(m_mapper.ExtTextOut(nullptr, {0, 0}, 0, nullptr, "ab"));
}

TEST_F(CCoordMapperTextTest, MetricsInLogicalUnits) {
    TEXTMETRIC metrics;
    ASSERT_TRUE(m_mapper.GetTextMetrics(&m_dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, 250);
    EXPECT_EQ(metrics.tmAscent, 200);
    EXPECT_EQ(metrics.tmDescent, 50);
    // The cell of 25 less the height of 20 leaves 5 pixels, or 50 units.
    EXPECT_EQ(metrics.tmInternalLeading, 50);
    EXPECT_EQ(metrics.tmAveCharWidth, 100);
    EXPECT_EQ(metrics.tmMaxCharWidth, 100);
    EXPECT_EQ(metrics.tmWeight, 400); // not a length
    EXPECT_FALSE(m_mapper.GetTextMetrics(nullptr, &metrics));
    EXPECT_FALSE(m_mapper.GetTextMetrics(&m_dc, nullptr));

    // Lengths that do not fit 16 bits in logical units saturate.
    LOGFONT huge;
    // An ascent of 4000 pixels would be 40000 units, above the 16-bit limit of 32767.
    huge.lfHeight = -4000;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&huge));
    m_dc.SelectObject(&font);
    ASSERT_TRUE(m_mapper.GetTextMetrics(&m_dc, &metrics));
    EXPECT_EQ(metrics.tmAscent, 32767);
}

TEST_F(CCoordMapperTextTest, FontForTheDevice) {
    struct Case {
        std::int16_t height, width;
        std::int16_t deviceHeight, deviceWidth;
    };
    // Sizes are divided by 10 and rounded with their sign kept: -16.7 becomes -17, 5.5 becomes 6
    // and 3276.7 becomes 3277. A height of -4 shrinks to 0.
    const Case cases[] = {
        {-167, 0, -17, 0}, {200, 55, 20, 6}, {-4, -30, 0, -3}, {0, 0, 0, 0}, {32767, 0, 3277, 0},
    };
    for (const Case& c : cases) {
        LOGFONT logFont;
        logFont.lfHeight = c.height;
        logFont.lfWidth = c.width;
        logFont.lfWeight = 700;
        logFont.SetFaceName("Arial");
        std::unique_ptr<CFont> font = m_mapper.CreateDeviceFont(logFont);
        ASSERT_TRUE(font) << c.height;
        // Looks at what the back-end was asked for: only height and width are scaled, while weight
        // and face name pass unchanged.
        const LOGFONT& asked = font->GetRealized()->Requested();
        EXPECT_EQ(asked.lfHeight, c.deviceHeight) << c.height;
        EXPECT_EQ(asked.lfWidth, c.deviceWidth) << c.height;
        EXPECT_EQ(asked.lfWeight, 700);
        EXPECT_EQ(asked.FaceName(), "Arial");
    }
    // When the back-end cannot create the font, the caller gets null and must check for it.
    m_fonts.FailCreations(true);
    EXPECT_EQ(m_mapper.CreateDeviceFont(LOGFONT{}), nullptr);
}
