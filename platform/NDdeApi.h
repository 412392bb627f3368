// The network-DDE library, loaded and freed as the sockets library is. The network-DDE
// transport brings its implementation and the share calls; until then it is never there.
#pragma once

#include "platform/WinTypes.h"

// Answers whether the library is loaded now (never, for now).
BOOL LoadNDdeApi();
BOOL IsNDdeApiLoaded();
void FreeNDdeApi();
