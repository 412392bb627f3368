// What the document asks of its frame; the frame implements it. The frame's side of the
// document is document/ViewLayoutDocument.h.
#pragma once

#include "document/ViewLayoutDocument.h"
#include "platform/WinTypes.h"

class CQtView;

class CViewLayoutFrame {
public:
    virtual ~CViewLayoutFrame() = default;
    // kind 1: show (show = 1) or hide the remote pane; 2: re-tile as the flags say; 12: swap.
    virtual void ApplyViewLayout(int kind, int show) = 0;
    // Sizes the frame so that the local view's drawing area is as wide as background.
    virtual void FitToBackground(const RECT& background) = 0;
    virtual CQtView* GetLocalView() const = 0;
    virtual CQtView* GetRemoteView() const = 0;
};
