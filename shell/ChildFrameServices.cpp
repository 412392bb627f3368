/*
 * Forwards the document's requests to whatever its frame turns out to be, testing with
 * dynamic_cast on each call. A null frame fails the cast just as a frame of another class does, so
 * both give a null view, a zero size or no action.
 */
#include "shell/ChildFrameServices.h"

#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"
#include "shell/ViewLayoutDocument.h"
#include "shell/VornFrame.h"

#include <QWidget>
#include <algorithm>
#include <cstdint>

CView* CChildFrameServices::GetLocalView() {
    auto* child = dynamic_cast<CMDIChildWnd*>(m_frame);
    return child ? child->GetView() : nullptr;
}

CView* CChildFrameServices::GetRemoteView() {
    auto* frame = dynamic_cast<CViewLayoutFrame*>(m_frame);
    return frame ? frame->GetRemoteView() : nullptr;
}

void CChildFrameServices::FitToBackground(const RECT& background) {
    if (auto* frame = dynamic_cast<CViewLayoutFrame*>(m_frame))
        frame->FitToBackground(background);
}

void CChildFrameServices::ApplyViewLayout(int kind, int show) {
    if (auto* frame = dynamic_cast<CViewLayoutFrame*>(m_frame))
        frame->ApplyViewLayout(kind, show);
}

SIZE CChildFrameServices::GetWindowSize() {
    auto* child = dynamic_cast<CMDIChildWnd*>(m_frame);
    const QWidget* window = child ? child->GetWidget() : nullptr;
    // The casts narrow to 16 bits: without the limit a window 40000 pixels wide would answer a
    // negative width, with it 32767.
    return window ? SIZE{static_cast<std::int16_t>(std::min(window->width(), 0x7fff)),
                         static_cast<std::int16_t>(std::min(window->height(), 0x7fff))}
                  : SIZE{};
}

void CChildFrameServices::SetAspectRatio(int ratio) {
    if (auto* frame = dynamic_cast<CVornFrame*>(m_frame))
        frame->SetAspectRatio(ratio);
}
