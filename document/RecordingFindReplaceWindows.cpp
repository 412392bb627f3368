/*
 * Plays the find and replace windows by writing calls to the application's log. A successful
 * Create fills the record that Press later hands to the parent view's document. Both windows must
 * come from new, because Close deletes them.
 */
#include "document/RecordingFindReplaceWindows.h"

#include "document/RecordingAppServices.h"
#include "document/VornDoc.h"
#include "platform/View.h"

#include <string>

BOOL CRecordingFindDialog::Create(BOOL form, const char* findWhat, const char* replaceWith,
                                  DWORD flags, CView* parent) {
    m_app.Log("FindDialog.Create " + std::to_string(form) + " '" + findWhat + "' '" + replaceWith +
              "' " + std::to_string(flags));
    // The attempt is already logged, but a failed one leaves the record and the parent unchanged.
    if (m_app.dialogsFail)
        return FALSE;
    findOnly = form;
    record.Flags = flags;
    record.findWhat = findWhat;
    record.replaceWith = replaceWith;
    record.dialog = this;
    m_parent = parent;
    shown = true;
    return TRUE;
}

void CRecordingFindDialog::ShowAndActivate() {
    m_app.Log("FindDialog.ShowAndActivate");
    shown = true;
}

void CRecordingFindDialog::Hide() {
    m_app.Log("FindDialog.Hide");
    shown = false;
}

void CRecordingFindDialog::Close() {
    m_app.Log("FindDialog.Close");
    // The document is told before the deletion, since the record it receives is a member of this
    // dialog.
    Press(FR_DIALOGTERM);
    delete this;
}

void CRecordingFindDialog::Press(DWORD what) {
    // Only the three search options survive, so an earlier button's bit is dropped: FR_DOWN |
    // FR_FINDNEXT followed by Press(FR_REPLACE) gives FR_DOWN | FR_REPLACE.
    record.Flags = (record.Flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD)) | what;
    if (auto* document = dynamic_cast<CVornDoc*>(m_parent ? m_parent->GetDocument() : nullptr))
        document->OnFindReplace(&record);
}

BOOL CRecordingFindBar::CreateAtParent(UINT templateId, CView*) {
    m_app.Log("FindBar.Create " + std::to_string(templateId));
    return m_app.barsFail ? FALSE : TRUE;
}

void CRecordingFindBar::Close() {
    m_app.Log("FindBar.Close");
    delete this;
}
