// The message loop of tests on real sockets: the posted notifications delivered, then poll(2)
// for what comes next, until the test's condition holds.
#pragma once

#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"

#include <chrono>
#include <functional>

// Answers whether done came true within five seconds.
inline bool PumpSocketsUntil(CRecordingMessageQueue& queue, CPollSocketReadiness& readiness,
                             const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        queue.DeliverAll();
        if (done())
            return true;
        readiness.Pump(5);
    }
    queue.DeliverAll();
    return done();
}
