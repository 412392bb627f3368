// The message layer on Qt's event loop: posted messages and window timers are delivered by
// the running QCoreApplication loop, and by every nested loop (modal dialogs and message
// boxes), in the order they were posted.
//
// While it lives it is the message layer and the window timers of the program. Make it after
// the QCoreApplication and destroy it before; one at a time.
#pragma once

#include "platform/MessageWindow.h"
#include "platform/PostedMessageQueue.h"
#include "platform/WindowTimers.h"

#include <cstddef>
#include <memory>
#include <vector>

class CQtMessageLayer final : public CMessageLayer, public CWindowTimers {
public:
    CQtMessageLayer();
    ~CQtMessageLayer() override;
    CQtMessageLayer(const CQtMessageLayer&) = delete;
    CQtMessageLayer& operator=(const CQtMessageLayer&) = delete;

    BOOL Post(const Message& message) override;

    // WM_TIMER comes only from the event loop. A timer's tick is never queued behind another:
    // at most one waits, and none arrives after KillTimer has returned. A timer whose window is
    // destroyed stops at its next tick.
    BOOL SetTimer(HWND window, UINT id, UINT periodMs) override;
    BOOL KillTimer(HWND window, UINT id) override;
    DWORD GetTickCount() const override;

    std::size_t PendingCount() const { return m_queue.GetCount(); }
    std::size_t TimerCount() const { return m_timers.size(); }

private:
    class Receiver;
    struct Timer {
        HWND window;
        UINT id;
        int qtTimerId;
    };
    friend class Receiver;

    void DeliverPending();
    void OnQtTimer(int qtTimerId);
    void ScheduleDelivery();

    std::unique_ptr<Receiver> m_receiver;
    CPostedMessageQueue m_queue;
    bool m_deliveryScheduled = false;
    std::vector<Timer> m_timers;
    CMessageLayer* m_previousLayer;
    CWindowTimers* m_previousTimers;
};
