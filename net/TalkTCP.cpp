/*
 * Runs a talk over one non-blocking TCP socket, driven by the socket messages that reach
 * OnSocketMessage. Incoming bytes gather in m_buffer through Receive, and HandPackets cuts them
 * into packets for TalkMonitor. Outgoing packets are sent at once, or wait in m_sendQueue until an
 * FD_WRITE flushes them in order. A handler can delete the talk while its own methods are still
 * running, so code after such a call works on locals or checks a guard first. A failed send
 * therefore only records m_closeReason and posts a close, which is carried out from a later
 * message.
 */
#include "net/TalkTCP.h"

#include "document/DocumentPacket.h"
#include "net/NetAppServices.h"
#include "net/NetStation.h"
#include "net/TalkHandlers.h"
#include "net/TalkMonitor.h"
#include "net/TcpTransport.h"
#include "net/TimerWheel.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CTalkTCP, CTalk)

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr const char* kNoPacketBuffer = "Not enough memory for packet buffer";
constexpr const char* kNoSendBlock = "No mem. for send data buf.!";

// The length field of the packet at bytes (at least a header's size).
WORD LengthAt(const BYTE* bytes) {
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<WORD>(bytes[PacketLengthOffset] | (bytes[PacketLengthOffset + 1] << 8));
}

// The lower bound also keeps HandPackets moving: a length of 0 would leave its start where it is
// and loop for ever.
bool IsPacketLength(WORD length) {
    return length >= NetPacketHeaderSize && length <= CTalkTCP::MaxPacket;
}

CString DottedAddress(winsock::in_addr address) {
    // inet_ntoa answers in a buffer Winsock reuses, so the text is put into a CString at once.
    const char* text = winsock::inet_ntoa(address);
    return CString(text ? text : "");
}

} // namespace

BOOL SCB::Alloc(WORD size) {
    m_data.reset();
    // A size of 0 still allocates one byte. The old block is released first, so after a failure
    // the SCB holds no data.
    m_data.reset(new (std::nothrow) BYTE[size ? size : 1]);
    return m_data ? TRUE : NoMemory();
}

BOOL SCB::NoMemory() {
    ShowMessageBox("SCB : No memory !!", MB_OK);
    return FALSE;
}

CTalkTCP::CTalkTCP(CNetStation& station) : CTalk(station, TalkKindTcp) {}

// The queue holds raw pointers, so waiting blocks must be deleted here. The socket is not closed:
// that is left to Disconnect, which has to come first.
CTalkTCP::~CTalkTCP() {
    ClearSendQueue();
    Transport().Forget(this);
}

CTcpTransport& CTalkTCP::Transport() const {
    return GetStation().Tcp();
}

BOOL CTalkTCP::IsAvailable(const CNetStation& station) {
    return station.IsTcpUp();
}

int TraceSocketError(winsock::SOCKET socket, const char* text) {
    // Read before anything else, since a further Winsock call could replace the error. Returning
    // it lets ReadErrorHandler choose by the same value.
    const int error = winsock::WSAGetLastError();
    TRACE("Socket : %d Error : %d %s\n", static_cast<int>(socket), error, text);
    return error;
}

// Turns off the Nagle delay when the peer's address is this station's own. An unknown own address
// counts as not local, and a failure here does not stop a connect.
BOOL SetNoDelayIfLocal(CNetStation& station, winsock::SOCKET socket, const char* peerAddress) {
    const CString own = station.App().GetHostAddress();
    if (own.IsEmpty() || !peerAddress || own.CompareNoCase(peerAddress) != 0)
        return FALSE;
    const std::int16_t on = 1;
    if (winsock::setsockopt(socket, winsock::IPPROTO_TCP, winsock::TCP_NODELAY,
                            reinterpret_cast<const char*>(&on), sizeof on) != 0) {
        TRACE("Socket %d : Can't set TCP_NODELAY !\n", static_cast<int>(socket));
        return FALSE;
    }
    TRACE("Socket %d : Set to TCP_NODELAY \n", static_cast<int>(socket));
    return TRUE;
}

// Both results are written only after every step has succeeded, so on -1 the caller's strings are
// unchanged.
int GetLocalHostNames(CString& hostName, CString& address) {
    char name[82] = {};
    if (winsock::gethostname(name, sizeof name) != 0)
        return -1;
    // A name cut to the buffer size may come back without its NUL.
    name[sizeof name - 1] = '\0';
    winsock::hostent* host = winsock::gethostbyname(name);
    // The copy below takes exactly four bytes, so only an IPv4 answer is accepted.
    if (!host || !host->h_addr_list || !host->h_addr_list[0] || host->h_length != 4)
        return -1;
    winsock::in_addr first;
    std::memcpy(&first.s_addr, host->h_addr_list[0], 4);
    const CString dotted = DottedAddress(first);
    if (dotted.IsEmpty())
        return -1;
    address = dotted;
    hostName = CString(name);
    return 0;
}

// --- Connecting -------------------------------------------------------------------------------

BOOL CTalkTCP::Connect(const CString& address) {
    SetRemoteName(address);
    const winsock::SOCKET socket = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
    // The handle is kept in a WORD, so one above 0x7fff is closed and refused. INVALID_SOCKET is
    // above that limit too, but there is nothing to close for it.
    if (socket == winsock::INVALID_SOCKET || socket > 0x7fff) {
        TraceSocketError(socket, "Connect : socket() - failed ");
        if (socket != winsock::INVALID_SOCKET)
            winsock::closesocket(socket);
        return FALSE;
    }
    m_socket = static_cast<WORD>(socket);
    // Traces first, because closing could replace the last error. m_socket is then reset by hand,
    // as CloseSocket leaves it alone, so a later Disconnect does not close the same handle again.
    auto fail = [&](const char* text) {
        TraceSocketError(socket, text);
        CloseSocket();
        m_socket = NoSocket;
        return FALSE;
    };
    // A dotted address is used as it stands: a reverse look-up would fail on any network
    // without PTR records, and the address is all a connect needs.
    winsock::in_addr target;
    target.s_addr = winsock::inet_addr(address.c_str());
    if (target.s_addr == winsock::INADDR_NONE) {
        winsock::hostent* host = winsock::gethostbyname(address.c_str());
        if (!host || !host->h_addr_list || !host->h_addr_list[0] || host->h_length != 4)
            return fail("Connect : gethostbyname() failed.");
        std::memcpy(&target.s_addr, host->h_addr_list[0], 4);
    }
    winsock::sockaddr_in peer;
    peer.sin_family = winsock::AF_INET;
    peer.sin_port = winsock::htons(Transport().GetConnectPort());
    peer.sin_addr = target;
    CTcpTransport& transport = Transport();
    // Has to precede connect: it makes the socket non-blocking, so that connect returns at once,
    // and it asks for the FD_CONNECT that reports the outcome. Reading and writing are selected
    // only when that message arrives.
    if (winsock::WSAAsyncSelect(socket, transport.GetMainWindow(), WM_SOCKET_MESSAGE,
                                winsock::FD_CONNECT) != 0)
        return fail("WSAAsyncSelect() failed");
    const winsock::sockaddr name = winsock::AsSockaddr(peer);
    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect: the attempt is under way.
    if (winsock::connect(socket, &name, sizeof name) != 0 &&
        winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK)
        return fail("Connect : connect() - failed ");
    SetConnectState(TalkConnecting);
    // Armed only once the attempt has started, so the failure paths above leave no timer behind.
    CTimerWheel::Current().SetTimer(this, TalkLinkTimer, kConnectTimeoutMs, nullptr);
    CNetAppServices& app = GetStation().App();
    // Takes the station's address from the socket when none is known yet. This comes before
    // SetNoDelayIfLocal, which compares the peer with that address and gives up when it is empty.
    if (app.GetHostAddress().IsEmpty()) {
        winsock::sockaddr local;
        int length = sizeof local;
        if (winsock::getsockname(socket, &local, &length) == 0) {
            const winsock::sockaddr_in own = winsock::AsSockaddrIn(local);
            app.SetHostStrings(app.GetHostName(), DottedAddress(own.sin_addr));
        }
    }
    SetNoDelayIfLocal(GetStation(), socket, DottedAddress(target).c_str());
    return TRUE;
}

CString CTalkTCP::GetPeerName(const CString& address) {
    // Strips the leading pair of backslashes: "\\name" becomes "name", while a name with a single
    // backslash stays as it is.
    if (address.GetLength() >= 2 && address[0] == '\\' && address[1] == '\\')
        return address.Mid(2);
    return address;
}

// The answer is 0 with or without a socket, so it tells the caller nothing. m_socket keeps its
// value after the close.
int CTalkTCP::Disconnect() {
    if (m_socket == NoSocket)
        return 0;
    CloseSocket();
    return 0;
}

void CTalkTCP::CloseSocket() {
    if (m_socket == NoSocket)
        return;
    winsock::shutdown(m_socket, winsock::SD_BOTH);
    winsock::closesocket(m_socket);
}

CString CTalkTCP::GetLocalName() {
    CNetAppServices& app = GetStation().App();
    const CString name = app.GetHostName();
    // The address stands in for a missing host name, and SendNetConnect then gives it to the peer
    // as this station's name.
    return name.IsEmpty() ? app.GetHostAddress() : name;
}

CString CTalkTCP::GetDescription(DWORD handle) {
    CString text;
    text.Format("Socket : %d", static_cast<int>(LOWORD(handle)));
    return text;
}

// --- Sending ----------------------------------------------------------------------------------

BOOL CTalkTCP::FailSend(const char* reason) {
    // The first reason stands, and a second failure posts no second close. From here on SendData
    // refuses packets and FD_READ is ignored. The talk is not closed on the spot because callers
    // up the stack, such as HandPackets, are still using it.
    if (m_closeReason)
        return FALSE;
    m_closeReason = reason;
    if (!Transport().Post(m_socket, CTcpTransport::PostedClose))
        TRACE("CTalkTCP : the close of socket %d cannot be posted\n", static_cast<int>(m_socket));
    return FALSE;
}

BOOL CTalkTCP::SendData(const void* packet, UINT length) {
    if (m_closeReason)
        return FALSE;
    if (length > MaxPacket)
        return FailSend("Write sock.: bad count!\n");
    const auto* bytes = static_cast<const BYTE*>(packet);
    if (!bytes || length < NetPacketHeaderSize || LengthAt(bytes) != length) {
        GetStation().App().MessageBox("Wrong packet size !", MB_OK);
        return FALSE;
    }
    // The copy lets the sequence number be stamped without touching the caller's packet. The
    // buffer is shared by the transport's talks and overwritten by the next send, so Enqueue takes
    // its own copy of what must wait.
    std::vector<BYTE>& copy = Transport().m_sendCopy;
    copy.assign(bytes, bytes + length);
    // Stamped after the checks, so a refused packet uses up no number, and before any queueing, so
    // the numbers follow the order of the stream.
    StampSequence(copy.data(), length);
    const WORD size = static_cast<WORD>(length);
    if (!m_sendQueue.IsEmpty())
        return Enqueue(copy.data(), size); // never overtakes what waits
    const int sent = winsock::send(m_socket, reinterpret_cast<const char*>(copy.data()), size, 0);
    if (sent == winsock::SOCKET_ERROR) {
        // No PostWrite is needed here: after this error Winsock itself sends FD_WRITE when there
        // is room again.
        if (winsock::WSAGetLastError() == winsock::WSAEWOULDBLOCK)
            return Enqueue(copy.data(), size);
        TraceSocketError(m_socket, "Write sock. failed");
        return FailSend("Write sock. failed");
    }
    // Of 1000 bytes with 600 taken, the last 400 are queued. A short send does not make Winsock
    // announce FD_WRITE, so one is posted; it is handled as a later message, when the block is
    // already in the queue.
    if (sent < size) {
        if (!PostWrite())
            TRACE("SendData : PostWrite - Failed !\n");
        return Enqueue(copy.data() + sent, static_cast<WORD>(size - sent));
    }
    return TRUE;
}

BOOL CTalkTCP::Enqueue(const void* data, WORD size) {
    auto block = std::unique_ptr<SCB>(new (std::nothrow) SCB);
    // A refusal by TakeSendBlock is treated like a failed allocation: NoMemory shows its box and
    // answers FALSE.
    if (!block || !(Transport().TakeSendBlock() ? block->Alloc(size) : SCB::NoMemory())) {
        // The packet's sequence number is used: the peer would drop the link later over a
        // gap. Close it now instead.
        GetStation().App().MessageBox(kNoSendBlock, MB_OK);
        return FailSend(kNoSendBlock);
    }
    std::memcpy(block->m_data.get(), data, size);
    block->m_size = size;
    // Ownership passes to the queue here; FlushSendQueue or ClearSendQueue deletes the block.
    m_sendQueue.AddTail(block.release());
    return TRUE;
}

// Sends from the head and removes a block only when its last byte is taken, so a packet cut by a
// short send goes on where it stopped.
void CTalkTCP::FlushSendQueue() {
    while (!m_sendQueue.IsEmpty()) {
        auto* block = static_cast<SCB*>(m_sendQueue.GetHead());
        const int unsent = block->m_size - block->m_sent;
        const int sent = winsock::send(
            m_socket, reinterpret_cast<const char*>(block->m_data.get() + block->m_sent), unsent,
            0);
        // The block stays at the head with m_sent unchanged. After WSAEWOULDBLOCK, the next
        // FD_WRITE from Winsock starts the flush again.
        if (sent == winsock::SOCKET_ERROR) {
            if (winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK)
                TraceSocketError(m_socket, "Write sock. failed");
            return;
        }
        if (sent < unsent) {
            // If 150 of 400 unsent bytes went out, the next round starts 150 bytes further on with
            // 250 left.
            block->m_sent = static_cast<WORD>(block->m_sent + sent);
            if (!PostWrite())
                TRACE("SendQueue : PostWrite - Failed !\n");
            return;
        }
        delete static_cast<SCB*>(m_sendQueue.RemoveHead());
    }
}

// Drops what is still waiting, unsent, and answers how many blocks that was.
int CTalkTCP::ClearSendQueue() {
    int count = 0;
    while (!m_sendQueue.IsEmpty()) {
        delete static_cast<SCB*>(m_sendQueue.RemoveHead());
        ++count;
    }
    return count;
}

BOOL CTalkTCP::PostWrite() {
    // One posted FD_WRITE at a time is enough, since a flush sends as much as the socket takes.
    // OnSocketMessage clears the flag when the message arrives.
    if (m_writePosted)
        return TRUE;
    if (!Transport().Post(m_socket, static_cast<WORD>(winsock::FD_WRITE)))
        return FALSE;
    m_writePosted = true;
    return TRUE;
}

// --- Receiving --------------------------------------------------------------------------------

void CTalkTCP::Receive(DWORD event) {
    CTalkHandlers& handlers = GetStation().Handlers();
    // True on the first read and after ReleaseBuffer has dropped a grown buffer.
    if (!m_buffer) {
        m_buffer.reset(new (std::nothrow) BYTE[m_capacity]);
        m_held = 0;
        if (!m_buffer) {
            handlers.CloseTalk(this, m_socket, kNoPacketBuffer);
            return;
        }
    }
    const winsock::SOCKET socket = m_socket;
    // Must stay above 0, because recv answers 0 for an empty request and that would pass for the
    // peer's close below. KeepRemainder sees to it by growing the buffer when a packet that has
    // begun would not fit.
    const int room = static_cast<int>(m_capacity - m_held);
    const int got =
        winsock::recv(socket, reinterpret_cast<char*>(m_buffer.get() + m_held), room, 0);
    if (got == winsock::SOCKET_ERROR) {
        ReadErrorHandler(this, socket, event, "Error reading data !");
        return;
    }
    // On a stream socket, 0 bytes means the peer has closed its side in the normal way.
    if (got == 0) {
        handlers.CloseTalk(this, socket, "Nothig to read !");
        return;
    }
    m_held += static_cast<std::size_t>(got);
    HandPackets();
}

// Hands on each complete packet in the buffer and keeps the rest. With 250 bytes holding packets
// of 100 and 120, start goes from 0 to 100 to 220, and the last 30 bytes wait for the next read.
// After false the talk may be deleted, so the caller must not touch it.
bool CTalkTCP::HandPackets() {
    // Taken into locals before the loop, since they are needed after TalkMonitor, when the members
    // may be gone.
    CTcpTransport& transport = Transport();
    CTalkHandlers& handlers = GetStation().Handlers();
    const winsock::SOCKET socket = m_socket;
    std::size_t start = 0;
    while (m_held - start >= NetPacketHeaderSize) {
        const WORD length = LengthAt(m_buffer.get() + start);
        if (!IsPacketLength(length)) {
            // No packet can be this long or this short: the stream cannot be read on.
            TRACE("CTalkTCP : socket %d : packet length %u\n", static_cast<int>(socket), length);
            handlers.CloseTalk(this, socket, "Wrong packet length");
            return false;
        }
        // The packet is not all here yet. Its length has passed the check above, which
        // KeepRemainder relies on when it allocates by it.
        if (length > m_held - start)
            break;
        TalkRef ref;
        ref.handle = socket;
        ref.talk = this;
        const TalkGuard guard(this);
        // The pair encloses the handler, which may run a message loop of its own, and LeavePacket
        // comes before the checks below so that no way out skips it.
        transport.EnterPacket();
        const int kept = TalkMonitor(ref, m_buffer.get() + start, length);
        transport.LeavePacket();
        // The guard is asked first, because no member may be read once the talk is gone. ref.talk
        // is read back since the monitor can change it.
        if (!guard.IsAlive() || ref.talk != this) {
            // Gone during the packet (or replaced): nothing more is done to it.
            if (!kept && ref.talk)
                handlers.CloseTalk(ref.talk, socket, "TalkMon delets CTalkTCP\n");
            return false;
        }
        if (!kept) {
            handlers.CloseTalk(this, socket, "TalkMon delets CTalkTCP\n");
            return false;
        }
        transport.ForgetWhenRegistered(this);
        if (m_closeReason)
            return false; // a send failed: its posted close comes next
        start += length;
    }
    if (start == m_held) {
        ReleaseBuffer();
        return true;
    }
    return KeepRemainder(start);
}

// Moves the unfinished packet to the front of the buffer, or into a larger one if its length
// exceeds the capacity. With a capacity of 1000 and 400 bytes of a 3000-byte packet here, the new
// buffer has 3000 bytes, m_held is 400 and the next read has room for 2600.
bool CTalkTCP::KeepRemainder(std::size_t start) {
    const std::size_t remaining = m_held - start;
    if (remaining >= NetPacketHeaderSize) {
        const WORD length = LengthAt(m_buffer.get() + start);
        if (length > m_capacity) {
            std::unique_ptr<BYTE[]> grown(new (std::nothrow) BYTE[length]);
            if (!grown) {
                GetStation().Handlers().CloseTalk(this, m_socket, kNoPacketBuffer);
                return false;
            }
            std::memcpy(grown.get(), m_buffer.get() + start, remaining);
            m_buffer = std::move(grown);
            m_capacity = length;
            m_held = remaining;
            return true;
        }
    }
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(m_buffer.get(), m_buffer.get() + start, remaining);
    m_held = remaining;
    return true;
}

void CTalkTCP::ReleaseBuffer() {
    m_held = 0;
    // The first buffer stays for the next read; only a grown one goes.
    if (m_capacity != ReceiveCapacity) {
        m_buffer.reset();
        m_capacity = ReceiveCapacity;
    }
}

// Static and given the talk, because it may end with the talk deleted; the caller has to return
// straight after it, as Receive does. The first two errors are passing states and keep the link,
// the others end it.
void CTalkTCP::ReadErrorHandler(CTalkTCP* talk, winsock::SOCKET socket, DWORD event,
                                const char* text) {
    const int error = TraceSocketError(socket, text);
    if (error == winsock::WSAEWOULDBLOCK) {
        TRACE("ReadErrorHandler() : WSAEWOULDBLOCK\n");
        return;
    }
    CNetStation& station = talk->GetStation();
    CTcpTransport& transport = station.Tcp();
    if (error == winsock::WSAEINPROGRESS) {
        TRACE("FD_READ : post message\n");
        // Posts the same event again, so the read is retried from a later message.
        transport.Post(socket, LOWORD(event), HIWORD(event));
        return;
    }
    // From here the talk goes in one of three ways: through the transport if CloseIncoming takes
    // it, through the disconnect handler if the station finds it by its handle, or by direct
    // deletion.
    if (transport.CloseIncoming(socket, text))
        return;
    if (FindTalkByIncomingHandle(station, TalkKindTcp, socket)) {
        station.Handlers().DisconnectHandler(station, TalkKindTcp, socket);
        return;
    }
    // On no list: nobody else can delete it.
    talk->Disconnect();
    delete talk;
}

// --- Notifications ----------------------------------------------------------------------------

void CTalkTCP::OnSocketMessage(CNetStation& station, winsock::SOCKET socket, DWORD event) {
    CTcpTransport& transport = station.Tcp();
    // The message packs the event code in the low word and the error in the high word.
    const WORD code = LOWORD(event);
    const WORD error = HIWORD(event);
    if (error != 0) {
        // A connect that failed in any way is a failed connect, not a lost link.
        if (error == winsock::WSAECONNREFUSED || code == winsock::FD_CONNECT) {
            OnTalkConnectComplete(station, TalkKindTcp, socket, FALSE);
            return;
        }
        TRACE("Socket : %d Error : %d OnSocketMessage() failed !\n", static_cast<int>(socket),
              error);
        transport.OnClose(socket);
        return;
    }
    switch (code) {
    case winsock::FD_ACCEPT:
        transport.OnAccept();
        return;
    case winsock::FD_CONNECT:
        // This selection replaces the one for FD_CONNECT. It precedes the completion call, so that
        // notifications are already on when the talk starts to use the link.
        if (winsock::WSAAsyncSelect(socket, transport.GetMainWindow(), WM_SOCKET_MESSAGE,
                                    winsock::FD_READ | winsock::FD_WRITE | winsock::FD_CLOSE) != 0)
            TraceSocketError(socket, "WSAAsyncSelect( FD_READ | FD_WRITE | FD_CLOSE ) failed");
        OnTalkConnectComplete(station, TalkKindTcp, socket, TRUE);
        return;
    case winsock::FD_WRITE: {
        TRACE("FD_WRITE : %d\n", static_cast<int>(socket));
        CTalkTCP* talk = transport.FindTalk(socket);
        if (!talk) {
            TRACE("FD_WRITE : Talkless Socket !\n");
            return;
        }
        // Cleared before the flush, which may send short again and must then be able to post a new
        // FD_WRITE.
        talk->m_writePosted = false;
        talk->FlushSendQueue();
        return;
    }
    case winsock::FD_READ: {
        // A packet is still being handled further up the stack, for example under a message box.
        // Reading now would change m_buffer while TalkMonitor works on it, so the read is put off.
        if (transport.m_nesting != 0) {
            transport.HoldRead(socket);
            return;
        }
        CTalkTCP* talk = transport.FindTalk(socket);
        if (!talk) {
            TRACE("FD_READ : Talkless Socket !\n");
            return;
        }
        if (talk->m_closeReason)
            return;
        talk->Receive(event);
        return;
    }
    case winsock::FD_CLOSE:
        TRACE("Socket : %d FD_CLOSE\n", static_cast<int>(socket));
        transport.OnClose(socket);
        return;
    case CTcpTransport::PostedClose: {
        CTalkTCP* talk = transport.FindTalk(socket);
        // The talk is looked up afresh because it may have gone since the close was posted. The
        // reason is checked too, as the socket number could by now belong to another talk that has
        // not failed.
        if (!talk || !talk->m_closeReason)
            return;
        // Taken before CloseTalk, after which the talk may no longer exist; the message below
        // needs only this text.
        const CString description = talk->GetDescription(talk->GetHandle());
        station.Handlers().CloseTalk(talk, socket, talk->m_closeReason);
        ShowConnectionClosed(station, description.View());
        return;
    }
    default:
        return;
    }
}
