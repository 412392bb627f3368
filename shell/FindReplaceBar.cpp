/*
 * Builds a small frameless window of push buttons and passes each press on to the find and replace
 * dialog by its command id. The last button, Escape and a window close all meet in OnCommand with
 * the cancel id, so the dialog hears of the end before the bar goes. The application services keep
 * a reference to the current bar, which is cleared only when it names this one.
 */
#include "shell/FindReplaceBar.h"

#include "document/AppServices.h"
#include "shell/FindReplaceDlg.h"
#include "shell/PenDialog.h"
#include "shell/QtView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

FindReplaceBar::FindReplaceBar(CFindReplaceDialogWindow& dialog, std::int16_t findOnly)
    : m_dialog(&dialog), m_findOnly(findOnly) {}

FindReplaceBar::~FindReplaceBar() {
    // Whoever still names the bar forgets it.
    if (CFindReplaceBarWindow** bar = AppServices().GetFindBarRef(); bar && *bar == this)
        *bar = nullptr;
}

BOOL FindReplaceBar::CreateAtParent(UINT templateId, CView* parent) {
    auto* view = dynamic_cast<CQtView*>(parent);
    QWidget* widget = view ? view->GetWidget() : nullptr;
    if (!widget)
        return FALSE;
    const bool findOnly = templateId == FindBarTemplate;
    // The window flags keep the bar a window of its own despite its parent, so the move below
    // takes screen coordinates.
    setParent(widget->window(), Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(findOnly ? "Find" : "Replace");
    SetControlId(*this, static_cast<int>(templateId));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto add = [this, layout](UINT id, const char* text) {
        auto* button = new QPushButton(text, this);
        SetControlId(*button, static_cast<int>(id));
        // Otherwise a push button in a QDialog becomes auto-default and Enter could press it.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        layout->addWidget(button);
    };
    add(IDFINDNEXT, "Find Next");
    if (!findOnly) {
        add(IDREPLACE, "&Replace");
        add(IDREPLACEALL, "Replace &All");
    }
    add(IDCANCELFIND, findOnly ? "Cancel" : "Done");
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // With the view's widget at (100, 80) on the screen and a border of 1, the bar stands at (101,
    // 81).
    const QPoint corner = widget->mapToGlobal(QPoint(0, 0)) + QPoint(border, border);
    adjustSize();
    move(corner);
    show();
    return TRUE;
}

QPushButton* FindReplaceBar::Button(UINT id) const {
    return dynamic_cast<QPushButton*>(FindDialogControl(*this, static_cast<int>(id)));
}

void FindReplaceBar::OnCommand(UINT id) {
    if (m_closed)
        return;
    QPointer<FindReplaceBar> self(this);
    // The dialog's answer may close both windows: nothing of the bar is touched after it but
    // through the guard.
    if (auto* dialog = dynamic_cast<CFindReplaceDlg*>(m_dialog))
        dialog->OnCommand(id);
    if (id != IDCANCELFIND || !self)
        return;
    if (CFindReplaceBarWindow** bar = AppServices().GetFindBarRef(); bar && *bar == this)
        *bar = nullptr;
    Close();
}

void FindReplaceBar::Close() {
    // The dialog's answer may already have closed the bar; the second call from OnCommand then
    // does nothing.
    if (m_closed)
        return;
    m_closed = true;
    m_dialog = nullptr;
    hide();
    deleteLater();
}

void FindReplaceBar::reject() {
    OnCommand(IDCANCELFIND);
}

void FindReplaceBar::closeEvent(QCloseEvent* event) {
    // Refusing the event leaves the hiding and deleting to Close.
    event->ignore();
    OnCommand(IDCANCELFIND);
}
