/*
 * Keeps a combo box's list in case-blind order while its edit field shows the newest history
 * entry. Loading inserts the stored entries one by one at their sorted places and then selects the
 * newest. Storing goes straight to the profile and leaves the list as it is until the next load.
 * Gaining the focus reports the control id to the pen dialog.
 */
#include "shell/HistoryCombo.h"

#include "shell/PenDialog.h"
#include "shell/ProgramText.h"

#include <QListWidget>

namespace {

// Scans from the end, so a text equal but for case lands after those present: adding "BOB" to
// "Ann", "bob" gives row 2. The list must already be in this order.
template <typename TextAt>
int SortedRow(int count, TextAt textAt, const QString& text) {
    int row = count;
    while (row > 0 && QString::compare(textAt(row - 1), text, Qt::CaseInsensitive) > 0)
        --row;
    return row;
}

} // namespace

int AddSortedItem(QComboBox& list, const QString& text) {
    const int row = SortedRow(
        list.count(), [&](int at) { return list.itemText(at); }, text);
    list.insertItem(row, text);
    return row;
}

int AddSortedItem(QListWidget& list, const QString& text) {
    const int row = SortedRow(
        list.count(), [&](int at) { return list.item(at)->text(); }, text);
    list.insertItem(row, text);
    return row;
}

CHistoryCombo::CHistoryCombo(PenDialog& dialog, int id, char separator, CProfileStrings& profile)
    : QComboBox(&dialog), m_dialog(dialog), m_id(id), m_separator(separator), m_profile(profile) {
    SetControlId(*this, id);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

BOOL CHistoryCombo::LoadHistory(const char* section, const char* key) {
    clear();
    const std::vector<CString> entries = ::LoadHistory(m_profile, section, key, m_separator);
    if (entries.empty())
        return FALSE;
    for (const CString& entry : entries)
        AddSortedItem(*this, ToQString(entry.View()));
    // Sorting can move the newest entry away from row 0, so its row is found again by its text.
    setCurrentIndex(findText(ToQString(entries.front().View()), Qt::MatchExactly));
    setEditText(ToQString(entries.front().View()));
    return TRUE;
}

BOOL CHistoryCombo::AddToHistory(const CString& entry, const char* section, const char* key) {
    return ::AddToHistory(m_profile, entry, section, key, m_separator) ? TRUE : FALSE;
}

BOOL CHistoryCombo::GetNewest(CProfileStrings& profile, CString& out, const char* section,
                              const char* key, char separator) {
    return GetNewestInHistory(profile, out, section, key, separator) ? TRUE : FALSE;
}

void CHistoryCombo::GetSelection(CString& out) const {
    const int index = currentIndex();
    // The index can outlive typing in the edit field, so the item's text must match too.
    if (index >= 0 && itemText(index) == currentText())
        out = FromQString(itemText(index));
    else
        out = FromQString(currentText());
}

void CHistoryCombo::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    m_dialog.SetKeyboardTarget(static_cast<std::int16_t>(m_id));
}
