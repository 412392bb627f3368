/*
 * Lays out the find form or the replace form and turns its buttons into messages to the parent
 * view. Notify reads the controls afresh for each message into one record that the dialog owns, so
 * the view gets the texts and options as they stand at that moment. Create must have succeeded
 * before a command is sent, because Notify uses the fields and boxes made there. Cancel, Escape
 * and the close box all lead to Close, which sends a last message before the window hides and is
 * deleted.
 */
#include "shell/FindReplaceDlg.h"

#include "shell/ProgramText.h"
#include "shell/VornView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CFindReplaceDlg::CFindReplaceDlg() = default;

CFindReplaceDlg::~CFindReplaceDlg() = default;

BOOL CFindReplaceDlg::Create(BOOL findOnly, const char* findWhat, const char* replaceWith,
                             DWORD flags, CView* parent) {
    auto* view = dynamic_cast<CQtView*>(parent);
    QWidget* over = view && view->GetWidget() ? view->GetWidget()->window() : nullptr;
    if (!over)
        return FALSE;
    m_parent = parent;
    // The class has two bases; the cast names the one meant, whose address can differ from that of
    // the QDialog.
    m_record.dialog = static_cast<CFindReplaceDialogWindow*>(this);
    setParent(over, Qt::Dialog);
    // A Qt close must not delete the object; Close does that itself through deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    setWindowTitle(findOnly ? "Find" : "Replace");

    auto* fields = new QGridLayout;
    m_find = new QLineEdit(ToQString(findWhat ? findWhat : ""));
    auto* findLabel = new QLabel("Fi&nd what:");
    findLabel->setBuddy(m_find);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    if (!findOnly) {
        m_replace = new QLineEdit(ToQString(replaceWith ? replaceWith : ""));
        auto* replaceLabel = new QLabel("Re&place with:");
        replaceLabel->setBuddy(m_replace);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(m_replace, 1, 1);
    }
    m_wholeWord = new QCheckBox("Match &whole word only");
    m_wholeWord->setChecked((flags & FR_WHOLEWORD) != 0);
    m_matchCase = new QCheckBox("Match &case");
    m_matchCase->setChecked((flags & FR_MATCHCASE) != 0);
    auto* options = new QVBoxLayout;
    options->addLayout(fields);
    auto* checks = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(m_wholeWord);
    boxes->addWidget(m_matchCase);
    checks->addLayout(boxes);
    // Both direction buttons exist in either form because Notify reads m_down, but only the find
    // form shows them. Flags without FR_DOWN select Up.
    m_up = new QRadioButton("&Up");
    m_down = new QRadioButton("&Down");
    (flags & FR_DOWN ? m_down : m_up)->setChecked(true);
    if (findOnly) {
        auto* direction = new QGroupBox("Direction");
        auto* row = new QHBoxLayout(direction);
        row->addWidget(m_up);
        row->addWidget(m_down);
        checks->addWidget(direction);
    }
    options->addLayout(checks);
    options->addStretch();

    auto* buttons = new QVBoxLayout;
    m_findNext = new QPushButton("&Find Next");
    m_findNext->setDefault(true);
    buttons->addWidget(m_findNext);
    connect(m_findNext, &QPushButton::clicked, this, [this] { OnCommand(IDFINDNEXT); });
    if (!findOnly) {
        m_replaceButton = new QPushButton("&Replace");
        m_replaceAll = new QPushButton("Replace &All");
        buttons->addWidget(m_replaceButton);
        buttons->addWidget(m_replaceAll);
        connect(m_replaceButton, &QPushButton::clicked, this, [this] { OnCommand(IDREPLACE); });
        connect(m_replaceAll, &QPushButton::clicked, this, [this] { OnCommand(IDREPLACEALL); });
    }
    m_cancel = new QPushButton("Cancel");
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCommand(IDCANCELFIND); });
    // There is nothing to search for while the find field is empty, so the search buttons are
    // disabled. The two replace pointers are null in the find form, hence the test in the loop.
    auto updateButtons = [this] {
        const bool any = !m_find->text().isEmpty();
        for (QPushButton* button : {m_findNext, m_replaceButton, m_replaceAll})
            if (button)
                button->setEnabled(any);
    };
    connect(m_find, &QLineEdit::textChanged, this, updateButtons);
    // textChanged only reports later edits, so the state for the initial text is set by hand.
    updateButtons();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(options, 1);
    layout->addLayout(buttons);
    // With the text selected, typing replaces the previous search at once.
    m_find->selectAll();
    show();
    return TRUE;
}

void CFindReplaceDlg::ShowAndActivate() {
    show();
    raise();
    activateWindow();
}

void CFindReplaceDlg::Hide() {
    hide();
}

void CFindReplaceDlg::Close() {
    if (m_closed)
        return;
    // Set before the message goes out: if the view answers by closing the dialog or sending it a
    // command, that call returns at once. The object stays valid throughout, as deleteLater waits
    // for the event loop.
    m_closed = true;
    Notify(FR_DIALOGTERM);
    hide();
    deleteLater();
}

// Null for an unknown id, and in the find form also for the two replace commands.
QPushButton* CFindReplaceDlg::Button(UINT id) const {
    switch (id) {
    case IDFINDNEXT:
        return m_findNext;
    case IDREPLACE:
        return m_replaceButton;
    case IDREPLACEALL:
        return m_replaceAll;
    case IDCANCELFIND:
        return m_cancel;
    default:
        return nullptr;
    }
}

void CFindReplaceDlg::OnCommand(UINT id) {
    if (m_closed)
        return;
    switch (id) {
    case IDFINDNEXT:
        Notify(FR_FINDNEXT);
        break;
    case IDREPLACE:
        // Commands also arrive from the bar and not only from this dialog's buttons, so a replace
        // is dropped here when the form has no replace field.
        if (m_replace)
            Notify(FR_REPLACE);
        break;
    case IDREPLACEALL:
        if (m_replace)
            Notify(FR_REPLACEALL);
        break;
    case IDCANCELFIND:
        Close();
        break;
    default:
        break;
    }
}

void CFindReplaceDlg::reject() {
    OnCommand(IDCANCELFIND);
}

void CFindReplaceDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnCommand(IDCANCELFIND);
}

void CFindReplaceDlg::Notify(DWORD what) {
    // The flags start from the command alone and nothing carries over from the last message. Find
    // Next with match case and Down checked gives FR_FINDNEXT, FR_MATCHCASE and FR_DOWN together.
    DWORD flags = what;
    if (m_wholeWord->isChecked())
        flags |= FR_WHOLEWORD;
    if (m_matchCase->isChecked())
        flags |= FR_MATCHCASE;
    // The replace form shows no direction and keeps the one it was given.
    if (m_down->isChecked())
        flags |= FR_DOWN;
    m_record.Flags = flags;
    m_record.findWhat = FromQString(m_find->text());
    m_record.replaceWith = m_replace ? FromQString(m_replace->text()) : CString();
    // Only a CVornView receives the message; with another kind of view the record is filled and
    // nothing is sent.
    if (auto* view = dynamic_cast<CVornView*>(m_parent))
        view->OnFindReplaceMessage(FindReplaceMessage(), &m_record);
}
