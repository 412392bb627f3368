// The TCP transport's talk: one stream socket that carries a peer's packets both ways. It
// turns the bytes received into whole packets for the talk monitor, and sends packets with a
// queue of send blocks for what the socket cannot take yet. The transport-wide part (listening
// socket, main window, the socket notifications) is the station's CTcpTransport.
#pragma once

#include "net/Talk.h"
#include "platform/WinSock.h"

#include <cstddef>
#include <memory>

class CTcpTransport;

// A send block: a copy of bytes waiting for the socket and how many of them went already.
class SCB : public CObject {
public:
    SCB() = default;
    SCB(const SCB&) = delete;
    SCB& operator=(const SCB&) = delete;

    // Takes room for size bytes (releasing what it held). FALSE, after the box
    // "SCB : No memory !!", when the room cannot be had.
    BOOL Alloc(WORD size);
    // The box of a block that cannot be had; FALSE.
    static BOOL NoMemory();

    std::unique_ptr<BYTE[]> m_data;
    WORD m_size = 0;
    WORD m_sent = 0;
};

class CTalkTCP final : public CTalk {
    DECLARE_DYNAMIC(CTalkTCP)

public:
    // The socket field when there is no socket.
    static constexpr WORD NoSocket = 0xffff;
    // What a receive buffer holds unless a longer packet needs more.
    static constexpr WORD ReceiveCapacity = 1024;
    // The longest packet carried.
    static constexpr UINT MaxPacket = 32767;

    // Kind 1, no socket, an empty queue, capacity 1024.
    explicit CTalkTCP(CNetStation& station);
    // Deletes the queued blocks and the receive buffer; the socket is not closed here (the
    // close path disconnects first).
    ~CTalkTCP() override;

    // --- CTalk ---------------------------------------------------------------------------------
    // Starts a non-blocking connect to the address (dotted, or a name looked up) on the
    // transport's connect port, with timer 512; TRUE when it is under way. The outcome comes
    // as FD_CONNECT (or the time-out).
    BOOL Connect(const CString& address) override;
    // The address without two leading backslashes.
    CString GetPeerName(const CString& address) override;
    // shutdown and closesocket; the socket field keeps its number (never handed out again
    // soon, so nothing reaches another link through it).
    int Disconnect() override;
    // The station's host name, else its dotted address.
    CString GetLocalName() override;
    // "Socket : %d" of the low 16 bits.
    CString GetDescription(DWORD handle) override;
    DWORD GetHandle() override { return m_socket; }
    BOOL AcceptPeer(const CString&) override { return TRUE; }
    // Sends one packet: checks its size, stamps the next output sequence into a copy, and
    // sends it or queues it behind what waits. A failing socket closes the talk from the
    // message loop (posted, with its box) and answers FALSE; the talk takes no packet then.
    BOOL SendData(const void* packet, UINT length) override;
    void SetHandle(DWORD handle) override { m_socket = LOWORD(handle); }
    DWORD GetLinkId() override { return m_socket; }
    BOOL IsIncomingHandle(UINT kind, DWORD handle) override { return IsOwnLink(kind, handle); }
    BOOL IsOutgoingHandle(UINT kind, DWORD handle) override { return IsOwnLink(kind, handle); }

    // --- Transport -------------------------------------------------------------------------------
    // The TCP flag of the station's start-up.
    static BOOL IsAvailable(const CNetStation& station);
    // One socket notification (WM_USER+1) of the station's main window.
    static void OnSocketMessage(CNetStation& station, winsock::SOCKET socket, DWORD event);
    // A failed recv of talk's socket: would-block is only traced, in-progress tries again
    // later, anything else drops the link (the talk is deleted, once).
    static void ReadErrorHandler(CTalkTCP* talk, winsock::SOCKET socket, DWORD event,
                                 const char* text);

    // Appends a copy of size bytes to the send queue; FALSE (the link then closes) when no
    // block can be had.
    BOOL Enqueue(const void* data, WORD size);
    // Sends what the queue holds until the socket takes no more.
    void FlushSendQueue();
    // Deletes every queued block; answers their number.
    int ClearSendQueue();
    // Makes a flush run again from the message loop: posts FD_WRITE for this socket unless
    // one this talk posted still waits.
    BOOL PostWrite();
    // shutdown and closesocket.
    void CloseSocket();

    // --- For the transport and tests -------------------------------------------------------
    WORD GetSocket() const { return m_socket; }
    std::size_t GetQueuedBlocks() const { return static_cast<std::size_t>(m_sendQueue.GetCount()); }
    WORD GetCapacity() const { return m_capacity; }
    std::size_t GetHeldBytes() const { return m_held; }
    bool HasReceiveBuffer() const { return m_buffer != nullptr; }
    // A send failed and the close is posted: the talk takes no packet.
    bool IsFailing() const { return m_closeReason != nullptr; }

private:
    friend class CTcpTransport;

    BOOL IsOwnLink(UINT kind, DWORD handle) const {
        return kind == TalkKindTcp && handle == m_socket;
    }
    CTcpTransport& Transport() const;
    // Posts the close of this talk (with its box) to the message loop; FALSE meanwhile.
    BOOL FailSend(const char* reason);
    // One read notification: one recv, then every whole packet to the monitor.
    void Receive(DWORD event);
    // Hands the whole packets held to the monitor; false when the talk is gone or closed.
    bool HandPackets();
    // Nothing held: a grown buffer goes and the capacity is 1024 again.
    void ReleaseBuffer();
    // Keeps the bytes of an incomplete packet at the buffer's start, growing it when the
    // packet is longer than the capacity; false when the talk was closed.
    bool KeepRemainder(std::size_t start);

    // Fields in their order.
    CObList m_sendQueue{10};
    WORD m_capacity = ReceiveCapacity;
    std::unique_ptr<BYTE[]> m_buffer;
    std::size_t m_held = 0; // the receive end, as the bytes held
    WORD m_socket = NoSocket;

    bool m_writePosted = false;          // an FD_WRITE this talk posted waits
    const char* m_closeReason = nullptr; // the posted close's reason
};

// TRACE "Socket : %d Error : %d " with WSAGetLastError, the text and a line end; answers the
// error.
int TraceSocketError(winsock::SOCKET socket, const char* text);
// Sets TCP_NODELAY when the peer's dotted address is the station's own (a link to itself).
BOOL SetNoDelayIfLocal(CNetStation& station, winsock::SOCKET socket, const char* peerAddress);
// The host's name and the dotted form of its first address; 0, or -1 (strings untouched).
int GetLocalHostNames(CString& hostName, CString& address);
