/*
 * Turns a button table and an image strip into a QToolBar. SetButtons fills m_buttons and m_items
 * in step, so one index serves both. LoadBitmap has to come before SetButtons, because the icons
 * are cut from the strip while the buttons are made. A click sends WM_COMMAND to the owner frame,
 * and the update pass carries enabled and checked states from the command target back to the
 * actions.
 */
#include "shell/ToolBar.h"

#include "platform/Resources.h"
#include "shell/MDIFrameWnd.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BOOL CToolBar::Create(CMDIFrameWnd& frame, UINT id) {
    QMainWindow* window = frame.GetMainWindow();
    if (!window || GetWidget())
        return FALSE;
    auto* bar = new QToolBar(window);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(kImageWidth, kImageHeight));
    bar->setObjectName(QStringLiteral("bar%1").arg(id));
    window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, bar);
    Attach(frame, id, bar);
    return TRUE;
}

QToolBar* CToolBar::Bar() const {
    return static_cast<QToolBar*>(GetWidget());
}

BOOL CToolBar::LoadBitmap(WORD resourceId) {
    const auto bytes = FindResourceBytes(RT_BITMAP, resourceId);
    if (!bytes)
        return FALSE;
    // Loading into a local image keeps the present strip when the new one cannot be read or is too
    // small.
    QImage strip;
    if (!strip.loadFromData(bytes->data(), static_cast<int>(bytes->size())) ||
        strip.height() < kImageHeight || strip.width() < kImageWidth)
        return FALSE;
    m_strip = strip;
    return TRUE;
}

int CToolBar::GetImageCount() const {
    // Only whole images count: a strip 70 pixels wide holds 4.
    return m_strip.isNull() ? 0 : m_strip.width() / kImageWidth;
}

void CToolBar::SetButtons(std::span<const ToolBarButton> buttons) {
    QToolBar* bar = Bar();
    if (!bar)
        return;
    // The old items go later: the change may come from inside one of their own commands.
    for (const Item& item : m_items) {
        bar->removeAction(item.action);
        item.action->deleteLater(); // a slot's action takes its widget along
    }
    m_items.clear();
    m_buttons.assign(buttons.begin(), buttons.end());
    const HWND frame = GetOwnerFrame() ? GetOwnerFrame()->GetSafeHwnd() : HWND();
    for (const ToolBarButton& button : m_buttons) {
        if (button.IsSeparator()) {
            auto* slot = new QWidget(bar);
            slot->setFixedWidth(button.width);
            auto* layout = new QHBoxLayout(slot);
            // Without margins a child control can use the full width of the slot.
            layout->setContentsMargins(0, 0, 0, 0);
            m_items.push_back({bar->addWidget(slot), slot});
            continue;
        }
        QAction* action = bar->addAction(QString());
        // Image 2 is cut from the strip at x = 32, 16 pixels wide.
        if (button.image < GetImageCount())
            action->setIcon(QIcon(QPixmap::fromImage(
                m_strip.copy(button.image * kImageWidth, 0, kImageWidth, kImageHeight))));
        const UINT id = button.id;
        action->setData(id);
        // The lambda holds copies of the frame handle and the id, so a click does not depend on
        // m_buttons, which a later SetButtons replaces.
        QObject::connect(action, &QAction::triggered, action, [frame, id] {
            SendMessage(frame, WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0));
        });
        m_items.push_back({action, nullptr});
    }
}

int CToolBar::CommandToIndex(UINT id) const {
    for (int index = 0; index < GetCount(); ++index)
        if (m_buttons[static_cast<size_t>(index)].id == id)
            return index;
    return -1;
}

QWidget* CToolBar::GetSlot(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)].slot;
}

QAction* CToolBar::GetAction(int index) const {
    // A non-null slot marks a separator or slot; the null returned for it makes the update pass
    // skip that item.
    if (index < 0 || index >= GetCount() || m_items[static_cast<size_t>(index)].slot)
        return nullptr;
    return m_items[static_cast<size_t>(index)].action;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget& target) {
    for (int index = 0; index < GetCount(); ++index) {
        QAction* action = GetAction(index);
        if (!action)
            continue;
        CCmdUI ui(m_buttons[static_cast<size_t>(index)].id);
        ui.DoUpdate(target);
        if (action->isEnabled() != ui.IsEnabled())
            action->setEnabled(ui.IsEnabled());
        // A command that reports no check leaves the action as it is. Otherwise the action must
        // become checkable before it can show the state, and every nonzero value, 2 included,
        // shows as checked. Changing the check this way does not emit triggered, so no command is
        // sent.
        if (const auto check = ui.GetCheck()) {
            action->setCheckable(true);
            if (action->isChecked() != (*check != 0))
                action->setChecked(*check != 0);
        }
    }
}
