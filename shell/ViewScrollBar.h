// A scroll bar of the writing view: a child widget along the view's right side (vertical) or
// its bottom (horizontal) that reports the user's actions to the view as scroll codes and
// shows only the range and position that the view sets.
#pragma once

#include "platform/WinTypes.h"

#include <QPointer>
#include <QScrollBar>
#include <optional>

class CViewControlHost;

class CViewScrollBar {
public:
    CViewScrollBar() = default;
    ~CViewScrollBar();
    CViewScrollBar(const CViewScrollBar&) = delete;
    CViewScrollBar& operator=(const CViewScrollBar&) = delete;

    // Makes the bar as a child of the view's widget; kind 1 is vertical, 0 horizontal. The
    // vertical bar is the system's vertical-bar width wide and leaves twice the arrow height
    // free below it for the page buttons, and starts under the rulers when they show; the
    // horizontal bar is the system's horizontal-bar height high and leaves the corner beside it
    // free, except in a remote view. Does nothing when already created. Answers whether the
    // window exists (FALSE while the view has no widget).
    BOOL Create(CViewControlHost& view, int kind);
    // Places the bar again after the view's layout changed, keeping the bar's current
    // thickness. Nothing without a window.
    void Reposition(CViewControlHost& view);
    // Destroys the window, when there is one, and clears the kind and the sizes.
    void Destroy();

    BOOL IsCreated() const { return m_created; }
    int GetKind() const { return m_kind; }
    // The sizes taken from the system metrics when created; 0 without a window. A vertical
    // bar's width is its thickness and its height the arrow height; a horizontal bar's width
    // is the arrow width and its height its thickness.
    int GetWidth() const;
    int GetHeight() const;

    // The range and position the bar shows; a position outside the range is clamped. redraw
    // is accepted for the callers' sake: the widget repaints itself whenever these change.
    // Without a window they are kept and given to the window when it is made.
    void SetScrollRange(int min, int max, BOOL redraw);
    void GetScrollRange(int& min, int& max) const;
    void SetScrollPos(int pos, BOOL redraw);
    int GetScrollPos() const { return m_pos; }
    // The position a scroll code leads to from the current one, held in the range: line codes
    // by 1, page codes by 4, SB_THUMBPOSITION to position. Nothing for any other code.
    std::optional<int> PositionAfter(UINT code, int position) const;

    // The window, for tests and for the view's layout; null without one.
    QScrollBar* GetWidget() const { return m_bar; }

private:
    // The rectangle of the bar in the view's client area; thickness 0 takes the system's.
    RECT PlaceIn(CViewControlHost& view, BOOL lowerUnderRulers, int thickness) const;
    void Notify(UINT code, int pos);
    void ShowPosition();

    BOOL m_created = FALSE;
    int m_kind = 0;
    int m_width = 0;
    int m_height = 0;
    int m_min = 0;
    int m_max = 0;
    int m_pos = 0;
    int m_trackPos = 0; // where the thumb is being dragged
    CViewControlHost* m_view = nullptr;
    QPointer<QScrollBar> m_bar;
    bool m_notifying = false; // inside a call to the view: the window is deleted later
};
