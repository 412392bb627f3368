// The Qt font back-end: the faces it maps to, its metrics pinned for Debian 12's
// fonts-liberation2, and the sizes it refuses to make.
#include "platform/qt/QtFontBackEnd.h"

#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/GdiObjects.h"
#include "tests/support/GuiApplication.h"

#include <gtest/gtest.h>

namespace {

// The back-end is a plain member and is not installed for the whole fixture. Tests that go through
// CFont install it themselves with ScopedFontBackEnd; the others ask it for fonts directly.
class CQtFontBackEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }

    static LOGFONT Ask(std::int16_t height, std::string_view face, BYTE pitchAndFamily = 0) {
        LOGFONT logFont;
        logFont.lfHeight = height;
        logFont.lfWeight = 400;
        logFont.lfPitchAndFamily = pitchAndFamily;
        logFont.SetFaceName(face);
        return logFont;
    }

    // A function that returns a value can't use ASSERT_TRUE, so a failure is recorded here and the
    // null pointer still goes back to the caller. Callers that go on to use the font check it
    // again.
    std::shared_ptr<const CRealizedFont> Make(const LOGFONT& logFont) {
        auto font = m_backEnd.CreateFont(logFont);
        EXPECT_TRUE(font);
        return font;
    }

    CQtFontBackEnd m_backEnd;
};

// One request and the measurements it must give. The sign of height chooses what is measured:
// negative is the em size, positive the cell height, which is why cell is 200 in each row that
// asks for 200.
struct GoldenMetrics {
    const char* face;
    std::int16_t height;
    const char* used;
    std::int16_t ascent, cell, average;
    std::int16_t a, W, euro, eAcute;
};

const GoldenMetrics kGolden[] = {
    {"Arial", -167, "Liberation Sans", 151, 186, 97, 93, 158, 93, 93},
    {"Arial", 200, "Liberation Sans", 162, 200, 104, 100, 169, 100, 100},
    {"Times New Roman", -167, "Liberation Serif", 149, 185, 92, 74, 158, 84, 74},
    {"Times New Roman", 200, "Liberation Serif", 161, 200, 99, 80, 170, 90, 80},
    {"Courier New", -167, "Liberation Mono", 139, 189, 100, 100, 100, 100, 100},
    {"Courier New", 200, "Liberation Mono", 147, 200, 106, 106, 106, 106, 106},
};

} // namespace

TEST_F(CQtFontBackEndTest, GoldenMetricsOfTheWindowsFaces) {
    for (const GoldenMetrics& g : kGolden) {
        SCOPED_TRACE(std::string(g.face) + " " + std::to_string(g.height));
        auto font = Make(Ask(g.height, g.face));
        ASSERT_TRUE(font);
        const TEXTMETRIC& m = font->Metrics();
        EXPECT_EQ(font->Face(), g.used);
        EXPECT_EQ(m.tmAscent, g.ascent);
        EXPECT_EQ(m.tmHeight, g.cell);
        EXPECT_EQ(m.tmAscent + m.tmDescent, m.tmHeight);
        EXPECT_EQ(m.tmAveCharWidth, g.average);
        // Internal leading is the cell less the em size. For Arial at -167 that is 186 - 167 = 19.
        if (g.height < 0) {
            EXPECT_EQ(m.tmInternalLeading, m.tmHeight + g.height);
        }
        EXPECT_EQ(font->CharWidth('a'), g.a);
        EXPECT_EQ(font->CharWidth('W'), g.W);
        // Codes are Windows-1252 bytes: 0x80 is the euro sign and 0xe9 the e with an acute accent.
        EXPECT_EQ(font->CharWidth(0x80), g.euro);
        EXPECT_EQ(font->CharWidth(0xe9), g.eAcute);
        EXPECT_EQ(m.tmWeight, 400);
        EXPECT_EQ(m.tmCharSet, 0);
        EXPECT_EQ(m.tmOverhang, 0);
    }
}

TEST_F(CQtFontBackEndTest, OtherFacesGoByPitchAndFamily) {
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        const char* used;
        BYTE reported;
    };
    // In the pitch and family byte the high digit is the family (1 roman, 2 swiss, 3 modern) and
    // the low one the pitch (1 fixed, 2 variable). A known face name wins over the byte and
    // ignores case: "arial" with 0x31 still gives the sans face. An unknown name goes by the byte,
    // and with no usable hint ends at the sans face. The reported byte describes the font used,
    // not the request.
    const Case cases[] = {
        {"arial", 0x31, "Liberation Sans", 0x22},
        {"LIBERATION SERIF", 0x00, "Liberation Serif", 0x12},
        {"liberation mono", 0x22, "Liberation Mono", 0x31},
        {"Helvetica", 0x01, "Liberation Mono", 0x31}, // fixed pitch
        {"Helvetica", 0x32, "Liberation Mono", 0x31}, // FF_MODERN, variable pitch
        {"Garamond", 0x12, "Liberation Serif", 0x12},
        {"Courier", 0x00, "Liberation Sans", 0x22},
        {"", 0x52, "Liberation Sans", 0x22},
    };
    for (const Case& c : cases) {
        auto font = Make(Ask(-20, c.face, c.pitchAndFamily));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Face(), c.used) << c.face;
        EXPECT_EQ(font->Metrics().tmPitchAndFamily, c.reported) << c.face;
    }
}

TEST_F(CQtFontBackEndTest, WeightStyleAndWidth) {
    LOGFONT logFont = Ask(-167, "Arial");
    // Only two weights come out: 599 still gives 400, and 600 is the first to give 700.
    logFont.lfWeight = 599;
    EXPECT_EQ(Make(logFont)->Metrics().tmWeight, 400);
    logFont.lfWeight = 600;
    logFont.lfItalic = 1;
    logFont.lfUnderline = 1;
    auto bold = Make(logFont);
    EXPECT_EQ(bold->Metrics().tmWeight, 700);
    EXPECT_EQ(bold->Metrics().tmItalic, 1);
    EXPECT_EQ(bold->Metrics().tmUnderlined, 1);
    EXPECT_EQ(bold->Metrics().tmStruckOut, 0);
    EXPECT_GT(bold->CharWidth('b'), Make(Ask(-167, "Arial"))->CharWidth('b')); // the bold face

    logFont = Ask(-167, "Arial");
    // The width asks for an average character width, and the glyphs are squeezed to meet it. The
    // height must not follow, so the ascent stays at the 151 of the unsqueezed font.
    logFont.lfWidth = 50;
    auto narrow = Make(logFont);
    EXPECT_EQ(narrow->Metrics().tmAveCharWidth, 50);
    EXPECT_EQ(narrow->Metrics().tmAscent, 151);
    // The normal W is 158 wide at an average of 97, so at 50 it should be near 158 * 50 / 97 = 81;
    // the 2 leaves room for rounding.
    EXPECT_LT(narrow->CharWidth('W'), 158 * 50 / 97 + 2);
}

TEST_F(CQtFontBackEndTest, UndefinedBytesShareOneStandIn) {
    auto font = Make(Ask(-100, "Arial"));
    WidthTable widths{};
    ASSERT_TRUE(font->GetCharWidths(widths));
    const std::int16_t standIn = widths[0];
    EXPECT_GT(standIn, 0);
    // Control codes, and the five bytes to which Windows-1252 assigns no character, must all
    // measure like code 0.
    for (int code : {1, 31, 127, 0x81, 0x8d, 0x8f, 0x90, 0x9d})
        EXPECT_EQ(widths[code], standIn) << code;
    // The whole table and the single lookup must agree for each of the 256 codes, or text measured
    // one way would not fit text laid out the other way.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(widths[code], font->CharWidth(static_cast<BYTE>(code)));
}

TEST_F(CQtFontBackEndTest, ExtentIsTheSumOfTheWidths) {
    CFont font;
    // Has to come before CreateFontIndirect, which needs an installed back-end to realise the
    // font.
    ScopedFontBackEnd installed(m_backEnd);
    const LOGFONT logFont = Ask(-167, "Times New Roman");
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    auto dc = m_backEnd.CreateMeasuringDC();
    dc->SelectObject(&font);
    // The space after \x01 ends the escape; directly followed by the f, it would be read as one
    // longer number.
    const std::string text = "Wave \x80\xe9\x01 fin";
    int sum = 0;
    // Where char is signed, \x80 and \xe9 are negative, so they are turned into bytes before they
    // serve as codes.
    for (char ch : text)
        sum += font.GetRealized()->CharWidth(static_cast<BYTE>(ch));
    EXPECT_EQ(dc->GetTextExtent(text), (SIZE{static_cast<std::int16_t>(sum), 185}));
    EXPECT_EQ(dc->GetTextFace(), CString("Liberation Serif"));
}

TEST_F(CQtFontBackEndTest, ExtremeHeightsAreLimited) {
    // 0x4000 is 16384. Both heights below ask for more and must measure exactly like this font,
    // while Requested still returns the height as asked. -32768 is the awkward one, since its
    // positive counterpart does not fit 16 bits.
    const auto largest = Make(Ask(-0x4000, "Arial"));
    for (std::int16_t height : {std::int16_t{-32768}, std::int16_t{-20000}}) {
        auto font = Make(Ask(height, "Arial"));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Metrics(), largest->Metrics()) << height;
        EXPECT_EQ(font->Requested().lfHeight, height);
    }
    auto cell = Make(Ask(32767, "Courier New"));
    ASSERT_TRUE(cell);
    // A limited cell height may come out a little under the limit, but by less than 256 pixels:
    // above 16128 and at most 16384.
    EXPECT_LE(cell->Metrics().tmHeight, 0x4000);
    EXPECT_GT(cell->Metrics().tmHeight, 0x3f00);
    EXPECT_GT(cell->CharWidth('W'), 0);

    // Height 0 means the default, which is applied to the em size, not to the cell.
    auto standard = Make(Ask(0, "Arial"));
    EXPECT_EQ(standard->Metrics().tmHeight - standard->Metrics().tmInternalLeading,
              CQtFontBackEnd::DefaultPixelSize);
}

TEST_F(CQtFontBackEndTest, RepeatedCreationsShareTheRealisedFont) {
    LOGFONT logFont = Ask(-50, "Arial");
    auto first = Make(logFont);
    logFont.lfEscapement = 900; // ignored, so the same thing is asked of Qt
    auto second = Make(logFont);
    // Comparing addresses shows that both fonts hold the very same data, not just equal data. Each
    // font object still keeps its own request, as the escapement below shows.
    EXPECT_EQ(&static_cast<const CQtFont&>(*first).Data(),
              &static_cast<const CQtFont&>(*second).Data());
    EXPECT_EQ(second->Requested().lfEscapement, 900);
    logFont.lfHeight = -51;
    // The temporary font lives until the comparison is done and first is still held, so a reused
    // address can't make the two look alike.
    EXPECT_NE(&static_cast<const CQtFont&>(*Make(logFont)).Data(),
              &static_cast<const CQtFont&>(*first).Data());
}

TEST_F(CQtFontBackEndTest, StockFixedFontIsTheMonoFaceTwelvePixelsHigh) {
    const ScopedFontBackEnd installed(m_backEnd);
    CFont fixed;
    ASSERT_TRUE(fixed.CreateStockObject(ANSI_FIXED_FONT));
    EXPECT_EQ(fixed.GetRealized()->Face(), "Liberation Mono");
    EXPECT_EQ(fixed.GetRealized()->Metrics().tmHeight, 12);
    EXPECT_EQ(fixed.GetRealized()->CharWidth('i'), fixed.GetRealized()->CharWidth('W'));
    EXPECT_FALSE(fixed.CreateStockObject(BLACK_PEN)); // not a font
    // The failed call also gives up the font that was there before, so the object ends up empty.
    EXPECT_FALSE(fixed.IsCreated());
}
