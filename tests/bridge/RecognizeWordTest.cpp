// Word recognition over its three paths, the box split and the symbol elements.
#include "BridgeFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Brevot::ScriptContext;

// A word with a live context of "reco", released at the end.
class RecognizeWordTest : public BridgeTest {
protected:
    // The default answer "ab" with weight 60 lets a successful recognition give the elements 'a',
    // 'b' and the closing one unless a test scripts something else.
    void SetUp() override {
        BridgeTest::SetUp();
        engine.script.answers = {{"ab", 60}};
    }
    // The context has to go before the base TearDown, which detaches the bridge and expects no
    // live context. Tests that never call Start have nothing to release.
    void TearDown() override {
        if (m_opened)
            ReleaseAndClose(word);
        BridgeTest::TearDown();
    }
    // Picks the recognition path through the script, which is filled in before the context is
    // created. Call it once per test: it opens "reco" and creates a context each time.
    void Start(bool incremental = false, bool early = false) {
        engine.script.incremental = incremental ? 1 : 0;
        engine.script.earlyAnswers = early ? 1 : 0;
        OpenWithContext(word);
        m_opened = true;
    }
    // Valid only after Start; before it the record's context is null.
    ScriptContext& Context() { return *static_cast<ScriptContext*>(word.Record().context); }
    rec_info_type& Copy() { return *Context().recInfo; }

    CMirqualWord word{"reco"};

private:
    bool m_opened = false;
};

using BoxSplitTest = RecognizeWordTest;
using WriteWordsToSyesTest = RecognizeWordTest;

// Two points, the second 20 to the right and 40 down: Stroke(10, 10) gives (10, 10) and (30, 50).
// With its end marker a stroke takes three entries in the record.
std::vector<RecPoint> Stroke(std::int16_t x, std::int16_t y) {
    return {{x, y}, {static_cast<std::int16_t>(x + 20), static_cast<std::int16_t>(y + 40)}};
}

// Without the last portion the answer is -7 and the engine is left alone; the pending strokes pile
// up and then go in as one trace.
TEST_F(RecognizeWordTest, WholeTraceWaitsForTheLastPortionAndTakesEveryPendingPoint) {
    Start();
    word.AddStroke(Stroke(10, 10));
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    word.AddStroke(Stroke(40, 10));
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    EXPECT_EQ(engine.CountCalls("RecSubTrace"), 0);
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    // Seven entries: the end marker at 0, two strokes of two points and their end markers.
    EXPECT_EQ(word.Record().stepLength, 6);
    // The index after the last entry taken, so the next call finds nothing pending.
    EXPECT_EQ(word.Record().firstPending, 7);
    EXPECT_EQ(engine.CountCalls("RecSubTrace(7)"), 1);
    EXPECT_EQ(Copy().traceBuffer[0].y, kStrokeEndY);
    EXPECT_EQ(Copy().traceBuffer[1].x, 10);
    EXPECT_EQ(Copy().traceBuffer[6].y, kStrokeEndY);
    EXPECT_EQ(Copy().stepCount, 1);
    const std::vector<std::string> order = {"Prepare1()",     "Prepare2()", "Prepare3()",
                                            "RecSubTrace(7)", "Release3()", "Release2()",
                                            "Release1()"};
    // Compares the last seven engine calls: the three preparations are released in reverse order
    // around the trace.
    EXPECT_EQ(std::vector<std::string>(engine.calls.end() - 7, engine.calls.end()), order);
    ASSERT_EQ(word.Symbols().size(), 3u);
    EXPECT_EQ(word.Symbols()[0].syv, 0x10000u + 'a');
    EXPECT_EQ(word.Symbols()[0].cl, 60);
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6); // nothing pending
    EXPECT_EQ(engine.CountCalls("RecSubTrace"), 1);
    // Four calls to Recognize, four counts: the two that answered -7 and the one with nothing
    // pending are timed as well.
    EXPECT_EQ(word.Timing(2).count, 4u);
}

// Ink that the engine rejects is not an error to the caller: the answer is still 6, with one
// SYV_UNKNOWN element and the closing SYV_NULL.
TEST_F(RecognizeWordTest, RejectedInkGivesTheUnknownElement) {
    Start();
    engine.script.failing.insert("RecSubTrace");
    word.AddStroke(Stroke(10, 10));
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    ASSERT_EQ(word.Symbols().size(), 2u);
    EXPECT_EQ(word.Symbols()[0].syv, SYV_UNKNOWN);
    EXPECT_EQ(word.Symbols()[0].iSyc, -1);
    EXPECT_EQ(word.Symbols()[1].syv, SYV_NULL);

    // With no room for it the recognition fails and keeps the first pending index.
    word.AddStroke(Stroke(40, 10));
    const auto pending = word.Record().firstPending;
    // Room for one element, while SYV_UNKNOWN and SYV_NULL need two.
    EXPECT_EQ(CMirqualDriver::Recognize(word, 1), -3);
    EXPECT_EQ(word.Record().firstPending, pending);
    EXPECT_NE(sink.Text().find("RecognizeWholeTrace() error\n"), std::string::npos);
}

TEST_F(RecognizeWordTest, FirstPendingOutsideThePointsIsRefused) {
    for (bool boxed : {false, true}) {
        SCOPED_TRACE(boxed);
        word.NewWord();
        if (boxed)
            word.SetBoxed(0, 0, 100, 100, 10, 80);
        // The boxed pass goes on with the context of the first pass; another Start would open
        // "reco" and create a context again.
        if (word.Record().context == nullptr)
            Start();
        word.AddStroke(Stroke(10, 10));
        word.SetLastPortion();
        // Index 0 holds the leading end marker, and the other two values lie beyond the points.
        // Each must be refused before the engine is called and must leave the field as it was.
        for (std::uint16_t pending : {std::uint16_t{0}, std::uint16_t(word.Record().pointCount + 1),
                                      std::uint16_t{0xFFFF}}) {
            SCOPED_TRACE(pending);
            word.Record().firstPending = pending;
            sink.Clear();
            EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
            EXPECT_EQ(word.Record().firstPending, pending);
            EXPECT_NE(sink.Text().find(boxed ? "RecognizeBoxedWord() error\n"
                                             : "RecognizeWholeTrace() error\n"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(engine.CountCalls("RecSubTrace"), 0);
}

// Strokes are fed as they come, so the second call must feed only the new one. The answer stays -7
// because early answers are off.
TEST_F(RecognizeWordTest, IncrementalFeedsEachStrokeOnceAndTheEndAtTheLastPortion) {
    Start(true, false);
    word.AddStroke(Stroke(10, 10));
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    word.AddStroke(Stroke(40, 10));
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    EXPECT_EQ(engine.CountCalls("FeedStroke(11,22)"), 2);
    EXPECT_EQ(engine.CountCalls("StrokeValueA(0)"), 1);
    EXPECT_EQ(engine.CountCalls("StrokeValueA(1)"), 1);
    ASSERT_EQ(Context().strokes.strokeCount, 2);
    // Entry 0 is the leading marker and the first stroke takes 1 to 3, so the second starts at 4;
    // its count of 3 includes its own end marker.
    EXPECT_EQ(Context().strokes.strokes[1].first, 4);
    EXPECT_EQ(Context().strokes.strokes[1].count, 3);
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    // The pair of zeros tells the engine that the ink has ended; it is sent once, with the last
    // portion.
    EXPECT_EQ(engine.CountCalls("FeedStroke(0,0)"), 1);
    EXPECT_EQ(engine.CountCalls("RecSubTrace(6)"), 1); // the engine's trace of both strokes
    EXPECT_EQ(word.Record().stepLength, 6);
    EXPECT_EQ(Copy().control->tracePointCount, 6);
}

// With early answers on, a call that leaves steps to deliver answers 0 and the one that reaches
// the last step answers 6: here step 1 of 2, then step 2 of 2.
TEST_F(RecognizeWordTest, IncrementalWithEarlyAnswersRecognisesEveryStep) {
    Start(true, true);
    engine.script.wordSteps = 2;
    engine.script.speed = 90;
    word.AddStroke(Stroke(10, 10));
    EXPECT_EQ(CMirqualDriver::Recognize(word), 0);
    word.AddStroke(Stroke(40, 10));
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6); // steps 2 of 2
    EXPECT_EQ(Copy().stepCount, 2);
    engine.script.tracePoints = 0;
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6); // no trace ready, all delivered
    EXPECT_EQ(word.Record().stepLength, 0);
}

// A refused feed must not advance the state, or the retry would skip ink the engine never took.
TEST_F(RecognizeWordTest, RetryAfterARefusedStrokeFeedsThatStrokeAgain) {
    Start(true, false);
    word.AddStroke(Stroke(10, 10));
    engine.script.refuseFeeds = 1;
    EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
    EXPECT_NE(sink.Text().find("RecognizeWord() error\n"), std::string::npos);
    // Still 0, so the next call takes the same stroke and asks for its value a second time.
    EXPECT_EQ(Context().nextStroke, 0);
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    EXPECT_EQ(engine.CountCalls("StrokeValueA(0)"), 2);
    EXPECT_EQ(Context().nextStroke, 1);

    word.SetLastPortion();
    engine.script.refuseFeeds = 1; // the end itself
    EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
    // The flag is set only once the engine has accepted the end. Set earlier, it would stop the
    // retry from feeding the end again.
    EXPECT_EQ(Context().flags & Brevot::kEndOfInkFed, 0u);
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    // The refused attempt counts as a call too, hence two feeds of the end but a single
    // RecSubTrace.
    EXPECT_EQ(engine.CountCalls("FeedStroke(0,0)"), 2);
    EXPECT_EQ(engine.CountCalls("RecSubTrace"), 1);
}

// Either stroke value failing makes the whole call fail with -3.
TEST_F(RecognizeWordTest, IncrementalFailures) {
    struct Case {
        const char* failing;
    };
    for (const Case& c : {Case{"StrokeValueA"}, Case{"StrokeValueB"}}) {
        SCOPED_TRACE(c.failing);
        word.NewWord();
        if (word.Record().context == nullptr)
            Start(true, false);
        engine.script.failing = {c.failing};
        word.AddStroke(Stroke(10, 10));
        EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
        // Cleared so that the next case fails for its own reason only.
        engine.script.failing.clear();
    }
}

// Start is not called, so the record has no context; a null record gives the same answer and the
// same message.
TEST_F(RecognizeWordTest, NoContextAndNullRecordFail) {
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
    EXPECT_EQ(CMirqualDriver::Call(REC32_RECOGNIZE_WORD, nullptr), -3);
    EXPECT_EQ(sink.Text(), "RecognizeWord() error\nRecognizeWord() error\n");
}

// Three strokes in boxes of 100 x 100, ten to a row: two in box 3, the third in `third`.
void ThreeBoxedStrokes(CMirqualWord& word, std::int16_t thirdX, std::int16_t mode = 0) {
    word.SetBoxed(0, 0, 100, 100, 10, 80, mode);
    word.AddStroke(Stroke(310, 10));
    word.AddStroke(Stroke(350, 20));
    word.AddStroke(Stroke(thirdX, 10));
}

// The split looks for the first stroke in another box. Two strokes of three entries in box 3 give
// a count of 6. A third stroke at x 510 lands in box 5 and skips box 4, which makes a word break;
// at 410 it is the neighbour and makes none, unless mode is 1. At 370 it is still in box 3, so no
// portion is complete and the count is 0.
TEST_F(BoxSplitTest, PortionEndsWhereTheBoxChanges) {
    struct Case {
        const char* name;
        std::int16_t thirdX, mode;
        std::int16_t count;
        std::int16_t wordBreak;
    };
    for (const Case& c :
         {Case{"box 5", 510, 0, 6, 1}, Case{"box 4", 410, 0, 6, 0},
          Case{"box 4, a word per box", 410, 1, 6, 1}, Case{"all in box 3", 370, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        CMirqualWord boxed("reco");
        ThreeBoxedStrokes(boxed, c.thirdX, c.mode);
        const Brevot::BoxPortion portion = Brevot::BoxSplit(&boxed.Record());
        EXPECT_EQ(portion.count, c.count);
        EXPECT_EQ(portion.box, 3);
        EXPECT_EQ(boxed.Record().firstBox, 3);
        EXPECT_EQ(boxed.Record().wordBreak, c.wordBreak);
    }
}

// The box number comes from dividing by the grid, so a zero or negative size has to be caught
// first.
TEST_F(BoxSplitTest, GridOfZeroIsRefusedBeforeAnythingDivides) {
    Start();
    struct Case {
        const char* name;
        std::int16_t width, height, perRow;
    };
    for (const Case& c :
         {Case{"width", 0, 100, 10}, Case{"height", 100, 0, 10}, Case{"boxes per row", 100, 100, 0},
          Case{"negative width", -5, 100, 10}}) {
        SCOPED_TRACE(c.name);
        word.NewWord();
        // Sets up a valid grid, which the next lines replace with the case's values.
        ThreeBoxedStrokes(word, 510);
        word.Record().boxWidth = c.width;
        word.Record().boxHeight = c.height;
        word.Record().boxesPerRow = c.perRow;
        sink.Clear();
        EXPECT_EQ(Brevot::BoxSplit(&word.Record()).count, 0);
        EXPECT_EQ(sink.Text(), "BoxSplit() error\n");
        sink.Clear();
        EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
        // Only the caller's message appears here, not the one BoxSplit writes when called directly
        // as above.
        EXPECT_EQ(sink.Text(), "RecognizeBoxedWord() error\n");
    }
    // A zeroed record has a grid of zeros and is refused like a null one.
    RecRecord empty{};
    sink.Clear();
    EXPECT_EQ(Brevot::BoxSplit(&empty).count, 0);
    EXPECT_EQ(Brevot::BoxSplit(nullptr).count, 0);
    EXPECT_EQ(sink.Text(), "BoxSplit() error\nBoxSplit() error\n");
}

TEST_F(RecognizeWordTest, BoxedRecognisesPortionByPortion) {
    word.SetBoxed(0, 0, 100, 100, 10, 80);
    Start();
    word.AddStroke(Stroke(310, 10));
    word.AddStroke(Stroke(350, 20));
    // While all ink lies in one box, more strokes could still join it, so the answer is -7.
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7); // one box so far
    // Column 5 of row 1, with ten boxes to a row: 1 * 10 + 5 = 15.
    word.AddStroke(Stroke(510, 110));               // box 15
    // The stroke in box 15 completes box 3, whose two strokes are recognised alone. The answer is
    // 0 because ink is left over.
    EXPECT_EQ(CMirqualDriver::Recognize(word), 0);
    EXPECT_EQ(word.Record().stepLength, 6);
    EXPECT_EQ(word.Record().firstPending, 7);
    EXPECT_EQ(word.Record().lastBox, 3);
    EXPECT_EQ(word.Record().wordBreak, 1);
    EXPECT_EQ(engine.CountCalls("RecSubTrace(7)"), 1);
    EXPECT_EQ(Copy().baseline, 80);
    EXPECT_EQ(Copy().xHeightLine, 80 - 41);

    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6); // the rest: the last box
    EXPECT_EQ(word.Record().stepLength, 3);
    // The single stroke left has three entries: 7 + 3 = 10.
    EXPECT_EQ(word.Record().firstPending, 10);
    EXPECT_EQ(word.Record().lastBox, 15);
    // The baseline moves with the row: 100 for the row above plus 80 inside the box.
    EXPECT_EQ(Copy().baseline, 180);
    // Nothing is pending, so the answer repeats and the step count stays at 2.
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    EXPECT_EQ(Copy().stepCount, 2);

    engine.script.failing.insert("RecSubTrace");
    word.AddStroke(Stroke(610, 10));
    sink.Clear();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    EXPECT_EQ(sink.Text(), "BOXED RecSubTrace() returned ERROR\n");
    EXPECT_EQ(word.Symbols()[0].syv, SYV_UNKNOWN);
}

// Zeroing first leaves unused answers empty and, with strncpy stopping one byte short, keeps each
// text terminated. The caller must not pass more than kAnswerCount answers; nothing here checks
// it.
void SetAnswers(rec_info_type& copy, const std::vector<CScriptedOstrelEngine::Answer>& answers) {
    std::memset(copy.answers, 0, kAnswerCount * sizeof(RecAnswer));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        std::strncpy(copy.answers[i].text, answers[i].text.c_str(), kAnswerTextSize - 1);
        copy.answers[i].weight = answers[i].weight;
    }
}

TEST_F(WriteWordsToSyesTest, AnswersBecomeSymbolElements) {
    Start();
    constexpr std::uint32_t A = SYV_ANSI_BASE;
    const std::string thirty(30, 'x');
    struct Case {
        const char* name;
        std::vector<CScriptedOstrelEngine::Answer> answers;
        std::int16_t capacity;
        int result;
        std::vector<std::uint32_t> syvs;
    };
    // Fourteen elements: nine letters, two SYV_OR, the opening and closing marks and SYV_NULL.
    // That is why a capacity of 14 passes below and 13 fails.
    const std::vector<std::uint32_t> threeByThree = {
        SYV_BEGINOR, A + 'a', A + 'b', A + 'c', SYV_OR,  A + 'd',   A + 'e',
        A + 'f',     SYV_OR,  A + 'g', A + 'h', A + 'i', SYV_ENDOR, SYV_NULL};
    std::vector<std::uint32_t> twentyFour(24, A + 'x');
    // Copied before SYV_NULL is appended to twentyFour, so that the closing mark can follow the
    // letters directly.
    std::vector<std::uint32_t> closedLong = twentyFour;
    closedLong.insert(closedLong.begin(), SYV_BEGINOR);
    closedLong.push_back(SYV_ENDOR);
    closedLong.push_back(SYV_NULL);
    twentyFour.push_back(SYV_NULL);
    // A single answer is written without the alternative marks. Thirty letters come out as 24, and
    // the long answer ends the list: the "ab" after it is dropped, yet the marks are still closed.
    // The pound sign guards against sign extension, which would turn 0x100A3 into 0xFFA3.
    const Case cases[] = {
        {"three of three", {{"abc", 50}, {"def", 40}, {"ghi", 30}}, 64, 1, threeByThree},
        {"three of three, exact room", {{"abc"}, {"def"}, {"ghi"}}, 14, 1, threeByThree},
        {"three of three, one short", {{"abc"}, {"def"}, {"ghi"}}, 13, 0, {}},
        {"one letter", {{"a"}}, 64, 1, {A + 'a', SYV_NULL}},
        {"thirty letters", {{thirty}}, 64, 1, twentyFour},
        {"thirty letters before another", {{thirty}, {"ab"}}, 64, 1, closedLong},
        {"pound sign", {{"\xA3"}}, 64, 1, {0x100A3u, SYV_NULL}},
        {"no answer", {}, 64, 1, {SYV_UNKNOWN, SYV_NULL}},
        {"no answer, capacity 1", {}, 1, 0, {}},
        {"capacity 0", {{"a"}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAnswers(Copy(), c.answers);
        // Filled with a value that no case expects, so an element left unwritten shows in the
        // comparison.
        word.SymbolStorage().assign(64, tagSYE{0xDEAD, 0, 0, 0});
        word.Record().syes = word.SymbolStorage().data();
        word.Record().syeCount = c.capacity;
        // Not zero beforehand, so the reset to 0 on success can be seen.
        word.Record().answersField = 7;
        EXPECT_EQ(Brevot::WriteWordsToSyes(&word.Record()), c.result);
        if (c.result == 0)
            continue;
        // syeCount goes in as the room available and comes back as the number of elements written,
        // SYV_NULL included.
        EXPECT_EQ(word.Record().syeCount, static_cast<std::int16_t>(c.syvs.size()));
        EXPECT_EQ(word.Record().answersField, 0);
        std::vector<std::uint32_t> syvs;
        for (const tagSYE& sye : word.Symbols())
            syvs.push_back(sye.syv);
        EXPECT_EQ(syvs, c.syvs);
    }
}

// Seven elements for two answers: the opening mark, 'a', 'b', SYV_OR, 'c', SYV_ENDOR and SYV_NULL.
// Letters carry the weight of their answer, while the opening mark and SYV_OR carry 100.
TEST_F(WriteWordsToSyesTest, WeightsConfidencesAndTheOverflowMessage) {
    Start();
    SetAnswers(Copy(), {{"ab", 55}, {"c", 44}});
    word.Record().syeCount = 64;
    ASSERT_EQ(Brevot::WriteWordsToSyes(&word.Record()), 1);
    const std::vector<tagSYE> s = word.Symbols();
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0].cl, 100);
    EXPECT_EQ(s[1].cl, 55);
    EXPECT_EQ(s[3].cl, 100);
    EXPECT_EQ(s[4].cl, 44);
    EXPECT_EQ(s[5].syv, SYV_ENDOR);
    EXPECT_EQ(s[5].iSyc, -1);
    sink.Clear();
    // The opening mark, 'a' and 'b' use up the room for three, so writing stops within the first
    // answer, which fits the 3/0/2 in the message.
    word.Record().syeCount = 3;
    EXPECT_EQ(Brevot::WriteWordsToSyes(&word.Record()), 0);
    EXPECT_EQ(sink.Text(), "WriteWordsToSyes() error i/j/k:3/0/2\n");
}

// Below three samples the answer is a fixed 80. The 0 and the -5 are not counted, so it is still
// 80 after them. Six samples then remain, 10 to 60, and the last five give (20 + 30 + 40 + 50 +
// 60) / 5 = 40; all six would give 35.
TEST(SpeedSampleTest, MeanOfTheLastFiveOnceThereAreThree) {
    Brevot::ClearSpeedSamples();
    Brevot::AddSpeedSample(10);
    Brevot::AddSpeedSample(20);
    EXPECT_EQ(Brevot::GetMeanSpeed(), 80);
    Brevot::AddSpeedSample(0);
    Brevot::AddSpeedSample(-5);
    EXPECT_EQ(Brevot::GetMeanSpeed(), 80);
    for (int s : {30, 40, 50, 60})
        Brevot::AddSpeedSample(s);
    EXPECT_EQ(Brevot::GetMeanSpeed(), 40);
    // The samples outlive the test, so they are cleared at its end as well as at its start.
    Brevot::ClearSpeedSamples();
}

} // namespace
