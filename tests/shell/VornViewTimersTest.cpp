// The writing view's timers, driven through the real widget offscreen with QTest mouse events
// and the manual clock through the real timer wheel: what each expiry decides, what it carries
// out, the packets that take the decision to the peers, and two stations that end alike.
#include "document/DocumentPacket.h"
#include "document/RecordingNetDoc.h"
#include "document/RecordingPenRecognizer.h"
#include "document/RecordingWordGroupCluster.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/InkCodecTables.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "net/TimerClient.h"
#include "net/TimerWheel.h"
#include "platform/AppValues.h"
#include "platform/ManualTimerClock.h"
#include "platform/MessageBeep.h"
#include "platform/RecordingMessageQueue.h"
#include "shell/VornView.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/PacketLoopback.h"
#include "tests/support/TempDir.h"
#include "tests/support/WheelWindow.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The network part's view timers on the test's wheel, handed back as the network part does:
// with the document current, to the view's OnWheelTimer; a kill inside a tick counts.
class ViewTimerRelay final : public CTimerClient {
public:
    // Hooks the net document's timer calls to the current wheel. The wheel is looked up at the
    // call, not here, and a set answers with the timer's own id, or with 0 when the wheel refuses.
    // An entry is named by relay, id and view together, so two views can run the same id at the
    // same time.
    explicit ViewTimerRelay(CVornDoc& document)
        : m_document(document), m_net(dynamic_cast<CRecordingNetDoc&>(document.GetNetDoc())) {
        m_net.onSetWheelTimer = [this](UINT id, UINT period, CView* view) {
            return CTimerWheel::Current().SetTimer(this, id, static_cast<int>(period), view) ? id
                                                                                             : 0u;
        };
        m_net.onKillWheelTimer = [this](UINT id, CView* view) {
            CTimerWheel& wheel = CTimerWheel::Current();
            // FindEntry has to run before KillTimer, which may take the entry away. Either result
            // is enough for TRUE, so a view cancelling a timer from within that timer's own expiry
            // still hears that it was running.
            const bool found = wheel.FindEntry(this, id, view) != nullptr;
            return wheel.KillTimer(this, id, view) || found ? TRUE : FALSE;
        };
    }
    // The hooks capture this relay by pointer, so they are cleared before it goes; a later timer
    // call from the document would otherwise run on a dead object.
    ~ViewTimerRelay() override {
        m_net.onSetWheelTimer = nullptr;
        m_net.onKillWheelTimer = nullptr;
    }
    // The param is the view pointer given to SetTimer. It was stored as a CView*, so it has to be
    // cast back to exactly that type before the view's timer interface is asked for.
    void OnTimer(UINT id, void* param) override {
        ScopedCurrentDocument current(&m_document);
        if (CViewServices* view = ViewServicesOf(static_cast<CView*>(param)))
            view->OnWheelTimer(id);
    }

private:
    CVornDoc& m_document;
    CRecordingNetDoc& m_net;
};

// The writing view with the calls into other work recorded, and a remote form.
class TimerTestView final : public CVornView {
public:
    BOOL IsRemoteView() const override { return remote; }

    // Set it before SetDocument, as Station does, so that the view is already of the right kind
    // when it joins its document.
    BOOL remote = FALSE;
    std::vector<std::string> calls;
    CRectObList* target = nullptr;              // FindClusterTarget's answer, when set
    std::function<void()> onSelectChangedRange; // selects what the regrouping changed
    // What ApplyGestureAt returns to the view in place of the real result, so a test can play a
    // gesture that was refused without arranging a document that refuses it.
    std::int16_t gestureAnswer = 1;

protected:
    // The recorded name is FindClusterTarget, which is what the tests compare with. Without a
    // target set, the real search decides.
    CRectObList* FindCommitTarget() override {
        calls.emplace_back("FindClusterTarget");
        return target ? target : CVornView::FindCommitTarget();
    }
    // The hook runs after the real selection, so what it selects is still selected when the
    // regrouping step follows.
    void SelectChangedRange(CRectObList& changed, CRectObList& snapshot) override {
        calls.emplace_back("SelectChangedRange");
        CVornView::SelectChangedRange(changed, snapshot);
        if (onSelectChangedRange)
            onSelectChangedRange();
    }
    void RegroupSelection() override {
        calls.emplace_back("RegroupSelection");
        CVornView::RegroupSelection();
    }
    void BreakAtHotSpot(LPoint hotSpot) override {
        calls.push_back("BreakAt " + std::to_string(hotSpot.x) + " " + std::to_string(hotSpot.y));
        CVornView::BreakAtHotSpot(hotSpot);
    }
    // The real gesture code still runs and changes the document; its result is dropped and
    // gestureAnswer returned.
    std::int16_t ApplyGestureAt(std::int16_t code, const LRect& rect, LPoint hotSpot) override {
        calls.push_back("ApplyGesture " + std::to_string(code));
        CVornView::ApplyGestureAt(code, rect, hotSpot);
        return gestureAnswer;
    }
};

// A document with its writing view at 10 document units a pixel, its timers on the wheel.
// The mouse helpers below take points of the page: the draw area's corner in the view (beside
// the rulers) is added.
QPoint g_pageCorner;

struct Station {
    // The order matters. The relay is in place before the view exists, so timer calls from the
    // view reach the wheel, and the broadcasts are cleared last, so packets sent while setting up
    // do not count in a test.
    explicit Station(BOOL remote = FALSE) {
        document = std::make_unique<CVornDoc>();
        // The unique_ptr owns the document, so it must not delete itself when its last view leaves
        // it; that would free it twice.
        document->m_bAutoDelete = FALSE;
        document->m_tool = ToolPen;
        Collector().finalOnly = true; // words come at the commit, as the pen subsystem's do
        relay = std::make_unique<ViewTimerRelay>(*document);
        view = std::make_unique<TimerTestView>();
        view->remote = remote;
        view->SetDocument(document.get());
        widget = ShowAtPageScale(*view);
        // One corner serves all the stations, and the last one built sets it. Mouse events sent to
        // an earlier station, as in the two-station test, rely on both views having the same
        // corner.
        g_pageCorner = AtPage(*view, QPoint(0, 0));
        Net().broadcasts.clear();
    }
    // The view goes first, while the relay and the document can still take its timer
    // cancellations. The relay goes before the document because its destructor writes to the net
    // document it holds by reference.
    ~Station() {
        view.reset();
        ProcessEvents();
        relay.reset();
        document.reset();
    }
    // The cast is to a reference, so a document built with another kind of net document throws
    // std::bad_cast here and does not hand out a null.
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    CRecordingWordGroupCluster& Collector() {
        return dynamic_cast<CRecordingWordGroupCluster&>(document->GetCollector());
    }
    CRecordingPenRecognizer& Recognizer() {
        return dynamic_cast<CRecordingPenRecognizer&>(document->GetRecognizer());
    }
    // The types of the packets sent, in order, from index from on.
    std::vector<WORD> Types(std::size_t from = 0) {
        std::vector<WORD> types;
        for (std::size_t i = from; i < Net().broadcasts.size(); ++i)
            types.push_back(PacketWord(Net().broadcasts[i].bytes, PacketTypeOffset));
        return types;
    }
    // Every packet 43 sent.
    std::vector<std::vector<std::uint8_t>> Steps() {
        std::vector<std::vector<std::uint8_t>> steps;
        const std::vector<WORD> types = Types();
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == NET_DOC_INK_RECTS)
                steps.push_back(Net().broadcasts[i].bytes);
        return steps;
    }

    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<ViewTimerRelay> relay;
    std::unique_ptr<TimerTestView> view;
    QWidget* widget = nullptr;
};

// Reads a signed 32-bit value stored low word first: the words 0x049C and 0x0000 give 1180, and
// two words of 0xFFFF give -1. The joining is done unsigned, so the shift into the top bit is well
// defined.
std::int32_t I32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(PacketWord(bytes, at)) |
                                     (static_cast<std::uint32_t>(PacketWord(bytes, at + 2)) << 16));
}

LPoint PointAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return {I32(bytes, at), I32(bytes, at + 4)};
}

void Press(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at + g_pageCorner);
}

// The event is put together by hand so that it says what a drag says: no button changed, the left
// one still down. sendEvent delivers it before returning, so the view has handled the point when
// Move ends.
void Move(QWidget* widget, QPoint at) {
    at += g_pageCorner;
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

void Release(QWidget* widget, QPoint at) {
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at + g_pageCorner);
}

// A short word-like stroke of n points from (x, y), 3 pixels apart, pressed and released.
void Write(QWidget* widget, int x, int y, int n = 12) {
    Press(widget, {x, y});
    // Odd points lie 6 pixels lower, which makes a zigzag. From (100, 200) with 12 moves the
    // stroke ends at (136, 200), that is 1360, 2000 in document units; the release repeats the
    // last point, so it adds no new position.
    for (int i = 1; i <= n; ++i)
        Move(widget, {x + 3 * i, y + (i % 2) * 6});
    Release(widget, {x + 3 * n, y + (n % 2) * 6});
}

// A closed loop around (x, y) of the radius, in 40 moves, ending where it began.
std::vector<QPoint> Loop(int x, int y, int radius) {
    std::vector<QPoint> points;
    // Both ends are included, giving 41 points. The casts cut toward zero, so the tiny sine left
    // over at a full turn becomes 0 and the loop closes exactly: Loop(318, 303, 60) starts and
    // ends at (378, 303).
    for (int i = 0; i <= 40; ++i) {
        const double angle = 2 * M_PI * i / 40;
        points.emplace_back(x + static_cast<int>(radius * std::cos(angle)),
                            y + static_cast<int>(radius * std::sin(angle)));
    }
    return points;
}

// The first child of the first root object: the word of a committed stroke.
CRectObList* FirstWord(CVornDoc& document) {
    // Gives null when the head of the root list is not itself a list, so callers check the result
    // or know that a word was committed.
    auto* block = dynamic_cast<CRectObList*>(document.GetRootList().GetHead());
    return block ? dynamic_cast<CRectObList*>(block->GetHead()) : nullptr;
}

class CVornViewTimersTest : public ::testing::Test {
protected:
    // The wheel gets its window and the input timeout is set before the station is built, because
    // the station's view starts its timers with both.
    CVornViewTimersTest() {
        EnsureQApplication();
        // The tables are shared by the whole process, so the first test to run loads them and the
        // later ones find them there.
        if (!GetInkCodeTables())
            LoadInkCodecTables();
        wheel.Init(window.GetSafeHwnd());
        savedTimeout = InputTimeout;
        // A fixed commit delay of 1000 ms; the waits in the tests are worked out from it. The old
        // value comes back in the destructor, as the setting is global.
        InputTimeout = 1000;
        a = std::make_unique<Station>();
    }
    ~CVornViewTimersTest() override {
        // The station is destroyed before the globals are put back, so its teardown still sees the
        // values it ran with. The current document and page metrics are cleared so that nothing
        // carries over into the next test.
        a.reset();
        InputTimeout = savedTimeout;
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }
    // Moves the manual clock, so no real time passes and expiries fall at exact milliseconds.
    void Wait(DWORD ms) { clock.Advance(ms); }

    // The order of these members is also the order of their building: the window and the
    // current-wheel scope refer to the wheel above them. The station stands last and so would be
    // destroyed first.
    CManualTimerClock clock;
    CTimerWheel wheel;
    ScopedCurrentTimerWheel currentWheel{wheel};
    CWheelWindow window{wheel};
    CRecordingBeepPlayer beeps;
    std::int16_t savedTimeout = 0;
    std::unique_ptr<Station> a;
};

// --- Commit ------------------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, ABurstOfStrokesIsCommittedOnceATimeoutAfterItsLastRelease) {
    // One group of three strokes, so the commit adds a single object to the root list.
    a->Collector().wordSizes = {3};
    for (int i = 0; i < 3; ++i) {
        Write(a->widget, 100 + 60 * i, 200);
        Wait(600); // each press cancels the commit of the stroke before
    }
    // A gesture test may already have sent a step 400 ms after a release, so the list need not be
    // empty here; what matters is that the latest step is not a commit.
    EXPECT_TRUE(a->Steps().empty() ||
                PacketWord(a->Steps().back(), 10) != CVornView::CommitTimer); // not committed yet
    EXPECT_EQ(a->Collector().GetCount(), 3);
    // The last release was at 1200 ms and the clock stands at 1800, so this reaches 2200. Had the
    // presses not cancelled the earlier commits, the first stroke's would have run at 1000.
    Wait(400); // 1000 ms after the last release
    const auto steps = a->Steps();
    int commits = 0;
    for (const auto& step : steps)
        commits += PacketWord(step, 10) == CVornView::CommitTimer ? 1 : 0;
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(a->Collector().GetCount(), 0);
    ASSERT_EQ(a->document->GetRootList().GetCount(), 1);
    EXPECT_EQ(a->view->m_noInkPending, 1);
    EXPECT_EQ(a->view->GetPendingTimers(), 0) << "a timer cancelled from its own expiry";
    EXPECT_EQ(wheel.GetEntryCount(), 0);
    // Five more timeouts pass. A timer left repeating on the wheel would show as further steps.
    Wait(5000);
    EXPECT_EQ(a->Steps().size(), steps.size()) << "nothing runs once committed";
}

TEST_F(CVornViewTimersTest, TheCommitRegroupsTheChangedRangeOfItsTarget) {
    // A word in the root list is the target; the stand-in regrouping is recorded.
    a->Collector().wordSizes = {1};
    Write(a->widget, 100, 200);
    Wait(1000);
    ASSERT_EQ(a->document->GetRootList().GetCount(), 1);
    auto* block = dynamic_cast<CRectObList*>(a->document->GetRootList().GetHead());
    a->view->target = block;
    // Selects the head of the target block after the real range selection, so the regrouping has a
    // selection to work on whatever that selection found.
    a->view->onSelectChangedRange = [&] {
        a->document->SelectObject(dynamic_cast<CRectObList*>(block->GetHead()), block, 0);
    };
    a->view->calls.clear();
    Write(a->widget, 160, 200);
    Wait(1000);
    // The new ink went into a block of its own: the root list grew, so no regrouping.
    EXPECT_EQ(a->view->calls, std::vector<std::string>{"FindClusterTarget"});

    // Ink taken into the target: its changed range is selected and regrouped.
    a->view->calls.clear();
    // Without word sizes the new stroke does not become a root object of its own, which is the
    // case that leads on to selecting and regrouping.
    a->Collector().wordSizes.clear();
    Write(a->widget, 220, 200);
    Wait(1000);
    EXPECT_EQ(a->view->calls, (std::vector<std::string>{"FindClusterTarget", "SelectChangedRange",
                                                        "RegroupSelection"}));
    // Quiet while the remote view shows. The regrouping may have taken the target away.
    a->view->calls.clear();
    // Find compares the pointer without following it, so the test holds even when the block has
    // been deleted.
    if (!a->document->GetRootList().Find(block))
        a->view->target = nullptr;
    a->document->m_viewFlags = 1;
    Write(a->widget, 280, 200);
    Wait(1000);
    EXPECT_EQ(a->view->calls, std::vector<std::string>{"FindClusterTarget"});
}

// --- The common tail ---------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, TheTailSendsTextWordsStepAndAnEmptyTextInOrder) {
    a->Collector().wordSizes = {1};
    // The stroke is written before the count is taken below, so its ink packets are not among the
    // types examined.
    Write(a->widget, 100, 200);
    // Recognition during the commit fills what goes to the peers.
    a->Collector().onGroup = [&] {
        // The explicit length keeps the closing zero as part of the text: three bytes, where the
        // plain constructor would stop after two.
        a->document->m_recognitionPacket = std::string("ab\0", 3);
        a->document->m_recognitionWords = {0, 1};
    };
    const std::size_t before = a->Net().broadcasts.size();
    Wait(1000);
    const std::vector<WORD> types = a->Types(before);
    ASSERT_GE(types.size(), 4u);
    // The gesture test at 400 ms also falls within this wait and sends its own step, so the last
    // four packets are compared and not the whole list.
    EXPECT_EQ(std::vector<WORD>(types.end() - 4, types.end()),
              (std::vector<WORD>{NET_DOC_RECO_TEXT, NET_DOC_RECO_WORDS, NET_DOC_INK_RECTS,
                                 NET_DOC_RECO_TEXT}));
    const auto& empty = a->Net().broadcasts.back().bytes;
    EXPECT_EQ(PacketWord(empty, 8), 0);
    const auto step = a->Steps().back();
    // The tests read this packet by offset: the view at 8, the timer's kind at 10, tap and lasso
    // flags at 12 and 13, the gesture at 14, its hot spot at 16, the point of the word at 48 and
    // the last pen point at 56.
    ASSERT_EQ(step.size(), 66u);
    EXPECT_EQ(step[8], 1);              // the local view
    EXPECT_EQ(PacketWord(step, 10), 1); // commit
    EXPECT_EQ(step[12], 0);             // tap
    EXPECT_EQ(step[13], 0);             // lasso
    EXPECT_EQ(PacketWord(step, 14), 0); // no gesture
    // NoStepPoint stands where a decision has no point to tell; a commit fills in none of these.
    EXPECT_EQ(PointAt(step, 16), NoStepPoint);
    EXPECT_EQ(PointAt(step, 40), NoStepPoint);
    EXPECT_EQ(PointAt(step, 48), NoStepPoint);
    EXPECT_EQ(PointAt(step, 56), NoStepPoint);
    // Both buffers are empty after sending, so the next expiry does not send the same recognition
    // again.
    EXPECT_TRUE(a->document->m_recognitionPacket.empty());
    EXPECT_TRUE(a->document->m_recognitionWords.empty());
}

// --- Hold --------------------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, HoldingThePenStillOnAWordSelectsIt) {
    a->Collector().wordSizes = {1};
    Write(a->widget, 100, 200);
    Wait(1000);
    ASSERT_EQ(a->document->GetRootList().GetCount(), 1);
    ASSERT_TRUE(a->document->IsSelectionEmpty());
    const std::size_t before = a->Net().broadcasts.size();
    // The word runs from x 100 to 136, so a press at 118 lands in its middle. At 10 units a pixel
    // that is the 1180, 2000 expected in the packet below.
    Press(a->widget, {118, 200});
    Wait(500);
    EXPECT_FALSE(a->document->IsSelectionEmpty());
    EXPECT_EQ(a->document->m_tool, ToolSelecting);
    EXPECT_EQ(a->document->m_previousTool, ToolPen);
    EXPECT_EQ(a->view->m_holdSelected, 1);
    EXPECT_EQ(beeps.beeps, std::vector<UINT>{0});
    // The dot's last bytes went out before the decision.
    const std::vector<WORD> types = a->Types(before);
    // Looks for the first hold step. When there is none, the index ends at the size and the ASSERT
    // below stops the test before it is used.
    std::size_t hold = 0;
    while (hold < types.size() &&
           !(types[hold] == NET_DOC_INK_RECTS &&
             PacketWord(a->Net().broadcasts[before + hold].bytes, 10) == CVornView::HoldTimer))
        ++hold;
    ASSERT_LT(hold, types.size());
    ASSERT_GT(hold, 0u);
    EXPECT_EQ(types[hold - 1], NET_DOC_INK);
    const auto& step = a->Net().broadcasts[before + hold];
    EXPECT_EQ(step.bytes[12], 1);
    EXPECT_EQ(step.bytes[13], 0);
    EXPECT_EQ(PointAt(step.bytes, 56), (LPoint{1180, 2000}));
    EXPECT_EQ(PointAt(step.bytes, 48), (LPoint{1180, 2000})) << "the word under the dot";
    // The selecting tool lasts as long as the press: the release goes back to the pen while the
    // selection stays.
    Release(a->widget, {118, 200});
    EXPECT_FALSE(a->document->IsSelectionEmpty());
    EXPECT_EQ(a->document->m_tool, ToolPen);
}

TEST_F(CVornViewTimersTest, AWindingStrokeHeldSelectsWhatIsInsideIt) {
    a->Collector().wordSizes = {1};
    Write(a->widget, 300, 300);
    Wait(1000);
    ASSERT_EQ(a->document->GetRootList().GetCount(), 1);
    // The loop spans x 258 to 378 and y 243 to 363, well around the word, which lies between 300
    // and 336 across and 300 and 306 down.
    const std::vector<QPoint> loop = Loop(318, 303, 60);
    Press(a->widget, loop.front());
    for (const QPoint& at : loop)
        Move(a->widget, at);
    Wait(500); // the pen moved since the press: no tap yet
    EXPECT_TRUE(a->document->IsSelectionEmpty());
    Wait(500); // still since the last test
    EXPECT_FALSE(a->document->IsSelectionEmpty());
    EXPECT_EQ(a->document->m_actionFinishedByHold, 1);
    bool lassoSent = false;
    // Tap and lasso must be set in the same hold step; the step of the first expiry, if one was
    // sent, does not count.
    for (const auto& step : a->Steps())
        lassoSent =
            lassoSent || (PacketWord(step, 10) == CVornView::HoldTimer && step[12] && step[13]);
    EXPECT_TRUE(lassoSent);
    EXPECT_EQ(beeps.beeps.size(), 1u);
    Release(a->widget, loop.back());
}

// The selection mark of a word shows in the store: its frame is inverted, so that most of the
// paper in it turns dark.
void ExpectMarkShown(CVornView& view, CRectObList& word) {
    // Repaints and runs the waiting events first, so the store holds the current marks before its
    // pixels are read.
    view.UpdateWindow();
    ProcessEvents();
    const QImage& store = view.GetStore();
    const RECT device = view.GetFirstPageArea()->LogToDevRect(word.GetFrameRect(), FALSE);
    int dark = 0;
    int all = 0;
    for (int y = device.top; y < device.bottom; ++y)
        for (int x = device.left; x < device.right; ++x) {
            ++all;
            dark += qGray(store.pixel(x, y)) < 100 ? 1 : 0;
        }
    // Guards the ratio below: in a frame of a few pixels the ink alone could pass for a mark.
    EXPECT_GT(all, 20);
    // More than 60 percent in whole numbers: of 1000 pixels, 600 dark ones fail (6000 is not above
    // 6000) and 601 pass.
    EXPECT_GT(dark * 10, all * 6) << dark << " of " << all;
}

TEST_F(CVornViewTimersTest, SelectionMarksShowAfterAHoldAndAfterALasso) {
    a->document->OnNewDocument(); // the root list spans the first page
    a->document->m_tool = ToolPen;
    a->Collector().wordSizes = {1};
    Write(a->widget, 100, 200);
    Wait(1000);
    CRectObList* word = FirstWord(*a->document);
    ASSERT_NE(word, nullptr);
    Press(a->widget, {118, 200});
    Wait(500);
    Release(a->widget, {118, 200});
    ASSERT_TRUE(word->IsSelected());
    {
        SCOPED_TRACE("hold");
        ExpectMarkShown(*a->view, *word);
    }
    // The hold's selection is cleared, so the mark checked next can only come from the lasso.
    a->document->ClearSelection(1);
    // A lasso of the select tool around the word.
    a->document->m_tool = ToolSelect;
    const std::vector<QPoint> loop = Loop(118, 203, 50);
    Press(a->widget, loop.front());
    for (const QPoint& at : loop)
        Move(a->widget, at);
    // No wait comes before the check, so with the select tool it is the release that selects and
    // not a timer.
    Release(a->widget, loop.back());
    ASSERT_TRUE(word->IsSelected());
    {
        SCOPED_TRACE("lasso");
        ExpectMarkShown(*a->view, *word);
    }
    // And after a full repaint.
    a->view->InvalidateAll(TRUE);
    SCOPED_TRACE("repainted");
    ExpectMarkShown(*a->view, *word);
}

// --- Gesture -----------------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, ASingleStrokeIsReadAsAGestureAfter400Ms) {
    // Each row gives the code the recognizer reads and what must follow: the calls made, the
    // strokes left in the collector and the pending flag. A refused gesture 1 leaves the stroke as
    // ink, just as no gesture does.
    const struct {
        const char* name;
        int gesture;
        std::int16_t answer; // ApplyGesture's
        std::vector<std::string> calls;
        int strokesLeft;
        std::int16_t pending; // the flag afterwards: a gesture after it was set clears it
    } cases[] = {
        {"none", 0, 1, {}, 1, 0},
        {"line break", 8, 1, {"BreakAt 1000 2000"}, 0, 1},
        {"gesture 1 taken", 1, 1, {"ApplyGesture 1"}, 0, 1},
        {"gesture 1 refused", 1, 0, {"ApplyGesture 1"}, 1, 0},
        {"other", 3, 1, {"ApplyGesture 3"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new station is built before the assignment destroys the old one, so both are on the
        // wheel for a moment. Their entries differ by relay and view, so ending the old one leaves
        // the new one's timers alone.
        a = std::make_unique<Station>();
        a->Recognizer().gestureCode = c.gesture;
        a->Recognizer().hotSpot = {1000, 2000};
        a->view->gestureAnswer = c.answer;
        Write(a->widget, 100, 200);
        // Well short of the 1000 ms commit, so a stroke missing from the collector was taken by
        // the gesture and not committed.
        Wait(400);
        EXPECT_EQ(a->Recognizer().gestureReadings, 1);
        EXPECT_EQ(a->view->calls, c.calls);
        EXPECT_EQ(a->Collector().GetCount(), c.strokesLeft);
        const auto step = a->Steps().back();
        EXPECT_EQ(PacketWord(step, 10), CVornView::GestureTimer);
        // The step carries the code and the hot spot in all five cases, even when nothing was read
        // or the gesture was refused.
        EXPECT_EQ(PacketWord(step, 14), c.gesture);
        EXPECT_EQ(PointAt(step, 16), (LPoint{1000, 2000}));
        EXPECT_EQ(a->document->m_pendingGesture, c.pending);
    }
}

TEST_F(CVornViewTimersTest, TwoStrokesInTheCollectorAreNoGesture) {
    Write(a->widget, 100, 200);
    Wait(200);
    Write(a->widget, 200, 200);
    // 400 ms after the second release the gesture test is due but the commit is not, so both
    // strokes must still be in the collector.
    Wait(400);
    EXPECT_EQ(a->Recognizer().gestureReadings, 0);
    EXPECT_EQ(a->Collector().GetCount(), 2);
}

TEST_F(CVornViewTimersTest, GestureSevenOverASelectionAsksToCorrectTheWord) {
    CRecordingMessageQueue queue;
    a->Collector().wordSizes = {1};
    Write(a->widget, 100, 200);
    Wait(1000);
    a->document->SelectObject(FirstWord(*a->document), nullptr, 0);
    ASSERT_FALSE(a->document->IsSelectionEmpty());
    a->Collector().wordSizes.clear();
    a->Recognizer().gestureCode = 7;
    Write(a->widget, 300, 400);
    // Drops what the commit and the writing posted, so a match below comes from the gesture.
    queue.ClearRecords();
    Wait(400);
    bool asked = false;
    // The correction is asked for through a posted command, so the test looks in the queue and not
    // for a change in the document.
    for (const auto& posted : queue.MessagesOf(CRecordingMessageQueue::Kind::Post))
        asked = asked || (posted.message == WM_COMMAND && posted.wParam == 32849u);
    EXPECT_TRUE(asked);
}

// --- Select step -------------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, ASelectStrokeHeldBeyondTheEdgeStepsEvery200Ms) {
    CRecordingMessageQueue queue;
    a->document->m_tool = ToolSelect;
    const RECT area = a->view->GetDrawArea();
    // Move adds the corner of the draw area, so the height is what counts: with a height of 700,
    // page y 710 lies 10 pixels below the bottom edge.
    const int below = area.bottom - area.top + 10; // in page pixels, beyond the bottom
    Press(a->widget, {300, 300});
    Move(a->widget, {300, 600});
    Move(a->widget, {300, below});
    queue.ClearRecords();
    // Three periods of 200 ms, hence three steps and three posted moves.
    Wait(600);
    int steps = 0;
    for (const auto& step : a->Steps())
        steps +=
            PacketWord(step, 10) == CVornView::SelectStepTimer && PointAt(step, 56) != NoStepPoint;
    EXPECT_EQ(steps, 3);
    const auto posted = queue.MessagesOf(CRecordingMessageQueue::Kind::Post);
    ASSERT_EQ(posted.size(), 3u);
    const RECT& device = a->view->GetFirstPageArea()->GetDeviceRect();
    EXPECT_EQ(posted[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(posted[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // The move is posted 20 pixels below the page area whatever the pen's own distance was, and
    // keeps the pen's x in view coordinates.
    EXPECT_EQ(PointFromParam(posted[0].lParam).y, device.bottom + 20);
    EXPECT_EQ(PointFromParam(posted[0].lParam).x, 300 + area.left);
    // The posted move carries the stroke on; the release ends the steps.
    queue.DeliverAll();
    Release(a->widget, {300, below});
    const std::size_t sent = a->Steps().size();
    Wait(1000);
    EXPECT_EQ(a->Steps().size(), sent);
}

TEST_F(CVornViewTimersTest, ASelectStepOfAPeerTakesAnyPoint) {
    a->document->m_tool = ToolSelect;
    const LPoint start{3000, 3000};
    a->view->ProcessPenDown(MK_LBUTTON, &start, 1, 60, TRUE);
    const LPoint points[] = {NoStepPoint,       {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX},
                             {3000, INT32_MAX}, {INT32_MIN, 3000},      {0, 0}};
    // The extreme values would overflow careless arithmetic on coordinates. There is no check
    // inside the loop: the steps have to run through without a crash, and the pending timers are
    // tested at the end.
    for (const LPoint point : points) {
        ViewTimerStep step;
        step.lastPoint = point;
        a->view->ProcessTimer(CVornView::SelectStepTimer, TRUE, step);
    }
    a->document->GetPageSetup();
    // A line spacing of 0 builds no rectangle.
    PageSetup setup = a->document->GetPageSetup();
    setup.lineSpacing = 0;
    a->document->SetPageSetup(setup);
    ViewTimerStep below;
    below.lastPoint = {3000, INT32_MAX};
    a->view->ProcessTimer(CVornView::SelectStepTimer, TRUE, below);
    // The kind comes from a packet as a plain word, so odd values go through the same entry; they
    // must start no timer either.
    for (const WORD kind : {0, 3, 5, 16, 0xffff})
        a->view->ProcessTimer(kind, TRUE, below);
    EXPECT_EQ(a->view->GetPendingTimers(), 0) << "replayed steps start nothing";
}

// --- Who decides -------------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, ARemoteViewRunsNoHoldSelectStepOrGestureTest) {
    a = std::make_unique<Station>(TRUE);
    Press(a->widget, {100, 200});
    EXPECT_EQ(a->view->GetPendingTimers(), 0);
    for (int i = 1; i <= 12; ++i)
        Move(a->widget, {100 + 3 * i, 200});
    Release(a->widget, {136, 200});
    EXPECT_EQ(a->view->GetPendingTimers(), CVornView::CommitTimer);
    // Past the 400 ms of the gesture test and the 500 of the hold, yet before the commit at 1000,
    // so a step found here was decided by a view that should not decide.
    Wait(900);
    EXPECT_EQ(a->Recognizer().gestureReadings, 0);
    for (const auto& step : a->Steps())
        ADD_FAILURE() << "step of kind " << PacketWord(step, 10);
    Wait(100);
    ASSERT_EQ(a->Steps().size(), 1u);
    EXPECT_EQ(PacketWord(a->Steps()[0], 10), CVornView::CommitTimer);
    EXPECT_EQ(a->Steps()[0][8], 2); // the remote view
}

TEST_F(CVornViewTimersTest, ThePenTickRunsOnlyWhileThisStationHoldsThePen) {
    a->Net().active = TRUE; // the pen token is on
    a->Net().logging = true;
    Write(a->widget, 100, 200);
    EXPECT_TRUE(a->view->GetPendingTimers() & CVornView::PenTickTimer);
    // Counts from the net document's call log, which is why logging is switched on above.
    const auto ticks = [&] {
        int count = 0;
        for (const std::string& call : a->Net().Calls())
            count += call == "OnPenRequestTick";
        return count;
    };
    // Writing has already started this timer, so it is stopped and started again with a known
    // period; 2000 ms then give exactly two ticks.
    a->view->CancelTimer(CVornView::PenTickTimer, FALSE);
    ASSERT_TRUE(a->view->StartTimer(CVornView::PenTickTimer, 1000, FALSE));
    Wait(2000);
    EXPECT_EQ(ticks(), 2);
    EXPECT_TRUE(a->Steps().empty() || PacketWord(a->Steps().back(), 10) != CVornView::PenTickTimer)
        << "the tick sends no packet 43";

    a->Net().hasPen = FALSE;
    a->view->CancelTimer(CVornView::PenTickTimer, FALSE);
    EXPECT_FALSE(a->view->StartTimer(CVornView::PenTickTimer, 1000, FALSE));
    const int before = ticks();
    Wait(3000);
    EXPECT_EQ(ticks(), before);
}

TEST_F(CVornViewTimersTest, AStationWithoutThePenCommitsOnlyFromThePeer) {
    a->Collector().wordSizes = {1};
    const LPoint points[] = {{1000, 2000}, {1200, 2100}};
    // A peer's stroke is replayed; this station does not hold the pen.
    a->Net().hasPen = FALSE;
    // The last argument TRUE marks the input as a peer's replay: the stroke reaches the collector,
    // but no timer starts here.
    a->view->ProcessPenDown(MK_LBUTTON, points, 1, 60, TRUE);
    a->view->ProcessPenMove(MK_LBUTTON, points + 1, 1, 60, TRUE);
    a->view->ProcessPenUp(MK_LBUTTON, points + 1, 1, 60, TRUE);
    ASSERT_EQ(a->Collector().GetCount(), 1);
    EXPECT_EQ(a->view->GetPendingTimers(), 0);
    // A resize, a replayed command (the change bracket) and the commit asked at once.
    a->widget->resize(a->widget->width() - 40, a->widget->height());
    ProcessEvents();
    a->document->BeginChange();
    a->view->RunPendingAction();
    // Calls the expiry directly, as if a commit timer had run out, to show that it decides nothing
    // without the pen.
    a->view->OnTimer(CVornView::CommitTimer);
    EXPECT_TRUE(a->Steps().empty());
    EXPECT_EQ(a->Collector().GetCount(), 1);
    // The writer's packet 43 commits it.
    a->view->ProcessTimer(CVornView::CommitTimer, TRUE, {});
    EXPECT_EQ(a->Collector().GetCount(), 0);
    EXPECT_EQ(a->document->GetRootList().GetCount(), 1);
}

// --- Lifetime ----------------------------------------------------------------------------------

TEST_F(CVornViewTimersTest, AViewDestroyedWithTimersPendingGetsNoExpiry) {
    Press(a->widget, {100, 200});
    Move(a->widget, {130, 210});
    Release(a->widget, {130, 210});
    // The second press is left without a release, so the view is destroyed in the middle of a
    // stroke with timers running.
    Press(a->widget, {200, 200});
    ASSERT_NE(a->view->GetPendingTimers(), 0);
    a->view.reset();
    EXPECT_EQ(wheel.GetEntryCount(), 0);
    // An entry left on the wheel would expire now and hand the relay a pointer to the destroyed
    // view.
    Wait(2000);
}

TEST_F(CVornViewTimersTest, CancellingReachesEveryViewOfTheDocument) {
    // A second view of the same document, as the remote pane is.
    TimerTestView other;
    other.remote = TRUE;
    other.SetDocument(a->document.get());
    ASSERT_TRUE(other.StartTimer(CVornView::CommitTimer, 1000, FALSE));
    // A remote view may run the commit timer but is refused the hold.
    EXPECT_FALSE(other.StartTimer(CVornView::HoldTimer, 500, FALSE));
    ASSERT_TRUE(a->view->StartTimer(CVornView::CommitTimer, 1000, FALSE));
    EXPECT_FALSE(a->view->StartTimer(CVornView::CommitTimer, 1000, TRUE)) << "replayed";
    // A replayed cancel does nothing, here or in the other view; the local one below clears the
    // timer in both.
    EXPECT_FALSE(a->view->CancelTimer(CVornView::CommitTimer, TRUE));
    EXPECT_EQ(other.GetPendingTimers(), CVornView::CommitTimer);
    EXPECT_TRUE(a->view->CancelTimer(CVornView::CommitTimer, FALSE));
    EXPECT_EQ(other.GetPendingTimers(), 0);
    EXPECT_EQ(a->view->GetPendingTimers(), 0);
    // Destroying one view leaves the other's timers.
    ASSERT_TRUE(a->view->StartTimer(CVornView::CommitTimer, 1000, FALSE));
    ASSERT_TRUE(other.StartTimer(CVornView::CommitTimer, 1000, FALSE));
    other.CancelAllTimers();
    EXPECT_EQ(a->view->GetPendingTimers(), CVornView::CommitTimer);
    EXPECT_EQ(wheel.GetEntryCount(), 1);
    // The second view lives on the stack, so it leaves the document before it is destroyed, while
    // the first view goes on using that document.
    other.SetDocument(nullptr);
}

// --- Two stations ------------------------------------------------------------------------------

class TwoStationTimersTest : public CVornViewTimersTest {
protected:
    // The base class has built station a by now. Only b gives up the pen, so a decides and b
    // follows the packets.
    TwoStationTimersTest() : b(std::make_unique<Station>()) {
        b->Net().hasPen = FALSE;
        for (Station* station : {a.get(), b.get()})
            station->Collector().wordSizes = {2, 2};
    }
    ~TwoStationTimersTest() override {
        loopback.reset(); // before the documents it joins
        b.reset();
    }
    // Returns the bytes of the saved file, so the comparison covers whatever the document stores
    // and not just what the tests think to look at.
    std::vector<unsigned char> Saved(CVornDoc& document, const char* name) {
        const std::filesystem::path path = dir.Path() / name;
        EXPECT_TRUE(document.OnSaveDocument(path.string().c_str()));
        return ReadFileBytes(path);
    }
    void ExpectAlike(const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(loopback->refused, 0);
        EXPECT_EQ(b->view->GetPendingTimers(), 0) << "no timer runs on the peer";
        EXPECT_EQ(a->document->IsSelectionEmpty(), b->document->IsSelectionEmpty());
        EXPECT_EQ(a->document->GetRootList().GetCount(), b->document->GetRootList().GetCount());
        EXPECT_EQ(Saved(*a->document, "a.vrn"), Saved(*b->document, "b.vrn"));
    }
    std::unique_ptr<Station> b;
    // Declared after b because it joins both documents; the optional lets the destructor drop it
    // while both still exist.
    std::optional<PacketLoopback> loopback{std::in_place, *a->document, *b->document};
    TempDir dir;
};

TEST_F(TwoStationTimersTest, BurstHoldAndGestureOnOneStationRepeatOnTheOther) {
    // A burst of four strokes and its commit.
    for (int i = 0; i < 4; ++i) {
        // The strokes follow 300 ms apart, inside both the gesture and the commit delay, so they
        // stay together in the collector. Word sizes of 2 and 2 make two root objects of the four.
        Write(a->widget, 100 + 50 * i, 200);
        Wait(300);
    }
    Wait(1000);
    EXPECT_EQ(a->document->GetRootList().GetCount(), 2);
    ExpectAlike("burst");

    // A hold on the first word.
    Press(a->widget, {118, 200});
    Wait(500);
    EXPECT_FALSE(a->document->IsSelectionEmpty());
    Release(a->widget, {118, 200});
    ExpectAlike("hold");

    // A stroke read as gesture 3.
    a->Recognizer().gestureCode = 3;
    // The peer's recognizer is set to find nothing, so gesture 3 can reach its view only through
    // the packet.
    b->Recognizer().gestureCode = 0; // the peer never reads it
    a->Collector().wordSizes = {};
    b->Collector().wordSizes = {};
    Write(a->widget, 400, 500);
    Wait(400);
    EXPECT_EQ(a->view->calls.back(), "ApplyGesture 3");
    EXPECT_EQ(b->view->calls.back(), "ApplyGesture 3");
    EXPECT_EQ(b->Recognizer().gestureReadings, 0);
    EXPECT_EQ(a->Collector().GetCount(), 0);
    EXPECT_EQ(b->Collector().GetCount(), 0);
    // Lets the commit time pass after the gesture, so both documents are compared with nothing
    // left to run.
    Wait(1000);
    ExpectAlike("gesture");
}

} // namespace
