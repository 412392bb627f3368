/*
 * Passes a beep to the installed player, held as a plain pointer that whoever installs it must
 * keep valid.
 */
#include "platform/MessageBeep.h"

namespace {
CBeepPlayer* Installed = nullptr;
}

CBeepPlayer* SetBeepPlayer(CBeepPlayer* player) {
    CBeepPlayer* previous = Installed;
    Installed = player;
    return previous;
}

void MessageBeep(UINT type) {
    if (Installed)
        Installed->Beep(type);
}
