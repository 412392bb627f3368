// The writing view of template 3 until its own issue: draws nothing; its activation makes its
// document the current one.
#pragma once

#include "shell/PaneView.h"
#include "shell/QtView.h"

class CVornView : public CQtView, public CPaneView {
    DECLARE_DYNCREATE(CVornView)
public:
    CVornView() = default;
    void OnActivateView(BOOL active) override;

    int GetPageFitWidth(int) const override { return 0; }
    SIZE GetMinimumWidth() const override { return {}; }
    RECT GetDrawArea() const override { return {}; }
    BOOL IsRemoteView() const override { return FALSE; }
};
