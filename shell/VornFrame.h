// The document frame of template 3 until its own issue: a plain MDI child with one view.
#pragma once

#include "shell/MDIChildWnd.h"

class CQtView;

class CVornFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CVornFrame)
public:
    CVornFrame() = default;
    // The frame's local (writing) view: its only view.
    static CQtView* GetLocalView(const CVornFrame& frame) { return frame.GetView(); }
};
