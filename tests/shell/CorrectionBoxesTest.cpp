// The correction boxes of the real writing view over a typed word: their layout from the
// settings, the font that fits a box, what the strip draws, and how it shows on the screen.
#include "document/AppServices.h"
#include "document/ProfileSettings.h"
#include "document/RecordingAppServices.h"
#include "model/CoordMapper.h"
#include "model/Logos.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/RecordingDC.h"
#include "tests/shell/TypedTextViewFixture.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

class CorrectionBoxesTest : public TypedTextViewFixture {
protected:
    CorrectionBoxesTest() {
        document->GetCaret().Reset();
        Type("cat");
        word = document->GetCaret().GetWord();
    }

    // The boxes over the word as the view lays them out, with these settings.
    void Layout(std::optional<RemoteViewSettings> settings) {
        app.remoteView = settings;
        view->LayoutCorrectionBoxes(word, guide, rect);
    }
    int Pixels(std::int32_t length) { return view->GetFirstPageArea()->LogToDevLength(length); }
    RECT Device(const LRect& area) { return view->GetFirstPageArea()->LogToDevRect(area, FALSE); }
    // The word held for correction with the boxes the view laid out, as Correct word leaves it.
    void StartCorrection() {
        document->m_wordUnderCorrection = word;
        view->LayoutCorrectionBoxes(word, document->m_activeGuide, document->m_correctionRect);
    }

    CRecordingAppServices app;
    ScopedAppServices appScope{app};
    CRectObList* word = nullptr;
    WritingGuide guide;
    LRect rect;
};

TEST_F(CorrectionBoxesTest, TheSettingsGiveTheBoxesInInchesOverTheWord) {
    ASSERT_NE(word, nullptr);
    struct Row {
        const char* what;
        std::optional<RemoteViewSettings> settings;
        int boxPixels, linePixels; // at 96 pixels an inch
    };
    const Row rows[] = {
        {"missing: 0.20 and 0.50 inch", std::nullopt, 19, 48},
        {"not positive: the same", RemoteViewSettings{0, -5}, 19, 48},
        {"0.40 and 1.00 inch", RemoteViewSettings{40, 100}, 38, 96},
        {"a setting of 1 is still a pixel", RemoteViewSettings{1, 1}, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Layout(row.settings);
        // Seven boxes for three letters, in one row from the word's left and top.
        EXPECT_EQ(guide.boxesAcross, 7);
        EXPECT_EQ(guide.boxesDown, 1);
        EXPECT_NEAR(Pixels(guide.boxWidth), row.boxPixels, 1);
        EXPECT_NEAR(Pixels(guide.boxHeight), row.linePixels, 1);
        EXPECT_EQ(guide.baseY, guide.boxHeight * 3 / 4);
        EXPECT_EQ(guide.xOrigin, std::min(word->GetBoundsRect().left, word->GetFrameRect().left));
        EXPECT_EQ(rect.Width(), std::int64_t{guide.boxWidth} * 7 + 4);
    }
}

TEST_F(CorrectionBoxesTest, AStripPastTheRightEdgeMovesLeftJustEnough) {
    ASSERT_NE(word, nullptr);
    const RECT draw = view->GetDrawArea();
    // The word moved until its strip of 0.40-inch boxes would end past the draw area.
    Layout(RemoteViewSettings{40, 50});
    const std::int32_t stripWidth = rect.Width();
    const LRect before = word->GetBoundsRect();
    const std::int32_t shift =
        view->GetFirstPageArea()->DevToLogLength32(static_cast<std::int16_t>(draw.right)) -
        before.left - stripWidth / 2;
    word->OffsetBy({shift, 0});
    Layout(RemoteViewSettings{40, 50});
    const RECT device = Device(rect);
    EXPECT_LE(device.right, draw.right + 1);
    EXPECT_GE(device.right, draw.right - 6); // the frame and rounding to document units
    EXPECT_LT(guide.xOrigin, std::min(word->GetBoundsRect().left, word->GetFrameRect().left));
    EXPECT_EQ(guide.boxesDown, 1);
}

TEST_F(CorrectionBoxesTest, TheFontIsTheFirstHeightWhoseWidestCharacterFitsABox) {
    ASSERT_NE(word, nullptr);
    CFakeFontBackEnd fake; // characters half as wide as the font is high
    ScopedFontBackEnd fakeScope(fake);
    Layout(RemoteViewSettings{10, 50}); // 9 pixels a box, the base line 36 pixels down
    // From the base line's height up: 19 pixels is the first with characters 9 wide.
    EXPECT_EQ(view->GetCorrectionFontHeight(), -19);
    Layout(RemoteViewSettings{40, 50}); // 38 pixels: the first height tried fits
    EXPECT_EQ(view->GetCorrectionFontHeight(), -Pixels(guide.baseY));
    fake.FailCreations(true);
    Layout(RemoteViewSettings{10, 50});
    EXPECT_EQ(view->GetCorrectionFontHeight(), 0) << "no font";
}

TEST_F(CorrectionBoxesTest, TheStripDrawsFrameBaseLinesTicksAndTheLettersInTheOddBoxes) {
    ASSERT_NE(word, nullptr);
    app.remoteView = RemoteViewSettings{20, 50};
    StartCorrection();
    // Two boxes a row: the letters go on from row to row.
    WritingGuide& active = document->m_activeGuide;
    active.boxesAcross = 2;
    active.boxesDown = 4;
    CRecordingDC dc;
    view->DrawCorrectionBoxes(dc);
    const std::vector<std::string> calls = dc.DrawingCalls();
    ASSERT_FALSE(calls.empty());
    const RECT box = Device(document->m_correctionRect);
    EXPECT_EQ(calls.front(), "FillRect " + std::to_string(box.left) + "," +
                                 std::to_string(box.top) + "," + std::to_string(box.right) + "," +
                                 std::to_string(box.bottom) + " solid #ffffff");
    int lines = 0;
    std::vector<std::string> letters;
    for (const std::string& call : calls) {
        if (call.rfind("LineTo", 0) == 0)
            ++lines;
        if (const std::size_t quote = call.find('"'); call.rfind("ExtTextOut", 0) == 0)
            letters.push_back(call.substr(quote + 1, call.find('"', quote + 1) - quote - 1));
    }
    // The frame's four sides, and per row a base line and a tick per box.
    EXPECT_EQ(lines, 4 + 4 * (1 + 2));
    EXPECT_EQ(letters, (std::vector<std::string>{"c", "a", "t"}));
    // Each letter in the second box of its row, one row below the one before.
    std::vector<std::pair<int, int>> at;
    for (const std::string& call : calls)
        if (call.rfind("ExtTextOut", 0) == 0) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(call.c_str(), "ExtTextOut %d,%d", &x, &y), 2) << call;
            at.emplace_back(x, y);
        }
    ASSERT_EQ(at.size(), 3u);
    const int w = Pixels(active.boxWidth);
    const int h = Pixels(active.boxHeight);
    std::int16_t ox = 0, oy = 0;
    view->GetFirstPageArea()->LogToDev(active.xOrigin, active.yOrigin, ox, oy);
    for (std::size_t k = 0; k < at.size(); ++k) {
        EXPECT_GE(at[k].first, ox + w) << k;
        EXPECT_LT(at[k].first, ox + 2 * w) << k;
        EXPECT_EQ(at[k].second - at[0].second, static_cast<int>(k) * h) << k;
    }
}

TEST_F(CorrectionBoxesTest, TheStripShowsOverTheWordOnTheScreen) {
    ASSERT_NE(word, nullptr);
    app.remoteView = RemoteViewSettings{30, 60};
    StartCorrection();
    const WritingGuide& active = document->m_activeGuide;
    ASSERT_EQ(active.boxesAcross, 7);
    ASSERT_NE(view->GetCorrectionFontHeight(), 0);
    const QImage& store = Render();
    std::int16_t ox = 0, oy = 0;
    view->GetFirstPageArea()->LogToDev(active.xOrigin, active.yOrigin, ox, oy);
    const int w = Pixels(active.boxWidth);
    const int base = Pixels(active.baseY);
    // Dark pixels above the base line, box by box, inside the ticks.
    const auto darkIn = [&](int column) {
        int dark = 0;
        for (int y = oy + 2; y < oy + base - 1; ++y)
            for (int x = ox + column * w + 2; x < ox + (column + 1) * w - 1; ++x)
                if (store.rect().contains(x, y) && qGray(store.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    for (int column = 0; column < 7; ++column) {
        if (column % 2)
            EXPECT_GT(darkIn(column), 3) << "a letter in box " << column;
        else
            EXPECT_EQ(darkIn(column), 0) << "the word hidden under box " << column;
    }
    // The base line runs dark across the strip.
    int baseLine = 0;
    for (int x = ox; x < ox + 7 * w; ++x)
        if (qGray(store.pixel(x, oy + base)) < 128)
            ++baseLine;
    EXPECT_GT(baseLine, 7 * w * 9 / 10);
    // The frame's shadow side is grey, not the window colour.
    const RECT box = Device(document->m_correctionRect);
    EXPECT_LT(qGray(store.pixel(box.right - 1, (box.top + box.bottom) / 2)), 220);
}

} // namespace
