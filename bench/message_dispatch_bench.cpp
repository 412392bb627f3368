// Messages dispatched through a message map per second: sent, posted through a plain queue,
// and posted through the Qt event loop, as socket notifications and replayed commands are.
#include "platform/MessageWindow.h"
#include "platform/PostedMessageQueue.h"
#include "platform/qt/QtMessageLayer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr UINT kSocketNotify = WM_USER + 1;

class BenchWindow final : public CMessageWindow {
public:
    LRESULT OnSocketNotify(WPARAM wParam, LPARAM lParam) {
        handled += wParam + static_cast<WPARAM>(lParam);
        return 0;
    }
    void OnTimer(UINT) { ++handled; }
    void OnClose() {}
    void OnCommandRange(UINT id) { handled += id; }
    void OnNothing() {}
    UINT handled = 0;
    DECLARE_MESSAGE_MAP()
};

// A table of the size of the main frame's, with the notification at its end.
BEGIN_MESSAGE_MAP(BenchWindow, CMessageWindow)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_COMMAND(32853, OnNothing)
ON_COMMAND(32854, OnNothing)
ON_COMMAND(32859, OnNothing)
ON_COMMAND(32861, OnNothing)
ON_COMMAND(32863, OnNothing)
ON_COMMAND(32887, OnNothing)
ON_COMMAND_RANGE(32883, 32886, OnCommandRange)
ON_COMMAND(57669, OnNothing)
ON_MESSAGE(WM_USER + 2, OnSocketNotify)
ON_MESSAGE(kSocketNotify, OnSocketNotify)
END_MESSAGE_MAP()

class PlainQueue final : public CMessageLayer {
public:
    PlainQueue() : m_previous(SetMessageLayer(this)) {}
    ~PlainQueue() override { SetMessageLayer(m_previous); }
    BOOL Post(const Message& message) override {
        queue.Push(message);
        return TRUE;
    }
    CPostedMessageQueue queue;

private:
    CMessageLayer* m_previous;
};

void BM_SendMessage(benchmark::State& state) {
    BenchWindow window;
    const HWND handle = window.GetSafeHwnd();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessage(handle, kSocketNotify, 1, 2));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

void BM_SendCommand(benchmark::State& state) {
    BenchWindow window;
    const HWND handle = window.GetSafeHwnd();
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessage(handle, WM_COMMAND, 32885));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendCommand);

// Posts batches of state.range(0) notifications to a window; drain delivers them.
template <typename Drain>
void PostBatches(benchmark::State& state, Drain drain) {
    BenchWindow window;
    const HWND handle = window.GetSafeHwnd();
    const auto batch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i)
            PostMessage(handle, kSocketNotify, 1, 0);
        drain();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_PostAndDeliver(benchmark::State& state) {
    PlainQueue layer;
    PostBatches(state, [&] { layer.queue.DeliverAll(); });
}
BENCHMARK(BM_PostAndDeliver)->Arg(1)->Arg(64);

void BM_PostThroughQtLoop(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "message_dispatch_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives to the end of the process
    CQtMessageLayer layer;
    PostBatches(state, [&] {
        while (layer.PendingCount() > 0)
            QCoreApplication::processEvents();
    });
}
BENCHMARK(BM_PostThroughQtLoop)->Arg(1)->Arg(64);

} // namespace
