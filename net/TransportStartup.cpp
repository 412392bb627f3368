/*
 * Forwards start-up and shut-down to the station's own transport objects, keeping no state here
 * and returning their answers unchanged.
 */
#include "net/TransportStartup.h"

#include "net/NetStation.h"

BOOL NddeStartup(CNetStation& station) {
    return station.Ndde().Startup();
}

void NddeShutdown(CNetStation& station) {
    station.Ndde().Shutdown();
}

BOOL TcpStartup(CNetStation& station, HWND mainWindow) {
    return station.Tcp().Startup(mainWindow);
}

void TcpShutdown(CNetStation& station) {
    station.Tcp().Shutdown();
}
