// The find and replace dialogs of a document: opening, reusing and closing the common dialog
// and its bar, and the dialog's notifications.
#include "document/AppServices.h"
#include "document/FindReplaceWindows.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"

namespace {

CView* LocalViewOf(const CVornDoc& document) {
    CFrameServices* frame = document.GetFrame();
    return frame ? frame->GetLocalView() : nullptr;
}

} // namespace

void CVornDoc::ShowFindDialog() {
    OpenFindReplaceDialog(1);
}

void CVornDoc::ShowReplaceDialog() {
    OpenFindReplaceDialog(0);
}

// The application has one find dialog for all documents. It is shown again only if it is of the
// wanted kind and belongs to this document's view; otherwise a new one takes its place.
void CVornDoc::OpenFindReplaceDialog(std::int16_t findOnly) {
    CAppServices& app = AppServices();
    CFindReplaceDialogWindow* dialog = *app.GetFindDialogRef();
    // A dialog parented by another document's view would search that document.
    if (dialog && *app.GetFindOnlyRef() == findOnly &&
        dialog->GetParentView() == LocalViewOf(*this)) {
        dialog->ShowAndActivate();
        return;
    }
    CreateFindReplaceDialog(findOnly);
}

void CVornDoc::CreateFindReplaceDialog(std::int16_t findOnly) {
    CAppServices& app = AppServices();
    // The references hold one dialog and one bar, so the old windows must go before a new dialog
    // is stored.
    if (*app.GetFindDialogRef() || *app.GetFindBarRef())
        CloseFindReplaceDialogs();
    CView* parent = LocalViewOf(*this);
    if (!parent)
        return;
    CString find;
    m_selection.AppendText(find, 1, 0);
    // Selected text is offered as the find string; with nothing selected it is the text of the
    // last search.
    if (find.IsEmpty())
        find = *app.GetFindTextRef();
    // The options start as the last search left them in the application's state.
    DWORD flags = 0;
    if (*app.GetSearchDownRef())
        flags |= FR_DOWN;
    if (*app.GetMatchCaseRef())
        flags |= FR_MATCHCASE;
    if (*app.GetWholeWordRef())
        flags |= FR_WHOLEWORD;
    CFindReplaceDialogWindow* dialog = app.NewFindReplaceDialog();
    if (!dialog)
        return;
    *app.GetFindDialogRef() = dialog;
    // OnFindReplace ignores a dialog that is not in the reference, so it is stored before Create
    // and taken back if that fails.
    if (!dialog->Create(findOnly, find.c_str(), app.GetReplaceTextRef()->c_str(), flags, parent)) {
        *app.GetFindDialogRef() = nullptr;
        // The window was never created, so the object is deleted here.
        delete dialog;
        return;
    }
    *app.GetFindOnlyRef() = findOnly;
}

void CVornDoc::CloseFindReplaceDialogs() {
    CAppServices& app = AppServices();
    // The bar goes first and its reference is cleared before Close. The notification from closing
    // the dialog then finds no bar to close a second time.
    if (CFindReplaceBarWindow* bar = *app.GetFindBarRef()) {
        *app.GetFindBarRef() = nullptr;
        bar->Close();
    }
    if (CFindReplaceDialogWindow* dialog = *app.GetFindDialogRef()) {
        dialog->Close(); // its closing notification clears the references
        *app.GetFindDialogRef() = nullptr;
    }
}

// Closes the windows only when the dialog's parent is this view, so a dialog on another view stays
// open. A null view does nothing.
void CVornDoc::CloseFindReplaceDialogsOf(CView* view) {
    CFindReplaceDialogWindow* dialog = *AppServices().GetFindDialogRef();
    if (view && dialog && dialog->GetParentView() == view)
        CloseFindReplaceDialogs();
}

void CVornDoc::ShowFindReplaceBar() {
    CAppServices& app = AppServices();
    CFindReplaceDialogWindow* dialog = *app.GetFindDialogRef();
    if (!dialog)
        return;
    const std::int16_t findOnly = *app.GetFindOnlyRef();
    CFindReplaceBarWindow* bar = app.NewFindReplaceBar(*dialog, findOnly);
    if (!bar)
        return;
    // The kind of the dialog picks the template, so the bar offers replacing only if the dialog
    // did.
    if (!bar->CreateAtParent(findOnly ? FindBarTemplate : ReplaceBarTemplate,
                             dialog->GetParentView())) {
        delete bar; // the dialog stays shown: some find window must remain
        return;
    }
    *app.GetFindBarRef() = bar;
    // Hidden only once the bar exists. The dialog stays referenced, and the bar was made from it.
    dialog->Hide();
}

LRESULT CVornDoc::OnFindReplace(FINDREPLACE* record) {
    CAppServices& app = AppServices();
    // Records of a dialog other than the current one are ignored, such as one that has already
    // been replaced.
    if (!record || !*app.GetFindDialogRef() || record->dialog != *app.GetFindDialogRef())
        return 0;
    MakeCurrent();
    // The record belongs to the dialog, which a Replace All may close.
    const DWORD flags = record->Flags;
    const CString find = record->findWhat;
    const CString replace = record->replaceWith;
    const BOOL down = (flags & FR_DOWN) != 0;
    const BOOL matchCase = (flags & FR_MATCHCASE) != 0;
    const BOOL wholeWord = (flags & FR_WHOLEWORD) != 0;
    // Tested before the actions, since a closing dialog must not start a search. Clearing the
    // reference first makes later records from it fail the test above.
    if (flags & FR_DIALOGTERM) {
        *app.GetFindDialogRef() = nullptr;
        if (CFindReplaceBarWindow* bar = *app.GetFindBarRef()) {
            *app.GetFindBarRef() = nullptr;
            bar->Close(); // it stood for the dialog that is gone
        }
        if (IsPenTokenOn())
            if (CViewServices* view = ViewServicesOf(LocalViewOf(*this)))
                view->StartTimer(16, GetPenTick(), 0);
        return 0;
    }
    BOOL answer = FALSE;
    if (flags & FR_FINDNEXT) {
        answer = FindAndShare(find.c_str(), down, matchCase, wholeWord);
    } else if (flags & FR_REPLACE) {
        answer = ReplaceAndShare(find.c_str(), down, matchCase, wholeWord, replace.c_str());
    } else if (flags & FR_REPLACEALL) {
        // The windows close only if something was replaced. When nothing was found they stay open,
        // so the user can change the text.
        if (ReplaceAllAndShare(find.c_str(), replace.c_str(), matchCase, wholeWord))
            CloseFindReplaceDialogs();
        return 0;
    }
    // After a match the dialog makes way for the bar, unless the bar is already there. Without a
    // match the dialog stays in view.
    if (answer && !*app.GetFindBarRef())
        ShowFindReplaceBar();
    return 0;
}
