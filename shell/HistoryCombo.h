// A drop-down combo box over a history of the profile (document/History.h): the stored entries
// in its list, the newest in its edit field, and the entry typed or picked put first again.
#pragma once

#include "document/History.h"
#include "platform/WinTypes.h"

#include <QComboBox>
#include <QString>

class CProfileStrings;
class PenDialog;
class QListWidget;

// Adds text to a sorted list control at the place the list's sorting gives it (case ignored,
// equal texts after the ones there), and answers that place.
int AddSortedItem(QComboBox& list, const QString& text);
int AddSortedItem(QListWidget& list, const QString& text);

class CHistoryCombo final : public QComboBox {
public:
    // dialog: the pen dialog whose keyboard target the combo box becomes when it gains the
    // focus; id: its control id; profile: where the history is kept.
    CHistoryCombo(PenDialog& dialog, int id, char separator, CProfileStrings& profile);

    // Fills the list from (section, key) and shows the newest entry in the edit field; FALSE,
    // the combo box empty, when there is no history.
    BOOL LoadHistory(const char* section, const char* key);
    // Puts entry first in the stored history; FALSE when it was refused or not written.
    BOOL AddToHistory(const CString& entry, const char* section, const char* key);
    // The newest stored entry, without a window; FALSE when there is none.
    static BOOL GetNewest(CProfileStrings& profile, CString& out, const char* section,
                          const char* key, char separator = kHistorySeparator);
    // The selected list item, or the edit text when none is selected. An edit text that differs
    // from the current item (the user typed over it) counts as no selection.
    void GetSelection(CString& out) const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    PenDialog& m_dialog;
    int m_id;
    char m_separator;
    CProfileStrings& m_profile;
};
