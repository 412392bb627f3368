#include "shell/ControlBar.h"

#include "shell/FrameWnd.h"

#include <QWidget>

IMPLEMENT_DYNAMIC(CControlBar, CMessageWindow)

CControlBar::~CControlBar() {
    if (m_frame)
        m_frame->RemoveControlBar(this);
    // The bar may go from inside a handler of its own widget: the widget goes later. Its
    // commands carry the frame's handle, which is dead by then.
    if (QWidget* widget = m_widget) {
        widget->hide();
        widget->deleteLater();
    }
}

void CControlBar::Attach(CFrameWnd& frame, UINT id, QWidget* widget) {
    m_frame = &frame;
    m_id = id;
    m_widget = widget;
    frame.AddControlBar(this);
}

bool CControlBar::IsVisible() const {
    const QWidget* widget = m_widget;
    return widget && !widget->isHidden();
}

void CControlBar::ShowBar(bool show) {
    if (QWidget* widget = m_widget)
        widget->setVisible(show);
}

void CControlBar::SendCommand(UINT id) const {
    if (m_frame)
        SendMessage(m_frame->GetSafeHwnd(), WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0));
}
