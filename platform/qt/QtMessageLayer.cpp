/*
 * Delivers posted messages and window timers from Qt's event loop. Post queues a message and makes
 * sure one Qt event is on its way to the receiver, which then calls DeliverPending; Qt's timer
 * events reach OnQtTimer through the same receiver and become WM_TIMER messages.
 * m_deliveryScheduled keeps Post from adding a Qt event for every message, and m_timers ties each
 * window and id to a Qt timer. The constructor puts the object in place of the previous layer and
 * timers, and the destructor restores them.
 */
#include "platform/qt/QtMessageLayer.h"

#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>

namespace {

const QEvent::Type kDeliverPosted = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

class CQtMessageLayer::Receiver final : public QObject {
public:
    explicit Receiver(CQtMessageLayer& layer) : m_layer(layer) {}

    bool event(QEvent* event) override {
        // Other events must go on to QObject::event, which is what calls timerEvent.
        if (event->type() != kDeliverPosted)
            return QObject::event(event);
        m_layer.DeliverPending();
        return true;
    }

protected:
    void timerEvent(QTimerEvent* event) override { m_layer.OnQtTimer(event->timerId()); }

private:
    CQtMessageLayer& m_layer;
};

CQtMessageLayer::CQtMessageLayer()
    : m_receiver(std::make_unique<Receiver>(*this)), m_previousLayer(SetMessageLayer(this)),
      m_previousTimers(SetWindowTimers(this)) {
    ASSERT(QCoreApplication::instance());
}

CQtMessageLayer::~CQtMessageLayer() {
    // A delivery event still waiting needs no care here: Qt drops the posted events of an object
    // when it is destroyed.
    for (const Timer& timer : m_timers)
        m_receiver->killTimer(timer.qtTimerId);
    SetWindowTimers(m_previousTimers);
    SetMessageLayer(m_previousLayer);
}

BOOL CQtMessageLayer::Post(const Message& message) {
    m_queue.Push(message);
    ScheduleDelivery();
    return TRUE;
}

void CQtMessageLayer::ScheduleDelivery() {
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    QCoreApplication::postEvent(m_receiver.get(), new QEvent(kDeliverPosted));
}

void CQtMessageLayer::DeliverPending() {
    // Cleared before any handler runs, so that a Post from a handler can schedule a new event,
    // which a nested loop needs to deliver it.
    m_deliveryScheduled = false;
    // What waits now; later posts go behind the events that Qt has queued meanwhile. A handler
    // that runs a nested loop schedules and delivers the rest itself.
    for (std::size_t count = m_queue.GetCount(); count > 0 && m_queue.DeliverNext(); --count) {
    }
    // With three messages waiting and a handler that posts two more, three are delivered now and
    // two wait for the next event. If that Post has already scheduled it, this call does nothing.
    if (!m_queue.IsEmpty())
        ScheduleDelivery();
}

BOOL CQtMessageLayer::SetTimer(HWND window, UINT id, UINT periodMs) {
    // The upper limit is the largest int, the type Qt takes the period in.
    if (!IsWindow(window) || periodMs == 0 || periodMs > 0x7fffffffu)
        return FALSE;
    // Started before the old timer is looked up, so that a failure leaves a running one untouched.
    const int qtTimerId = m_receiver->startTimer(static_cast<int>(periodMs));
    if (qtTimerId == 0)
        return FALSE;
    const auto running = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
    // The same window and id again restarts the timer with the new period instead of adding a
    // second.
    if (running != m_timers.end()) {
        m_receiver->killTimer(running->qtTimerId);
        running->qtTimerId = qtTimerId;
        return TRUE;
    }
    m_timers.push_back({window, id, qtTimerId});
    return TRUE;
}

BOOL CQtMessageLayer::KillTimer(HWND window, UINT id) {
    const auto running = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
    if (running == m_timers.end())
        return FALSE;
    m_receiver->killTimer(running->qtTimerId);
    m_timers.erase(running);
    return TRUE;
}

DWORD CQtMessageLayer::GetTickCount() const {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Wraps round after 2^32 ms, about 49.7 days, so intervals need unsigned subtraction.
    return static_cast<DWORD>(static_cast<unsigned long long>(ms)); // keeps the low 32 bits
}

void CQtMessageLayer::OnQtTimer(int qtTimerId) {
    const auto timer = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& entry) {
        return entry.qtTimerId == qtTimerId;
    });
    if (timer == m_timers.end()) {
        m_receiver->killTimer(qtTimerId); // killed meanwhile
        return;
    }
    const Message tick{timer->window, WM_TIMER, timer->id, 0};
    if (!IsWindow(tick.window)) {
        m_receiver->killTimer(qtTimerId);
        m_timers.erase(timer);
        return;
    }
    DeliverPosted(tick); // the handler may start and kill timers: no iterator is kept
}
