/*
 * Drains the queue from the front, copying each message out because pop_front destroys the
 * original.
 */
#include "platform/PostedMessageQueue.h"

bool CPostedMessageQueue::DeliverNext() {
    if (m_messages.empty())
        return false;
    const Message message = m_messages.front();
    m_messages.pop_front();
    DeliverPosted(message);
    return true;
}

void CPostedMessageQueue::DeliverAll() {
    while (DeliverNext()) {
    }
}
