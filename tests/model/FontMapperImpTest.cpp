// Font resolution over the fake font back-end: the realised LOGFONT and its widths.
#include "model/FontMapperImp.h"

#include "model/DocFontHandler.h"
#include "platform/Diagnostics.h"
#include "platform/FakeFontBackEnd.h"

#include <gtest/gtest.h>

namespace {

class CFontMapperImpTest : public ::testing::Test {
protected:
    // lfStrikeOut alone keeps what a new LOGFONT holds, and the first test expects that to be 0.
    // Escapement and orientation differ, as do the character set and the two precisions, so a
    // mapper that mixes them up fails the field checks.
    static LOGFONT Query(std::int16_t height) {
        LOGFONT query;
        query.lfHeight = height;
        query.lfWidth = 0;
        query.lfEscapement = 10;
        query.lfOrientation = 20;
        query.lfWeight = 700;
        query.lfItalic = 1;
        query.lfUnderline = 1;
        query.lfCharSet = 5;
        query.lfOutPrecision = 3;
        query.lfClipPrecision = 2;
        query.lfQuality = 1;
        query.lfPitchAndFamily = 0x22;
        query.SetFaceName("Arial");
        return query;
    }

    // The members are built in this order and destroyed in reverse, so the fake outlives the
    // object that installs it and is in place before the mapper exists.
    CFakeFontBackEnd m_fonts;
    ScopedFontBackEnd m_installed{m_fonts};
    CFontMapperImp m_mapper;
};

} // namespace

TEST_F(CFontMapperImpTest, MapsEveryFieldFromTheMetricsOrTheQuery) {
    std::optional<WidthTable> widths;
    // The realised height is ascent plus descent with the sign of the query: 167 + 41 gives -208
    // here, while further down 100 gives 125 and 0 stays 0.
    const LOGFONT mapped = m_mapper.CreateLogfontFromQuery(Query(-167), widths);
    // Fake: ascent 167, descent 41, average 83, the blank 41.
    EXPECT_EQ(mapped.lfHeight, -208);
    // The query asks for width 0, so this value can only come from the metrics.
    EXPECT_EQ(mapped.lfWidth, 83);
    EXPECT_EQ(mapped.lfEscapement, 10);
    EXPECT_EQ(mapped.lfOrientation, 20);
    EXPECT_EQ(mapped.lfWeight, 700);
    EXPECT_EQ(mapped.lfItalic, 1);
    EXPECT_EQ(mapped.lfUnderline, 1);
    EXPECT_EQ(mapped.lfStrikeOut, 0);
    EXPECT_EQ(mapped.lfCharSet, 5);
    EXPECT_EQ(mapped.lfOutPrecision, 3);
    EXPECT_EQ(mapped.lfClipPrecision, 2);
    EXPECT_EQ(mapped.lfQuality, 1);
    EXPECT_EQ(mapped.lfPitchAndFamily, 0x22);
    EXPECT_EQ(mapped.FaceName(), "Arial");
    ASSERT_TRUE(widths);
    EXPECT_EQ((*widths)[' '], 41);
    EXPECT_EQ((*widths)['W'], 83);
    EXPECT_EQ((*widths)[255], 83);

    EXPECT_EQ(m_mapper.CreateLogfontFromQuery(Query(100), widths).lfHeight, 125);
    EXPECT_EQ(m_mapper.CreateLogfontFromQuery(Query(0), widths).lfHeight, 0);
}

TEST_F(CFontMapperImpTest, AFontThatCannotBeMadeAnswersACopyOfTheQuery) {
    m_fonts.FailCreations(true);
    std::optional<WidthTable> widths;
    const LOGFONT query = Query(-167);
    const LOGFONT mapped = m_mapper.CreateLogfontFromQuery(query, widths);
    EXPECT_EQ(WriteLogFont(mapped), WriteLogFont(query));
    // The empty optional is how a caller learns that no widths were read.
    EXPECT_FALSE(widths);
}

TEST_F(CFontMapperImpTest, UnreadableWidthsBecomeTheAverageWidth) {
    m_fonts.FailCharWidths(true);
    // Has to exist before the call, since it collects the trace text the call writes.
    CDiagnosticCapture capture;
    std::optional<WidthTable> widths;
    m_mapper.CreateLogfontFromQuery(Query(-167), widths);
    EXPECT_EQ(capture.TraceText(),
              "CFontMapperImp::CreateLogfontFromQuery : GetCharWidth failed\n");
    ASSERT_TRUE(widths);
    for (std::int16_t width : *widths)
        ASSERT_EQ(width, 83);
}

TEST_F(CFontMapperImpTest, TheDocumentTableResolvesOnFirstUse) {
    CDocFontHandler table;
    const int number = table.AddLogFont(Query(-40));
    EXPECT_EQ(table.GetFontCount(), 1);
    // Adding stores the query alone. Neither of these two getters resolves the font, so both
    // answer null until the table itself is asked for the mapped font.
    EXPECT_EQ(table.GetElement(number)->GetMappedLogFont(), nullptr);
    EXPECT_EQ(table.GetWidthTable(number), nullptr);
    EXPECT_TRUE(table.GetElement(number)->IsKindOf(RUNTIME_CLASS(CObject)));

    LOGFONT mapped;
    table.GetMappedLogFont(number, &mapped);
    EXPECT_EQ(mapped.lfHeight, -50);
    // In the fake a letter is half the query height wide and the blank a quarter, so a height of
    // 40 gives 20 and 10.
    EXPECT_EQ(table.GetTextWidth(number, "a b"), 20 + 10 + 20);
    const int creations = m_fonts.CreationCount();
    table.GetMappedLogFont(number, &mapped); // resolved once
    EXPECT_EQ(m_fonts.CreationCount(), creations);
}

TEST_F(CFontMapperImpTest, AReceivedWidthTableIsKeptOverTheRealisedOne) {
    CDocFontHandler table;
    const int number = table.AddLogFont(Query(-40));
    WidthTable received;
    received.fill(3);
    // Set before resolution, the received widths must survive it: two letters at 3 give 6, where
    // the realised average of 20 would give 40.
    EXPECT_TRUE(table.SetWidthTable(number, received));
    EXPECT_TRUE(table.ResolveAll());
    EXPECT_NE(table.GetElement(number)->GetMappedLogFont(), nullptr);
    EXPECT_EQ(table.GetTextWidth(number, "ab"), 6);
}

TEST_F(CFontMapperImpTest, AnUnmadeFontResolvesToItsQueryWithoutWidths) {
    m_fonts.FailCreations(true);
    CDocFontHandler table;
    const int number = table.AddLogFont(Query(-40));
    LOGFONT mapped;
    table.GetMappedLogFont(number, &mapped);
    // The caller's record is filled even though no font was made; only the missing width table
    // tells the two outcomes apart.
    EXPECT_EQ(WriteLogFont(mapped), WriteLogFont(Query(-40)));
    EXPECT_EQ(table.GetWidthTable(number), nullptr);
}
