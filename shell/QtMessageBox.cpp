/*
 * Shows a message box by turning a Windows type word into Qt buttons and an icon, and the Qt
 * button pressed back into a Windows answer. The lowest hex digit of the type picks the buttons
 * and the next one the icon; the higher bits have no effect.
 */
#include "shell/QtMessageBox.h"

#include "shell/ProgramText.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace {

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & 0xf0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first; // the default button
    // The button that counts as pressed when the box is closed with Escape.
    QMessageBox::StandardButton escape;
};

// MB_YESNO | MB_ICONQUESTION is 0x24: this function sees 4, and IconOf sees 0x20.
ButtonSet ButtonsOf(unsigned type) {
    switch (type & 0x0f) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                QMessageBox::Cancel};
    case MB_YESNO:
        // With no Cancel button, closing the box answers No.
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    default:
        return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    }
}

int AnswerOf(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    // Ok lands here together with any value not listed above.
    default:
        return IDOK;
    }
}

} // namespace

int CQtMessageBox::Show(std::string_view text, std::string_view caption, unsigned type) {
    const ButtonSet set = ButtonsOf(type);
    QMessageBox box(IconOf(type), ToQString(caption), ToQString(text), set.buttons,
                    QApplication::activeWindow());
    box.setDefaultButton(set.first);
    box.setEscapeButton(set.escape);
    return AnswerOf(box.exec());
}
