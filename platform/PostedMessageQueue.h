// The queue of posted messages: first in, first out; a message whose window died while it
// waited is dropped at its turn.
#pragma once

#include "platform/MessageWindow.h"

#include <cstddef>
#include <deque>

class CPostedMessageQueue {
public:
    void Push(const Message& message) { m_messages.push_back(message); }
    bool IsEmpty() const { return m_messages.empty(); }
    std::size_t GetCount() const { return m_messages.size(); }
    const std::deque<Message>& Pending() const { return m_messages; }

    // Takes the first message off and delivers it (DeliverPosted). Answers false when the
    // queue was empty. The message is off the queue before its handler runs, so a handler may
    // post and deliver further messages (a modal loop).
    bool DeliverNext();
    // Delivers until the queue is empty, also what the handlers post meanwhile.
    void DeliverAll();

private:
    std::deque<Message> m_messages;
};
