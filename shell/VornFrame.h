// The document frame of template 3: a splitter holding the local writing view and, when wanted,
// the remote view beside or above it, in either order. The decisions are the pane model's; the
// frame carries them out on its splitter and window.
#pragma once

#include "shell/FrameSplitter.h"
#include "shell/MDIChildWnd.h"
#include "shell/PaneModel.h"
#include "shell/ViewLayoutDocument.h"

class CQtView;
class CMainFrame;

class CVornFrame : public CMDIChildWnd, public CViewLayoutFrame {
    DECLARE_DYNCREATE(CVornFrame)
public:
    // Joins the main frame's list of document frames, and leaves it again.
    CVornFrame();
    ~CVornFrame() override;

    // The pane at the local row and column; pane (0, 0) while the splitter has one pane.
    CQtView* GetLocalView() const override;
    // Null without a remote pane, with one pane, or while the frame rearranges the panes.
    CQtView* GetRemoteView() const override;
    CQtView* GetView() const override { return GetLocalView(); }

    // kind 1 show/hide, 2 re-tile, 12 swap; other kinds only return.
    void ApplyViewLayout(int kind, int show) override;
    void FitToBackground(const RECT& background) override;
    // ratio = width x 1000 / height; 0 or less is ignored.
    void SetAspectRatio(int ratio);
    // The local view resizing itself: its column gets width (at least 1) and it is remembered.
    void SetLocalPaneWidth(int width);
    // After the user's drag removed the split.
    void RestoreSinglePane();

    const CPaneModel& GetPaneModel() const { return m_model; }
    CFrameSplitter& GetSplitter() { return m_splitter; }

protected:
    QWidget* OnCreateClient(QWidget* window, CDocument& document,
                            const CRuntimeClass* viewClass) override;
    void OnSize() override;
    void OnShowWindow(bool show) override;

private:
    CViewLayoutDocument* LayoutDocument() const;
    void ReadFlags();
    void WriteFlags();
    CPaneSizes Sizes() const;
    QSize ClientSize() const;
    bool Split(const CSplit& split);
    bool DeleteLast(SplitKind kind);
    void PutRemoteView(int row, int column);
    void ActivateLocalView();
    // Moves the window to the MDI area's top-left corner with size (window size).
    void MoveToOrigin(int width, int height);

    void ShowRemote();
    void HideRemote();
    void Retile();
    void Swap();

    CFrameSplitter m_splitter;
    CPaneModel m_model;
    bool m_firstSize = false; // from client creation to the first showing, and before a fit
    bool m_moving = false;    // while OnSize moves the frame
};
