// The start-up and shut-down of the two transports.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

class CNetStation;

// Starts the network-DDE transport; answers 1, also when its set-up failed (connects then
// fail at once).
BOOL NddeStartup(CNetStation& station);
void NddeShutdown(CNetStation& station);
// Starts the TCP transport on the main window, which takes its socket notifications; answers
// whether it came up.
BOOL TcpStartup(CNetStation& station, HWND mainWindow);
void TcpShutdown(CNetStation& station);
