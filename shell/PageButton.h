// A page button of the writing view: a small owner-drawn child button under the vertical
// scroll bar that sends the view its Next-page or Previous-page command. It never takes the
// keyboard focus, so the view keeps it.
#pragma once

#include "platform/WinTypes.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

class CDC;
class CViewControlHost;

// The commands of the page buttons.
inline constexpr UINT ID_NEXT_PAGE = 32808;
inline constexpr UINT ID_PREV_PAGE = 32809;

// The bitmap that holds the buttons' glyphs side by side: Next page's on the left, Previous
// page's on the right; black is drawn, white is left as it is.
inline constexpr WORD kPageButtonGlyphsId = 144;

class CPageButton {
public:
    // A button for ID_NEXT_PAGE or ID_PREV_PAGE, not yet created; its size is the system's
    // vertical-bar width and arrow height as they are now.
    explicit CPageButton(UINT id);
    ~CPageButton();
    CPageButton(const CPageButton&) = delete;
    CPageButton& operator=(const CPageButton&) = delete;

    // Makes the button as a child of the view's widget at the right edge: Next page in the
    // lowest rows of the view, Previous page right above it. Does nothing when already
    // created. Answers whether the window exists (FALSE while the view has no widget).
    BOOL Create(CViewControlHost& view, UINT id);
    // Places the button again after the view's layout changed, keeping its current width.
    // Nothing without a window.
    void Reposition(CViewControlHost& view);
    // Destroys the window, when there is one, and clears the command id.
    void Destroy();
    BOOL IsCreated() const { return m_created; }
    UINT GetId() const { return m_id; }

    // Sets the enabled flag, and enables or disables the window when there is one. Only an
    // enabled button is drawn pressed.
    void Enable(BOOL enabled);
    BOOL IsEnabled() const { return m_enabled; }

    // Draws the button into item: the frame, and the glyph of its command centred on it.
    // state holds ODS_SELECTED while the button is held down.
    void DrawItem(CDC& dc, const RECT& item, UINT state) const;

    // The window, for tests; null without one.
    QAbstractButton* GetWidget() const { return m_button; }

private:
    RECT PlaceIn(CViewControlHost& view, int width) const;
    void DrawGlyph(CDC& dc, const RECT& item, BOOL pressed) const;
    void OnClicked();

    BOOL m_created = FALSE;
    int m_width;
    int m_height;
    UINT m_id;
    BOOL m_enabled = FALSE;
    QImage m_glyphs; // null when the bitmap is missing or cannot be read
    CViewControlHost* m_view = nullptr;
    QPointer<QAbstractButton> m_button;
    bool m_notifying = false; // inside the view's command: the window is deleted later
};
