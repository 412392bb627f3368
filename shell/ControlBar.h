// The base of the frame's bars (tool bars, the status bar, the side bar): a window of the
// message layer with a Qt widget, updated by the frame's idle update pass.
#pragma once

#include "platform/MessageWindow.h"

#include <QPointer>
#include <QWidget>

class CFrameWnd;
class QWidget;

class CControlBar : public CMessageWindow {
    DECLARE_DYNAMIC(CControlBar)
public:
    // Leaves its frame's update pass and deletes its widget.
    ~CControlBar() override;

    QWidget* GetWidget() const { return m_widget; }
    UINT GetDlgCtrlID() const { return m_id; }
    CFrameWnd* GetOwnerFrame() const { return m_frame; }
    bool IsVisible() const;
    void ShowBar(bool show);

    // Enables, checks and labels the bar's items through target's command route.
    virtual void OnUpdateCmdUI(CCmdTarget& target) = 0;

protected:
    CControlBar() = default;
    // Takes the bar's widget and joins frame's update pass.
    void Attach(CFrameWnd& frame, UINT id, QWidget* widget);
    // Sends a command of the bar to its frame.
    void SendCommand(UINT id) const;

private:
    CFrameWnd* m_frame = nullptr;
    UINT m_id = 0;
    QPointer<QWidget> m_widget;
};
