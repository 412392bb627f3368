// The frame window base of the main frame and the document frames: its active view, the
// command route, the control bars it updates when the loop is idle, and its close.
//
// Frames are made on the heap and end through DestroyWindow, which deletes them. Their Qt
// widgets leave with them: a widget never calls into a frame that is gone.
#pragma once

#include "platform/MessageWindow.h"

#include <vector>

class CControlBar;
class CDocument;
class CView;
class QWidget;

class CFrameWnd : public CMessageWindow {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    ~CFrameWnd() override;

    virtual QWidget* GetWidget() const = 0;

    CView* GetActiveView() const { return m_pViewActive; }
    // notify: the views learn of it (OnActivateView).
    void SetActiveView(CView* view, bool notify = true);
    // The active view's document, or null.
    virtual CDocument* GetActiveDocument() const;

    // Commands go to the active view (and its document), then to this frame, then, for the
    // application's main window, to the application.
    BOOL OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) override;

    // The bars of the idle update pass; they register themselves.
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    // The update pass of every visible bar, with this frame as the route.
    virtual void OnIdleUpdateCmdUI();

    // Sends WM_DESTROY, then deletes the frame. Destroying the application's main window ends
    // the message loop.
    virtual void DestroyWindow();

    void ShowWindow(bool show);
    bool IsMainFrame() const;

    DECLARE_MESSAGE_MAP()

protected:
    CFrameWnd() = default;
    // WM_CLOSE: the main frame asks to save every modified document, closes them and is
    // destroyed; a document frame closes its document when it is the document's last frame.
    void OnClose();
    // A menu or accelerator command runs only while its update pass leaves it enabled.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_controlBars;
};
