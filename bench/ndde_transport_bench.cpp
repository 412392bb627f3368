// The network-DDE transport's cost, to set beside the TCP transport's (tcp_transport_bench):
// the round trip of a pen move from one station's SendData through its agent, the other
// station's agent, transport and monitor and back the same way; and a burst of pen moves one
// way, as packets per second. The two agents carry their frames inside the process.
#include "net/NddeTransport.h"
#include "net/TalkNDDE.h"
#include "net/TransportStartup.h"
#include "platform/DdeAgent.h"
#include "platform/Diagnostics.h"
#include "platform/RecordingMessageQueue.h"
#include "tests/support/NetStationHarness.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

namespace {

// Two stations whose network-DDE talks of one document link lead to each other.
struct LinkedStations {
    LinkedStations() {
        network.AddName("alpha", {"10.0.0.1", 1879});
        network.AddName("beta", {"10.0.0.2", 1879});
        a.station.Ndde().SetLibrary(&agentA);
        b.station.Ndde().SetLibrary(&agentB);
        InitTalkTransports(a.station, nullptr);
        InitTalkTransports(b.station, nullptr);
        documentA = a.MakeDocument(1);
        documentB = b.MakeDocument(2);
        for (CVornDoc* document : {documentA, documentB}) {
            document->m_acceptsPackets = 1;
            TestStation::Net(document).logging = false;
            TestStation::Net(document).keepBroadcasts = false;
        }
        talkA = new CTalkNDDE(a.station);
        talkA->OpenConversation("\\\\beta");
        queue.DeliverAll();
        talkB = new CTalkNDDE(b.station);
        talkB->SetHandle(agentB.NewestServingConversation());
        talkB->OpenConversation("\\\\alpha");
        queue.DeliverAll();
        talkA->SetHandle(agentA.NewestServingConversation());
        for (auto [talk, document] : {std::pair{talkA, documentA}, std::pair{talkB, documentB}}) {
            talk->SetDocument(document);
            talk->SetReady(TRUE);
            document->GetNetDoc().GetTalkList().AddTail(talk);
        }
        talkB->SetParent(TRUE);
    }
    ~LinkedStations() {
        for (auto [talk, document] : {std::pair{talkA, documentA}, std::pair{talkB, documentB}}) {
            document->GetNetDoc().GetTalkList().RemoveAll();
            talk->Disconnect();
            delete talk;
        }
        ExitTalkTransports(a.station);
        ExitTalkTransports(b.station);
    }

    CDiagnosticCapture quiet;
    CRecordingMessageQueue queue;
    NetTestWorld world;
    CDdeNetwork network;
    CDdeAgent agentA{network, "alpha", "10.0.0.1", 1879};
    CDdeAgent agentB{network, "beta", "10.0.0.2", 1879};
    TestStation a;
    TestStation b;
    CVornDoc* documentA = nullptr;
    CVornDoc* documentB = nullptr;
    CTalkNDDE* talkA = nullptr;
    CTalkNDDE* talkB = nullptr;
};

void Pump(CRecordingMessageQueue& queue, const std::function<bool()>& done) {
    while (!done() && queue.DeliverNext())
        queue.ClearRecords();
    queue.ClearRecords();
}

void BM_NetDdeStationRoundTrip(benchmark::State& state) {
    LinkedStations s;
    const auto packet = PenMovePacket();
    bool answered = false;
    s.b.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
        s.talkB->SendData(packet.data(), static_cast<UINT>(packet.size()));
        s.b.handlers.calls.clear();
    };
    s.a.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
        answered = true;
        s.a.handlers.calls.clear();
    };
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        answered = false;
        s.talkA->SendData(packet.data(), static_cast<UINT>(packet.size()));
        Pump(s.queue, [&] { return answered; });
        if (!answered) {
            state.SkipWithError("the answer did not come");
            break;
        }
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["p50_us"] = times[times.size() / 2];
        state.counters["p99_us"] = times[times.size() * 99 / 100];
    }
}
BENCHMARK(BM_NetDdeStationRoundTrip)->UseRealTime();

// A burst of pen moves one way: every packet a poke and its acknowledgement.
void BM_NetDdePacketsPerSecond(benchmark::State& state) {
    LinkedStations s;
    const auto packet = PenMovePacket();
    int received = 0;
    s.b.handlers.during["ApplyDocumentPacket"] = [&](CTalk*) {
        ++received;
        s.b.handlers.calls.clear();
    };
    constexpr int Burst = 100;
    for (auto _ : state) {
        received = 0;
        for (int i = 0; i < Burst; ++i)
            s.talkA->SendData(packet.data(), static_cast<UINT>(packet.size()));
        Pump(s.queue, [&] { return false; });
        if (received != Burst) {
            state.SkipWithError("packets were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Burst);
}
BENCHMARK(BM_NetDdePacketsPerSecond)->UseRealTime();

} // namespace
