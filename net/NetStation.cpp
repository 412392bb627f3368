/*
 * Brings a station's two transports up and takes them down; the flags kept in between make the
 * exit shut down just what came up.
 */
#include "net/NetStation.h"

#include "net/NetAppServices.h"
#include "net/Talk.h"
#include "net/TransportStartup.h"

void InitTalkTransports(CNetStation& station, HWND mainWindow) {
    station.m_netDdeUp = NddeStartup(station);
    station.m_tcpUp = TcpStartup(station, mainWindow);
}

void ExitTalkTransports(CNetStation& station) {
    // The talks that never joined a document go with the transports.
    CObList& pending = station.App().GetPendingTalks();
    while (!pending.IsEmpty()) {
        auto* talk = static_cast<CTalk*>(pending.RemoveHead());
        // Deleting a talk leaves its link open, so it is closed first, while its transport still
        // runs.
        talk->Disconnect();
        delete talk;
    }
    if (station.m_netDdeUp)
        NddeShutdown(station);
    if (station.m_tcpUp)
        TcpShutdown(station);
    station.m_netDdeUp = FALSE;
    station.m_tcpUp = FALSE;
}
