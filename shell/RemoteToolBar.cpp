/*
 * Builds a row of tool buttons and turns a click into a WM_COMMAND sent to the target window.
 * Create has to come first, because AddButton does nothing without the bar, and LoadBitmap before
 * SetButtons, because an icon is cut from the strip when a button gets its image. Ids, image
 * numbers and buttons sit in three parallel vectors that must change together.
 */
#include "shell/RemoteToolBar.h"

#include "platform/MessageWindow.h"
#include "platform/Resources.h"

#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

CRemoteToolBar::~CRemoteToolBar() {
    Destroy();
}

BOOL CRemoteToolBar::Create(QWidget* parent, HWND target) {
    if (m_widget || !parent)
        return FALSE;
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("bar%1").arg(kId));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAutoFillBackground(true);
    // The width is that of the moment; the owner has to resize the bar along with its parent.
    bar->setGeometry(0, 0, parent->width(), kHeight);
    m_widget = bar;
    m_target = target;
    bar->show();
    return TRUE;
}

void CRemoteToolBar::Destroy() {
    // The vector holds guarded pointers; the buttons are children of the bar and are deleted with
    // it.
    m_buttons.clear();
    m_ids.clear();
    m_images.clear();
    if (QWidget* widget = m_widget) {
        m_widget = nullptr;
        widget->hide();
        widget->deleteLater();
    }
}

BOOL CRemoteToolBar::LoadBitmap(WORD id) {
    const auto bytes = FindResourceBytes(RT_BITMAP, id);
    QImage strip;
    // The strip must hold at least one whole image. On failure the strip loaded before stays in
    // use.
    if (!bytes || !strip.loadFromData(bytes->data(), static_cast<int>(bytes->size())) ||
        strip.width() < kImageWidth || strip.height() < kImageHeight)
        return FALSE;
    m_strip = strip;
    return TRUE;
}

int CRemoteToolBar::GetImageCount() const {
    // A remainder narrower than an image is not counted: 100 pixels give 3.
    return m_strip.isNull() ? 0 : m_strip.width() / kImageWidth;
}

void CRemoteToolBar::SetButtons(bool expanded, int guidesImage) {
    // The old buttons go later: the change may come from inside one of their own commands.
    for (const QPointer<QToolButton>& button : m_buttons)
        if (QToolButton* old = button) {
            // Hidden at once, since the new buttons take the same places.
            old->hide();
            old->deleteLater();
        }
    m_buttons.clear();
    m_ids.clear();
    m_images.clear();
    AddButton(ID_REMOTE_GUIDES, guidesImage);
    AddButton(ID_REMOTE_EXPAND, 2);
    if (!expanded)
        return;
    AddButton(ID_REMOTE_LINE_UP, 3);
    AddButton(ID_REMOTE_LINE_DOWN, 4);
    AddButton(ID_REMOTE_BOX_UP, 5);
    AddButton(ID_REMOTE_BOX_DOWN, 6);
}

void CRemoteToolBar::AddButton(UINT id, int image) {
    QWidget* bar = m_widget;
    if (!bar)
        return;
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kImageWidth, kImageHeight));
    // The count is read before the new id is added, so the third button starts at 2 x 38 = 76.
    button->setGeometry(GetCount() * kButtonWidth, 0, kButtonWidth, kButtonHeight);
    if (id == ID_REMOTE_EXPAND)
        button->setCheckable(true);
    // The handler holds copies of the target and id, so a click does not depend on this object.
    const HWND target = m_target;
    QObject::connect(button, &QToolButton::clicked, button, [target, id] {
        SendMessage(target, WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0));
    });
    m_ids.push_back(id);
    // A placeholder, so that SetButtonImage finds an entry at this index in all three vectors.
    m_images.push_back(-1);
    m_buttons.emplace_back(button);
    SetButtonImage(id, image);
    button->show();
}

int CRemoteToolBar::CommandToIndex(UINT id) const {
    for (std::size_t index = 0; index < m_ids.size(); ++index)
        if (m_ids[index] == id)
            return static_cast<int>(index);
    return -1;
}

RECT CRemoteToolBar::GetItemRect(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    const auto left = static_cast<std::int16_t>(index * kButtonWidth);
    return {left, 0, static_cast<std::int16_t>(left + kButtonWidth), kButtonHeight};
}

void CRemoteToolBar::SetButtonImage(UINT id, int image) {
    const int index = CommandToIndex(id);
    if (index < 0)
        return;
    // The number is kept even when the strip has no such image; the button then shows an empty
    // icon.
    m_images[static_cast<std::size_t>(index)] = image;
    QToolButton* button = m_buttons[static_cast<std::size_t>(index)];
    if (!button)
        return;
    if (image >= 0 && image < GetImageCount())
        button->setIcon(QIcon(
            QPixmap::fromImage(m_strip.copy(image * kImageWidth, 0, kImageWidth, kImageHeight))));
    else
        button->setIcon(QIcon());
}

int CRemoteToolBar::GetButtonImage(UINT id) const {
    const int index = CommandToIndex(id);
    return index < 0 ? -1 : m_images[static_cast<std::size_t>(index)];
}

QToolButton* CRemoteToolBar::GetButton(UINT id) const {
    const int index = CommandToIndex(id);
    return index < 0 ? nullptr : m_buttons[static_cast<std::size_t>(index)].data();
}

void CRemoteToolBar::UpdateButtons(CCmdTarget& target) {
    for (std::size_t index = 0; index < m_ids.size(); ++index) {
        QToolButton* button = m_buttons[index];
        if (!button)
            continue;
        CCmdUI ui(m_ids[index]);
        ui.DoUpdate(target);
        if (button->isEnabled() != ui.IsEnabled())
            button->setEnabled(ui.IsEnabled());
        // Qt flips a checkable button by itself on a click; this brings it back to what the
        // handler says. Without a check value the mark stays as it is.
        if (const auto check = ui.GetCheck(); check && button->isCheckable())
            button->setChecked(*check != 0);
    }
}
