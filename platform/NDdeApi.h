// The network-DDE library, loaded and freed as the sockets library is. Here it is the
// station's DDE agent (DdeAgent.h), which carries the DDE management calls and the share calls.
// Loading starts the agent on its port; where the port cannot be had the library counts as not
// loaded and the cause is traced.
#pragma once

#include "platform/WinTypes.h"

class CDdeml;

// The agent's port unless the profile sets one.
inline constexpr WORD NDdeDefaultPort = 1879;

// The port the next load listens on (NDdeDefaultPort until set).
void SetNDdeApiPort(WORD port);
// Answers whether the library is loaded now; a second load keeps the first.
BOOL LoadNDdeApi();
BOOL IsNDdeApiLoaded();
// Stops the agent.
void FreeNDdeApi();
// The loaded library; null when it is not loaded.
CDdeml* NDdeApiLibrary();
