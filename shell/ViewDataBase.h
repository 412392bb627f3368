// The frame and view of template 4, the database view. The frame is a plain MDI child whose
// title is not extended with the document's name; the view is a placeholder that shows none
// of its document.
#pragma once

#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"

class CDC;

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
    ~CViewDataBase() override;
    // Fetches the document and draws nothing of it.
    // No message map of its own: it handles nothing that a view does not.
    virtual void OnDraw(CDC& dc);

protected:
    // Its paint runs OnDraw on the widget.
    QWidget* NewWidget(QWidget* parent) override;
};
