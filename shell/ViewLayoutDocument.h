// What the document frame reads and writes of its document: the view-layout word, and what
// the document asks of its frame. The document class implements the first, the frame the second.
#pragma once

#include "platform/WinTypes.h"

class CQtView;

class CViewLayoutDocument {
public:
    virtual ~CViewLayoutDocument() = default;
    // Bit 0 remote pane shown, bit 1 side by side, bit 2 remote view first.
    virtual WORD GetViewFlags() const = 0;
    // Stores the word when the document allows it; tells the peers when bit 0 changes.
    virtual void SetViewFlags(WORD flags) = 0;
    // Width x 1000 / height of a peer's page; 0 when none was recorded.
    virtual int GetAspectRatio() const { return 0; }
    // The background picture's size in pixels; 0 x 0 without one.
    virtual SIZE GetBackgroundSize() const { return {}; }
    // Made on behalf of a peer: its frame opens with the local view only.
    virtual BOOL IsCreatedForPeer() const { return FALSE; }
};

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
