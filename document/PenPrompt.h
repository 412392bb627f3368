// What the Pen width and Pen color commands ask of the user. The shell installs its dialogs;
// until then, and in tests, a scripted prompt answers.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

// The pen width dialog's range, in hundredths of an inch.
inline constexpr std::int16_t MinPenWidth = 1;
inline constexpr std::int16_t MaxPenWidth = 20;

class CPenPrompt {
public:
    virtual ~CPenPrompt() = default;
    // The "Pen width" dialog starting at width. TRUE on OK with the accepted width, which lies
    // in MinPenWidth to MaxPenWidth (the dialog stays open until it does); FALSE on Cancel,
    // width unchanged.
    virtual BOOL PromptPenWidth(std::int16_t& width) = 0;
    // The colour dialog starting at color. TRUE on OK with the chosen colour; FALSE on Cancel,
    // color unchanged.
    virtual BOOL PromptPenColor(COLORREF& color) = 0;
};

// The installed prompt; a scripted one that cancels until another is installed.
CPenPrompt& PenPrompt();
// Installs a prompt (null: the default) and answers the one installed before, null for the
// default.
CPenPrompt* SetPenPrompt(CPenPrompt* prompt);

class ScopedPenPrompt {
public:
    explicit ScopedPenPrompt(CPenPrompt& prompt) : m_previous(SetPenPrompt(&prompt)) {}
    ~ScopedPenPrompt() { SetPenPrompt(m_previous); }
    ScopedPenPrompt(const ScopedPenPrompt&) = delete;
    ScopedPenPrompt& operator=(const ScopedPenPrompt&) = delete;

private:
    CPenPrompt* m_previous;
};
