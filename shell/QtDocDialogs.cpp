/*
 * Runs the document's dialogs, each built on the stack for one call, and copies the font and page
 * results into the caller's values after acceptance. The screen resolution it reports is also what
 * the font dialog is given.
 */
#include "shell/QtDocDialogs.h"

#include "platform/MessageBox.h"
#include "shell/AbzatzDialog.h"
#include "shell/DefaultFontDialog.h"
#include "shell/MainFrame.h"
#include "shell/PageSettingDialog.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <cmath>

namespace {

QWidget* MainWindowOrNone() {
    CMainFrame* frame = RunningMainFrame();
    return frame ? frame->GetMainWindow() : nullptr;
}

} // namespace

int CQtDocDialogs::RunFontDialog(FontDialogValues& values) {
    // Without a stored default the current font stands in for it.
    const LOGFONT& defaultFont = values.hasDefault ? values.defaultFont : values.current;
    DefaultFontDialog dialog(values.current, values.flags, MainWindowOrNone(), defaultFont,
                             ScreenLogPixelsY(), values.colour);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    values.current = dialog.GetCurrentFont();
    values.colour = dialog.GetColour();
    // The default font goes out through the argument, and the return value becomes the flag beside
    // it.
    values.useAsDefault = dialog.GetDefaultFont(values.defaultFont);
    return IDOK;
}

int CQtDocDialogs::RunPageDialog(PageDialogValues& values) {
    PageSettingDialog dialog(MainWindowOrNone());
    dialog.LoadFromDocument(values);
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    dialog.StoreToDocument(values);
    return IDOK;
}

int CQtDocDialogs::RunIndentDialog() {
    AbzatzDialog dialog(MainWindowOrNone());
    return dialog.DoModal();
}

int CQtDocDialogs::ScreenLogPixelsY() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    // A rounded value of zero or less also becomes 96, so a caller can divide by the result.
    return dpi > 0 ? dpi : 96;
}
