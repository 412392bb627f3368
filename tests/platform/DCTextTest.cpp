// Text, fonts and memory surfaces of the device context, over the fake font back-end.
#include "platform/FakeFontBackEnd.h"
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

// The member order matters: the back-end is installed before the device context is made, so that
// the context starts with a system font, and it outlives the context.
class CDCTextTest : public ::testing::Test {
protected:
    // A negative height asks for the character height, as in Windows, so Ask(-20) gives a font
    // whose characters are 20 high.
    LOGFONT Ask(std::int16_t height, std::string_view face = "Arial") {
        LOGFONT logFont;
        logFont.lfHeight = height;
        logFont.lfWeight = 400;
        logFont.lfPitchAndFamily = 0x22;
        logFont.SetFaceName(face);
        return logFont;
    }

    CFakeFontBackEnd m_fonts;
    ScopedFontBackEnd m_installed{m_fonts};
    CRecordingDC m_dc;
};

} // namespace

TEST_F(CDCTextTest, SelectingAFontRecordsItsLogFontAndAnswersThePreviousOne) {
    CFont font;
    const LOGFONT logFont = Ask(-20);
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    EXPECT_EQ(m_dc.SelectObject(&font), CFont::SystemFont());
    EXPECT_EQ(m_dc.SelectObject(CFont::SystemFont()), &font);
    CFont empty;
    // A font that was never created and a null pointer are both refused with nullptr. Neither is
    // recorded, so only the two successful selections appear in the calls.
    EXPECT_EQ(m_dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(m_dc.SelectObject(static_cast<CFont*>(nullptr)), nullptr);
    ASSERT_EQ(m_dc.Calls().size(), 2u);
    // The values stand in the order of the LOGFONT fields: height, width, escapement, orientation,
    // weight and so on, then the face name.
    EXPECT_EQ(m_dc.Calls()[0], "Font -20,0,0,0,400,0,0,0,0,0,0,0,0x22,\"Arial\"");
    EXPECT_EQ(m_dc.Calls()[1], "Font 0,0,0,0,0,0,0,0,0,0,0,0,0x00,\"\"");
}

TEST_F(CDCTextTest, MeasuresWithTheSelectedFontEvenAfterItIsDestroyed) {
    {
        CFont font;
        const LOGFONT logFont = Ask(-40);
        ASSERT_TRUE(font.CreateFontIndirect(&logFont));
        // The font dies at the end of this block while still selected; everything below must work
        // without it.
        m_dc.SelectObject(&font);
    }
    TEXTMETRIC metrics;
    ASSERT_TRUE(m_dc.GetTextMetrics(metrics));
    EXPECT_EQ(metrics.tmAscent, 40);
    EXPECT_EQ(metrics.tmHeight, 50);
    EXPECT_EQ(m_dc.GetTextFace(), CString("Arial"));
    // Blank 10, every other byte 20; byte 200 is an ordinary character.
    EXPECT_EQ(m_dc.GetTextExtent("a b\xc8"), (SIZE{70, 50}));
    // An empty text has no width but still the height of the font.
    EXPECT_EQ(m_dc.GetTextExtent(""), (SIZE{0, 50}));
    WidthTable widths{};
    ASSERT_TRUE(m_dc.GetCharWidth(widths));
    EXPECT_EQ(widths[' '], 10);
    EXPECT_EQ(widths[200], 20);
}

TEST_F(CDCTextTest, ALongExtentSaturates) {
    CFont font;
    const LOGFONT logFont = Ask(-1000); // 500 a byte
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    m_dc.SelectObject(&font);
    // 100 bytes of 500 would make 50000, so the width stops at the largest signed 16-bit value.
    EXPECT_EQ(m_dc.GetTextExtent(std::string(100, 'x')).cx, 32767);
}

TEST_F(CDCTextTest, StartsWithTheSystemFontAndHasNoneWithoutABackEnd) {
    TEXTMETRIC metrics;
    EXPECT_TRUE(m_dc.GetTextMetrics(metrics));
    EXPECT_EQ(metrics.tmAscent, 12);
    EXPECT_EQ(m_dc.GetTextFace(), CString("Fake"));

    // Only a context made after this is without a font, hence the new one below.
    SetFontBackEnd(nullptr);
    CRecordingDC bare;
    EXPECT_FALSE(bare.GetTextMetrics(metrics));
    // The structure still held the ascent of 12 from above, so this shows that a failed call
    // clears it.
    EXPECT_EQ(metrics, TEXTMETRIC{});
    EXPECT_EQ(bare.GetTextExtent("abc"), (SIZE{0, 0}));
    EXPECT_FALSE(bare.ExtTextOut(0, 0, 0, nullptr, "abc"));
    CFont font;
    const LOGFONT logFont = Ask(-10);
    EXPECT_FALSE(font.CreateFontIndirect(&logFont));
    // Restored by hand, so the fixture's scoped installation ends with the back-end it had put in
    // place.
    SetFontBackEnd(&m_fonts);
}

TEST_F(CDCTextTest, FailuresOnDemand) {
    CFont font;
    const LOGFONT logFont = Ask(-10);
    m_fonts.FailCreations(true);
    EXPECT_FALSE(font.CreateFontIndirect(&logFont));
    EXPECT_FALSE(font.IsCreated());
    m_fonts.FailCreations(false);
    m_fonts.FailCharWidths(true);
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    m_dc.SelectObject(&font);
    WidthTable widths{};
    EXPECT_FALSE(m_dc.GetCharWidth(widths));
    // Two bytes of 5 each: the extent does not depend on the width table that was just refused.
    EXPECT_EQ(m_dc.GetTextExtent("ab").cx, 10); // measuring still works
    EXPECT_EQ(m_fonts.CreationCount(), 2);
}

TEST_F(CDCTextTest, RecordsTextWithItsOptionsRectangleAndAdvances) {
    CFont font;
    const LOGFONT logFont = Ask(-20);
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    m_dc.SelectObject(&font);
    m_dc.SetTextColor(RGB(255, 0, 0));
    m_dc.SetBkMode(TRANSPARENT);
    const RECT rect{0, 0, 50, 30};
    const std::int16_t advances[] = {5, 6};
    m_dc.ExtTextOut(10, 20, ETO_CLIPPED | ETO_OPAQUE, &rect, "ab", advances);
    // Without a rectangle there is nothing to clip to, so the option is dropped from the recorded
    // call.
    m_dc.ExtTextOut(1, 2, ETO_CLIPPED, nullptr, "c");
    // Font, colour and mode changes are left out of the drawing calls. They are in Calls, where
    // the colour comes second, after the font.
    EXPECT_EQ(m_dc.DrawingCalls(),
              (std::vector<std::string>{"ExtTextOut 10,20 clipped,opaque 0,0,50,30 \"ab\" "
                                        "advances 5,6",
                                        "ExtTextOut 1,2 \"c\""}));
    EXPECT_EQ(m_dc.Calls()[1], "TextColor #ff0000");
    EXPECT_EQ(m_dc.GetTextColor(), RGB(255, 0, 0));
}

TEST_F(CDCTextTest, MemorySurfacesHaveOneSizeLimit) {
    struct Case {
        int width, height;
        bool made;
    };
    // The area is limited as well as each side: MaxSurfaceSide passes with a height of 1 but not
    // as a square, while 4096 by 4096 is still made.
    const Case cases[] = {
        {1, 1, true},
        {MaxSurfaceSide, 1, true},
        {4096, 4096, true},
        {0, 10, false},
        {10, -1, false},
        {MaxSurfaceSide + 1, 1, false},
        {MaxSurfaceSide, MaxSurfaceSide, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_dc.CreateMonochromeSurface(c.width, c.height) != nullptr, c.made)
            << c.width << "x" << c.height;
}

TEST_F(CDCTextTest, BlitsOnlyWithTheTwoRasterOperations) {
    auto surface = m_dc.CreateMonochromeSurface(30, 40);
    ASSERT_TRUE(surface);
    // The surface is itself a recording context with its own list, which opens with its size.
    // Blits from it are recorded in the target's list.
    EXPECT_EQ(static_cast<CRecordingDC&>(*surface).Calls().front(), "Surface 30x40");
    EXPECT_TRUE(m_dc.BitBlt(10, 20, 30, 40, *surface, 0, 0, DSXN));
    EXPECT_TRUE(m_dc.BitBlt(0, 0, 30, 40, *surface, 1, 2, SRCCOPY));
    // Any other operation is refused and leaves no record, so only two blits are listed below.
    EXPECT_FALSE(m_dc.BitBlt(0, 0, 30, 40, *surface, 0, 0, 0x00660046));
    EXPECT_EQ(m_dc.DrawingCalls(),
              (std::vector<std::string>{"BitBlt 10,20 30x40 from 0,0 rop 0x00990066",
                                        "BitBlt 0,0 30x40 from 1,2 rop 0x00cc0020"}));
}
