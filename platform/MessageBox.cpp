/*
 * Sends each box to the one installed presenter and returns its answer. The presenter pointer is
 * never null, as the trace presenter stands in from the start and whenever null is installed, so
 * ShowMessageBox calls it unchecked. Recording presenters put back the one they replaced and so
 * must end in the reverse order of their making.
 */
#include "platform/MessageBox.h"

#include "platform/Diagnostics.h"

namespace {

constexpr std::string_view kProgramCaption = "Tandrel";

class TracePresenter final : public CMessageBoxPresenter {
public:
    int Show(std::string_view text, std::string_view caption, unsigned type) override {
        // The precisions are needed because a string_view need not end in a null character.
        AfxTrace("Message box \"%.*s\": %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
        return DefaultButton(type);
    }
};

TracePresenter g_tracePresenter;
CMessageBoxPresenter* g_presenter = &g_tracePresenter;

} // namespace

CMessageBoxPresenter* SetMessageBoxPresenter(CMessageBoxPresenter* presenter) {
    CMessageBoxPresenter* previous = g_presenter;
    g_presenter = presenter ? presenter : &g_tracePresenter;
    return previous;
}

int ShowMessageBox(std::string_view text, unsigned type, std::string_view caption) {
    return g_presenter->Show(text, caption.empty() ? kProgramCaption : caption, type);
}

int DefaultButton(unsigned type) {
    // The mask drops the icon bits: MB_YESNO with MB_ICONQUESTION is 0x24, which leaves 0x04 and
    // answers IDYES.
    switch (type & 0x0f) {
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

CRecordingMessageBox::CRecordingMessageBox() : m_previous(SetMessageBoxPresenter(this)) {}

CRecordingMessageBox::~CRecordingMessageBox() {
    SetMessageBoxPresenter(m_previous);
}

int CRecordingMessageBox::Show(std::string_view text, std::string_view caption, unsigned type) {
    // Copied, because the caller's text may be gone by the time the record is read.
    m_boxes.push_back({std::string(text), std::string(caption), type});
    if (m_answers.empty())
        return DefaultButton(type);
    // Taken off the queue before its step runs: a box shown by that step gets the next answer, not
    // this one again.
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (answer.whileUp)
        answer.whileUp();
    return answer.answer;
}
