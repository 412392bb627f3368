// The network-DDE library, loaded and freed as the sockets library is. Here it is the
// station's DDE agent (DdeAgent.h), which carries the DDE management calls and the share calls.
// Loading starts the agent on its port (the sockets library loaded first); where the port
// cannot be had the library counts as not loaded and the cause is traced. Free it before the
// sockets library.
#pragma once

#include "platform/WinTypes.h"

class CDdeml;

// The agent's port unless the profile sets one.
inline constexpr WORD NDdeDefaultPort = 1879;

// A testing aid, not a setting: the port that conversations to other computers connect to,
// so that two programs on one machine, each with its agent on a port of its own, can be
// tried as two stations. Unset, other computers' agents are taken to listen on this one's port.
inline constexpr const char* NDdePeerPortVariable = "TANDREL_NDDE_PEER_PORT";
// The peer port the variable's text gives (1 to 65535), else ownPort.
WORD NDdePeerPort(const char* text, WORD ownPort);

// The port the next load listens on (NDdeDefaultPort until set).
void SetNDdeApiPort(WORD port);
// Answers whether the library is loaded now; a second load keeps the first.
BOOL LoadNDdeApi();
BOOL IsNDdeApiLoaded();
// Stops the agent.
void FreeNDdeApi();
// The loaded library; null when it is not loaded.
CDdeml* NDdeApiLibrary();
