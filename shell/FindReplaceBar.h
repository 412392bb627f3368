// The compact find bar (dialog 165 "Find") and replace bar (166 "Replace") that stand for the
// find and replace dialog after its first successful search: each button sends its command
// to the dialog; "Cancel" or "Done" (2) also closes the bar. Modeless; the object goes with
// its window.
#pragma once

#include "document/FindReplaceWindows.h"

#include <QDialog>
#include <cstdint>

class CFindReplaceDlg;
class QPushButton;

class FindReplaceBar final : public QDialog, public CFindReplaceBarWindow {
public:
    // dialog: the find and replace dialog that the bar fronts.
    FindReplaceBar(CFindReplaceDialogWindow& dialog, std::int16_t findOnly);
    ~FindReplaceBar() override;

    // Makes the bar of template 165 or 166 over parent's window, its top-left corner at the
    // window's top-left plus the frame border, and shows it. FALSE without a window.
    BOOL CreateAtParent(UINT templateId, CView* parent) override;
    // Hides the bar; the object is deleted from the event loop.
    void Close() override;

    // A button: 1 Find Next, 1024 Replace, 1025 Replace All, 2 Cancel/Done.
    void OnCommand(UINT id);
    QPushButton* Button(UINT id) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    CFindReplaceDialogWindow* m_dialog;
    std::int16_t m_findOnly;
    bool m_closed = false;
};
