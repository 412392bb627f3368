// A scroll bar of the writing view, along its right side (kind 1) or its bottom (kind 0).
// Minimal stand-in: it keeps its kind and position but makes no window, so its sizes stay 0.
#pragma once

#include "platform/WinTypes.h"

class CViewControlHost;

class CViewScrollBar {
public:
    // Nothing when already created; answers whether the window exists.
    BOOL Create(CViewControlHost& view, int kind /*1 vertical, 0 horizontal*/);
    void Reposition(CViewControlHost& view);
    void Destroy();
    BOOL IsCreated() const { return m_created; }
    int GetKind() const { return m_kind; }
    // The stored sizes in pixels; 0 without a window.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetScrollRange(int min, int max, BOOL redraw);
    void SetScrollPos(int pos, BOOL redraw);
    int GetScrollPos() const { return m_pos; }

private:
    BOOL m_created = FALSE;
    int m_kind = 0;
    int m_width = 0;
    int m_height = 0;
    int m_pos = 0;
};
