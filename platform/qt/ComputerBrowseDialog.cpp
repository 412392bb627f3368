/*
 * Asks for a computer name in a modal dialog built afresh for each call. OK does not close the
 * dialog directly: its handler checks the text first and either accepts or leaves the dialog open
 * with the focus back in the field.
 */
#include "platform/qt/ComputerBrowseDialog.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int CQtComputerBrowser::Browse(HWND, std::string& name) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle("Browse for Computer");
    auto* label = new QLabel("&Computer name:", &dialog);
    auto* field = new QLineEdit(&dialog);
    field->setObjectName("computerName");
    field->setMaxLength(kComputerNameBuffer - 1);
    label->setBuddy(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const std::string typed = field->text().toStdString();
        // An empty field passes this check and closes the dialog; the last line of the function
        // then turns it into 1.
        if (!typed.empty() && !IsComputerName(typed)) {
            ShowMessageBox("A computer name holds no backslash and no control character.",
                           MB_OK | MB_ICONEXCLAMATION);
            field->setFocus();
            return;
        }
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return 1;
    name = field->text().toStdString();
    // OK on an empty field returns 1 as Cancel does, but has already cleared name, which Cancel
    // leaves untouched.
    return name.empty() ? 1 : 0;
}
