#include "shell/ChildFrameServices.h"

#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"
#include "shell/ViewLayoutDocument.h"

CView* CChildFrameServices::GetLocalView() {
    auto* child = dynamic_cast<CMDIChildWnd*>(m_frame);
    return child ? child->GetView() : nullptr;
}

void CChildFrameServices::FitToBackground(const RECT& background) {
    if (auto* frame = dynamic_cast<CViewLayoutFrame*>(m_frame))
        frame->FitToBackground(background);
}
