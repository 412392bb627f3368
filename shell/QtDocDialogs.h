// The document's font and page setting dialogs on Qt Widgets, modal over the main window.
#pragma once

#include "document/DocDialogs.h"

class CQtDocDialogs final : public CDocDialogs {
public:
    int RunFontDialog(FontDialogValues& values) override;
    int RunPageDialog(PageDialogValues& values) override;
    int RunIndentDialog() override;
    // The primary screen's logical resolution; 96 without a screen.
    int ScreenLogPixelsY() const override;
};
