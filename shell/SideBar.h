// The side bar: a bar docked on the left or the right of the main frame, over the full height
// of the document area; the pen bar's place.
#pragma once

#include "shell/ControlBar.h"

class CMDIFrameWnd;
class QDockWidget;

class CSideBar : public CControlBar {
    DECLARE_DYNAMIC(CSideBar)
public:
    enum class Side { Left, Right };

    CSideBar() = default;

    BOOL Create(CMDIFrameWnd& frame, UINT id, Side side);
    Side GetSide() const { return m_side; }
    void SetSide(Side side);
    // The bar's contents; the bar takes the widget.
    void SetContent(QWidget* content);

    void OnUpdateCmdUI(CCmdTarget&) override {}

private:
    QDockWidget* Dock() const;
    CMDIFrameWnd* m_mainFrame = nullptr;
    Side m_side = Side::Left;
};
