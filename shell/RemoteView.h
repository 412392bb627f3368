// The view of what a peer writes, in the document frame's remote pane; draws nothing until its
// own work lands.
#pragma once

#include "shell/PaneView.h"
#include "shell/QtView.h"

class CRemoteView : public CQtView, public CPaneView {
    DECLARE_DYNCREATE(CRemoteView)
public:
    CRemoteView() = default;
    int GetPageFitWidth(int) const override { return 0; }
    SIZE GetMinimumWidth() const override { return {}; }
    RECT GetDrawArea() const override { return {}; }
    BOOL IsRemoteView() const override { return TRUE; }
};
