// What the writing view's scroll bars and page buttons ask of the view that holds them. The
// view implements it; the controls see nothing else of the view.
#pragma once

#include "platform/WinTypes.h"

class QWidget;
class CViewScrollBar;

class CViewControlHost {
public:
    virtual ~CViewControlHost() = default;
    // The widget the controls are made as children of; null while the view has no window.
    virtual QWidget* GetControlParent() = 0;
    // The view's client rectangle in pixels.
    virtual RECT GetControlClientRect() const = 0;
    // 1 for a remote view: its horizontal bar runs to the right edge.
    virtual BOOL IsRemoteView() const = 0;
    // Whether the view shows its rulers (they take the top 20 pixels).
    virtual BOOL AreRulersShown() const = 0;
    // A bar's action as a Windows scroll code (SB_LINEUP 0 .. SB_THUMBTRACK 5); pos is the
    // thumb position for codes 4 and 5.
    virtual void OnVScroll(UINT code, UINT pos, CViewScrollBar* bar) = 0;
    virtual void OnHScroll(UINT code, UINT pos, CViewScrollBar* bar) = 0;
    // A page button's click: command 32808 (next page) or 32809 (previous page).
    virtual void OnControlCommand(UINT id) = 0;
};
