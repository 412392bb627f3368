// A message layer for tests: while it lives it takes every post, records every send and post,
// and delivers the posted messages only when the test drains them, step by step.
#pragma once

#include "platform/MessageWindow.h"
#include "platform/PostedMessageQueue.h"

#include <cstddef>
#include <vector>

class CRecordingMessageQueue final : public CMessageLayer {
public:
    enum class Kind { Send, Post };
    struct Record {
        Kind kind;
        Message message;
    };

    CRecordingMessageQueue();
    ~CRecordingMessageQueue() override;
    CRecordingMessageQueue(const CRecordingMessageQueue&) = delete;
    CRecordingMessageQueue& operator=(const CRecordingMessageQueue&) = delete;

    BOOL Post(const Message& message) override;
    void OnSend(const Message& message) override;

    // Delivers the first waiting message; false when none waits.
    bool DeliverNext() { return m_queue.DeliverNext(); }
    // Delivers until nothing waits, also what the handlers post meanwhile.
    void DeliverAll() { m_queue.DeliverAll(); }
    std::size_t PendingCount() const { return m_queue.GetCount(); }

    // The next `count` posts fail: they answer FALSE and queue nothing.
    void RefusePosts(int count = 1) { m_postsToRefuse = count; }

    const std::vector<Record>& Records() const { return m_records; }
    // The messages of one kind, in order.
    std::vector<Message> MessagesOf(Kind kind) const;
    void ClearRecords() { m_records.clear(); }

private:
    CMessageLayer* m_previous;
    CPostedMessageQueue m_queue;
    int m_postsToRefuse = 0;
    std::vector<Record> m_records;
};
