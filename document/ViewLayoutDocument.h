// What a document frame reads and writes of its document: the view-layout word, the peer's
// aspect ratio and the background's size. The document implements it; the shell's frame uses it.
#pragma once

#include "platform/WinTypes.h"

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
