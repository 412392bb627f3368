#include "document/RecordingDocView.h"

#include "platform/RecordingDC.h"

CRecordingDocView::CRecordingDocView(CDocument* document, CRecordingDocFrame* frame, BOOL remote)
    : m_frame(frame), m_remote(remote) {
    if (frame)
        (remote ? frame->remoteView : frame->localView) = this;
    SetDocument(document);
}

CRecordingDocView::~CRecordingDocView() {
    if (m_frame && m_frame->localView == this)
        m_frame->localView = nullptr;
    if (m_frame && m_frame->remoteView == this)
        m_frame->remoteView = nullptr;
}

std::unique_ptr<CDC> CRecordingDocView::CreateClientDC() {
    return std::make_unique<CRecordingDC>();
}

std::vector<LPARAM> CRecordingDocView::Hints() const {
    std::vector<LPARAM> hints;
    for (const CRecordingView::Update& update : updates)
        hints.push_back(update.hint);
    return hints;
}
