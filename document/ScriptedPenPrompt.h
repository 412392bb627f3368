// A pen prompt for tests: answers the scripted width or colour (none scripted: Cancel) and
// keeps the values the dialogs were started with.
#pragma once

#include "document/PenPrompt.h"

#include <optional>
#include <vector>

class CScriptedPenPrompt final : public CPenPrompt {
public:
    BOOL PromptPenWidth(std::int16_t& width) override {
        widthsAsked.push_back(width);
        if (!widthAnswer)
            return FALSE;
        width = *widthAnswer;
        return TRUE;
    }
    BOOL PromptPenColor(COLORREF& color) override {
        colorsAsked.push_back(color);
        if (!colorAnswer)
            return FALSE;
        color = *colorAnswer;
        return TRUE;
    }

    std::optional<std::int16_t> widthAnswer;
    std::optional<COLORREF> colorAnswer;
    std::vector<std::int16_t> widthsAsked;
    std::vector<COLORREF> colorsAsked;
};
