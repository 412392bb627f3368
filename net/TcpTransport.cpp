/*
 * Brings Winsock up for a station, listens for peers and keeps the links they open until the
 * station has them on its own lists. Startup binds and listens, then asks for accept notifications
 * at the main window. OnAccept turns each accepted socket into a CTalkTCP at the tail of
 * m_incoming, where FindTalk and CloseIncoming look for it until it is forgotten. Read
 * notifications that arrive while a packet is being handled wait in m_heldReads, and LeavePacket
 * posts them back to the window. Shutdown undoes all this and must disconnect the talks itself.
 */
#include "net/TcpTransport.h"

#include "document/VornDoc.h"
#include "net/NetAppServices.h"
#include "net/NetStation.h"
#include "net/TalkHandlers.h"
#include "net/TalkTCP.h"
#include "platform/Diagnostics.h"
#include "platform/MessageWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr WORD kVersion11 = 0x0101;
constexpr int kMinSockets = 6;

} // namespace

// Each talk leaves the list before its delete, so the list never holds a deleted pointer. No
// socket is closed on this path.
CTcpTransport::~CTcpTransport() {
    while (!m_incoming.IsEmpty())
        delete static_cast<CTalkTCP*>(m_incoming.RemoveHead());
}

BOOL CTcpTransport::Startup(HWND mainWindow) {
    if (!IsWinSockLoaded())
        return FALSE;
    // The window stays null until bind has succeeded, and a failed start leaves it null.
    m_mainWindow = HWND();
    winsock::WSADATA data;
    m_startupData = winsock::WSADATA{};
    if (winsock::WSAStartup(kVersion11, &data) != 0)
        return FALSE;
    m_startupData = data;
    CNetAppServices& app = m_station.App();
    // The low byte is the major version: 0x0101 reads as 1.1 and passes, 0x0001 reads as 1.0 and
    // is refused.
    const int major = data.wVersion & 0xff;
    const int minor = data.wVersion >> 8;
    if (major < 1 || (major == 1 && minor == 0)) {
        CString text;
        text.Format("Windows Sockets version %d.%d not supported by winsock.dll", major, minor);
        app.MessageBox(text.View(), MB_OK);
        winsock::WSACleanup();
        return FALSE;
    }
    if (data.iMaxSockets < kMinSockets) {
        CString text;
        text.Format("This application requires a minimum of %d supported sockets.", kMinSockets);
        app.MessageBox(text.View(), MB_OK);
        winsock::WSACleanup();
        return FALSE;
    }
    // Shared way out once WSAStartup has succeeded, so WSACleanup must balance it. The trace comes
    // first because closing the socket could replace the error that WSAGetLastError reports.
    auto fail = [&](const char* text, bool shutDown) {
        TraceSocketError(m_listenSocket, text);
        if (m_listenSocket != winsock::INVALID_SOCKET) {
            if (shutDown)
                winsock::shutdown(m_listenSocket, winsock::SD_BOTH);
            winsock::closesocket(m_listenSocket);
        }
        m_listenSocket = winsock::INVALID_SOCKET;
        m_mainWindow = HWND();
        winsock::WSACleanup();
        return FALSE;
    };
    m_listenSocket = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
    if (m_listenSocket == winsock::INVALID_SOCKET)
        return fail("socket() failed", false);
    winsock::sockaddr_in any;
    any.sin_family = winsock::AF_INET;
    any.sin_port = winsock::htons(m_listenPort);
    any.sin_addr.s_addr = m_listenAddress;
    const winsock::sockaddr name = winsock::AsSockaddr(any);
    if (winsock::bind(m_listenSocket, &name, sizeof name) != 0)
        return fail("bind() failed", false);
    m_mainWindow = mainWindow;
    if (winsock::listen(m_listenSocket, TcpListenBacklog) != 0)
        return fail("listen() failed", true);
    // A transport that never hears of a connection is not up.
    if (winsock::WSAAsyncSelect(m_listenSocket, m_mainWindow, WM_SOCKET_MESSAGE,
                                winsock::FD_ACCEPT) != 0)
        return fail("WSAAsyncSelect() failed", false);
    CString hostName;
    CString address;
    // A failed name lookup does not fail the start: the transport listens already, and the station
    // keeps the names it had.
    if (GetLocalHostNames(hostName, address) == 0) {
        app.SetHostStrings(hostName, address);
        app.SetStationName(hostName);
    }
    return TRUE;
}

void CTcpTransport::Shutdown() {
    while (!m_incoming.IsEmpty()) {
        auto* talk = static_cast<CTalkTCP*>(m_incoming.RemoveHead());
        // Deleting a talk does not close its socket, so the disconnect has to come first.
        talk->Disconnect();
        delete talk;
    }
    m_station.App().SetHostStrings(CString(), CString());
    if (m_listenSocket != winsock::INVALID_SOCKET)
        winsock::closesocket(m_listenSocket);
    m_listenSocket = winsock::INVALID_SOCKET;
    // A read held for a socket that is now closed must not be posted later by LeavePacket.
    m_heldReads.clear();
    // Winsock 1.1 refuses a cleanup while a blocking call is in progress, so that call is
    // cancelled first.
    winsock::WSACancelBlockingCall();
    winsock::WSACleanup();
    m_mainWindow = HWND();
}

CTalkTCP* CTcpTransport::FindTalk(winsock::SOCKET socket) const {
    // A match of this kind may be another class, such as CTestTalk, which is of the TCP kind by
    // default. The cast then gives null, and the incoming list is not searched.
    if (CTalk* talk = FindTalkByIncomingHandle(m_station, TalkKindTcp, socket))
        return dynamic_cast<CTalkTCP*>(talk);
    for (CObject* entry : m_incoming) {
        auto* talk = static_cast<CTalkTCP*>(entry);
        if (talk->GetSocket() == socket)
            return talk;
    }
    return nullptr;
}

BOOL CTcpTransport::Post(winsock::SOCKET socket, WORD event, WORD error) const {
    return PostMessage(m_mainWindow, WM_SOCKET_MESSAGE, socket,
                       winsock::WSAMAKESELECTREPLY(event, error));
}

void CTcpTransport::OnAccept() {
    winsock::sockaddr address;
    int length = sizeof address;
    const winsock::SOCKET socket = winsock::accept(m_listenSocket, &address, &length);
    if (socket == winsock::INVALID_SOCKET) {
        TraceSocketError(m_listenSocket, "accept failed()");
        return;
    }
    const winsock::sockaddr_in peer = winsock::AsSockaddrIn(address);
    // inet_ntoa can answer null, which becomes an empty address here.
    const char* dotted = winsock::inet_ntoa(peer.sin_addr);
    const CString peerAddress(dotted ? dotted : "");
    SetNoDelayIfLocal(m_station, socket, peerAddress.c_str());
    // An accepted socket starts with the listening socket's FD_ACCEPT selection, so it needs its
    // own. A failure is only traced, and the talk is still made.
    if (winsock::WSAAsyncSelect(socket, m_mainWindow, WM_SOCKET_MESSAGE,
                                winsock::FD_READ | winsock::FD_WRITE | winsock::FD_CLOSE) != 0)
        TraceSocketError(socket, "WSAAsyncSelect( FD_READ | FD_WRITE | FD_CLOSE ) failed");
    // The talk is made now, so that a first packet that comes in several reads finds it.
    auto* talk = new (std::nothrow) CTalkTCP(m_station);
    // Without a talk nobody owns the accepted socket, so it is closed here.
    if (!talk) {
        m_station.App().MessageBox("Can't create CTalkTCP object", MB_OK);
        winsock::shutdown(socket, winsock::SD_BOTH);
        winsock::closesocket(socket);
        return;
    }
    talk->SetHandle(socket);
    talk->SetJoinStep(JoinStep::incoming);
    m_incoming.AddTail(talk);
}

// Incoming talks are tried first because the station's disconnect handler does not know them yet.
void CTcpTransport::OnClose(winsock::SOCKET socket) {
    if (CloseIncoming(socket, "FD_CLOSE"))
        return;
    m_station.Handlers().DisconnectHandler(m_station, TalkKindTcp, socket);
}

bool CTcpTransport::CloseIncoming(winsock::SOCKET socket, const char* reason) {
    for (CObject* entry : m_incoming) {
        auto* talk = static_cast<CTalkTCP*>(entry);
        if (talk->GetSocket() == socket) {
            // The walk ends with this call, since closing may take the entry off the list being
            // walked.
            m_station.Handlers().CloseTalk(talk, socket, reason);
            return true;
        }
    }
    return false;
}

// A talk that is not on the list is ignored, so this may be called more than once for it.
void CTcpTransport::Forget(CTalkTCP* talk) {
    if (POSITION position = m_incoming.Find(talk))
        m_incoming.RemoveAt(position);
}

// The leading :: is needed: the member's name hides the free function, and without it the call
// would not find that one.
void CTcpTransport::ForgetWhenRegistered(CTalkTCP* talk) {
    ::ForgetWhenRegistered(m_incoming, talk);
}

void CTcpTransport::LeavePacket() {
    --m_nesting;
    // Only the outermost packet releases the reads. With two nested packets the inner call brings
    // the count from 2 to 1 and returns, and the outer one reaches 0 and posts.
    if (m_nesting != 0 || m_heldReads.empty())
        return;
    TRACE("FD_READ : post processing\n");
    std::vector<winsock::SOCKET> held;
    held.swap(m_heldReads);
    for (winsock::SOCKET socket : held)
        Post(socket, static_cast<WORD>(winsock::FD_READ));
}

void CTcpTransport::HoldRead(winsock::SOCKET socket) {
    // One entry per socket is enough, because Winsock notifies again after a recv that leaves data
    // unread.
    if (std::find(m_heldReads.begin(), m_heldReads.end(), socket) == m_heldReads.end())
        m_heldReads.push_back(socket);
    TRACE("TCPInTalk : %d!\n", m_nesting + static_cast<int>(m_heldReads.size()));
}

// Each refusal uses up one of the count: after RefuseSendBlocks(2) two calls answer false and the
// third answers true.
bool CTcpTransport::TakeSendBlock() {
    if (m_refuseSendBlocks <= 0)
        return true;
    --m_refuseSendBlocks;
    return false;
}
