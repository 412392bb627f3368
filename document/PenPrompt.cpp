/*
 * Answers the current pen prompt through one process-wide pointer, which is not owned; while it is
 * null, a default made on first use answers.
 */
#include "document/PenPrompt.h"

#include "document/ScriptedPenPrompt.h"

namespace {

CPenPrompt* Installed = nullptr;

CPenPrompt& DefaultPrompt() {
    static CScriptedPenPrompt* prompt = new CScriptedPenPrompt; // lives for the whole run
    return *prompt;
}

} // namespace

CPenPrompt& PenPrompt() {
    return Installed ? *Installed : DefaultPrompt();
}

CPenPrompt* SetPenPrompt(CPenPrompt* prompt) {
    CPenPrompt* previous = Installed;
    Installed = prompt;
    return previous;
}
