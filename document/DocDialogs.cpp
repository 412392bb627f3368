/*
 * Keeps one replaceable pointer to the dialogs in use and falls back to a cancelling set while it
 * is null.
 */
#include "document/DocDialogs.h"

#include "platform/MessageBox.h"

namespace {

class CCancellingDialogs final : public CDocDialogs {
public:
    int RunFontDialog(FontDialogValues&) override { return IDCANCEL; }
    int RunPageDialog(PageDialogValues&) override { return IDCANCEL; }
    int ScreenLogPixelsY() const override { return 96; }
};

CCancellingDialogs& DefaultDialogs() {
    static CCancellingDialogs dialogs;
    return dialogs;
}

CDocDialogs* Installed = nullptr;

} // namespace

int CDocDialogs::RunIndentDialog() {
    return IDCANCEL;
}

CDocDialogs& DocDialogs() {
    return Installed ? *Installed : DefaultDialogs();
}

// Answers null when the default was in use; passing that null back later restores it, which
// ScopedDocDialogs relies on.
CDocDialogs* SetDocDialogs(CDocDialogs* dialogs) {
    CDocDialogs* previous = Installed;
    Installed = dialogs;
    return previous;
}
