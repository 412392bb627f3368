/*
 * Installs itself as the message layer for its lifetime and logs a post before deciding its fate,
 * so the records show refused posts too, while only accepted ones reach m_queue.
 */
#include "platform/RecordingMessageQueue.h"

CRecordingMessageQueue::CRecordingMessageQueue() : m_previous(SetMessageLayer(this)) {}

// Nested queues must end in reverse order, because each puts back the layer it found at
// construction.
CRecordingMessageQueue::~CRecordingMessageQueue() {
    SetMessageLayer(m_previous);
}

BOOL CRecordingMessageQueue::Post(const Message& message) {
    m_records.push_back({Kind::Post, message});
    if (m_postsToRefuse > 0) {
        --m_postsToRefuse;
        return FALSE;
    }
    m_queue.Push(message);
    return TRUE;
}

void CRecordingMessageQueue::OnSend(const Message& message) {
    m_records.push_back({Kind::Send, message});
}

std::vector<Message> CRecordingMessageQueue::MessagesOf(Kind kind) const {
    std::vector<Message> messages;
    for (const Record& record : m_records)
        if (record.kind == kind)
            messages.push_back(record.message);
    return messages;
}
