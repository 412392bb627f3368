/*
 * Ties a view to its widget and frame: the widget is made once on demand and goes with the view,
 * while title and destroy requests pass to the frame.
 */
#include "shell/QtView.h"

#include "shell/FrameWnd.h"
#include "shell/MDIChildWnd.h"

#include <QWidget>

IMPLEMENT_DYNCREATE(CQtView, CView)

CQtView::~CQtView() {
    if (QWidget* widget = m_widget) {
        widget->hide();
        // Deferred, so that an event handler of the widget still running can finish.
        widget->deleteLater();
    }
}

QWidget* CQtView::CreateWidget(QWidget* parent) {
    if (!m_widget)
        m_widget = NewWidget(parent);
    return m_widget;
}

void CQtView::OnUpdate(CView*, LPARAM, CObject*) {
    if (QWidget* widget = m_widget)
        widget->update();
}

void CQtView::OnUpdateFrameTitle() {
    if (auto* child = dynamic_cast<CMDIChildWnd*>(m_frame))
        child->OnUpdateFrameTitle();
}

void CQtView::DestroyParentFrame() {
    if (m_frame) {
        m_frame->DestroyWindow();
        return;
    }
    CView::DestroyParentFrame();
}
