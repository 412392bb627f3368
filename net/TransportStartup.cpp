#include "net/TransportStartup.h"

#include "net/NetStation.h"

BOOL NddeStartup(CNetStation&) {
    return FALSE;
}

void NddeShutdown(CNetStation&) {}

BOOL TcpStartup(CNetStation& station, HWND mainWindow) {
    return station.Tcp().Startup(mainWindow);
}

void TcpShutdown(CNetStation& station) {
    station.Tcp().Shutdown();
}
