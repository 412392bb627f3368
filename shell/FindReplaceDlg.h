// The modeless find and replace dialog: a find field (and a replace field in the replace
// form), "whole word" and "match case", the direction in the find form, and the buttons Find
// Next (1), Replace (1024), Replace All (1025) and Cancel (2). Every button sends the parent
// view the registered find/replace message with the dialog's record; closing sends
// FR_DIALOGTERM.
#pragma once

#include "document/FindReplaceWindows.h"
#include "platform/FindReplace.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The button commands, as the bar sends them too.
inline constexpr UINT IDFINDNEXT = 1;
inline constexpr UINT IDCANCELFIND = 2;
inline constexpr UINT IDREPLACE = 1024;
inline constexpr UINT IDREPLACEALL = 1025;

class CFindReplaceDlg final : public QDialog, public CFindReplaceDialogWindow {
public:
    CFindReplaceDlg();
    ~CFindReplaceDlg() override;
    CFindReplaceDlg(const CFindReplaceDlg&) = delete;
    CFindReplaceDlg& operator=(const CFindReplaceDlg&) = delete;

    // The window over parent's top-level window; FALSE without a widget to stand over.
    BOOL Create(BOOL findOnly, const char* findWhat, const char* replaceWith, DWORD flags,
                CView* parent) override;
    void ShowAndActivate() override;
    void Hide() override;
    // Sends FR_DIALOGTERM, hides the window and deletes it from the event loop.
    void Close() override;
    CView* GetParentView() const override { return m_parent; }

    // A button command: 1 Find Next, 1024 Replace, 1025 Replace All, 2 Cancel.
    void OnCommand(UINT id);

    QLineEdit* FindField() const { return m_find; }
    QLineEdit* ReplaceField() const { return m_replace; }
    QPushButton* Button(UINT id) const;
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QRadioButton* UpButton() const { return m_up; }

protected:
    void reject() override; // Escape and the window's close box: Cancel
    void closeEvent(QCloseEvent* event) override;

private:
    void Notify(DWORD what);

    FINDREPLACE m_record;
    CView* m_parent = nullptr;
    bool m_closed = false;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replaceButton = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QPushButton* m_cancel = nullptr;
};
