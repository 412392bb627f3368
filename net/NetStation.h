// A station: what the talks of one running program share. Its application (the documents,
// the pending talks, names, boxes), its TCP transport, the handlers that later parts of the network
// give the talk monitor, and which transports came up. Nothing of a station is process-wide, so
// that tests run several in one process; the program has one.
#pragma once

#include "net/NddeTransport.h"
#include "net/TcpTransport.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

class CNetAppServices;
class CTalkHandlers;

class CNetStation {
public:
    CNetStation(CNetAppServices& app, CTalkHandlers& handlers)
        : m_app(app), m_handlers(handlers), m_tcp(*this) {}
    CNetStation(const CNetStation&) = delete;
    CNetStation& operator=(const CNetStation&) = delete;

    CNetAppServices& App() const { return m_app; }
    CTalkHandlers& Handlers() const { return m_handlers; }
    // The station's TCP transport (its listening socket and incoming links).
    CTcpTransport& Tcp() { return m_tcp; }
    const CTcpTransport& Tcp() const { return m_tcp; }
    // --- Network DDE: the station's network-DDE transport ---
    CNddeTransport& Ndde() { return m_ndde; }

    // The transports' availability, as InitTalkTransports found it.
    BOOL IsTcpUp() const { return m_tcpUp; }
    BOOL IsNetDdeUp() const { return m_netDdeUp; }

private:
    friend void InitTalkTransports(CNetStation& station, HWND mainWindow);
    friend void ExitTalkTransports(CNetStation& station);

    CNetAppServices& m_app;
    CTalkHandlers& m_handlers;
    BOOL m_netDdeUp = FALSE;
    BOOL m_tcpUp = FALSE;
    CTcpTransport m_tcp;
    CNddeTransport m_ndde{*this}; // network DDE
};

// Starts the network-DDE transport, then the TCP transport with the main window, and keeps
// whether each came up. Each start gives the application a station name; with both up the
// TCP host name, set last, stays.
void InitTalkTransports(CNetStation& station, HWND mainWindow);
// Closes and deletes the pending talks, then shuts down the transports that came up.
void ExitTalkTransports(CNetStation& station);
