// The TCP transport of one station: the listening socket, the main window that takes the
// socket notifications, the talks of incoming links that the peer protocol has not registered
// yet, and the bookkeeping of read notifications that arrive while a packet is handled.
#pragma once

#include "platform/ObList.h"
#include "platform/WinSock.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <cstddef>
#include <vector>

class CNetStation;
class CTalkTCP;

// The port every station listens on and connects to.
inline constexpr WORD TcpDefaultPort = 1878;
inline constexpr int TcpListenBacklog = 4;
// The socket notification of the main window.
inline constexpr UINT WM_SOCKET_MESSAGE = 0x0401;

class CTcpTransport {
public:
    // The event of a close that a failed send posted (no library sends it).
    static constexpr WORD PostedClose = 0x4000;

    explicit CTcpTransport(CNetStation& station) : m_station(station) {}
    // Deletes the incoming talks left.
    ~CTcpTransport();
    CTcpTransport(const CTcpTransport&) = delete;
    CTcpTransport& operator=(const CTcpTransport&) = delete;

    // The listening port and the port connected to (1878 both unless set).
    void SetPorts(WORD listenPort, WORD connectPort) {
        m_listenPort = listenPort;
        m_connectPort = connectPort;
    }
    WORD GetListenPort() const { return m_listenPort; }
    // The address listened on, in network order: any address unless set.
    void SetListenAddress(winsock::u_long address) { m_listenAddress = address; }
    WORD GetConnectPort() const { return m_connectPort; }

    // Brings the sockets library up and listens; TRUE when the transport is up.
    BOOL Startup(HWND mainWindow);
    // Deletes the incoming talks, empties the host strings and cleans the library up (which
    // closes every socket it still holds).
    void Shutdown();

    HWND GetMainWindow() const { return m_mainWindow; }
    // The description record the sockets library filled at the last Startup (empty strings and
    // zeros when it did not start), for the "TCP / IP" dialog.
    const winsock::WSADATA& GetStartupData() const { return m_startupData; }
    winsock::SOCKET GetListenSocket() const { return m_listenSocket; }
    // Talks of accepted links not on the station's lists yet, oldest first.
    const CObList& GetIncomingTalks() const { return m_incoming; }

    // The talk of the socket: among the documents' talks, the pending talks, then the incoming
    // ones; null when none.
    CTalkTCP* FindTalk(winsock::SOCKET socket) const;

    // Tests: the next count send blocks cannot be had.
    void RefuseSendBlocks(int count) { m_refuseSendBlocks = count; }

private:
    friend class CTalkTCP;

    // Posts WM_USER+1 (socket, event, error) to the main window.
    BOOL Post(winsock::SOCKET socket, WORD event, WORD error = 0) const;
    void OnAccept();
    void OnClose(winsock::SOCKET socket);
    // Drops an incoming talk's link itself (the close path does not know it yet); answers
    // whether the socket was one.
    bool CloseIncoming(winsock::SOCKET socket, const char* reason);
    // A talk leaves the incoming list once a station list has it, or when it is deleted.
    void Forget(CTalkTCP* talk);
    void ForgetWhenRegistered(CTalkTCP* talk);
    // A packet goes to the monitor / came back: read notifications held meanwhile are posted
    // again, one per socket.
    void EnterPacket() { ++m_nesting; }
    void LeavePacket();
    void HoldRead(winsock::SOCKET socket);
    bool TakeSendBlock();

    CNetStation& m_station;
    WORD m_listenPort = TcpDefaultPort;
    WORD m_connectPort = TcpDefaultPort;
    winsock::u_long m_listenAddress = winsock::INADDR_ANY;
    winsock::SOCKET m_listenSocket = winsock::INVALID_SOCKET;
    winsock::WSADATA m_startupData;
    HWND m_mainWindow;
    int m_nesting = 0;                        // packets being handled by the monitor
    std::vector<winsock::SOCKET> m_heldReads; // read notifications that came meanwhile
    CObList m_incoming{10};
    std::vector<BYTE> m_sendCopy; // the stamped copy of a packet being sent
    int m_refuseSendBlocks = 0;
};
