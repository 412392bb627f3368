/*
 * Turns the calls a document makes on its view into lists that a test can read back. Worker calls
 * end in Record, which stores them and then runs the test's hook; pen calls pass through RecordPen
 * first, which copies their points. The destructor still reads the frame, so a frame given to the
 * constructor must outlive the view.
 */
#include "document/RecordingDocView.h"

#include "model/RectObList.h"
#include "platform/RecordingDC.h"

#include <utility>

CRecordingDocView::CRecordingDocView(CDocument* document, CRecordingDocFrame* frame, BOOL remote)
    : m_frame(frame), m_remote(remote) {
    if (frame)
        (remote ? frame->remoteView : frame->localView) = this;
    SetDocument(document);
}

CRecordingDocView::~CRecordingDocView() {
    // Only a slot that still points here is cleared, so a view that has since taken the place
    // stays.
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

void CRecordingDocView::Record(const char* worker, std::vector<std::int64_t> args,
                               std::vector<LPoint> points, const ViewTimerStep& step) {
    calls.push_back({worker, std::move(args), std::move(points), step});
    // The hook's reference points into calls, so it holds only until another call is recorded.
    if (onWorker)
        onWorker(calls.back());
}

void CRecordingDocView::RecordPen(const char* worker, WORD keyFlags, const LPoint* points,
                                  int count, std::int16_t tolerance, BOOL replay) {
    std::vector<LPoint> copied;
    // Null points or a count below 1 give an empty list, while args still keeps count as it was
    // passed.
    if (points && count > 0)
        copied.assign(points, points + count);
    Record(worker, {keyFlags, count, tolerance, replay}, std::move(copied));
}

BOOL CRecordingDocView::OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) {
    // A disabled id is answered here and never reaches the document; a probe gets TRUE but leaves
    // ui untouched.
    if (code == CN_UPDATE_COMMAND_UI && ui && disabledCommands.contains(id)) {
        if (!probe)
            ui->Enable(FALSE);
        return TRUE;
    }
    if (code == CN_COMMAND && !probe) {
        commands.push_back(id);
        if (onCommand)
            onCommand(id);
    }
    return CView::OnCmdMsg(id, code, ui, probe);
}

void CRecordingDocView::LayoutCorrectionBoxes(CRectObList* word, WritingGuide& guide, LRect& rect) {
    feedback.emplace_back("LayoutCorrectionBoxes");
    const LRect& bounds = word->GetBoundsRect();
    // A word of 2 characters gives 2 * 2 + 1 = 5 boxes, so rect becomes 500 wide and 100 high.
    const auto boxes = static_cast<std::int16_t>(2 * word->GetText().GetLength() + 1);
    guide = WritingGuide{bounds.left, bounds.top, 100, 100, 0, 0, boxes, 1, 0};
    rect = LRect(bounds.left, bounds.top, bounds.left + 100 * boxes, bounds.top + 100);
}
