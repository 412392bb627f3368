// The start-up and shut-down of the two transports. The network-DDE transport gives its pair
// a body; until then it does not come up (answers FALSE and does nothing).
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

class CNetStation;

// Starts the network-DDE transport; answers whether it came up.
BOOL NddeStartup(CNetStation& station);
void NddeShutdown(CNetStation& station);
// Starts the TCP transport on the main window, which takes its socket notifications; answers
// whether it came up.
BOOL TcpStartup(CNetStation& station, HWND mainWindow);
void TcpShutdown(CNetStation& station);
