/*
 * Builds a bar of push buttons from a table and keeps their look in step with m_state, which holds
 * the characters and the pressed buttons. A click is sent to the target window as WM_COMMAND, and
 * the methods here that load, toggle, query or edit m_state end in ShowState, which copies texts
 * and pressed looks back to the widgets. Buttons are found by object name instead of being kept in
 * members, so without a bar these methods still update m_state and simply find nothing to show.
 * The characters are read from the application's settings and written back when editing ends.
 */
#include "shell/BoxCharBar.h"

#include "platform/MessageWindow.h"
#include "platform/Resources.h"
#include "shell/VornApp.h"

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>

namespace {

// One row of the table: the WM_COMMAND id, the Latin-1 text, the place, and the index of the
// picture that replaces the text when the strip has it.
struct Control {
    UINT id;
    const char* text;
    int x, y, width, height; // dialog units
    int image;               // in the bar's strip, or -1
};

// The bar's control table, 196 x 31 dialog units.
constexpr int kTemplateWidth = 196;
// Neighbours overlap by one unit so that their edges coincide: Enter starts at 1 and is 33 wide,
// ending at 34, while Del starts at 33. The second row starts at 15, one unit below the end of the
// first.
constexpr std::array<Control, 16> kControls{{
    {kBoxEnter, "Enter", 1, 0, 33, 14, -1},
    {kBoxDelete, "Del", 33, 0, 17, 14, 0},
    {kBoxBackspace, "Bk", 49, 0, 17, 14, 1},
    {kBoxLeft, " <- ", 65, 0, 17, 14, 2},
    {kBoxRight, " -> ", 81, 0, 17, 14, 3},
    {148, "", 1, 15, 17, 14, -1},
    {149, "", 17, 15, 17, 14, -1},
    {150, "", 33, 15, 17, 14, -1},
    {151, "", 49, 15, 17, 14, -1},
    {152, "", 65, 15, 17, 14, -1},
    {153, "", 81, 15, 17, 14, -1},
    {154, "", 97, 15, 17, 14, -1},
    {155, "", 113, 15, 17, 14, -1},
    {156, "", 129, 15, 17, 14, -1},
    {157, "", 145, 15, 17, 14, -1},
    {kBoxEdit, "Edit", 161, 15, 33, 14, -1},
}};

// The strip of the four bitmap buttons' images, 16 x 11 each.
constexpr WORD kBoxBarBitmap = 211;
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 11;

// A missing or undecodable bitmap gives a null image of width 0; the size test in Create then
// leaves every button its text.
QImage LoadStrip() {
    QImage strip;
    if (const auto bytes = FindResourceBytes(RT_BITMAP, kBoxBarBitmap))
        strip.loadFromData(bytes->data(), static_cast<int>(bytes->size()));
    return strip;
}

// The one link from an id to its widget: Create names the button with it, as "box148" for 148, and
// GetButton searches by the same name.
QString ButtonName(UINT id) {
    return QStringLiteral("box%1").arg(id);
}

// The bar's dialog units: a quarter of the font's average character width across, an eighth
// of its height down.
struct DialogUnits {
    int baseX;
    int baseY;
    int X(int units) const { return units * baseX / 4; }
    int Y(int units) const { return units * baseY / 8; }
};

DialogUnits UnitsOf(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and adding 1 before halving
    // rounds it. An advance of 390 gives 15, then 16 / 2 = 8, for a true average of 7.5.
    const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {std::max(average, 1), std::max(metrics.height(), 1)};
}

} // namespace

// The button handlers and the destroyed handler hold this object's address, so the bar may not
// outlive it.
CBoxCharBar::~CBoxCharBar() {
    Destroy();
}

// Refuses a second bar while one exists. The buttons of both rows are made in either case; twoRows
// only decides the height of the bar.
BOOL CBoxCharBar::Create(QWidget* parent, HWND target, BOOL twoRows) {
    if (m_widget || !parent)
        return FALSE;
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("bar161"));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAutoFillBackground(true);
    const DialogUnits units = UnitsOf(*bar);
    const QImage strip = LoadStrip();
    for (const Control& control : kControls) {
        auto* button = new QPushButton(QString::fromLatin1(control.text), bar);
        button->setObjectName(ButtonName(control.id));
        // Taking no focus, a click leaves the keyboard focus in the window being written to.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(units.X(control.x), units.Y(control.y), units.X(control.width),
                            units.Y(control.height));
        // Checked for each button, so a short strip still serves the first ones: image 3 needs a
        // width of 64 pixels.
        if (control.image >= 0 && strip.width() >= (control.image + 1) * kImageWidth &&
            strip.height() >= kImageHeight) {
            button->setText(QString());
            // The replaced text lives on as the tooltip, without its padding: " <- " becomes "<-".
            button->setToolTip(QString::fromLatin1(control.text).trimmed());
            button->setIcon(QIcon(QPixmap::fromImage(
                strip.copy(control.image * kImageWidth, 0, kImageWidth, kImageHeight))));
            button->setIconSize(QSize(kImageWidth, kImageHeight));
        }
        if (IsBoxCharButton(control.id) || control.id == kBoxEdit)
            button->setCheckable(true);
        const UINT id = control.id;
        QObject::connect(button, &QPushButton::clicked, button, [this, target, id] {
            // SendMessage returns after the target has handled the command, so the ShowState that
            // follows already sees what the handler changed.
            SendMessage(target, WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0));
            ShowState(); // a click toggles a checkable button: the state says what shows
        });
    }
    // The bar's window going, with its parent or alone, clears the flag.
    QObject::connect(bar, &QObject::destroyed, [this] { m_keyboardShown = 0; });
    m_widget = bar;
    const QPushButton* enter = GetButton(kBoxEnter);
    // With a font 16 pixels high the Enter button is 14 * 16 / 8 = 28 high, giving heights of 30
    // and 60. The second row starts at 15 * 16 / 8 = 30, so a bar one row high cuts it off
    // exactly.
    m_oneRowHeight = static_cast<std::int16_t>(enter->height() + 2);
    m_twoRowHeight = static_cast<std::int16_t>(2 * (enter->height() + 2));
    bar->setGeometry(0, 0, units.X(kTemplateWidth), GetBarHeight(twoRows));
    bar->show();
    ShowState();
    return TRUE;
}

void CBoxCharBar::Destroy() {
    m_keyboardShown = 0;
    if (QWidget* widget = m_widget) {
        m_widget = nullptr;
        // The widget is deleted later, when this object may be gone or may already have a new bar
        // whose flag the old handler would clear.
        QObject::disconnect(widget, &QObject::destroyed, nullptr, nullptr);
        widget->hide();
        // Deferred because the call may come from inside a command that one of the bar's own
        // buttons is still sending. ShowState then finds no buttons, as m_widget is already null.
        widget->deleteLater();
    }
}

int CBoxCharBar::GetWindowHeight() const {
    const QWidget* widget = m_widget;
    return widget ? widget->height() : 0;
}

// Without an application the text stays empty, and m_state is loaded from that.
void CBoxCharBar::LoadCharacters() {
    CString stored;
    if (CVornApp* app = CVornApp::GetApp())
        app->LoadSettings(0, SettingKind::boxInputCharacters, stored);
    m_state.LoadCharacters(
        std::string_view(stored.c_str(), static_cast<std::size_t>(stored.GetLength())));
    ShowState();
}

std::int16_t CBoxCharBar::ToggleEditMode() {
    std::string saved;
    const std::int16_t mode = m_state.ToggleEditMode(saved);
    // The toggle fills in saved, but it is stored only when the bar returns to use, not when
    // editing begins.
    if (mode == kBoxModeUse)
        if (CVornApp* app = CVornApp::GetApp())
            app->SaveSettings(0, SettingKind::boxInputCharacters, CString(saved));
    ShowState();
    return mode;
}

int CBoxCharBar::GetButtonChar(UINT id) {
    const int character = m_state.GetButtonChar(id);
    ShowState();
    return character;
}

void CBoxCharBar::SetEditedChar(char character) {
    m_state.SetEditedChar(character);
    ShowState();
}

// Null both when there is no bar and when the id has no button, so callers test the result.
QPushButton* CBoxCharBar::GetButton(UINT id) const {
    const QWidget* widget = m_widget;
    return widget ? widget->findChild<QPushButton*>(ButtonName(id), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void CBoxCharBar::ShowState() {
    for (UINT id = kBoxFirstChar; id <= kBoxLastChar; ++id)
        if (QPushButton* button = GetButton(id)) {
            const QString text = QString::fromLatin1(m_state.GetText(id));
            // Setting an equal text would still cost a new layout and repaint at each update.
            if (button->text() != text)
                button->setText(text);
            // setChecked does not emit clicked, so showing the state sends no command back to the
            // target. On a button that is not checkable it does nothing.
            button->setChecked(m_state.IsPushed(id));
        }
    if (QPushButton* edit = GetButton(kBoxEdit))
        edit->setChecked(m_state.IsEditPushed());
}

// Asks the target about each control through a CCmdUI and touches the button only when the answer
// differs from what it shows.
void CBoxCharBar::UpdateButtons(CCmdTarget& target) {
    for (const Control& control : kControls)
        if (QPushButton* button = GetButton(control.id)) {
            CCmdUI ui(control.id);
            ui.DoUpdate(target);
            if (button->isEnabled() != ui.IsEnabled())
                button->setEnabled(ui.IsEnabled());
        }
    ShowState();
}
