// A station of the TCP transport for tests: a test station (recording application and
// handlers) with a main window that hands every socket notification to the transport, its
// transport started on the installed sockets library and listening on the given port.
#pragma once

#include "net/TalkTCP.h"
#include "net/TcpTransport.h"
#include "platform/MessageWindow.h"
#include "tests/support/NetStationHarness.h"

#include <cstdint>
#include <vector>

// The main window of a station: WM_USER+1 goes to the station's transport.
class CSocketWindow final : public CMessageWindow {
public:
    explicit CSocketWindow(CNetStation& station) : m_station(station) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CNetStation& m_station;
};

class TcpTestStation : public TestStation {
public:
    // Sets the ports; start with Start.
    TcpTestStation(WORD listenPort, WORD connectPort);
    ~TcpTestStation();

    // InitTalkTransports on the window; answers whether TCP came up.
    BOOL Start();
    void Stop();
    HWND Window() const { return m_window.GetSafeHwnd(); }
    CTcpTransport& Tcp() { return station.Tcp(); }
    // The newest talk of an incoming link, or null.
    CTalkTCP* NewestIncoming();

private:
    CSocketWindow m_window{station};
    bool m_started = false;
};

// A loopback port that nobody listens on just now: the kernel's choice for a socket bound to
// port 0.
WORD FreeLoopbackPort();

// A packet of the given type and cnid with a body of bodySize bytes (NET_CONNECT: a link id
// and a text that ends in its NUL), with its sequence number set.
std::vector<std::uint8_t> SequencedPacket(WORD type, BYTE cnid, std::size_t length, WORD sequence);
