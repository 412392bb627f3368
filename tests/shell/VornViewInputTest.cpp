// Pen and mouse input of the writing view, driven through the real widget offscreen with
// QTest mouse events: the packets each tool sends, what the workers do with them locally and
// on a peer, and the live ink's pixels.
#include "document/DocumentPacket.h"
#include "document/RecordingNetDoc.h"
#include "document/RecordingPenRecognizer.h"
#include "document/RecordingWordGroupCluster.h"
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/CoordMapper.h"
#include "model/InkCodecTables.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/StrokeDecoder.h"
#include "platform/MemFile.h"
#include "platform/PenExtension.h"
#include "platform/RecordingMessageQueue.h"
#include "shell/VornView.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/PacketLoopback.h"
#include "tests/support/TempDir.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A document with its writing view shown at 850 x 1100 pixels: 10 document units a pixel.
struct Station {
    // Builds a complete station. The document comes first because the view is attached to it, and
    // the view is shown last, when it already has something to lay out and paint.
    Station() {
        document = std::make_unique<CVornDoc>();
        // The unique_ptr owns the document. Under MFC's rules an auto-deleting document frees
        // itself when its last view goes, and the reset in the destructor would then free it a
        // second time.
        document->m_bAutoDelete = FALSE;
        view = std::make_unique<CVornView>();
        view->SetDocument(document.get());
        widget = ShowAtPageScale(*view);
    }
    // The view goes before the document it points to, and the events still queued are run between
    // the two, while the document exists.
    ~Station() {
        view.reset();
        ProcessEvents();
        document.reset();
    }
    // The cast is to a reference, so a document built with another kind of net document throws
    // std::bad_cast here instead of handing a null pointer to the tests.
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }

    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<CVornView> view;
    QWidget* widget = nullptr;
};

// What one broadcast packet says.
struct Sent {
    WORD type;
    WORD count; // raw points, or codec bytes of packet 32
    friend bool operator==(const Sent&, const Sent&) = default;
};

// Reduces the recorded broadcasts to type and count, in the order of sending. The count is read at
// one offset whatever the type, so check the type before relying on it. Nothing is cleared here:
// the result covers everything the net document still holds.
std::vector<Sent> Packets(CRecordingNetDoc& net) {
    std::vector<Sent> sent;
    for (const auto& packet : net.broadcasts)
        sent.push_back(
            {PacketWord(packet.bytes, PacketTypeOffset), PacketWord(packet.bytes, PenCountOffset)});
    return sent;
}

// A move has no button of its own but reports the left one as held, which makes it part of a drag
// and not a hover.
void Move(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the packets and pixels this move causes can be
    // checked on the next line.
    QCoreApplication::sendEvent(widget, &move);
}

// A press at from, moves to each of points and a release at the last.
void Drag(QWidget* widget, QPoint from, const std::vector<QPoint>& points) {
    // With no points the release falls on the press's own pixel, which makes a tap: Drag(widget,
    // {300, 300}, {}) presses and releases at (300, 300).
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint& at : points)
        Move(widget, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier,
                        points.empty() ? from : points.back());
}

// n points from (x, y), 3 pixels apart on a slant.
std::vector<QPoint> Path(int x, int y, int n) {
    // The start is left out because the press already delivers it. Path(100, 100, 30) ends at
    // (190, 102), as 30 % 7 is 2, and y never goes below 100 or above 106.
    std::vector<QPoint> points;
    for (int i = 1; i <= n; ++i)
        points.emplace_back(x + 3 * i, y + (i % 7));
    return points;
}

// n points from (x, y) down to the right, 4 pixels a step each way.
std::vector<QPoint> Diagonal(int x, int y, int n) {
    // Both coordinates grow, so a shape dragged along this path has a width and a height:
    // Diagonal(100, 100, 25) ends at (200, 200).
    std::vector<QPoint> points;
    for (int i = 1; i <= n; ++i)
        points.emplace_back(x + 4 * i, y + 4 * i);
    return points;
}

class CVornViewInputTest : public ::testing::Test {
protected:
    // The code tables are global and outlive the test, so they are loaded only when no earlier
    // test has done it. They must be there before a station encodes ink.
    CVornViewInputTest() {
        EnsureQApplication();
        if (!GetInkCodeTables())
            LoadInkCodecTables();
        a = std::make_unique<Station>();
    }
    // The station goes while the globals are still set. They are then put back to their defaults,
    // so that the next test finds neither a pointer to a freed document nor this test's page
    // measures.
    ~CVornViewInputTest() override {
        a.reset();
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }
    std::unique_ptr<Station> a;
};

// A cluster of one stroke through points, in the root list.
CCluster* AddInk(CVornDoc& document, std::initializer_list<LPoint> points) {
    // The stroke and the cluster are created with new and never deleted here: each is handed to
    // the container it is put into. The returned pointer only serves to name the object, for
    // example to select it.
    auto* stroke = new CStroke;
    stroke->SetPenWidth(2);
    const std::vector<LPoint> list(points);
    stroke->AddPoints(list);
    auto* cluster = new CCluster;
    cluster->AddStroke(stroke);
    JournalAddTail(cluster, document.GetRootList());
    return cluster;
}

TEST_F(CVornViewInputTest, EachToolSendsItsPacketsAndActionsInOrder) {
    // The raw flag tells how a tool's moves travel: as points in NET_DOC_PEN_POINTS packets, or as
    // the codec bytes of the stroke in NET_DOC_INK packets.
    const struct {
        const char* name;
        std::int16_t tool;
        bool raw;
    } cases[] = {
        {"pen", ToolPen, false},
        {"brush", ToolBrush, false},
        {"select", ToolSelect, true},
        {"eraser", ToolEraser, true},
        {"rectangle", ToolRectangle, false},
        {"line", ToolLine, false},
        {"ellipse", ToolEllipse, false},
        {"zoom", ToolZoomRectangle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each tool gets a new station, so that the recorded packets and the stroke in progress
        // hold nothing of the tool before.
        a = std::make_unique<Station>();
        a->document->m_tool = c.tool;
        Drag(a->widget, {100, 100}, Diagonal(100, 100, 25));
        const std::vector<Sent> sent = Packets(a->Net());
        // An assertion and not an expectation, because front, back and the range between them
        // below need the packets to exist.
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent.front(), (Sent{NET_DOC_PEN_DOWN, 1}));
        EXPECT_EQ(sent.back(), (Sent{NET_DOC_PEN_UP, 1}));
        const std::vector<Sent> middle(sent.begin() + 1, sent.end() - 1);
        if (c.raw) {
            // 25 moves: two full packets at the moves, the rest at the release.
            EXPECT_EQ(middle, (std::vector<Sent>{{NET_DOC_PEN_POINTS, 10},
                                                 {NET_DOC_PEN_POINTS, 10},
                                                 {NET_DOC_PEN_POINTS, 5}}));
        } else {
            // The codec decides where its bytes are cut, so no fixed sequence is expected. Each
            // piece must hold 1 to 127 bytes, and together they must add up to the stroke's own
            // codec bytes, with none lost and none sent twice.
            int bytes = 0;
            for (const Sent& piece : middle) {
                EXPECT_EQ(piece.type, NET_DOC_INK);
                EXPECT_GE(piece.count, 1);
                EXPECT_LE(piece.count, 127);
                bytes += piece.count;
            }
            EXPECT_FALSE(middle.empty());
            if (c.tool != ToolBrush) { // the brush's stroke went into the drawing
                EXPECT_EQ(bytes, a->document->m_inkStroke.GetCodecBytes().GetLength());
            }
        }
        // Entry 0 of m_penDown stands for the local action and entry 1 for a replayed one. If the
        // release left entry 0 set, later replayed presses would be refused.
        EXPECT_EQ(a->view->m_penDown[0], 0);
    }
}

TEST_F(CVornViewInputTest, ARawToolSendsAnEmptyRestAndADoubleClickASecondPress) {
    a->document->m_tool = ToolEraser;
    // As the window system sends it: press, release, double click, release.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // A release names the left button as its cause but no longer counts it as held, so the two
        // button arguments differ there.
        const bool up = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(200, 200), a->widget->mapToGlobal(QPointF(200, 200)),
                          Qt::LeftButton, up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a->widget, &event);
    }
    // The double click stands in the place of the second press, so it has to start an action like
    // one. Without any move the points packet before each pen-up is still sent, with a count of 0.
    EXPECT_EQ(Packets(a->Net()), (std::vector<Sent>{{NET_DOC_PEN_DOWN, 1},
                                                    {NET_DOC_PEN_POINTS, 0},
                                                    {NET_DOC_PEN_UP, 1},
                                                    {NET_DOC_PEN_DOWN, 1},
                                                    {NET_DOC_PEN_POINTS, 0},
                                                    {NET_DOC_PEN_UP, 1}}));
}

TEST_F(CVornViewInputTest, BrushInkIsPlacedAtTheReleaseWhereItWasDrawn) {
    a->document->m_tool = ToolBrush;
    Drag(a->widget, {100, 100}, Path(100, 100, 30));
    CRectObList& root = a->document->GetRootList();
    // The release alone has to place the ink: no timer is run and no event loop is turned between
    // the drag and this check.
    ASSERT_EQ(root.GetCount(), 1);
    auto* drawing = dynamic_cast<CRectObList*>(root.GetHead());
    ASSERT_NE(drawing, nullptr);
    const LRect bounds = drawing->GetBoundsRect();
    // 10 units a pixel from the draw area's corner: from (1000, 1000) to about (1900, 1060) less
    // the corner, the pen's width around it.
    const RECT area = a->view->GetDrawArea();
    // The tolerance of 40 units is 4 pixels and leaves room for the pen's width. The right edge
    // follows from the last point, x = 100 + 3 * 30 = 190 or 1900 units, and the bottom from the
    // largest y, 106 or 1060 units.
    EXPECT_NEAR(bounds.left, 1000 - 10 * area.left, 40);
    EXPECT_NEAR(bounds.top, 1000 - 10 * area.top, 40);
    EXPECT_NEAR(bounds.right, 1900 - 10 * area.left, 40);
    EXPECT_NEAR(bounds.bottom, 1060 - 10 * area.top, 40);
    // Brush ink goes straight into the drawing, so nothing may be left waiting in the collector.
    EXPECT_EQ(a->document->GetCollector().GetCount(), 0);
}

TEST_F(CVornViewInputTest, APenStrokeWaitsInTheCollectorAndATapLeavesNoInk) {
    a->document->m_tool = ToolPen;
    auto& collector = dynamic_cast<CRecordingWordGroupCluster&>(a->document->GetCollector());
    Drag(a->widget, {100, 100}, Path(100, 100, 20));
    // The release hands the stroke over once. From then on ink is pending, which the view keeps as
    // a zero in m_noInkPending.
    EXPECT_EQ(collector.strokesAdded, 1);
    EXPECT_EQ(a->view->m_noInkPending, 0);

    // A tap while no ink is pending: no ink, and the selection is cleared.
    auto b = std::make_unique<Station>();
    b->document->m_tool = ToolPen;
    CCluster* ink = AddInk(*b->document, {{5000, 5000}, {5400, 5200}});
    b->document->SelectObject(ink, nullptr, 0);
    // Makes sure there is a selection to lose; otherwise the check after the tap would pass
    // without the tap having done anything.
    ASSERT_FALSE(b->document->IsSelectionEmpty());
    Drag(b->widget, {300, 300}, {});
    auto& tapped = dynamic_cast<CRecordingWordGroupCluster&>(b->document->GetCollector());
    EXPECT_EQ(tapped.strokesAdded, 0);
    EXPECT_EQ(b->view->m_noInkPending, 1);
    EXPECT_TRUE(b->document->IsSelectionEmpty());
    // The tap clears the selection only: the selected cluster itself stays in the root list.
    EXPECT_EQ(b->document->GetRootList().GetCount(), 1);
}

TEST_F(CVornViewInputTest, LocalAndReplayedActionsNeverOverlap) {
    a->document->m_tool = ToolEraser;
    // A peer's action runs: local input is ignored and sends nothing.
    const LPoint point{3000, 3000};
    // The last argument marks the input as replayed, which makes it use entry 1 of m_penDown.
    // Calling the worker directly stands for a packet arriving from a peer.
    a->view->ProcessPenDown(MK_LBUTTON, &point, 1, 60, TRUE);
    EXPECT_EQ(a->view->m_penDown[1], 1);
    Drag(a->widget, {100, 100}, Path(100, 100, 3));
    // The whole local drag is dropped, not just its press. Had it been sent, the peers would run
    // an action that this station never did.
    EXPECT_TRUE(a->Net().broadcasts.empty());
    EXPECT_EQ(a->view->m_penDown[0], 0);
    a->view->ProcessPenUp(MK_LBUTTON, &point, 1, 60, TRUE);
    EXPECT_EQ(a->view->m_penDown[1], 0);

    // A local action runs: the peer's press is refused.
    QTest::mousePress(a->widget, Qt::LeftButton, Qt::NoModifier, {100, 100});
    EXPECT_EQ(a->view->m_penDown[0], 1);
    // The refused press is dropped and not kept for later: entry 1 is still 0 after it, and the
    // local action goes on to its own release.
    a->view->ProcessPenDown(MK_LBUTTON, &point, 1, 60, TRUE);
    EXPECT_EQ(a->view->m_penDown[1], 0);
    QTest::mouseRelease(a->widget, Qt::LeftButton, Qt::NoModifier, {100, 100});
    EXPECT_EQ(a->view->m_penDown[0], 0);
}

TEST_F(CVornViewInputTest, TheZoomReleasePostsOnlyOnTheStationWhereItWasDone) {
    // Made before the replayed input, so that a message wrongly posted by the replayed release
    // would be recorded as well.
    CRecordingMessageQueue queue;
    a->document->m_tool = ToolZoomRectangle;
    const LPoint from{1000, 1000};
    const LPoint to{3000, 2500};
    a->view->ProcessPenDown(MK_LBUTTON, &from, 1, 60, TRUE);
    a->view->ProcessPenMove(MK_LBUTTON, &to, 1, 60, TRUE);
    a->view->ProcessPenUp(0, &to, 1, 60, TRUE);
    // The replayed action is complete, with press, move and release, and still posts nothing. A
    // peer's zoom must not change the view of this station.
    EXPECT_TRUE(queue.MessagesOf(CRecordingMessageQueue::Kind::Post).empty());

    Drag(a->widget, {100, 100}, Path(100, 100, 5));
    const auto posted = queue.MessagesOf(CRecordingMessageQueue::Kind::Post);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WM_COMMAND);
    EXPECT_EQ(posted[0].wParam, 32880u);
}

TEST_F(CVornViewInputTest, ReplayedInputOfAnyRangeDoesNotCrash) {
    // The first two points are as far apart as 32-bit coordinates allow. INT32_MAX - INT32_MIN is
    // 4294967295, which no 32-bit integer can hold as a signed value, so differences and sizes are
    // put to the test along with the points themselves.
    const LPoint far[] = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {0, 0}, {-7, 12}};
    for (const std::int16_t tool : {ToolPen, ToolBrush, ToolSelect, ToolEraser, ToolRectangle,
                                    ToolLine, ToolEllipse, ToolZoomRectangle}) {
        SCOPED_TRACE(tool);
        a->document->m_tool = tool;
        // The tolerance arrives with the input too, so it is tried at zero and at the largest
        // 16-bit value. All rounds share one document, and each tool therefore also runs on what
        // the earlier ones left behind.
        for (const std::int16_t tolerance : {std::int16_t{0}, std::int16_t{32767}}) {
            a->view->ProcessPenDown(MK_LBUTTON, far, 1, tolerance, TRUE);
            a->view->ProcessPenMove(MK_LBUTTON, far, 4, tolerance, TRUE);
            // Skips the first point and passes the other three, so the release has several points
            // of its own to take in before it ends the action.
            a->view->ProcessPenUp(0, far + 1, 3, tolerance, TRUE);
            EXPECT_EQ(a->view->m_penDown[1], 0);
        }
    }
    // Replaying must not broadcast, or two stations would send each other's input back and forth.
    EXPECT_TRUE(a->Net().broadcasts.empty());
}

// Ink that, as the stroke collector does, deletes at its reset the strokes it still holds.
class DeletingInk final : public CCluster {
public:
    // Each round takes the head off the list before deleting it, so the count falls and the loop
    // ends. The base class's reset then finds no strokes.
    void Reset() override {
        while (GetCount() > 0)
            DeleteWithUndo(JournalRemoveHead(*this));
        CCluster::Reset();
    }
};

TEST_F(CVornViewInputTest, PlacedInkKeepsItsStrokesWhateverTheInksResetDoes) {
    for (const std::int16_t tool : {ToolBrush, ToolPen}) {
        SCOPED_TRACE(tool);
        a->document->m_tool = tool;
        CStroke stroke;
        const std::vector<LPoint> points{{2000, 2000}, {2300, 2100}, {2600, 1900}};
        stroke.AddPoints(points);
        DeletingInk ink;
        // The ink gets its own copy, since the stroke on the stack must not end up in a container
        // that deletes what it holds.
        ink.AddStrokeCopy(stroke);
        // The strokes have to leave the ink for the placed list before any reset of the ink.
        // Strokes still held by both would be deleted by DeletingInk's reset, and the placed list
        // would keep dangling pointers.
        CRectObList* placed = a->document->InsertInkWord(ink, nullptr, nullptr, 0);
        ASSERT_NE(placed, nullptr);
        ASSERT_EQ(placed->GetCount(), 1);
        auto* kept = dynamic_cast<CStroke*>(placed->GetHead());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetPointCount(), 3);
        // An empty ink shows that the stroke was moved and not shared, so the ink's destruction at
        // the end of the round cannot touch the placed one.
        EXPECT_EQ(ink.GetCount(), 0);
    }
}

// Records the regions painted on a widget.
class PaintRecorder : public QObject {
public:
    std::vector<QRegion> regions;
    // Returning false lets the event go on to the widget, so it still paints itself while the
    // region is noted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

TEST_F(CVornViewInputTest, OneMoveChangesAndCopiesOnlyItsSegmentsRectangle) {
    a->document->m_tool = ToolBrush;
    QTest::mousePress(a->widget, Qt::LeftButton, Qt::NoModifier, {200, 300});
    Move(a->widget, {210, 305});
    // Finishes every repaint left from the press and the first move, so that the picture taken
    // next differs from the later one by a single segment.
    ProcessEvents();
    // A deep copy keeps the old pixels while the view goes on drawing into its store.
    const QImage before = a->view->GetStore().copy();
    PaintRecorder recorder;
    a->widget->installEventFilter(&recorder);
    // No events are processed before the filter is removed, so the regions recorded are those the
    // view paints during the move itself. A repaint left for later would leave the list empty and
    // fail the test.
    Move(a->widget, {260, 330});
    a->widget->removeEventFilter(&recorder);
    const QImage& after = a->view->GetStore();
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives just that pixel.
    // It grows to the bounds of all changed pixels, and stays empty if none changed.
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    // The corners are inclusive, so with 8 pixels of room for the pen's width the rectangle runs
    // from (202, 297) to (268, 338).
    const QRect segment = QRect(QPoint(210, 305), QPoint(260, 330)).adjusted(-8, -8, 8, 8);
    EXPECT_TRUE(segment.contains(changed))
        << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
    ASSERT_FALSE(recorder.regions.empty());
    // The check goes both ways: painting more than the segment would be wasteful, and painting
    // less than the changed pixels would leave old ones on the screen.
    for (const QRegion& region : recorder.regions) {
        EXPECT_TRUE(segment.contains(region.boundingRect()));
        EXPECT_TRUE(region.boundingRect().contains(changed));
    }
    QTest::mouseRelease(a->widget, Qt::LeftButton, Qt::NoModifier, {260, 330});
}

// --- The pen's own points ---------------------------------------------------------------------

class TabletInputTest : public CVornViewInputTest {
protected:
    // The base constructor has already made the station, so its recognizer can be set up here. The
    // sample store is not part of the station and may still hold an earlier test's samples.
    TabletInputTest() {
        ClearPenSamples();
        recognizer().penHwEventDataBound = TRUE;
        recognizer().dpToTpBound = TRUE;
        a->document->m_tool = ToolBrush;
    }
    // The fault and the samples live outside the station, so they would reach the next test if
    // they were not reset here.
    ~TabletInputTest() override {
        SetPenHwEventDataFault(0);
        ClearPenSamples();
    }

public:
    // Public because the arranging functions of a later test call it through a TabletInputTest
    // reference, while C++ lets a derived class reach protected members only through its own type.
    CRecordingPenRecognizer& recognizer() {
        return dynamic_cast<CRecordingPenRecognizer&>(a->document->GetRecognizer());
    }

protected:
    // A tablet sample at the client point at.
    void Sample(QEvent::Type type, QPointF at) {
        // The position keeps its fraction of a pixel, which is what sets tablet samples apart from
        // the whole pixels of the mouse moves here.
        QTabletEvent event(type, &stylus, at, a->widget->mapToGlobal(at), 0.5, 0, 0, 0, 0, 0,
                           Qt::NoModifier, Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(a->widget, &event);
    }
    // The points the stroke in progress holds, beyond the press.
    std::vector<LPoint> StrokePoints() {
        const CStroke& stroke = a->document->m_inkStroke;
        std::vector<LPoint> points;
        // Starts at 1 because point 0 is the press's. With only the press in the stroke the result
        // is empty.
        for (int i = 1; i < stroke.GetPointCount(); ++i)
            points.push_back(stroke.GetPointAt(i));
        return points;
    }

    QPointingDevice stylus{"stylus",
                           1,
                           QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Pen,
                           QInputDevice::Capability::Position,
                           1,
                           0};
};

TEST_F(TabletInputTest, SamplesBetweenTwoMouseMessagesBecomeTheMovesPoints) {
    Sample(QEvent::TabletPress, {100, 100});
    // The press's sample goes in before its mouse message. It marks where the samples of the next
    // move begin, as the case in which it has left the store shows.
    QTest::mousePress(a->widget, Qt::LeftButton, Qt::NoModifier, {100, 100});
    // Quarter pixels: 10 document units a pixel, so 2.5 units a tablet unit.
    const QPointF samples[] = {{100.25, 100.5}, {101.75, 101.0}, {103.5, 102.25}, {110.0, 99.75}};
    for (const QPointF& at : samples)
        Sample(QEvent::TabletMove, at);
    // The mouse point is (110, 100) while the last sample is (110.0, 99.75). That is 2.5 units
    // apart, more than the tolerance below, so using the mouse point would be noticed by value as
    // well as by count.
    Move(a->widget, {110, 100});
    const std::vector<LPoint> points = StrokePoints();
    ASSERT_EQ(points.size(), std::size(samples));
    const RECT area = a->view->GetDrawArea();
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        // A tolerance of 2 units is smaller than one tablet unit of 2.5. A sample cut down to
        // whole pixels fails: 100.25 taken as 100 is already 2.5 units off.
        EXPECT_NEAR(points[i].x, (samples[i].x() - area.left) * 10, 2);
        EXPECT_NEAR(points[i].y, (samples[i].y() - area.top) * 10, 2);
    }
    QTest::mouseRelease(a->widget, Qt::LeftButton, Qt::NoModifier, {110, 100});
}

TEST_F(TabletInputTest, WithoutThePensPointsTheMousePointIsUsed) {
    const struct {
        const char* name;
        std::function<void(TabletInputTest&)> arrange;
    } cases[] = {
        {"no sample before the move", [](TabletInputTest&) {}},
        {"unbound", [](TabletInputTest& t) { t.recognizer().penHwEventDataBound = FALSE; }},
        {"no DPtoTP", [](TabletInputTest& t) { t.recognizer().dpToTpBound = FALSE; }},
        {"error answer", [](TabletInputTest&) { SetPenHwEventDataFault(PENHW_ERR_REFERENCE); }},
        {"the press's sample left the store",
         [](TabletInputTest&) {
             // Adds one sample more than the store holds, which pushes out everything from before,
             // the press's sample included.
             for (std::size_t i = 0; i <= kPenSampleCapacity; ++i)
                 AddPenSample(0, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sample(QEvent::TabletPress, {100, 100});
        QTest::mousePress(a->widget, Qt::LeftButton, Qt::NoModifier, {100, 100});
        c.arrange(*this);
        // The names are char pointers, so one is made a string to compare the text and not the
        // addresses.
        if (std::string(c.name) != "no sample before the move")
            Sample(QEvent::TabletMove, {104.5, 101.25});
        Move(a->widget, {120, 130});
        const RECT area = a->view->GetDrawArea();
        // Exactly one point is expected, at the mouse's (120, 130) and not at the sample's (104.5,
        // 101.25). The units are whole, so no tolerance is needed.
        EXPECT_EQ(StrokePoints(),
                  (std::vector<LPoint>{{(120 - area.left) * 10, (130 - area.top) * 10}}));
        QTest::mouseRelease(a->widget, Qt::LeftButton, Qt::NoModifier, {120, 130});
        // The cases share one station and one sample source, so each has to leave them as the next
        // expects to find them.
        SetPenHwEventDataFault(0);
        recognizer().penHwEventDataBound = TRUE;
        recognizer().dpToTpBound = TRUE;
    }
}

TEST_F(TabletInputTest, EveryCodecByteOfA255PointMoveReachesTheStrokeAndThePeer) {
    auto b = std::make_unique<Station>();
    // The pen is used because its stroke stays in m_inkStroke after the release, where the
    // comparison at the end reads it. A brush stroke would have gone into the drawing.
    b->document->m_tool = ToolPen;
    a->document->m_tool = ToolPen;
    PacketLoopback loopback(*a->document, *b->document);
    Sample(QEvent::TabletPress, {100, 100});
    QTest::mousePress(a->widget, Qt::LeftButton, Qt::NoModifier, {100, 100});
    // 255 samples in one move, turning sharply, so that the codec has much to say.
    for (int i = 1; i <= 255; ++i)
        Sample(QEvent::TabletMove, {100 + i * 1.5, 100 + ((i % 4) < 2 ? 0.0 : 9.25) + i * 0.5});
    // This single mouse move takes in all 255 samples, so the codec bytes come at once and have to
    // be split over several packets.
    Move(a->widget, {482, 227});
    // Taken before the release, so that it can be compared with what the moves alone have sent.
    const CString local = a->document->m_inkStroke.GetCodecBytes();
    int sent = 0;
    int pieces = 0;
    for (const Sent& packet : Packets(a->Net()))
        if (packet.type == NET_DOC_INK) {
            EXPECT_GE(packet.count, 1);
            EXPECT_LE(packet.count, 127);
            sent += packet.count;
            ++pieces;
        }
    // More than one piece proves that the 127-byte limit came into play; a single packet would not
    // test the splitting.
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(sent, local.GetLength());
    // The peer has put the pieces together again in order, while the stroke is still being drawn
    // on both stations.
    EXPECT_EQ(b->document->m_inkStroke.GetCodecBytes(), local);
    QTest::mouseRelease(a->widget, Qt::LeftButton, Qt::NoModifier, {482, 227});
    // Both strokes as the codec carries them, point for point.
    const CStroke& mine = a->document->m_inkStroke;
    const CStroke& theirs = b->document->m_inkStroke;
    // Without a lower limit two nearly empty strokes would count as equal, and the loop below
    // would prove little.
    ASSERT_GT(mine.GetPointCount(), 200);
    ASSERT_EQ(mine.GetPointCount(), theirs.GetPointCount());
    for (int i = 0; i < mine.GetPointCount(); ++i)
        ASSERT_EQ(mine.GetPointAt(i), theirs.GetPointAt(i)) << i;
    EXPECT_EQ(mine.GetCodecBytes(), theirs.GetCodecBytes());
    EXPECT_EQ(loopback.refused, 0);
}

// --- Two stations ----------------------------------------------------------------------------

class TwoStationsTest : public CVornViewInputTest {
protected:
    // Comparing the saved bytes covers everything the file format holds, not only what a test
    // thinks of checking. A failed save is an expectation because ASSERT_TRUE cannot be used in a
    // function that returns a value.
    std::vector<unsigned char> Saved(CVornDoc& document, const char* name) {
        const std::filesystem::path path = dir.Path() / name;
        EXPECT_TRUE(document.OnSaveDocument(path.string().c_str()));
        return ReadFileBytes(path);
    }
    TwoStationsTest() : b(std::make_unique<Station>()) {}
    // The second station goes here, and the base destructor then frees the first and resets the
    // globals, so neither document outlives them.
    ~TwoStationsTest() override { b.reset(); }
    std::unique_ptr<Station> b;
    TempDir dir;
};

TEST_F(TwoStationsTest, InputOnOneStationLeavesBothDocumentsAlike) {
    PacketLoopback loopback(*a->document, *b->document);
    // Replayed pen input carries no tool and is run with the receiving document's own, so the tool
    // has to be set on both sides.
    const auto use = [&](std::int16_t tool) {
        a->document->m_tool = tool;
        b->document->m_tool = tool;
    };
    use(ToolBrush);
    Drag(a->widget, {100, 100}, Path(100, 100, 40));
    use(ToolRectangle);
    Drag(a->widget, {100, 300}, Diagonal(100, 300, 30));
    use(ToolLine);
    Drag(a->widget, {100, 500}, Diagonal(100, 500, 30));
    // A lasso around the brush ink selects it; a drag on it moves it.
    use(ToolSelect);
    // The lasso runs through (70, 60), (270, 60), (270, 160) and (70, 160) and back. The brush ink
    // lies inside, between x 100 and 220 and y 100 and 106, while the rectangle and the line start
    // at y 300 and 500, well outside.
    std::vector<QPoint> lasso;
    for (int step = 0; step <= 40; ++step)
        lasso.emplace_back(70 + 5 * step, 60);
    for (int step = 0; step <= 20; ++step)
        lasso.emplace_back(270, 60 + 5 * step);
    for (int step = 0; step <= 40; ++step)
        lasso.emplace_back(270 - 5 * step, 160);
    for (int step = 0; step <= 20; ++step)
        lasso.emplace_back(70, 160 - 5 * step);
    // Runs a little past the starting point, so that the end of the loop overlaps its beginning.
    lasso.emplace_back(80, 60);
    Drag(a->widget, {70, 60}, lasso);
    EXPECT_FALSE(a->document->IsSelectionEmpty());
    EXPECT_EQ(a->document->IsSelectionEmpty(), b->document->IsSelectionEmpty());
    // The press hits the ink exactly: the tenth point of the brush path is (100 + 3 * 10, 100 + 10
    // % 7) = (130, 103).
    Drag(a->widget, {130, 103}, Path(130, 103, 20));
    EXPECT_EQ(loopback.refused, 0);
    // Guards against a comparison of two documents that are alike only because nothing was
    // delivered.
    EXPECT_GT(loopback.delivered, 20);
    EXPECT_EQ(Saved(*a->document, "a.vrn"), Saved(*b->document, "b.vrn"));
}

TEST_F(TwoStationsTest, AWordWrittenAfterAClickLandsAtTheClickOnTheCopyToo) {
    // The owner's new document, written at the caret; the copy is what the transfer made of it.
    ASSERT_TRUE(a->document->OnNewDocument());
    // Set before the transfer form is written, so that the copy receives it too, which is checked
    // after loading.
    a->document->m_remoteWriting = 1;
    a->document->m_tool = ToolPen;
    {
        CMemFile file;
        a->document->SaveTransferForm(file, "shared");
        // Writing leaves the position at the end of the file, where loading would find nothing to
        // read.
        file.SeekToBegin();
        ASSERT_TRUE(b->document->LoadTransferForm(file));
    }
    ASSERT_EQ(b->document->m_remoteWriting, 1);
    // Connected only after the transfer, so both sides start alike and everything that follows has
    // to come through packets.
    PacketLoopback loopback(*a->document, *b->document);
    // The grouping is scripted alike on both stations, as one word of one stroke. A different
    // grouping on the copy would give a different document.
    for (Station* station : {a.get(), b.get()})
        dynamic_cast<CRecordingWordGroupCluster&>(station->document->GetCollector()).wordSizes = {
            1};
    // A click puts the caret down the page; the word written next goes there.
    QTest::mouseClick(a->widget, Qt::LeftButton, Qt::NoModifier, {260, 400});
    Drag(a->widget, {200, 200}, Path(200, 200, 25));
    // The commit timer's handler is called directly, so the test neither waits for the timer nor
    // depends on its interval.
    a->view->OnTimer(CVornView::CommitTimer);
    ASSERT_EQ(a->document->GetRootList().GetCount(), 1)
        << DumpObjectTree(a->document->GetRootList());
    // The stroke was written from x = 200, at most about 2000 units, and the click was at x = 260.
    // A left edge beyond 2000 shows that the word went to the caret and did not stay where it was
    // written.
    EXPECT_GT(CRectObList::AsList(a->document->GetRootList().GetHead())->GetBoundsRect().left,
              2000);
    EXPECT_EQ(loopback.refused, 0);
    // The trees are compared as text before the files, since a difference there can be read, while
    // unequal bytes say little about the cause.
    EXPECT_EQ(DumpObjectTree(b->document->GetRootList()),
              DumpObjectTree(a->document->GetRootList()));
    EXPECT_EQ(Saved(*a->document, "a.vrn"), Saved(*b->document, "b.vrn"));
}

} // namespace
