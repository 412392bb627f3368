// A font back-end of the test's choice installed, a font table of its own as FontTable with a
// default font, the default page metrics and a current document, for the word tests.
#pragma once

#include "model/FontTable.h"
#include "model/Logos.h"
#include "tests/model/FakeDocument.h"

#include <gtest/gtest.h>
#include <memory>
#include <string_view>

inline LOGFONT Face(std::int16_t height, std::string_view face = "Arial", std::int16_t weight = 400,
                    BYTE italic = 0) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.SetFaceName(face);
    return font;
}

template <class BackEnd>
class WordFixture : public ::testing::Test {
protected:
    explicit WordFixture(const LOGFONT& defaultFont) {
        m_savedTable = FontTable;
        m_savedPage = PageMetrics;
        FontTable = &m_table;
        m_table.SetDefaultLogFont(defaultFont);
        PageMetrics = PageMetricsValues{}; // line spacing 500, top margin 750
    }
    ~WordFixture() override {
        FontTable = m_savedTable;
        PageMetrics = m_savedPage;
    }

    // A text word laid out with its baseline at (x, baseLine), in font when given (else the
    // default); 1250 is line 1 of page 1.
    static std::unique_ptr<CLogos> TextWord(const CString& text, std::int32_t x = 1000,
                                            std::int32_t baseLine = 1250,
                                            const LOGFONT* font = nullptr) {
        auto word = std::make_unique<CLogos>();
        if (font)
            word->SetLogFont(*font);
        word->SetText(text);
        word->GetBoundsRect() = LRect(x, baseLine - 1, x + 1, baseLine);
        word->SetBaseLineOffset(1);
        EXPECT_EQ(word->RecalcLayout(nullptr, 0, 0), 1);
        return word;
    }

    BackEnd m_fonts;
    ScopedFontBackEnd m_installed{m_fonts};
    CDocFontHandler m_table;
    CFakeDocument m_document;

private:
    CDocFontHandler* m_savedTable;
    PageMetricsValues m_savedPage;
};
