/*
 * Puts an owner-drawn button into a tool bar slot, with a look and a command that follow one state
 * and one id. Create notes the bar's frame, and a click sends the current id there as WM_COMMAND.
 * SetState repaints, and the painting comes back through DrawItem, which reads the same state and
 * id. Destroy can run inside a command the button itself sent, so it passes m_notifying on to the
 * deletion.
 */
#include "shell/PenButton.h"

#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/MessageWindow.h"
#include "shell/FrameWnd.h"
#include "platform/Messages.h"
#include "shell/ButtonFace.h"
#include "shell/ToolBar.h"
#include "shell/ViewControlWidget.h"

#include <QLayout>
#include <cstring>

namespace {

bool IsBreakJoin(UINT id) {
    return id == ID_BREAK || id == ID_JOIN;
}

} // namespace

CPenButton::~CPenButton() {
    Destroy();
}

// While the button exists, a further call answers TRUE and ignores its bar, id and slot. An id
// outside the three commands is refused before any member changes.
BOOL CPenButton::Create(CToolBar& bar, UINT id, int slot) {
    if (m_button)
        return TRUE;
    QWidget* holder = bar.GetSlot(slot);
    if (!holder || !(id == ID_GET_PEN || IsBreakJoin(id)))
        return FALSE;
    m_state = id == ID_GET_PEN ? 2 : 0;
    m_id = id;
    m_frame = bar.GetOwnerFrame() ? bar.GetOwnerFrame()->GetSafeHwnd() : HWND();
    // The pictures outlive Destroy, so a later Create loads them again only when the Break picture
    // is null.
    if (IsBreakJoin(id) && m_pictures[0].isNull()) {
        m_pictures[0] = LoadButtonPicture(kBreakPictureId);
        m_pictures[1] = LoadButtonPicture(kJoinPictureId);
    }
    auto* button = new COwnerDrawnButton(
        [this](CDC& dc, const RECT& item, UINT state) { DrawItem(dc, item, state); }, holder);
    m_button = button;
    // A click leaves the keyboard focus where it is, in the writing view.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the slot's size
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { OnClicked(); });
    if (QLayout* layout = holder->layout())
        layout->addWidget(button);
    else
        button->resize(holder->size());
    button->show();
    return TRUE;
}

BOOL CPenButton::Destroy() {
    m_state = -1;
    if (QAbstractButton* button = m_button) {
        // Cleared first, so code that runs during the deletion already finds no window.
        m_button = nullptr;
        DeleteControlWidget(*button, m_notifying);
    }
    return TRUE;
}

int CPenButton::SetState(int state) {
    if (!m_button)
        return 0;
    if (state == m_state)
        return state;
    m_state = static_cast<std::int16_t>(state);
    Repaint();
    return 0;
}

void CPenButton::Repaint() {
    if (m_button)
        m_button->repaint();
}

void CPenButton::OnClicked() {
    // The earlier value is restored rather than false, so a nested click does not clear the flag
    // while the outer command is still running.
    const bool wasNotifying = m_notifying;
    m_notifying = true;
    SendMessage(m_frame, WM_COMMAND, MAKELONG(static_cast<WORD>(m_id), 0));
    m_notifying = wasNotifying;
}

const char* CPenButton::Caption(int state) {
    switch (state) {
    case 0:
        return "Free pen";
    case 1:
        return "Wait pen";
    case 2:
    case 3:
        return "Get pen";
    default:
        return " ";
    }
}

void CPenButton::DrawItem(CDC& dc, const RECT& item, UINT state) const {
    const BOOL pressed = (state & ODS_SELECTED) ? TRUE : FALSE;
    DrawButtonFace(dc, item, pressed);
    if (m_id == ID_GET_PEN) {
        CFont fixed;
        CFont* previous =
            fixed.CreateStockObject(ANSI_FIXED_FONT) ? dc.SelectObject(&fixed) : nullptr;
        const char* caption = Caption(m_state);
        const SIZE extent = dc.GetTextExtent(caption);
        const int x = item.left + (item.right - item.left - extent.cx) / 2;
        const int y = item.top + (item.bottom - item.top - extent.cy) / 2;
        // The face shows between the letters.
        const int mode = dc.SetBkMode(TRANSPARENT);
        dc.ExtTextOut(x, y, 0, nullptr, caption);
        dc.SetBkMode(mode);
        // fixed goes away at the end of this block, so the DC must not keep it selected.
        if (previous)
            dc.SelectObject(previous);
        return;
    }
    // Create leaves Break/Join at state 0, so the bare face shows until SetState stores a positive
    // state.
    if (!IsBreakJoin(m_id) || m_state <= 0)
        return;
    const QImage& picture = m_pictures[m_id == ID_JOIN ? 1 : 0];
    if (picture.isNull())
        return;
    // Half the spare room goes on each side: a 20-pixel picture in an item from 0 to 40 starts at
    // 10, or at 12 when pressed.
    int x = item.left + (item.right - item.left - picture.width()) / 2;
    int y = item.top + (item.bottom - item.top - picture.height()) / 2;
    if (pressed) {
        x += 2;
        y += 2;
    }
    DrawBlackPixels(dc, picture, picture.rect(), x, y);
}
