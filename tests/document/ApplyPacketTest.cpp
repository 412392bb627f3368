/*
 * Feeds document packets into a document whose views only record their calls, and checks which
 * view, worker, arguments and document state each packet reaches. A station holds one document
 * with a local and a remote view; most tests patch a seed packet and apply it straight to station
 * b, while the stroke and command tests let station a send through a loopback. Ink packets depend
 * on order: a pen-down starts the peer decoder's stream, pieces feed it, and a pen-up closes it.
 * Recording views do not set the ink stroke's origin, so tests that compare decoded points set it
 * after the pen-down, directly or from the onWorker hook.
 */
#include "document/DocumentPacket.h"
#include "document/RecordingDocView.h"
#include "model/Rectangle.h"
#include "model/StrokeDecoder.h"
#include "model/StrokeEncoder.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "tests/document/VornDocFixture.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/DocumentPacketFuzzInput.h"
#include "tests/support/InkStrokeCorpus.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/PacketLoopback.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using WorkerCall = CRecordingDocView::WorkerCall;

// Gives a braced list a type inside EXPECT_EQ, where the macro would otherwise split it at its
// commas.
std::vector<LPoint> Points(std::initializer_list<LPoint> points) {
    return points;
}

// A station: a document with a frame of a local and a remote recording view.
struct Station {
    explicit Station(std::unique_ptr<CVornDoc> doc)
        : document(std::move(doc)), local(document.get(), &frame),
          remote(document.get(), &frame, TRUE) {}
    // Members are built in this order, so the document and the frame exist before the views that
    // take their addresses, and the views are destroyed first.
    std::unique_ptr<CVornDoc> document;
    CRecordingDocFrame frame;
    CRecordingDocView local;
    CRecordingDocView remote;

    // Passes the vector's real size, so a test can make it disagree with the length in the
    // packet's header.
    BOOL Apply(const Bytes& packet) {
        return document->ApplyPacket(packet.data(), static_cast<DWORD>(packet.size()), nullptr);
    }
    // Lists worker names in call order, so one comparison checks both which workers ran and their
    // sequence.
    std::vector<std::string> Workers(const CRecordingDocView& view) const {
        std::vector<std::string> names;
        for (const WorkerCall& call : view.calls)
            names.push_back(call.worker);
        return names;
    }
};

class ApplyPacketTest : public VornDocFixture {
protected:
    ApplyPacketTest() {
        // The codec tables must exist before a test encodes or decodes a stroke.
        EnsureInkCodecTables();
        a = std::make_unique<Station>(MakeDocument());
        b = std::make_unique<Station>(MakeDocument());
        b->document->SetConnectionId(2);
    }
    // Takes both stations down while the base fixture is still whole.
    ~ApplyPacketTest() override {
        b.reset();
        a.reset();
    }
    // The cast to a reference throws if the document's net document is not the recording kind, so
    // a wrong setup fails at once.
    CRecordingNetDoc& NetOf(Station& station) {
        return dynamic_cast<CRecordingNetDoc&>(station.document->GetNetDoc());
    }
    // The seed list starts at type 28, so type 29 is element 1. The index is not checked: the type
    // must be one that the list holds.
    static Bytes Seed(WORD type) { return DocumentPacketSeeds()[type - 28]; }
    // Works on its own copy of the packet. Byte 8 is the view selector in the input packets; other
    // types use that byte differently, as type 28 does for its command id.
    static Bytes WithSelector(Bytes packet, BYTE selector) {
        packet[8] = selector;
        return packet;
    }
    // A selected rectangle in b's root list whose left edge runs through (100, 200).
    void SelectRectangleAtB() {
        auto* shape = new CRectangle;
        shape->GetBoundsRect() = LRect(100, 0, 1100, 1000); // (100, 200) on its left edge
        shape->ExtendFrame();
        JournalAddTail(shape, b->document->GetRootList());
        b->document->AddToSelection(shape, 1, 0);
    }

    std::unique_ptr<Station> a;
    std::unique_ptr<Station> b;
};

TEST_F(ApplyPacketTest, InputReachesTheWorkerOfTheViewTheSelectorNames) {
    struct Row {
        WORD type;
        std::vector<std::string> workers;
        std::vector<std::int64_t> firstArgs;
        std::vector<LPoint> firstPoints;
    };
    // The arguments and points describe the first recorded call only, which is why type 33 lists
    // three workers but one point.
    const std::vector<Row> rows = {
        {29, {"ProcessPenDown"}, {1, 1, 18, TRUE}, {{100, 200}}},
        {31, {"ProcessPenUp"}, {1, 1, 18, TRUE}, {{100, 200}}},
        {33,
         {"ProcessPenMove", "ProcessPenMove", "ProcessPenMove"},
         {1, 1, 18, TRUE},
         {{100, 200}}},
        {34, {"ProcessDoubleClick"}, {1, 1, TRUE}, {{100, 200}}},
        {35, {"ProcessChar"}, {'a', 1, 0x1E}, {}},
        {36, {"ProcessKeyDown"}, {'a', 1, 0x1E}, {}},
        {37, {"ProcessKeyUp"}, {'a', 1, 0x1E}, {}},
        {43, {"ProcessTimer"}, {8, TRUE}, {}},
    };
    for (const Row& row : rows) {
        for (BYTE selector : {BYTE{1}, BYTE{2}, BYTE{0}, BYTE{7}}) {
            SCOPED_TRACE(std::to_string(row.type) + " selector " + std::to_string(selector));
            // Both views are shared by all rows and selectors, so calls left from the previous
            // round would spoil the checks.
            b->local.calls.clear();
            b->remote.calls.clear();
            ASSERT_TRUE(b->Apply(WithSelector(Seed(row.type), selector)));
            // Only selector 2 names the remote view; 1, 0 and the unknown 7 all end at the local
            // one.
            CRecordingDocView& named = selector == 2 ? b->remote : b->local;
            CRecordingDocView& other = selector == 2 ? b->local : b->remote;
            EXPECT_EQ(b->Workers(named), row.workers);
            EXPECT_TRUE(other.calls.empty());
            // Stops here on an empty list, because the next lines read element 0.
            ASSERT_FALSE(named.calls.empty());
            EXPECT_EQ(named.calls[0].args, row.firstArgs);
            EXPECT_EQ(named.calls[0].points, row.firstPoints);
        }
    }
    // The points of 33, one call each; the decision of 43 as sent.
    b->local.calls.clear();
    b->Apply(Seed(33));
    ASSERT_EQ(b->local.calls.size(), 3u);
    EXPECT_EQ(b->local.calls[2].points, Points({{110, 210}}));
    b->local.calls.clear();
    // Starts at 0 so that the 1 checked at the end must come from applying the packet.
    b->document->m_strokeEndsOnSelection = 0;
    b->Apply(Seed(43));
    const ViewTimerStep& step = b->local.calls.at(0).step;
    EXPECT_EQ(step.tap, 1);
    EXPECT_EQ(step.gesture, 6);
    EXPECT_EQ(step.hotSpot, LPoint(100, 200));
    EXPECT_EQ(step.rect, LRect(90, 190, 110, 210));
    EXPECT_EQ(step.lastPoint, NoStepPoint);
    EXPECT_EQ(b->document->m_strokeEndsOnSelection, 1);
}

TEST_F(ApplyPacketTest, RulerAndScrollGoToTheLocalView) {
    b->Apply(Seed(47));
    b->Apply(Seed(48));
    b->Apply(Seed(49));
    b->Apply(Seed(50));
    EXPECT_EQ(b->Workers(b->local), (std::vector<std::string>{"RulerMarkerDrag", "RulerMarkerUp",
                                                              "RulerMarkerDown", "ScrollView"}));
    // Calls are numbered in packet order: 0 is the drag of type 47, 2 the marker press of type 49,
    // and 3 the scroll of type 50.
    EXPECT_EQ(b->local.calls[0].points, Points({{1500, -20}}));
    EXPECT_EQ(b->local.calls[2].args, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(b->local.calls[3].args, (std::vector<std::int64_t>{2, 3, 5}));
    EXPECT_TRUE(b->remote.calls.empty());
}

TEST_F(ApplyPacketTest, PenDownOnASelectedObjectHandsOverToTheMoveTool) {
    SelectRectangleAtB();
    CVornDoc& doc = *b->document;
    doc.m_tool = ToolSelect;
    // Starts at a value that is neither tool expected below, so a worker that never ran shows up
    // as a failure.
    std::int16_t toolAtPenDown = -1;
    // Reads the tool from inside the worker, which proves that the switch happens before the
    // pen-down is processed and not after it.
    b->local.onWorker = [&](const WorkerCall&) { toolAtPenDown = doc.m_tool; };
    b->Apply(Seed(29)); // at (100, 200), inside
    EXPECT_EQ(toolAtPenDown, ToolMoving);
    EXPECT_EQ(doc.m_previousTool, ToolSelect);

    // The eraser never moves.
    doc.m_tool = ToolEraser;
    // The rectangle is still selected and the pen lands on the same point, so the tool is the only
    // difference from the first pen-down.
    b->Apply(Seed(29));
    EXPECT_EQ(toolAtPenDown, ToolEraser);
    doc.ClearSelection(0);
}

// The points without those equal to the one before, as the view feeds them.
std::vector<LPoint> Distinct(const std::vector<LPoint>& points) {
    // Compares with the last point kept, not with all of them: A, A, B, A becomes A, B, A, so a
    // stroke may return to an earlier point.
    std::vector<LPoint> distinct;
    for (LPoint point : points)
        if (distinct.empty() || distinct.back() != point)
            distinct.push_back(point);
    return distinct;
}

// Encodes points as the writing view does and sends them from a: 29, pieces of 32 of at most
// 127 bytes, and 31.
// Answers the whole stream sent.
CString SendStroke(CVornDoc& a, const std::vector<LPoint>& all) {
    // The stroke must have at least one point, since the first is read without a check and serves
    // as the origin of the whole stream.
    const std::vector<LPoint> points = Distinct(all);
    CString sent;
    CStrokeEncoder encoder;
    encoder.Open();
    encoder.PutPoints(-1, 0, nullptr, points[0]);
    encoder.PutPoints(-2, 1, &points[0], points[0]);
    // The pen-down carries the first point but no codec bytes. Whatever the encoder produced for
    // that point leaves with the first piece that is not empty.
    a.SendInkPacket(29, 1, 1, &points[0], CString(), 6, FALSE);
    for (std::size_t i = 1; i < points.size(); ++i) {
        encoder.PutPoints(-2, 1, &points[i], points[0]);
        // The encoder may hold points back and give no bytes for this one; such an empty piece is
        // not sent, and the bytes follow with a later one.
        const CString piece = encoder.TakeNewBytes();
        sent += piece;
        if (!piece.IsEmpty())
            a.SendInkPacket(32, 1, 1, &points[i], piece, 6, FALSE);
    }
    // The closing calls bring out what the encoder still holds. That rest must be sent before the
    // pen-up, after which the peer's decoder is closed.
    encoder.PutPoints(-1, 0, nullptr, points[0]);
    encoder.PutPoints(-3, 0, nullptr, points[0]);
    const CString rest = encoder.TakeNewBytes();
    sent += rest;
    if (!rest.IsEmpty())
        a.SendInkPacket(32, 1, 1, &points.back(), rest, 6, FALSE);
    encoder.Close();
    a.SendInkPacket(31, 0, 1, &points.back(), CString(), 6, FALSE);
    return sent;
}

// The points that a whole stream decodes to, from origin.
std::vector<LPoint> DecodeWhole(const CString& stream, LPoint origin) {
    // Uses a decoder of its own and takes the stream in one call, which gives a reference for the
    // piecewise decoding in the document.
    CStrokeDecoder decoder;
    decoder.Open(1);
    std::vector<POINT> offsets;
    decoder.DecodePoints(offsets, stream);
    decoder.Close();
    std::vector<LPoint> points;
    // The decoder yields offsets from the stroke's origin: an offset of (3, -2) from (50, 60)
    // becomes (53, 58).
    for (POINT offset : offsets)
        points.push_back(LPoint(origin.x + offset.x, origin.y + offset.y));
    return points;
}

TEST_F(ApplyPacketTest, AStrokeReplaysPointForPointThroughThePeerDecoder) {
    // Delivers what a sends to b and counts the packets that b refuses.
    PacketLoopback loopback(*a->document, *b->document);
    CVornDoc& doc = *b->document;
    // The pen-down worker sets the ink-stroke tool object's origin, as the writing view does.
    b->local.onWorker = [&](const WorkerCall& call) {
        if (call.worker == "ProcessPenDown")
            doc.m_inkStroke.SetOrigin(call.points.at(0));
    };
    int strokes = 0;
    for (const CorpusStroke& stroke : MakeInkStrokeCorpus(false)) {
        if (stroke.points.size() < 2)
            continue;
        SCOPED_TRACE(stroke.name);
        b->local.calls.clear();
        // Clears the previous stroke from the shared ink stroke; the hook above then sets the new
        // origin at the pen-down, before the first piece is decoded.
        doc.m_inkStroke.Reset();
        const CString stream = SendStroke(*a->document, stroke.points);
        // Joins the moves of all calls in order, so the comparison does not depend on where the
        // stream was cut into pieces.
        std::vector<LPoint> moved;
        for (const WorkerCall& call : b->local.calls)
            if (call.worker == "ProcessPenMove")
                moved.insert(moved.end(), call.points.begin(), call.points.end());
        // What a's stream decodes to: the codec fits curves, so not the points drawn.
        const std::vector<LPoint> expected = DecodeWhole(stream, stroke.points[0]);
        // Without this, a stream that decodes to nothing would match a replay that moved nothing.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(moved, expected);
        EXPECT_EQ(b->local.calls.front().worker, "ProcessPenDown");
        EXPECT_EQ(b->local.calls.back().worker, "ProcessPenUp");
        EXPECT_FALSE(doc.m_peerStrokeDecoder.IsOpen());
        ++strokes;
    }
    // Strokes of fewer than two points are skipped, so this makes sure that at least six were
    // really replayed.
    EXPECT_GT(strokes, 5);
    EXPECT_EQ(loopback.refused, 0);
}

// Builds a type 32 packet around raw codec bytes: the length sits at 14 and 15, low byte first,
// the bytes start at 24, and one zero byte follows them. For 320 codec bytes the packet has 345
// bytes, with 64 at 14 and 1 at 15.
Bytes InkPiece(const CString& codec) {
    Bytes packet(25 + codec.Std().size(), 0);
    InitPacketHeader(packet, static_cast<WORD>(packet.size()), NET_DOC_INK, 1);
    packet[8] = 1;
    packet[14] = static_cast<BYTE>(codec.Std().size());
    packet[15] = static_cast<BYTE>(codec.Std().size() >> 8);
    std::copy(codec.Std().begin(), codec.Std().end(), packet.begin() + 24);
    return packet;
}

TEST_F(ApplyPacketTest, APieceReplaysAtMost255Points) {
    // A zigzag too sharp to fit into curves: every point stays a point.
    std::vector<LPoint> points;
    // The height alternates at each step: (1000, 2000), (1040, 2400), (1080, 2000) and so on.
    for (int i = 0; i < 320; ++i)
        points.push_back(LPoint(1000 + 40 * i, 2000 + (i % 2) * 400));
    CStrokeEncoder encoder;
    encoder.Open();
    encoder.PutPoints(-1, 0, nullptr, points[0]);
    encoder.PutPoints(-2, static_cast<int>(points.size()), points.data(), points[0]);
    encoder.PutPoints(-1, 0, nullptr, points[0]);
    encoder.PutPoints(-3, 0, nullptr, points[0]);
    const CString all = encoder.GetAllBytes();
    encoder.Close();
    const std::vector<LPoint> decoded = DecodeWhole(all, points[0]);
    // The stream must decode to clearly more than 255 points, or the limit would not be reached
    // and the test would show nothing.
    ASSERT_GE(decoded.size(), 300u);

    CVornDoc& doc = *b->document;
    b->Apply(Seed(29));
    // The recorded pen-down leaves the origin alone, so it is set here to the one that the
    // reference decoding used.
    doc.m_inkStroke.SetOrigin(points[0]);
    b->local.calls.clear();
    ASSERT_TRUE(b->Apply(InkPiece(all)));
    ASSERT_EQ(b->local.calls.size(), 1u);
    const WorkerCall& move = b->local.calls[0];
    EXPECT_EQ(move.worker, "ProcessPenMove");
    // Argument 1 of a pen move is the number of points. The first 255 are replayed and the rest of
    // the piece is dropped, without a second call.
    EXPECT_EQ(move.args[1], 255);
    EXPECT_EQ(move.points, std::vector<LPoint>(decoded.begin(), decoded.begin() + 255));
}

// A piece that cannot be replayed is still an accepted packet: the answer is TRUE, no worker runs,
// and the reason goes to the trace.
TEST_F(ApplyPacketTest, AnEmptyPieceOrOneWithoutAStrokeDoesNothing) {
    CVornDoc& doc = *b->document;
    CDiagnosticCapture capture;
    // No stroke open.
    EXPECT_TRUE(b->Apply(InkPiece(CString("\x31\x05"))));
    EXPECT_TRUE(b->Apply(InkPiece(CString("\x31\x05"))));
    // Bytes that arrive without a stroke are not kept either, so they cannot leak into the next
    // one.
    EXPECT_TRUE(doc.m_inkStroke.GetCodecBytes().IsEmpty());
    b->Apply(Seed(29));
    b->local.calls.clear();
    // No points: no bytes at all.
    EXPECT_TRUE(b->Apply(InkPiece(CString())));
    EXPECT_TRUE(b->local.calls.empty());
    // Traced once per stroke.
    const std::string& trace = capture.TraceText();
    std::size_t count = 0;
    for (std::size_t at = trace.find("ink piece not replayed"); at != std::string::npos;
         at = trace.find("ink piece not replayed", at + 1))
        ++count;
    // Three pieces are dropped but only two traces appear: the two before the pen-down share one,
    // and the pen-down allows the empty piece its own.
    EXPECT_EQ(count, 2u);
}

TEST_F(ApplyPacketTest, TheCodecTextStopsAtTheEncodersMaximum) {
    CVornDoc& doc = *b->document;
    b->Apply(Seed(29));
    doc.m_inkStroke.SetCodecBytes(CString(std::string(4096 - 2, 'x')));
    b->local.calls.clear();
    // Three more bytes would make 4097, one over 4096, so the piece is dropped whole: the length
    // stays 4094 and nothing moves. The explicit length of 3 is needed because the last byte is a
    // zero, which would end a plain C string early.
    b->Apply(InkPiece(CString(std::string_view("\x31\x05\x00", 3))));
    EXPECT_EQ(doc.m_inkStroke.GetCodecBytes().GetLength(), 4096 - 2);
    EXPECT_TRUE(b->local.calls.empty());
}

TEST_F(ApplyPacketTest, ASecondPenDownStartsAFreshStream) {
    CVornDoc& doc = *b->document;
    b->Apply(Seed(29));
    // Half a stroke: a point, then its end never arrives.
    b->Apply(InkPiece(CString("\x31")));
    b->Apply(Seed(29));
    // The ink stroke still holds the byte of the unfinished stroke, as the recording view does not
    // clear it.
    doc.m_inkStroke.Reset();
    doc.m_inkStroke.SetOrigin(LPoint(100, 200));
    b->local.calls.clear();
    b->Apply(InkPiece(CString("\x31\x05")));
    // Had the decoder kept the unfinished byte, this piece would be read as its continuation. Read
    // afresh, it gives one point at the origin.
    ASSERT_EQ(b->local.calls.size(), 1u);
    EXPECT_EQ(b->local.calls[0].points, Points({{100, 200}}));
}

TEST_F(ApplyPacketTest, PenUpWithInkUsesTheDecodedPointsOrTheLatestOne) {
    CVornDoc& doc = *b->document;
    b->Apply(Seed(29));
    doc.m_inkStroke.SetOrigin(LPoint(100, 200));
    b->local.calls.clear();
    b->Apply(Seed(30));
    ASSERT_EQ(b->local.calls.size(), 1u);
    EXPECT_EQ(b->local.calls[0].worker, "ProcessPenUp");
    // This point comes from the ink in the packet, decoded against the origin set above; the
    // stream is closed afterwards.
    EXPECT_EQ(b->local.calls[0].points, Points({{100, 200}}));
    EXPECT_FALSE(doc.m_peerStrokeDecoder.IsOpen());
    // No stream: the point at +16.
    b->local.calls.clear();
    // Changes the low byte of x from 100 to 7 and leaves y at 200, so the result can only have
    // come from the packet's own point.
    Bytes packet = Seed(30);
    packet[16] = 7;
    b->Apply(packet);
    EXPECT_EQ(b->local.calls.at(0).points, Points({{7, 200}}));
}

TEST_F(ApplyPacketTest, CommandRunsReplayingAndSendsNothingBack) {
    PacketLoopback loopback(*a->document, *b->document);
    CVornDoc& doc = *b->document;
    std::vector<std::int16_t> replaying;
    // The handler sends its command again while it is being replayed. That send must be swallowed,
    // or two stations would pass one command back and forth without end.
    b->local.onCommand = [&](UINT id) {
        replaying.push_back(doc.GetReplaying());
        doc.SendCommandPacket(id); // what every command handler does first
    };
    // The command's own rule disables it here; the sender's rule decided.
    b->local.disabledCommands = {32830};
    CCmdUI rule(32830);
    // Shows first that the rule really disables the command at b, so its arrival below proves that
    // the receiver does not ask the rule.
    rule.DoUpdate(b->local);
    ASSERT_FALSE(rule.IsEnabled());
    a->document->SendCommandPacket(32830);
    EXPECT_EQ(b->local.commands, std::vector<UINT>{32830});
    EXPECT_EQ(replaying, std::vector<std::int16_t>{1});
    EXPECT_EQ(doc.GetReplaying(), 0);
    EXPECT_TRUE(NetOf(*b).broadcasts.empty());
    // One packet went from a to b and no echo followed.
    EXPECT_EQ(loopback.delivered, 1);
}

TEST_F(ApplyPacketTest, ANestedReplayKeepsTheOuterFlag) {
    CVornDoc& doc = *b->document;
    // Records the replay depth in order: 1 in the outer handler, 2 in the inner one, and 1 again
    // once the inner packet is done.
    std::vector<std::int16_t> seen;
    b->local.onCommand = [&](UINT id) {
        seen.push_back(doc.GetReplaying());
        if (id == 32830) { // pumps messages and meets a second command
            Bytes inner = Seed(28);
            inner[8] = 0x16; // 32790, Brush
            inner[9] = 0x80;
            b->Apply(inner);
            seen.push_back(doc.GetReplaying());
            // This send comes after the inner replay has ended. It stays silent only because the
            // value is a depth; a plain flag would already be cleared here.
            doc.SendCommandPacket(id);
        }
    };
    b->Apply(Seed(28));
    EXPECT_EQ(seen, (std::vector<std::int16_t>{1, 2, 1}));
    EXPECT_EQ(doc.GetReplaying(), 0);
    EXPECT_TRUE(NetOf(*b).broadcasts.empty());
}

TEST_F(ApplyPacketTest, EdgeValuesReachTheirWorkers) {
    CDiagnosticCapture capture;
    Bytes pen = Seed(52);
    // The width field becomes 0xFFFF, which is -1 in 16 bits and means that the width stays as it
    // is.
    pen[12] = pen[13] = 0xFF;
    const std::int16_t width = b->document->m_penWidth;
    EXPECT_TRUE(b->Apply(pen));
    EXPECT_EQ(b->document->m_penColor, COLORREF{0xff}); // the colour only
    EXPECT_EQ(b->document->m_penWidth, width);
    Bytes guides = Seed(51);
    std::fill(guides.begin() + 8, guides.end(), 0xFF);
    // Turns the first three 32-bit values after the header into 0x7FFFFFFF, the largest positive
    // number, by changing their high bytes at 11, 15 and 19. The rest stays all ones. Such guides
    // must leave the object tree untouched.
    for (std::size_t i = 11; i < 20; i += 4)
        guides[i] = 0x7F;
    const std::string tree = DumpObjectTree(b->document->GetRootList());
    EXPECT_TRUE(b->Apply(guides));
    EXPECT_EQ(DumpObjectTree(b->document->GetRootList()), tree);
    // An empty text clears the result while immediate recognition is on; else it goes to the
    // selected words.
    const Bytes empty{45, 0, 11, 0, 0, 0, 1, 0, 0, 0, 0};
    CPenRecognizer& recognizer = b->document->GetRecognizer();
    recognizer.resultText = "old";
    b->document->m_immediateRecognition = 1;
    EXPECT_TRUE(b->Apply(empty));
    EXPECT_EQ(recognizer.resultText, "") << "stored";
    b->document->m_immediateRecognition = 0;
    b->Apply(Seed(45));
    EXPECT_EQ(recognizer.resultText, "") << "applied to the (empty) selection, not stored";
    b->Apply(Seed(46));
    EXPECT_EQ(recognizer.wordStarts.size(), 2u);
    // Replace: the packet's strings and flags reach the find state; b has no text to find.
    m_app.matchCase = m_app.wholeWord = 1;
    EXPECT_TRUE(b->Apply(Seed(41)));
    EXPECT_STREQ(m_app.findText.c_str(), "ab");
    EXPECT_STREQ(m_app.replaceText.c_str(), "cd");
    EXPECT_EQ(m_app.searchDown, 1);
    // Both flags were set to 1 above, so the zeros must come from the packet.
    EXPECT_EQ(m_app.matchCase, 0);
    EXPECT_EQ(m_app.wholeWord, 0);
    b->Apply(Seed(53));
    EXPECT_EQ(b->document->m_tool, 16); // sound placement
}

TEST_F(ApplyPacketTest, FontPacketsOfferOnlyRealWidths) {
    CDiagnosticCapture capture;
    const int fontsBefore = m_fonts.GetCount();
    Bytes font = Seed(38);
    for (std::size_t i = 0; i < 32; ++i)
        font[8 + 18 + i] = 'F'; // a face name of 32 letters
    // The name fills its field with no terminator. It is accepted, but cut to 31 letters to leave
    // room for the closing zero.
    EXPECT_TRUE(b->Apply(font));
    // Nothing selected: the font is the one of the next typed text, which holds it.
    EXPECT_EQ(b->document->GetTextManager().GetExplicitFont().FaceName(), std::string(31, 'F'));
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore + 1);

    // While the font is held, a peer's widths are the font's; all zeros are not taken.
    LOGFONT zeroFont;
    zeroFont.lfHeight = -333;
    zeroFont.SetFaceName("Arial");
    // Keeps the font in the table for the width checks; the reference is given back at the end of
    // the test.
    const int held = m_fonts.AddLogFont(zeroFont);
    Bytes zeros = Seed(39);
    std::fill(zeros.begin() + 62, zeros.end(), 0);
    // Puts the held font's description into the packet, so the widths that start at byte 62 are
    // meant for that font.
    LittleEndianWriter(zeros).PutBytesAt(8, WriteLogFont(zeroFont));
    b->Apply(zeros);
    EXPECT_EQ(m_fonts.GetWidthTable(held), nullptr);
    Bytes real = Seed(39);
    LittleEndianWriter(real).PutBytesAt(8, WriteLogFont(zeroFont));
    b->Apply(real);
    ASSERT_NE(m_fonts.GetWidthTable(held), nullptr);
    // The width table is indexed by character code.
    EXPECT_EQ((*m_fonts.GetWidthTable(held))['a'], 120);
    m_fonts.Release(held);
}

TEST_F(ApplyPacketTest, StrokePointsReplaceTheInkStrokesPoints) {
    CVornDoc& doc = *b->document;
    doc.m_inkStroke.SetOrigin(LPoint(50, 60));
    b->Apply(Seed(44));
    // The packet's two points stand in place of what the ink stroke held, and the origin set
    // before still applies.
    ASSERT_EQ(doc.m_inkStroke.GetPointCount(), 2);
    EXPECT_EQ(doc.m_inkStroke.GetPointAt(1), LPoint(53, 58));
}

TEST_F(ApplyPacketTest, AClosingDocumentDropsEveryPacket) {
    b->document->m_acceptsPackets = 0;
    for (const Bytes& packet : DocumentPacketSeeds()) {
        // Names the failing seed by the low byte of its packet type.
        SCOPED_TRACE(packet[0]);
        EXPECT_FALSE(b->Apply(packet));
    }
    EXPECT_TRUE(b->local.calls.empty());
    EXPECT_TRUE(b->remote.calls.empty());
    EXPECT_TRUE(b->local.commands.empty());
    // The seeds include pen-downs, which would have opened the decoder had one been let through.
    EXPECT_FALSE(b->document->m_peerStrokeDecoder.IsOpen());
}

TEST_F(ApplyPacketTest, APacketForABackgroundDocumentLeavesTheUsersCurrent) {
    a->document->MakeCurrent();
    CModelDocument* seenCurrent = nullptr;
    // Looks at the current document during the worker: it must be b while the packet is applied,
    // and a again afterwards.
    b->local.onWorker = [&](const WorkerCall&) { seenCurrent = CurrentDocument; };
    b->Apply(Seed(29));
    EXPECT_EQ(seenCurrent, b->document.get());
    EXPECT_EQ(CurrentDocument, a->document.get());
}

TEST_F(ApplyPacketTest, ARefusedPacketChangesNothing) {
    // With a selected object under the pen and the select tool active, an accepted pen-down would
    // switch to the move tool, so an unchanged tool proves that nothing was done.
    SelectRectangleAtB();
    CVornDoc& doc = *b->document;
    doc.m_tool = ToolSelect;
    Bytes penDown = Seed(29);
    penDown.push_back(0);
    EXPECT_FALSE(b->Apply(penDown)); // one byte more than its header says
    Bytes pen = Seed(52);
    // A width of 21 refuses the whole packet, unlike -1, which keeps the old width and still sets
    // the colour.
    pen[12] = 21;
    EXPECT_FALSE(b->Apply(pen));
    EXPECT_FALSE(b->Apply(Bytes{}));
    // A null pointer is refused even when the length claims ten bytes.
    EXPECT_EQ(doc.ApplyPacket(nullptr, 10, nullptr), FALSE);
    EXPECT_EQ(doc.m_tool, ToolSelect);
    EXPECT_FALSE(doc.m_peerStrokeDecoder.IsOpen());
    EXPECT_TRUE(b->local.calls.empty());
    doc.ClearSelection(0);
}

} // namespace
