// The frame and view of template 4, the database view. The frame is a plain MDI child whose
// title is not extended with the document's name; the view is empty until its issue.
#pragma once

#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"

class CViewDataBaseFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CViewDataBaseFrame)
public:
    CViewDataBaseFrame() = default;
    void OnUpdateFrameTitle() override {}
};

class CViewDataBase : public CQtView {
    DECLARE_DYNCREATE(CViewDataBase)
public:
    CViewDataBase() = default;
};
