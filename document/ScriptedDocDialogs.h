// Dialogs for tests of documents: each run is recorded with the values it was given, and
// answers what the test scripted, after the test's edit of the values.
#pragma once

#include "document/DocDialogs.h"

#include <functional>
#include <vector>

class CScriptedDocDialogs final : public CDocDialogs {
public:
    int RunFontDialog(FontDialogValues& values) override {
        fontRuns.push_back(values);
        if (editFont)
            editFont(values);
        return fontAnswer;
    }
    int RunPageDialog(PageDialogValues& values) override {
        pageRuns.push_back(values);
        if (editPage)
            editPage(values);
        return pageAnswer;
    }
    int ScreenLogPixelsY() const override { return pixelsPerInch; }

    int fontAnswer = 2; // IDCANCEL
    int pageAnswer = 2;
    int pixelsPerInch = 96;
    // The user's choice: applied to the values before the answer.
    std::function<void(FontDialogValues&)> editFont;
    std::function<void(PageDialogValues&)> editPage;
    // The values each dialog was opened with, in order.
    std::vector<FontDialogValues> fontRuns;
    std::vector<PageDialogValues> pageRuns;
};
