/*
 * Places an owner-drawn button at the right edge of a view, draws its face and glyph, and passes
 * its clicks to the view as a command carrying the button's id. Create ties it to a view,
 * Reposition follows the view's size, and Destroy undoes the tie; a click without a view is
 * ignored.
 */
#include "shell/PageButton.h"

#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/SystemMetrics.h"
#include "shell/ButtonFace.h"
#include "shell/ViewControlHost.h"
#include "shell/ViewControlWidget.h"

CPageButton::CPageButton(UINT id)
    : m_width(GetSystemMetrics(SM_CXVSCROLL)), m_height(GetSystemMetrics(SM_CYVSCROLL)), m_id(id) {
    ASSERT(id == ID_NEXT_PAGE || id == ID_PREV_PAGE);
}

CPageButton::~CPageButton() {
    Destroy();
}

BOOL CPageButton::Create(CViewControlHost& view, UINT id) {
    // A repeated call changes nothing, not even the id, and only answers whether the button is
    // there.
    if (m_created)
        return m_button != nullptr;
    QWidget* parent = view.GetControlParent();
    if (!parent)
        return FALSE;
    ASSERT(id == ID_NEXT_PAGE || id == ID_PREV_PAGE);
    m_id = id;
    m_view = &view;
    if (m_glyphs.isNull())
        m_glyphs = LoadButtonPicture(kPageButtonGlyphsId);
    auto* button = new COwnerDrawnButton(
        [this](CDC& dc, const RECT& item, UINT state) { DrawItem(dc, item, state); }, parent);
    m_button = button;
    // Clicking leaves the keyboard focus where it is, in the view.
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { OnClicked(); });
    MoveControlWidget(*button, PlaceIn(view, m_width));
    button->show();
    m_created = TRUE;
    return TRUE;
}

// The next-page button sits in the bottom right corner and the previous-page button one height
// above it. In a 400 x 300 client with 16 pixel buttons their tops are at 284 and 268.
RECT CPageButton::PlaceIn(CViewControlHost& view, int width) const {
    RECT rect = view.GetControlClientRect();
    if (m_id == ID_PREV_PAGE)
        rect.bottom = SaturateToShort(rect.bottom - m_height);
    rect.top = SaturateToShort(rect.bottom - m_height);
    rect.left = SaturateToShort(rect.right - width);
    return rect;
}

void CPageButton::Reposition(CViewControlHost& view) {
    QAbstractButton* button = m_button;
    if (!button)
        return;
    MoveControlWidget(*button, PlaceIn(view, button->width()));
}

void CPageButton::Destroy() {
    m_id = 0;
    if (QAbstractButton* button = m_button) {
        m_button = nullptr;
        // The view's command may destroy this button during its own click; m_notifying tells the
        // deletion that such a click is still running.
        DeleteControlWidget(*button, m_notifying);
    }
    m_view = nullptr;
    m_created = FALSE;
}

void CPageButton::Enable(BOOL enabled) {
    m_enabled = enabled ? TRUE : FALSE;
    if (m_button)
        m_button->setEnabled(m_enabled);
}

void CPageButton::OnClicked() {
    if (!m_view)
        return;
    // The old value is restored, not false, so a nested click does not end the outer one's mark.
    // The member is written after the command returns, so the command may call Destroy but must
    // not delete this object.
    const bool wasNotifying = m_notifying;
    m_notifying = true;
    m_view->OnControlCommand(m_id);
    m_notifying = wasNotifying;
}

void CPageButton::DrawItem(CDC& dc, const RECT& item, UINT state) const {
    const BOOL pressed = (state & ODS_SELECTED) && m_enabled;
    DrawButtonFace(dc, item, pressed);
    DrawGlyph(dc, item, pressed);
}

void CPageButton::DrawGlyph(CDC& dc, const RECT& item, BOOL pressed) const {
    if (m_glyphs.isNull())
        return;
    // The picture holds two glyphs side by side, next page on the left and previous page on the
    // right, so a quarter of its width is half a glyph. A 16 x 8 picture in a 16 x 16 item puts x
    // at 8 - 4 - 1 = 3.
    const int glyphWidth = m_glyphs.width() / 2;
    const int glyphHeight = m_glyphs.height();
    int x = (item.right - item.left) / 2 + item.left - m_glyphs.width() / 4 - 1;
    int y = (item.bottom - item.top) / 2 + item.top - glyphHeight / 2 - 1;
    if (pressed) {
        ++x;
        ++y;
    }
    if (m_id == ID_NEXT_PAGE)
        ++y;
    const int sourceX = m_id == ID_NEXT_PAGE ? 0 : glyphWidth;
    DrawBlackPixels(dc, m_glyphs, QRect(sourceX, 0, glyphWidth, glyphHeight), x, y);
}
