// Recording doubles of the find and replace windows: every call goes to the application's
// log; the dialog's buttons are pressed by the test (Press), and its notifications go to the
// parent view's document as the real dialog sends them.
#pragma once

#include "document/FindReplaceWindows.h"
#include "platform/FindReplace.h"
#include "platform/String.h"

class CRecordingAppServices;

class CRecordingFindDialog final : public CFindReplaceDialogWindow {
public:
    explicit CRecordingFindDialog(CRecordingAppServices& app) : m_app(app) {}

    // Logs "FindDialog.Create <form> '<find>' '<replace>' <flags>"; fails when the
    // application's dialogsFail is set.
    BOOL Create(BOOL findOnly, const char* findWhat, const char* replaceWith, DWORD flags,
                CView* parent) override;
    void ShowAndActivate() override;
    void Hide() override;
    // Logs, sends FR_DIALOGTERM and deletes itself.
    void Close() override;
    CView* GetParentView() const override { return m_parent; }

    // A button: the record with the dialog's texts, its flags and what, to the parent view's
    // document.
    void Press(DWORD what);

    BOOL findOnly = FALSE;
    FINDREPLACE record;
    bool shown = false;

private:
    CRecordingAppServices& m_app;
    CView* m_parent = nullptr;
};

class CRecordingFindBar final : public CFindReplaceBarWindow {
public:
    explicit CRecordingFindBar(CRecordingAppServices& app) : m_app(app) {}
    // Logs "FindBar.Create <template>"; fails when the application's barsFail is set.
    BOOL CreateAtParent(UINT templateId, CView* parent) override;
    // Logs and deletes itself.
    void Close() override;

private:
    CRecordingAppServices& m_app;
};
