// The recognizer client against the pen extension's stand-in with a scripted recognizer: the
// records it builds, the results it turns into words and starts, its failures, and the gesture
// hot spots.
#include "pen/PenRecognizerClient.h"

#include "GestureInk.h"
#include "model/Stroke.h"
#include "platform/Memory.h"
#include "tests/support/RecognitionWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Records what it is given and answers what it is told.
class CScriptedRecognizer final : public CInstalledRecognizer {
public:
    bool ReadWord(std::span<const RecognizerStroke> strokes,
                  std::vector<RecognizerReading>& readings) override {
        // Strokes are noted before availability is looked at, so the size of words counts the
        // requests made, refused ones included.
        words.emplace_back(strokes.begin(), strokes.end());
        if (available)
            readings = answers;
        // When it is not available the caller's readings stay as they were.
        return available;
    }
    // Boxed requests go into words as well as grids, so words counts both kinds while grids counts
    // the boxed ones alone.
    bool ReadBoxes(std::span<const RecognizerStroke> strokes, const RecognizerGrid& grid,
                   std::vector<RecognizerBox>& boxes) override {
        words.emplace_back(strokes.begin(), strokes.end());
        grids.push_back(grid);
        if (available)
            boxes = boxAnswers;
        return available;
    }

    bool available = true;
    std::vector<RecognizerReading> answers;
    std::vector<RecognizerBox> boxAnswers;
    std::vector<std::vector<RecognizerStroke>> words;
    std::vector<RecognizerGrid> grids;
};

// Runs a client and a window that passes results to it against the scripted recognizer. The
// extension is installed before the client is made, because a client made without it reports that
// there is no pen system.
class CPenRecognizerClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPenExtension(&recognizer);
        // Clears the calls noted by earlier tests, so that a test can count its own from zero.
        ResetPenExtensionRecord();
        client = std::make_unique<CPenRecognizerClient>();
        window = std::make_unique<CRecognitionWindow>(*client);
    }
    void TearDown() override {
        // Takes off faults that a test left on when it stopped early; -1 means that no call to add
        // points fails.
        SetPenExtensionFaults(false, -1);
        // Whatever path a test took, the failing ones included, each block of pen data has to be
        // released by now.
        EXPECT_EQ(LivePenDataCount(), 0);
        // A CObList holds bare pointers and does not delete them, so the fixture owns the strokes
        // and frees them once the tests' lists are gone.
        for (CObject* stroke : ownedStrokes)
            delete stroke;
        RemovePenExtension();
    }

    CStroke* Stroke(std::initializer_list<LPoint> points) {
        auto* stroke = new CStroke;
        ownedStrokes.push_back(stroke);
        stroke->AddPoints(std::vector<LPoint>(points));
        return stroke;
    }
    int Recognize(const CObList& strokes, BOOL gesture = FALSE,
                  const WritingGuide* guide = nullptr) {
        return client->RecognizeStrokes(window->GetSafeHwnd(), strokes, gesture, guide);
    }

    CScriptedRecognizer recognizer;
    std::unique_ptr<CPenRecognizerClient> client;
    // Declared after the client it refers to, so it is destroyed first.
    std::unique_ptr<CRecognitionWindow> window;
    std::vector<CObject*> ownedStrokes;
};

// Symbols from text: '#' stands for an empty box.
std::vector<SYV> Symbols(const std::string& text) {
    std::vector<SYV> symbols;
    for (const char c : text)
        symbols.push_back(c == '#' ? SYV_EMPTY : SYV_ANSI_BASE + static_cast<unsigned char>(c));
    // The list ends with a null symbol, which callers leave out of the count they pass.
    symbols.push_back(SYV_NULL);
    return symbols;
}

// One result and what the client should hold after it. Each word in text ends with a zero byte, so
// the strings need the s suffix: a plain literal would be cut at the first zero.
struct ResultCase {
    const char* name;
    std::string symbols;
    int firstBox;
    BOOL recordStarts;
    std::string text;
    std::vector<WORD> starts;
};

TEST_F(CPenRecognizerClientTest, ResultsAreSplitIntoWordsAndTheirStarts) {
    // A start is the first box plus the symbol's position, with blanks and empty boxes counted. In
    // "a##bc#d" from box 4, a is at 4 + 0, b at 4 + 3 = 7 and d at 4 + 6 = 10. Empty boxes end a
    // word only when starts are recorded; otherwise they drop out and "a##bc" becomes one word. A
    // blank splits words in both modes.
    const ResultCase cases[] = {
        {"TwoBlanksAndATrailingOne", "hello  world ", 0, TRUE, "hello\0world\0"s, {0, 7}},
        {"LeadingLetterRecordsItsStart", "a", 5, TRUE, "a\0"s, {5}},
        {"LeadingBlanksVanish", "  ab", 0, TRUE, "ab\0"s, {2}},
        {"BoxedStartsCountEmptyBoxes", "a##bc#d", 4, TRUE, "a\0bc\0d\0"s, {4, 7, 10}},
        {"EmptyBoxesWithoutStartsVanish", "a##bc", 4, FALSE, "abc\0"s, {}},
        {"WithoutStartsNothingIsRecorded", "to day", 0, FALSE, "to\0day\0"s, {}},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A result is added to the text already held, so each case has to start from nothing.
        client->resultText.clear();
        client->wordStarts.clear();
        const std::vector<SYV> symbols = Symbols(c.symbols);
        RCRESULT result;
        // Counts the symbols without the closing null symbol.
        result.cSyv = static_cast<int>(symbols.size()) - 1;
        result.lpsyv = symbols.data();
        result.iFirstBox = c.firstBox;
        client->OnRCResult(0, &result, c.recordStarts);
        EXPECT_EQ(client->resultText, c.text);
        EXPECT_EQ(client->wordStarts, c.starts);
    }
}

TEST_F(CPenRecognizerClientTest, JoinLeavesOneWord) {
    // Joining drops blanks and the zero bytes between words and leaves a single one at the end.
    // Empty text becomes one empty word, not nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"to\0day\0"s, "today\0"s}, {"a b\0c\0"s, "abc\0"s}, {""s, "\0"s}};
    for (const auto& [text, joined] : cases) {
        client->resultText = text;
        client->JoinResultWords();
        EXPECT_EQ(client->resultText, joined);
    }
}

TEST_F(CPenRecognizerClientTest, ResultTypesThatCarryNoText) {
    const std::vector<SYV> symbols = Symbols("ab");
    struct Case {
        WORD type;
        const SYV* symbols;
        std::string text;
    };
    // The first two types leave the text alone. The next two add one empty word, seen as a second
    // zero byte after "x", but only when the result has a symbol pointer; with null nothing is
    // added.
    const Case cases[] = {
        {RCRT_PRIVATE, symbols.data(), "x\0"s},   {RCRT_ALREADYPROCESSED, symbols.data(), "x\0"s},
        {RCRT_NORECOG, symbols.data(), "x\0\0"s}, {RCRT_NOSYMBOLMATCH, symbols.data(), "x\0\0"s},
        {RCRT_NORECOG, nullptr, "x\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        client->resultText = "x\0"s;
        client->wordStarts = {3};
        // An arbitrary value that shows up again as the return value: the handler answers with the
        // client's stored code, also for a null result.
        client->resultCode = 9;
        RCRESULT result;
        result.wResultsType = c.type;
        result.cSyv = 2;
        result.lpsyv = c.symbols;
        EXPECT_EQ(client->OnRCResult(0, &result, TRUE), 9);
        EXPECT_EQ(client->resultText, c.text);
        EXPECT_EQ(client->wordStarts, std::vector<WORD>{3});
    }
    EXPECT_EQ(client->OnRCResult(0, nullptr, TRUE), 9);
}

// Each stroke becomes two records, one with its points and then one with none. Without a guide the
// points are sent relative to (1000, 2000), which is both the stroke's first point and its top
// left corner, so (1010, 2030) goes out as (10, 30).
TEST_F(CPenRecognizerClientTest, RecordsOfTheRecognitionContextAndThePenData) {
    CObList one;
    one.AddTail(Stroke({{1000, 2000}, {1010, 2030}, {1020, 2000}}));
    recognizer.answers = {{"hi", 80}};
    window->recordWordStarts = FALSE;
    EXPECT_EQ(Recognize(one), 0);
    EXPECT_EQ(client->resultText, "hi\0"s);
    EXPECT_FALSE(client->NoRecognizerFound());
    EXPECT_EQ(window->results, 1);
    ASSERT_EQ(RecognizeDataCalls().size(), 1u);
    {
        const RecognizeDataCall& call = RecognizeDataCalls().back();
        EXPECT_EQ(call.rc.hwnd, window->GetSafeHwnd());
        EXPECT_EQ(call.rc.hrec, 0xFFFF);
        EXPECT_EQ(call.rc.alc, 0);
        EXPECT_EQ(call.rc.wResultMode, 0);
        EXPECT_EQ(call.rc.lRcOptions, 0x18u);
        EXPECT_EQ(call.rc.wRcPreferences, 0);
        // These two fields are derived from the window handle: its complement here and its value
        // plus one below.
        EXPECT_EQ(call.rc.dwRecognizer, ~window->GetSafeHwnd().Value());
        EXPECT_EQ(call.rc.dwAppParam, window->GetSafeHwnd().Value() + 1);
        ASSERT_EQ(call.records.size(), 2u);
        EXPECT_EQ(call.records[0].info.wPdk, 0x11);
        EXPECT_EQ(call.records[0].info.cPnt, 3);
        EXPECT_EQ(call.records[0].points, (std::vector<POINT>{{0, 0}, {10, 30}, {20, 0}}));
        EXPECT_EQ(call.records[1].info.wPdk, 0x10);
        EXPECT_EQ(call.records[1].info.cPnt, 0);
        EXPECT_TRUE(call.records[1].points.empty());
    }

    // Two strokes, boxed, as a gesture: the origin is the guide's, which can lie anywhere.
    CObList two;
    two.AddTail(Stroke({{1000, 2000}, {1000, 2050}}));
    two.AddTail(Stroke({{-40000, 2100}}));
    WritingGuide guide;
    guide.xOrigin = 900;
    guide.yOrigin = 1900;
    guide.boxWidth = 200;
    guide.boxHeight = 300;
    guide.baseX = 180;
    guide.baseY = 250;
    guide.boxesAcross = 5;
    guide.boxesDown = 2;
    guide.middleHeight = 100;
    recognizer.boxAnswers = {{0, 'x'}};
    Recognize(two, TRUE, &guide);
    const RecognizeDataCall& call = RecognizeDataCalls().back();
    EXPECT_EQ(call.rc.alc, ALC_GESTURE);
    EXPECT_EQ(call.rc.wResultMode, 16);
    EXPECT_EQ(call.rc.lRcOptions, 0x118u);
    EXPECT_EQ(call.rc.wRcPreferences, 4);
    // The guide is sent with its origin at 0, 0 because the points are already relative to it:
    // (1000, 2000) less (900, 1900) is (100, 100).
    EXPECT_EQ(call.rc.guide, (GUIDE{0, 0, 200, 300, 180, 250, 5, 2, 100}));
    ASSERT_EQ(call.records.size(), 4u);
    EXPECT_EQ(call.records[0].points, (std::vector<POINT>{{100, 100}, {100, 150}}));
    // -40000 - 900 wraps in 16 bits: 0x63C0 - 0x0384 = 0x603C.
    EXPECT_EQ(call.records[2].points, (std::vector<POINT>{{0x603C, 200}}));
    // The gesture alphabet asks no recognizer.
    EXPECT_EQ(recognizer.words.size(), 1u);
}

TEST_F(CPenRecognizerClientTest, BoxedWritingReachesTheRecognizerAsAGrid) {
    CObList strokes;
    strokes.AddTail(Stroke({{950, 1950}, {960, 2000}}));
    WritingGuide guide{900, 1900, 100, 120, 0, 90, 4, 1, 0};
    // Box 2 is answered with 0, which counts as empty, and the answers are not in box order.
    recognizer.boxAnswers = {{0, 'a'}, {3, 'b'}, {2, 0}};
    // Recording starts is what lets the empty boxes 1 and 2 part the two letters; without it the
    // result would be the single word "ab".
    window->recordWordStarts = TRUE;
    Recognize(strokes, FALSE, &guide);
    ASSERT_EQ(recognizer.grids.size(), 1u);
    EXPECT_EQ(recognizer.grids[0].boxWidth, 100);
    EXPECT_EQ(recognizer.grids[0].baselineOffset, 90);
    EXPECT_EQ(recognizer.grids[0].boxesAcross, 4);
    EXPECT_EQ(client->resultText, "a\0b\0"s);
    EXPECT_EQ(client->wordStarts, (std::vector<WORD>{0, 3}));
}

// A failure at any of these points must give up the whole recognition: nothing is sent, no text is
// left and the pen data made so far is freed.
TEST_F(CPenRecognizerClientTest, AStrokeThatCannotBeAddedRecognisesNothing) {
    struct Case {
        const char* name;
        // How many blocks may still be allocated before one fails. With 1 the first stroke gets
        // its points and the second does not.
        int succeedingBlocks; // -1: no allocation fails
        bool createFails;
        // Index of the call that fails, counted over the records. Each stroke takes two calls, so
        // 2 is the first call for the second stroke.
        int failingAddPoints;
    };
    const Case cases[] = {
        {"PointBlockOfALaterStroke", 1, false, -1},
        {"CreatePenData", -1, true, -1},
        {"AddPointsPenDataAtTheFirstStroke", -1, false, 0},
        {"AddPointsPenDataAtALaterStroke", -1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObList strokes;
        strokes.AddTail(Stroke({{0, 0}, {5, 5}}));
        strokes.AddTail(Stroke({{10, 0}, {15, 5}}));
        // An answer is ready, so a recognition that went ahead by mistake would show up as text.
        recognizer.answers = {{"no", 50}};
        ResetPenExtensionRecord();
        SetPenExtensionFaults(c.createFails, c.failingAddPoints);
        std::unique_ptr<ScopedAllocationFailure> failure;
        // Armed after the strokes and the list are built, so their own allocations do not use up
        // the blocks allowed here. It lasts until the end of this case.
        if (c.succeedingBlocks >= 0)
            failure = std::make_unique<ScopedAllocationFailure>(c.succeedingBlocks);
        EXPECT_EQ(Recognize(strokes), 0);
        EXPECT_TRUE(RecognizeDataCalls().empty());
        EXPECT_TRUE(client->resultText.empty());
        EXPECT_EQ(LivePenDataCount(), 0);
        SetPenExtensionFaults(false, -1);
    }
}

TEST_F(CPenRecognizerClientTest, GapMarksSplitAStrokeAndAreNeverSent) {
    CStroke* stroke = Stroke({{100, 100}, {110, 120}, {120, 100}, {130, 120}});
    // The gap goes in front of point 2, so points 0 and 1 form one stroke and points 2 and 3
    // another. Both stay relative to the same origin, (100, 100), which is why the second begins
    // at (20, 0).
    stroke->InsertGap(2);
    CObList strokes;
    strokes.AddTail(stroke);
    Recognize(strokes);
    ASSERT_EQ(recognizer.words.size(), 1u);
    EXPECT_EQ(recognizer.words[0],
              (std::vector<RecognizerStroke>{{{0, 0}, {10, 20}}, {{20, 0}, {30, 20}}}));
    ASSERT_EQ(RecognizeDataCalls().size(), 1u);
    // Two strokes of two records each.
    EXPECT_EQ(RecognizeDataCalls()[0].records.size(), 4u);
}

// Covers the two ways of having no recognizer: none installed, and one installed that refuses. The
// client's flag follows the latest attempt and clears again once a recognizer answers.
TEST_F(CPenRecognizerClientTest, WithoutARecognizerNothingIsReadAndTheClientSaysSo) {
    CObList strokes;
    strokes.AddTail(Stroke({{0, 0}, {5, 5}}));
    InstallPenExtension(nullptr);
    EXPECT_EQ(Recognize(strokes), 0);
    EXPECT_TRUE(client->NoRecognizerFound());
    EXPECT_EQ(window->results, 0);
    InstallPenExtension(&recognizer);
    recognizer.available = false;
    Recognize(strokes);
    EXPECT_TRUE(client->NoRecognizerFound());
    recognizer.available = true;
    Recognize(strokes);
    EXPECT_FALSE(client->NoRecognizerFound());
    // Nothing read is no recognition: one empty word.
    EXPECT_EQ(client->resultText, "\0"s);
    // A window that is gone asks nobody.
    const std::size_t asked = recognizer.words.size();
    // The window object lives on but its handle is gone. The client must then ask no recognizer
    // and also drop the empty word left by the recognition before.
    window->DestroyHandle();
    Recognize(strokes);
    EXPECT_EQ(recognizer.words.size(), asked);
    EXPECT_TRUE(client->resultText.empty());
}

// A caret of the gesture recogniser's tests as a stroke at (5000, 8000).
CStroke* CaretStroke(std::vector<CObject*>& owned) {
    auto* stroke = new CStroke;
    owned.push_back(stroke);
    std::vector<LPoint> points;
    // The ink comes as packed offsets with separator entries among them. The separators are no
    // points and are skipped; the rest are unpacked and moved by (5000, 8000).
    for (const std::uint32_t entry : GestureInk::Ink({{{10, 110}, {70, 10}, {130, 110}}})) {
        if (entry == Gesture::kGestureSeparator)
            continue;
        const POINT p = CStroke::UnpackOffset(entry);
        points.push_back({5000 + p.x, 8000 + p.y});
    }
    stroke->AddPoints(points);
    // The test compares these bounds with the rectangle the client reports, so they must match the
    // points just added.
    stroke->RecalcBounds();
    return stroke;
}

// The tip of the caret is at (70, 10) in its own ink and so near (5070, 8010) on the page. The hot
// spot is compared with a tolerance of 4 because it comes from the recogniser's key points and not
// from the ink itself.
TEST_F(CPenRecognizerClientTest, GesturesWithAndWithoutThePenExtension) {
    CObList strokes;
    strokes.AddTail(CaretStroke(ownedStrokes));
    const LRect bounds = static_cast<CStroke*>(strokes.GetHead())->GetBounds();

    // Through the pen extension, which reads no gesture, then the built-in recogniser.
    EXPECT_EQ(Recognize(strokes, TRUE), Gesture::kGestureCaret);
    EXPECT_TRUE(client->resultText.empty());
    EXPECT_EQ(client->rect, bounds);
    EXPECT_NEAR(client->hotSpot.x, 5070, 4);
    EXPECT_NEAR(client->hotSpot.y, 8010, 4);

    RemovePenExtension();
    // Made after the extension is removed, so it has the built-in recogniser alone: gestures still
    // work, but text recognition gives 0.
    CPenRecognizerClient withoutPen;
    EXPECT_FALSE(withoutPen.IsPenSystemPresent());
    EXPECT_FALSE(withoutPen.HasDPtoTP());
    EXPECT_EQ(withoutPen.RecognizeStrokes(window->GetSafeHwnd(), strokes, TRUE, nullptr),
              Gesture::kGestureCaret);
    EXPECT_EQ(withoutPen.RecognizeStrokes(window->GetSafeHwnd(), strokes, FALSE, nullptr), 0);
    CObList empty;
    EXPECT_EQ(withoutPen.RecognizeStrokes(window->GetSafeHwnd(), empty, TRUE, nullptr), 0);
    EXPECT_EQ(withoutPen.RecognizeStrokeGesture(empty), 0);
    EXPECT_EQ(client->RecognizeStrokes(window->GetSafeHwnd(), empty, TRUE, nullptr), 0);
    // The one call is the caret sent through the extension. The empty list, though given to the
    // client that has the extension, added none.
    EXPECT_TRUE(RecognizeDataCalls().size() == 1u);
}

TEST_F(CPenRecognizerClientTest, EveryEntryPointButConfigRecognizerIsBound) {
    EXPECT_TRUE(client->IsPenSystemPresent());
    EXPECT_TRUE(client->IsPenExtensionLoaded());
    EXPECT_TRUE(client->HasDPtoTP());
    EXPECT_TRUE(client->HasGetPenHwEventData());
    EXPECT_EQ(GetProcAddress(PenExtensionModule(), "ConfigRecognizer"), nullptr);
    // One more than the module's handle is not a module, so even a name that exists is not found.
    EXPECT_EQ(GetProcAddress(PenExtensionModule() + 1, "InitRC"), nullptr);
}

// Key points are relative to the top left corner of the bounds. Code 5 takes the third point, (50,
// 200), which gives (1050, 2200); code 6 takes the middle between the first and the third, (25,
// 100), which gives (1025, 2100).
TEST(GestureHotSpotTest, ByCodeFromTheKeyPoints) {
    using Key = CPenRecognizerClient::KeyPoint;
    const LRect bounds{1000, 2000, 1100, 2300};
    const std::vector<Key> vee = {{0, 0, 1}, {100, 0, 2}, {50, 200, 3}};
    struct Case {
        int code;
        std::vector<Key> keys;
        LPoint hotSpot;
    };
    // Where a code has no point of its own to use, the centre of the bounds stands in: (1000 +
    // 1100) / 2 = 1050 and (2000 + 2300) / 2 = 2150. Code 1 is different and has no hot spot at
    // all.
    const Case cases[] = {
        {1, vee, kNoHotSpot},
        {8, vee, {1027, 2010}}, // 0.05 x 50 = 2.5 truncates to 2
        {9, vee, {1027, 2010}},
        {10, vee, {1050, 2100}},
        {6, vee, {1025, 2100}},
        {5, vee, {1050, 2200}},
        {2, {{7, 9, 4}}, {1007, 2009}},
        {2, vee, {1050, 2150}},  // no crossing: the centre of the bounds
        {15, vee, {1050, 2150}}, // a code the table does not list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CPenRecognizerClient::GestureHotSpot(c.code, c.keys, bounds), c.hotSpot);
    }
}

} // namespace
