/*
 * Builds the bar as a QDockWidget with no caption and no dock features, and changes its side by
 * docking the same widget again. Create has to succeed first: until then there is no dock, and
 * SetSide and SetContent do nothing.
 */
#include "shell/SideBar.h"

#include "shell/MDIFrameWnd.h"

#include <QDockWidget>
#include <QMainWindow>

IMPLEMENT_DYNAMIC(CSideBar, CControlBar)

namespace {

Qt::DockWidgetArea AreaOf(CSideBar::Side side) {
    return side == CSideBar::Side::Left ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
}

} // namespace

BOOL CSideBar::Create(CMDIFrameWnd& frame, UINT id, Side side) {
    QMainWindow* window = frame.GetMainWindow();
    // A second call fails and leaves the existing dock as it is.
    if (!window || GetWidget())
        return FALSE;
    auto* dock = new QDockWidget(window);
    dock->setObjectName(QStringLiteral("side%1").arg(id));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock)); // no caption
    dock->setWidget(new QWidget(dock));
    m_mainFrame = &frame;
    m_side = side;
    window->addDockWidget(AreaOf(side), dock);
    Attach(frame, id, dock);
    return TRUE;
}

QDockWidget* CSideBar::Dock() const {
    return static_cast<QDockWidget*>(GetWidget());
}

void CSideBar::SetSide(Side side) {
    QDockWidget* dock = Dock();
    if (!dock || !m_mainFrame || !m_mainFrame->GetMainWindow())
        return;
    m_side = side;
    m_mainFrame->GetMainWindow()->addDockWidget(AreaOf(side), dock); // moves it
}

void CSideBar::SetContent(QWidget* content) {
    if (QDockWidget* dock = Dock()) {
        // The old content, at first the empty widget from Create, is deleted at once, so pointers
        // to it end here.
        delete dock->widget();
        dock->setWidget(content);
    }
}
