// Replaying a peer's input: packet 33 of ten points and packet 32 of a codec piece of about
// 127 bytes (between the pen down and the pen up that open and close its stream), each built
// by one document and applied by a second one with a local and a remote recording view. The
// receiver is empty or holds 100 pages of ink; the time must not grow with the document.
#include "document/RecordingDocView.h"
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/InkCodecTables.h"
#include "model/ObjectLifetime.h"
#include "model/StrokeDecoder.h"
#include "model/StrokeEncoder.h"
#include "model/UndoJournal.h"
#include "platform/FakeFontBackEnd.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

struct Environment {
    Environment() {
        LoadInkCodecTables();
        FontTable = &table;
        LOGFONT font;
        font.lfHeight = -200;
        font.SetFaceName("Arial");
        table.SetDefaultLogFont(font);
    }
    CFakeFontBackEnd fonts;
    ScopedFontBackEnd installed{fonts};
    CDocFontHandler table;
};

CStroke* MakeStroke(std::int32_t x, std::int32_t y) {
    auto* stroke = new CStroke;
    std::vector<LPoint> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({x + 15 * i, y + (i % 4) * 30});
    stroke->AddPoints(points);
    return stroke;
}

// A sender and a receiver whose broadcasts reach the receiver's ApplyPacket at once.
struct Stations {
    explicit Stations(int pages) {
        receiver.m_bAutoDelete = FALSE;
        sender.m_bAutoDelete = FALSE;
        auto& net = dynamic_cast<CRecordingNetDoc&>(sender.GetNetDoc());
        net.keepBroadcasts = false;
        net.onBroadcast = [this](CTalk*, const void* packet, DWORD length) {
            return receiver.ApplyPacket(packet, length, nullptr);
        };
        // The pen-down worker starts a fresh ink stroke, as the writing view does.
        local.onWorker = [this](const CRecordingDocView::WorkerCall& call) {
            if (call.worker == "ProcessPenDown") {
                receiver.m_inkStroke.Reset();
                receiver.m_inkStroke.SetOrigin(call.points.at(0));
            }
        };
        receiver.MakeCurrent();
        CRectObList& root = receiver.GetRootList();
        for (int page = 0; page < pages; ++page)
            for (int i = 0; i < 20; ++i) {
                auto* cluster = new CCluster;
                for (int k = 0; k < 5; ++k)
                    cluster->AddStroke(MakeStroke(1000, page * 11000 + 750 + i * 500 + k * 60));
                auto* drawing = new CDiagram;
                drawing->AddTail(cluster);
                drawing->RecalcBounds();
                drawing->UpdateFrameRect(LRect{1, 1, 1, 1});
                JournalAddTail(drawing, root);
            }
        root.RecalcBounds();
    }
    // Calls are not kept beyond one iteration.
    void Forget() {
        local.calls.clear();
        remote.calls.clear();
    }

    CVornDoc receiver;
    CVornDoc sender;
    CRecordingDocFrame frame;
    CRecordingDocView local{&receiver, &frame};
    CRecordingDocView remote{&receiver, &frame, TRUE};
};

Stations& StationsOf(int pages) {
    static Environment* environment = new Environment; // lives to the end of the process
    (void)environment;
    static std::map<int, std::unique_ptr<Stations>> made;
    auto& stations = made[pages];
    if (!stations)
        stations = std::make_unique<Stations>(pages);
    return *stations;
}

void BM_PenPointsPacket(benchmark::State& state) {
    Stations& stations = StationsOf(static_cast<int>(state.range(0)));
    LPoint points[10];
    for (int i = 0; i < 10; ++i)
        points[i] = {2000 + 13 * i, 3000 + 7 * i};
    for (auto _ : state) {
        stations.sender.SendInkPacket(33, 1, 10, points, CString(), 18, FALSE);
        stations.Forget();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PenPointsPacket)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// The first piece of a long stroke that the encoder hands out when about 127 bytes are
// pending, and the number of points it decodes to.
CString FirstPiece(std::vector<LPoint>& points) {
    CStrokeEncoder encoder;
    encoder.Open();
    const LPoint origin{2000, 3000};
    encoder.PutPoints(-1, 0, nullptr, origin);
    CString piece;
    for (int i = 0; piece.IsEmpty(); ++i) {
        const LPoint point{origin.x + 11 * i, origin.y + ((i * 37) % 23) * 9};
        points.push_back(point);
        if (encoder.PutPoints(-2, 1, &point, origin) >= 120)
            piece = encoder.TakeNewBytes();
    }
    encoder.Close();
    return piece;
}

// The points that the piece decodes to, before the replay's limit of 255.
int DecodedPoints(const CString& piece) {
    CStrokeDecoder decoder;
    decoder.Open(1);
    std::vector<POINT> offsets;
    const int count = decoder.DecodePoints(offsets, piece);
    decoder.Close();
    return count;
}

void BM_InkPiecePacket(benchmark::State& state) {
    Stations& stations = StationsOf(static_cast<int>(state.range(0)));
    std::vector<LPoint> points;
    const CString piece = FirstPiece(points);
    std::size_t replayed = 0;
    for (auto _ : state) {
        stations.sender.SendInkPacket(29, 1, 1, &points.front(), CString(), 18, FALSE);
        stations.sender.SendInkPacket(32, 1, 1, &points.back(), piece, 18, FALSE);
        stations.sender.SendInkPacket(31, 0, 1, &points.back(), CString(), 18, FALSE);
        for (const auto& call : stations.local.calls)
            if (call.worker == "ProcessPenMove")
                replayed += call.points.size();
        stations.Forget();
    }
    const int decoded = DecodedPoints(piece);
    state.SetItemsProcessed(state.iterations() * 3);
    state.counters["bytes"] = static_cast<double>(piece.GetLength());
    state.counters["decoded"] = decoded;
    state.counters["replayed"] =
        static_cast<double>(replayed) / static_cast<double>(state.iterations());
    // Microseconds per 100 decoded points, of the three packets' whole time.
    state.counters["us_per_100_points"] = benchmark::Counter(
        static_cast<double>(decoded) * static_cast<double>(state.iterations()) / 100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InkPiecePacket)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
