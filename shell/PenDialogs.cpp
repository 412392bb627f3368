/*
 * Asks the user for a pen width or colour in a modal dialog over the main window and hands the
 * answer back through a reference. The width goes through DoModal, so the on-screen keyboard can
 * type into it, and its accept checks the text before closing. The colour dialog is Qt's own and
 * runs with plain exec. On cancel both prompts answer FALSE and leave the caller's value as it
 * was.
 */
#include "shell/PenDialogs.h"

#include "platform/MessageBox.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string>

namespace {

// Null without an application or frame; the dialogs then open without a parent.
QWidget* MainWindow() {
    CVornApp* app = CVornApp::GetApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

CPenWidthDialog::CPenWidthDialog(QWidget* parent, std::int16_t width)
    : PenDialog(parent), m_width(width) {
    setWindowTitle("Pen width");
    setObjectName(QString::number(IDD_PEN_WIDTH));
    auto* label = new QLabel("&Pen width :", this);
    m_edit = new KeyboardTargetEdit(*this, IDC_PEN_WIDTH);
    m_edit->setText(QString::number(width));
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPenWidthDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPenWidthDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The first character typed replaces the old width.
    m_edit->selectAll();
}

// Reached from the OK button and from Enter on the on-screen keyboard alike. m_width changes only
// after the check, and the narrowing cast relies on the bounds fitting 16 bits.
void CPenWidthDialog::accept() {
    int value = m_width;
    if (!ExchangeInt(*m_edit, MinPenWidth, MaxPenWidth, value))
        return;
    m_width = static_cast<std::int16_t>(value);
    PenDialog::accept();
}

std::unique_ptr<QColorDialog> MakePenColorDialog(QWidget* owner, COLORREF color) {
    const QColor background =
        owner ? owner->palette().color(owner->backgroundRole()) : QColor(Qt::white);
    // Qt shares the custom colours among all its colour dialogs, so this overwrites any set
    // earlier. It runs before the dialog is built, so the dialog starts with them.
    for (int index = 0; index < QColorDialog::customCount(); ++index)
        QColorDialog::setCustomColor(index, background);
    auto dialog = std::make_unique<QColorDialog>(ToQColor(color), owner);
    dialog->setWindowTitle("Color");
    return dialog;
}

BOOL CQtPenPrompt::PromptPenWidth(std::int16_t& width) {
    CPenWidthDialog dialog(MainWindow(), width);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    width = dialog.GetWidth();
    return TRUE;
}

BOOL CQtPenPrompt::PromptPenColor(COLORREF& color) {
    const std::unique_ptr<QColorDialog> dialog = MakePenColorDialog(MainWindow(), color);
    if (dialog->exec() != QDialog::Accepted)
        return FALSE;
    const QColor chosen = dialog->selectedColor();
    // Only red, green and blue are carried over, since a COLORREF has no alpha.
    color = RGB(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()),
                static_cast<BYTE>(chosen.blue()));
    return TRUE;
}
