// The writing view of template 3 until its own issue: draws nothing; its activation makes its
// document the current one.
#pragma once

#include "shell/QtView.h"

class CVornView : public CQtView {
    DECLARE_DYNCREATE(CVornView)
public:
    CVornView() = default;
    void OnActivateView(BOOL active) override;
};
