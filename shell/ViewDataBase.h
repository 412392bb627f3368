// The frame and view of template 4, the database view; empty until their issue.
#pragma once

#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"

class CViewDataBaseFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CViewDataBaseFrame)
public:
    CViewDataBaseFrame() = default;
};

class CViewDataBase : public CQtView {
    DECLARE_DYNCREATE(CViewDataBase)
public:
    CViewDataBase() = default;
};
