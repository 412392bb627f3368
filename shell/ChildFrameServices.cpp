#include "shell/ChildFrameServices.h"

#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"

CView* CChildFrameServices::GetLocalView() {
    auto* child = dynamic_cast<CMDIChildWnd*>(m_frame);
    return child ? child->GetView() : nullptr;
}
