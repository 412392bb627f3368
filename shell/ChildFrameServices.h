// The document's view of a document frame that does not answer for itself: its local view,
// and the remote view of a frame that lays its views out. A frame class that implements
// CFrameServices is asked directly (ChildFrameServicesOf).
#pragma once

#include "document/ViewServices.h"

class CFrameWnd;
class CMDIChildWnd;

class CChildFrameServices final : public CFrameServices {
public:
    // frame: the view's document frame, or null while the view has none.
    explicit CChildFrameServices(CFrameWnd* frame) : m_frame(frame) {}
    CView* GetLocalView() override;
    // A frame that lays its views out names its remote pane; any other has none.
    CView* GetRemoteView() override;
    // A frame that lays its views out fits itself; any other keeps its size.
    void FitToBackground(const RECT& background) override;
    // A frame that lays its views out carries the command out; any other has one view.
    void ApplyViewLayout(int kind, int show) override;
    SIZE GetWindowSize() override;
    // A document frame of ours takes it; any other keeps its shape.
    void SetAspectRatio(int ratio) override;
    CFrameWnd* GetFrameWnd() const { return m_frame; }

private:
    CFrameWnd* m_frame;
};
