#include "net/NetStation.h"

#include "net/TransportStartup.h"

void InitTalkTransports(CNetStation& station, HWND mainWindow) {
    station.m_netDdeUp = NddeStartup(station);
    station.m_tcpUp = TcpStartup(station, mainWindow);
}

void ExitTalkTransports(CNetStation& station) {
    if (station.m_netDdeUp)
        NddeShutdown(station);
    if (station.m_tcpUp)
        TcpShutdown(station);
    station.m_netDdeUp = FALSE;
    station.m_tcpUp = FALSE;
}
